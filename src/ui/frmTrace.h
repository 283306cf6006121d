#pragma once

#include "modLog.h"

#include <QMainWindow>

class QMenu;
class QTableView;
class TraceModel;

// The trace window "CTI Logging": the log lines live, newest at the bottom, bounded by
// MaxTraceLines. The user can only hide it; the monitor's stop unloads it.
class frmTrace : public QMainWindow, public iTraceWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTrace)

public:
    inline static const QString kCaption = QStringLiteral("CTI Logging");

    explicit frmTrace(QWidget* parent = nullptr);
    ~frmTrace() override;

    void AddLine(const QString& line) override;
    void Unload() override;
    void ShowWindow() override;
    // True while the view shows the newest line: new lines then scroll it along.
    bool FollowsLog() const;

    TraceModel* Model() const { return m_model; }
    QTableView* Grid() const { return m_grid; }
    QMenu* LayoutMenu() const { return m_layoutMenu; }

    // Makes the log's trace window factory create this window on the first line.
    static void InstallFactory();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void saveLayout();
    // The one column is as wide as the longest line shown so far (a horizontal scroll bar reads
    // the rest), and never narrower than the view.
    void fitColumn();

    TraceModel* m_model;
    QTableView* m_grid;
    QMenu* m_layoutMenu;
    int m_widestLine = 0;
    bool m_activated = false;
    bool m_unloading = false;
};
