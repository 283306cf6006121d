#pragma once

#include "clsLineInfo.h"
#include "iMonitorForWindows.h"

#include <QMainWindow>

class QLabel;
class QStandardItemModel;
class QTableView;

// The device window "TAPI Devices": the lines of the line table, which of them are monitored and
// which places outgoing calls. OK stores the changed choices and restarts the monitor (lines are
// opened only at start); Cancel, Exit and the close box store nothing. Beside the buttons it says
// which line dials: of the lines ticked for outgoing calls, the first. One at a time.
class frmDevices : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDevices)

public:
    enum Column
    {
        colDevice,
        colCallerId,
        colMonitor,
        colOutgoing,
        colRegistered, // SIP lines only: whether the account is registered (read-only)
        kColumns
    };
    // Shows and changes the monitor's lines; OK restarts the program with them.
    explicit frmDevices(iMonitorForWindows* monitor, QWidget* parent = nullptr, iProgramControl* program = nullptr);
    ~frmDevices() override;

    // Makes and shows a device window (owned by parent); its owner keeps it single.
    static frmDevices* Open(iMonitorForWindows* monitor, QWidget* parent, iProgramControl* program);

    QTableView* Grid() const { return m_grid; }
    QStandardItemModel* Rows() const { return m_rows; }
    // OK: stores the choices, restarts, closes.
    void StoreData();
    // Which line dials, as the ticks stand now.
    QString OutgoingText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fill();
    void showRegistration();
    void showOutgoing();

    iMonitorForWindows* m_monitor;
    iProgramControl* m_program;
    LineTable* m_lines;
    QStandardItemModel* m_rows;
    QTableView* m_grid;
    QLabel* m_outgoingHint = nullptr;
    bool m_activated = false;
};
