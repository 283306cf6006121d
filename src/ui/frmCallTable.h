#pragma once

#include "MonitorForWindows.h"
#include "frmCallHistory.h"
#include "frmCallStatistics.h"
#include "frmDevices.h"
#include "frmSettings.h"
#include "iCallTable.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class CallTableModel;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;
class clsMsgHook;
class clsSystray;

// The main window "Morvek TAPI Monitor": one row per call, newest on top, kept current as calls
// ring, connect and end. It minimises itself after a while without activity, parks in the tray
// when the settings say so and comes back on a new call or a click on its tray icon.
class frmCallTable : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCallTable)

public:
    inline static const QString kHomepage = QStringLiteral("https://www.morvek.com/");
    inline static const QString kSupportAddress = QStringLiteral("support@morvek.com");

    // What it asks of the monitor whose calls it shows, and how it ends or restarts the program
    // (either may be null: nothing to ask, nothing to end).
    explicit frmCallTable(iMonitorForWindows* monitor = nullptr, iProgramControl* program = nullptr,
                          QWidget* parent = nullptr);
    ~frmCallTable() override;

    void AddRecord(const clsCallInfo& call);
    void NewCallerInformation(const clsCaller& caller);

    void ResetInactivity();
    void GotoSystray();
    void ActivateEx();
    void CallBackRemote();
    void EditNamesInfo(bool remote);
    // The File menu's contacts entries (modContacts).
    void ImportContacts();
    void ExportContacts();
    // Answers or hangs up the current row's call through its line (a softphone can).
    void ControlCurrentCall(bool answer);
    void UpdateCallActions();
    // The one-second timer's work, also for tests.
    void Tick();
    void ShowNetworkStatus();
    // The site's broker: connected, connecting or refused, and the events that wait for it.
    void ShowBrokerStatus();

    // True while shown (normal, maximised or minimised to the taskbar); false in the tray.
    bool IsShown() const { return m_shown; }
    CallTableModel* Model() const { return m_model; }
    QTableView* Grid() const { return m_grid; }
    clsSystray* Tray() const { return m_tray.get(); }
    QString StatusText(int panel) const;
    QAction* Action(const QString& key) const;
    // The settings and device windows while they are open.
    frmSettings* SettingsWindow() const { return m_settings; }
    frmDevices* DevicesWindow() const { return m_devices; }
    frmCallStatistics* StatisticsWindow() const { return m_statistics; }
    QMenu* PopupMenu() const { return m_popup; }
    // The call history, one window of it; with a filter (missed calls since a time), an open one
    // shows what the filter asks. Nothing while the settings offer no history.
    void ShowCallHistory(const frmCallHistory::Filter& filter = {});
    frmCallHistory* HistoryWindow() const { return m_history; }
    QMenu* TrayMenu() const { return m_trayMenu; }
    // Unloads the window without the final close (the monitor's HideCallTable).
    void Unload();
    // The call whose row the user picked (click, keys): it stays the current row while calls
    // arrive. Empty while the current row follows the calls.
    QString PinnedCall() const { return m_pinnedId; }
    // Let the current row follow the calls again, at the newest row (Escape in the table).
    void FollowCalls();
    // The tray icon's tooltip: the caption and the last call.
    QString TrayToolTip() const;
    // The manual, in a window of its own; false (and a message) when it cannot be found.
    bool ShowHelp();
    // The missed calls since the user last looked at them (0 while they are not marked).
    int NewMissedCalls() const { return static_cast<int>(m_newMissed.size()); }
    // Lists the new missed calls and counts them as seen.
    void ShowMissedCalls();
    QTimer* LiveTimer() const { return m_liveTimer; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void firstActivation();
    void layoutGrid();
    // Print and export: errors reported under the File menu's name, the table kept up meanwhile.
    void fileCommand(const std::function<void()>& command);
    // Without a stored layout: every column as wide as its header and a typical row.
    void fitColumnsToContent();
    // Without a stored place: wide enough for the columns, within the screen.
    void fitWindowToColumns();
    void onHookBefore(qint32& uMsg, qint32& wParam, qint32& lParam, qint32& retVal);
    int currentRow() const;
    // Makes the row current as the program's own move: in single-selection mode the highlight
    // goes with it, in a multi-selection mode the user's selection stays.
    void setCurrentRow(int row);
    void showTrayIcon();
    void updateWatchedLines();
    void countMissed(const clsCallInfo& call);
    void showMissedCount();
    // The View menu's entries (and the tray's) follow the settings that offer them, also when
    // they changed since the menus were made.
    void updateViewEntries();

    iMonitorForWindows* m_monitor;
    iProgramControl* m_program;
    QPointer<frmSettings> m_settings;
    QPointer<frmDevices> m_devices;
    QPointer<frmCallStatistics> m_statistics;
    QPointer<frmCallHistory> m_history;
    CallTableModel* m_model;
    QTableView* m_grid;
    QMenu* m_popup = nullptr;
    QTimer* m_timer1;
    QTimer* m_timer2;
    QTimer* m_liveTimer; // counts the connected calls' durations up, while there are any
    std::array<QLabel*, 5> m_panels{};
    QToolButton* m_missedButton = nullptr;
    QLabel* m_brokerPanel = nullptr;
    QAction* m_trayMissed = nullptr;
    QDateTime m_missedSeen;                // when the user last looked at the missed calls
    QHash<QString, QDateTime> m_newMissed; // the missed calls since, by ID: when they began
    std::unique_ptr<clsSystray> m_tray;
    clsMsgHook* m_hook;
    QHash<QString, QAction*> m_actions;
    QDateTime m_lastActivity;
    QDateTime m_lastStatusRefresh;
    QString m_pinnedId;
    QMenu* m_trayMenu = nullptr;
    bool m_following = false; // the program itself moves the current row
    bool m_shown = false;
    bool m_busy = false;
    bool m_activated = false;
    bool m_unloading = false;
    bool m_exiting = false;
};

// Makes and holds the call table window for the monitor.
class CallTableHost : public iCallTable
{
public:
    CallTableHost();
    ~CallTableHost() override;

    bool Exists() const override;
    void Create() override;
    void MakeVisible() override;
    void RestoreAndRaise() override;
    void Unload() override;
    void AddRecord(const clsCallInfo& record) override;
    void NewCallerInformation(const clsCaller& caller) override;

    frmCallTable* Window() const { return m_window; }
    // The monitor the window is made for; set once the monitor runs.
    void SetMonitor(TapiMonitor* monitor) { m_monitor = MonitorForWindows(monitor); }

private:
    QPointer<frmCallTable> m_window;
    MonitorForWindows m_monitor;
};
