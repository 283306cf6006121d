#pragma once

#include "CallsFileSearch.h"

#include <QDateTime>
#include <QMainWindow>
#include <QSet>

class CallHistoryModel;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class iMonitorForWindows;

// What the call history opens with, for "missed calls since you last looked".
struct CallHistoryFilter
{
    bool missedOnly = false;
    QDateTime since;
};

// The call history: every call of the calls file, newest first, with a search for a number or a
// name as one types and filters for direction, missed calls, a time span and the own line. The
// file is read by a worker (CallsFileSearch) so that the first screen shows at once and the window
// never waits for a long file; calls that the monitor appends while it is open come in on top.
class frmCallHistory : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCallHistory)

public:
    using Filter = CallHistoryFilter;

    // The calls file of the settings, in a window of its own beside the parent.
    static frmCallHistory* Open(QWidget* parent, iMonitorForWindows* monitor, const Filter& filter = {});

    frmCallHistory(const QString& callsFile, iMonitorForWindows* monitor, QWidget* parent = nullptr,
                   const Filter& filter = {});
    ~frmCallHistory() override;

    // Shows only what the filter asks for (the other filters are cleared).
    void SetFilter(const Filter& filter);
    // The calls of the call table that have not ended (they are not in the calls file yet), above
    // the history, their durations counting up with the call table's.
    void ShowCallsInProgress(QAbstractItemModel* callTable);
    QTableView* InProgressView() const { return m_inProgress; }

    QLineEdit* SearchBox() const { return m_search; }
    QLabel* CountLabel() const { return m_count; }
    QLabel* StateLabel() const { return m_state; }
    QTableView* View() const { return m_view; }
    CallHistoryModel* Model() const { return m_model; }
    CallsFileSearch* Reader() const { return m_reader; }
    QComboBox* DirectionBox() const { return m_direction; }
    QComboBox* LineBox() const { return m_line; }
    QMenu* RowMenu() const { return m_rowMenu; }

    static const QString kCaption;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    CallsFileSearch::Query query() const;
    void onReset();
    void onArrived(const CallsFileSearch::Batch& batch);
    void onFinished(const CallsFileSearch::Summary& summary);
    void showCount();
    void showRowMenu(const QPoint& at);
    QString selectedNumber() const;

    QString m_path;
    iMonitorForWindows* m_monitor = nullptr;
    CallsFileSearch* m_reader = nullptr;
    CallHistoryModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_direction = nullptr;
    QCheckBox* m_fromOn = nullptr;
    QDateTimeEdit* m_from = nullptr;
    QCheckBox* m_toOn = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QComboBox* m_line = nullptr;
    QTableView* m_view = nullptr;
    QTableView* m_inProgress = nullptr;
    QLabel* m_inProgressCaption = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_state = nullptr;
    QTimer* m_typing = nullptr;
    QMenu* m_rowMenu = nullptr;
    QSet<QString> m_lines;
    QSet<qint64> m_logged; // damaged lines already in the log
    bool m_reading = false;
    bool m_placed = false;
};
