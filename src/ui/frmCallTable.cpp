/*
 * The call table's main window: a grid over CallTableModel with menus, a toolbar, a popup, status
 * bar panels, a tray icon and three timers. Calls come in through AddRecord, usually forwarded by
 * CallTableHost. AddRecord adds the row, keeps the user's pinned row current or follows the new
 * call, counts missed calls and refreshes the tray tooltip and the line panel. m_shown and
 * m_activated separate the window's states: firstActivation runs once on the first show,
 * GotoSystray hides the window to the tray, and ActivateEx brings it back. Closing either only
 * hides the window, or stores its position and, for a user start, quits the program.
 */
#include "frmCallTable.h"

#include "BlockedCall.h"
#include "CallTableModel.h"
#include "Clock.h"
#include "GridStyle.h"
#include "clsCaller.h"
#include "clsGridHelper.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsMsgHook.h"
#include "clsSettings.h"
#include "clsSystray.h"
#include "frmAbout.h"
#include "frmBlockList.h"
#include "frmDevices.h"
#include "frmHelp.h"
#include "frmSettings.h"
#include "modContacts.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"
#include "modMain.h"
#include "modWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// Read-only access to the global settings for the readers in this file; the two writes of the
// missed-calls moment call modGlobals::Settings() directly.
const clsSettings& settings()
{
    return *modGlobals::Settings();
}

// One settings window and one device window: a second click brings the open one forward; a
// closed one is on its way out, and a new one is made.
template <typename Window, typename Open> void showSingle(QPointer<Window>& window, const Open& open)
{
    // Visibility decides, not only whether the window exists: a window that is still alive but
    // hidden is replaced by whatever open() returns, and the pointer is reassigned.
    if (window && window->isVisible()) {
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        window = open();
    }
}

// True only when there is a monitor and it reports that it was started for an application;
// closeEvent uses this to hide the window instead of ending the program.
bool automationStart(const iMonitorForWindows* monitor)
{
    return monitor && monitor->StartedForApplication();
}

// The singular text is used only for exactly one call; zero and every other count take the plural
// form, so 3 gives "3 missed calls".
QString missedText(int count)
{
    return count == 1 ? QCoreApplication::translate("frmCallTable", "1 missed call")
                      : QCoreApplication::translate("frmCallTable", "%1 missed calls").arg(count);
}

} // namespace

// Builds the window in a fixed order: model flags, grid, menus, status bar, monitor watches,
// timers, then the message hook. Any exception skips the rest and is reported under one key.
frmCallTable::frmCallTable(iMonitorForWindows* monitor, iProgramControl* program, QWidget* parent)
    : QMainWindow(parent)
    , m_monitor(monitor)
    , m_program(program)
    , m_model(new CallTableModel(this))
    , m_grid(new QTableView(this))
    , m_timer1(new QTimer(this))
    , m_timer2(new QTimer(this))
    , m_liveTimer(new QTimer(this))
    , m_hook(new clsMsgHook(this))
{
    setObjectName(QStringLiteral("frmCallTable"));
    setWindowTitle(modGlobals::kCallTableCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/morvek-tapi-monitor.svg")));
    try {
        QFont font(QStringLiteral("Verdana"));
        font.setPointSizeF(9.75);
        setFont(font);
        // The designed size is given in twips and converted with this window's metrics; the bool
        // picks the horizontal or the vertical axis.
        resize(modWindow::TwipsToPixels(this, 14010, true), modWindow::TwipsToPixels(this, 5025, false));

        // The model marks missed calls and runs live durations only when the settings ask;
        // AddRecord reads the live setting again before it starts the live timer.
        m_model->SetMarkMissed(settings().MarkMissedCalls());
        m_model->SetLiveDurations(settings().LiveDurations());
        // m_missedSeen is the moment the user last looked at the missed calls; countMissed ignores
        // calls that finished before it.
        m_missedSeen = modHelper::StampToDate(settings().MissedCallsSeen());
        if (!m_missedSeen.isValid() && settings().MarkMissedCalls()) {
            // The first start: the calls of a calls file from before are no news to the user.
            m_missedSeen = Clock::Now();
            // The in-memory moment is kept whatever happens to this write; a failure is left to
            // modLog::Quietly under its own key.
            modLog::Quietly(QStringLiteral("CallTable:MissedCallsSeen"), [this] {
                modGlobals::Settings()->SetMissedCallsSeen(modHelper::DateToStamp(m_missedSeen));
            });
        }
        m_grid->setModel(m_model);
        // The id column only identifies rows; the width loops below stop before colId, so only the
        // columns in front of it are sized.
        m_grid->setColumnHidden(CallTableModel::colId, true);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->verticalHeader()->hide();
        m_grid->horizontalHeader()->setStretchLastSection(true);
        // The designed column widths, in twips; a stored layout replaces them.
        const int widths[] = {800, 2600, 1100, 1500, 1900, 1500, 1900, 2200, 1000};
        // widths is indexed up to colId - 1, so colId must not exceed its nine entries.
        for (int column = 0; column < CallTableModel::colId; ++column)
            m_grid->setColumnWidth(column, modWindow::TwipsToPixels(this, widths[column], true));
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // Captions, formats, fonts and colours of the user's layouts; made once the grid is set
        // up, so that its look as designed is the look the layout dialog starts from.
        GridPresentation::Of(m_grid);
        setCentralWidget(m_grid);
        buildMenus();
        // The history and statistics entries follow the settings before the window is shown for
        // the first time.
        updateViewEntries();

        // Index 4, the lines panel, is the only one that stretches; the panels below index 4 get a
        // minimum width of 2540 twips.
        for (size_t i = 0; i < m_panels.size(); ++i) {
            m_panels[i] = new QLabel(this);
            m_panels[i]->setMinimumWidth(i < 4 ? modWindow::TwipsToPixels(this, 2540, true) : 0);
            statusBar()->addWidget(m_panels[i], i == 4 ? 1 : 0);
        }
        // The missed calls since the user last looked: one click lists them.
        m_missedButton = new QToolButton(this);
        m_missedButton->setObjectName(QStringLiteral("cmdMissedCalls"));
        m_missedButton->setAutoRaise(true);
        m_missedButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_missedButton->setIcon(GridStyle::MissedIcon());
        m_missedButton->setToolTip(tr("List the missed calls"));
        // Hidden until showMissedCount finds more than zero new missed calls.
        m_missedButton->hide();
        connect(m_missedButton, &QToolButton::clicked, this, &frmCallTable::ShowMissedCalls);
        statusBar()->addPermanentWidget(m_missedButton);
        m_brokerPanel = new QLabel(this);
        m_brokerPanel->setObjectName(QStringLiteral("lblBroker"));
        m_brokerPanel->hide();
        statusBar()->addPermanentWidget(m_brokerPanel);
        // Missing version parts become empty strings through value(), so a version of "2.1" shows
        // as "V2.1 Build:".
        const QStringList version = modGlobals::AppVersion().split(u'.');
        m_panels[3]->setText(
            QStringLiteral("V%1.%2 Build:%3").arg(version.value(0), version.value(1), version.value(2)));

        // A client's connection is made after the window shows, and lost or made again between ticks.
        if (m_monitor)
            m_monitor->WatchNetworkStatus(this, [this] { ShowNetworkStatus(); });
        // ShowBrokerStatus is also called once straight away, so the panel reflects the broker
        // state at start.
        if (m_monitor)
            m_monitor->WatchBroker(this, [this] { ShowBrokerStatus(); });
        ShowBrokerStatus();
        // m_timer1 drives Tick every second. ResetInactivity restarts it, and Tick stops it when
        // the window minimises for inactivity.
        m_timer1->setInterval(1000);
        connect(m_timer1, &QTimer::timeout, this, &frmCallTable::Tick);
        m_timer1->start();
        // AddRecord starts the live timer when live calls exist; the timer stops itself once the
        // model counts none.
        m_liveTimer->setInterval(1000);
        m_liveTimer->setTimerType(Qt::PreciseTimer); // a second counts as a second
        connect(m_liveTimer, &QTimer::timeout, this, [this] {
            m_model->Tick(Clock::Now());
            if (m_model->LiveCount() == 0)
                m_liveTimer->stop();
        });
        // Single-shot: firstActivation starts it and closeEvent stops it; when it fires it only
        // refreshes the status bar through layoutGrid.
        m_timer2->setInterval(500);
        m_timer2->setSingleShot(true);
        connect(m_timer2, &QTimer::timeout, this, &frmCallTable::layoutGrid);

        // The tray icon's mouse events arrive as message 512.
        connect(m_hook, &clsMsgHook::Before, this, &frmCallTable::onHookBefore, Qt::DirectConnection);
        // Only the tray's notify message is hooked. The direct connection makes onHookBefore run
        // during the hook's call, with the message parameters passed by reference.
        m_hook->Hook(this, {clsSystray::kNotifyMessage});
        m_lastActivity = Clock::Now();
        Tick(); // date and time at once
    } catch (...) {
        // Every failure while building the window ends up here under one key and is not rethrown.
        modLog::ReportError(QStringLiteral("RaruDozeruv:Load"));
    }
}

// The tray icon is removed explicitly, before the other members and the Qt children are destroyed.
frmCallTable::~frmCallTable()
{
    m_tray.reset();
}

// Every menu entry is made through add, which stores its action in m_actions under a key. The
// toolbar, the popup and the tray menu reuse those actions by key, so this has to run before
// anything looks them up.
void frmCallTable::buildMenus()
{
    // Entries made with image -1 take a theme icon afterwards where they need one.
    const auto add = [this](QMenu* menu, const QString& key, const QString& caption, const QKeySequence& shortcut,
                            int image, auto slot) {
        QAction* action = menu->addAction(modWindow::MenuImage(image), caption);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        // A second insert with the same key would replace the first; every key used in this method
        // is distinct.
        m_actions.insert(key, action);
        return action;
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    // File commands run through fileCommand, which holds off the inactivity minimise while the
    // dialog is open.
    add(file, QStringLiteral("print"), tr("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P), 0,
        [this] { fileCommand([this] { clsGridHelper().PrintGrid(*m_grid, windowTitle(), true, {}, false); }); });
    QAction* exportRows = add(file, QStringLiteral("export"), tr("E&xport"), QKeySequence(Qt::CTRL | Qt::Key_X), 1,
                              [this] { fileCommand([this] { clsGridHelper().ExportGrid(*m_grid, windowTitle()); }); });
    // Ctrl+X is everywhere else Cut: Ctrl+E is the export key people look for.
    exportRows->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_E)});
    file->addSeparator();
    // The phone book's contacts in and out; a network client has no phone book of its own.
    QAction* importContacts = add(file, QStringLiteral("importcontacts"), tr("&Import Contacts…"), {}, -1,
                                  [this] { fileCommand([this] { ImportContacts(); }); });
    importContacts->setIcon(QIcon::fromTheme(QStringLiteral("document-import")));
    QAction* exportContacts = add(file, QStringLiteral("exportcontacts"), tr("Export C&ontacts…"), {}, -1,
                                  [this] { fileCommand([this] { ExportContacts(); }); });
    exportContacts->setIcon(QIcon::fromTheme(QStringLiteral("document-export")));
    // Import and export are enabled each time the File menu opens, and only while the monitor
    // offers a contacts book.
    connect(file, &QMenu::aboutToShow, this, [this, importContacts, exportContacts] {
        const bool local = m_monitor && m_monitor->ContactsBook();
        importContacts->setEnabled(local);
        exportContacts->setEnabled(local);
    });
    file->addSeparator();
    // m_exiting tells closeEvent that this close should go through, even for an application start.
    add(file, QStringLiteral("exit"), tr("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), 2, [this] {
        m_exiting = true;
        close();
    });

    QMenu* layout = menuBar()->addMenu(tr("&Layout"));
    // The three layout entries report their failures under the same key.
    const QString layoutError = QStringLiteral("RaruDozeruv:mLayout");
    add(layout, QStringLiteral("columnorder"), tr("&Column order"), {}, 10,
        [this, layoutError] { modLog::Guarded(layoutError, [this] { clsGridHelper().ConfigRows(*m_grid); }); });
    add(layout, QStringLiteral("editlayout"), tr("&Edit layout"), {}, 9, [this, layoutError] {
        modLog::Guarded(layoutError, [this] { clsGridHelper().EditLayout(*m_grid, windowTitle()); });
    });
    add(layout, QStringLiteral("savelayout"), tr("&Save layout"), {}, 8,
        [this, layoutError] { modLog::Guarded(layoutError, [this] { modWindow::SaveGridLayout(m_grid); }); });

    QMenu* actions = menuBar()->addMenu(tr("&Actions"));
    add(actions, QStringLiteral("call"), tr("&Call remote number"), QKeySequence(Qt::CTRL | Qt::Key_T), 11,
        [this] { CallBackRemote(); });
    // The softphone is the user's telephone: its calls can be answered and ended from here.
    add(actions, QStringLiteral("answer"), tr("&Answer call"), {}, 14, [this] { ControlCurrentCall(true); });
    add(actions, QStringLiteral("hangup"), tr("&Hang up"), {}, 15, [this] { ControlCurrentCall(false); });
    actions->addSeparator();
    add(actions, QStringLiteral("user"), tr("Edit remote name"), QKeySequence(Qt::CTRL | Qt::Key_R), 12,
        [this] { EditNamesInfo(true); });
    add(actions, QStringLiteral("localname"), tr("Edit local name"), QKeySequence(Qt::CTRL | Qt::Key_L), -1,
        [this] { EditNamesInfo(false); });

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    QAction* history =
        add(view, QStringLiteral("history"), tr("Call &history"), QKeySequence(Qt::CTRL | Qt::Key_H), -1,
            [this] { modLog::Guarded(QStringLiteral("mViewHistory:Click"), [this] { ShowCallHistory(); }); });
    history->setIcon(QIcon::fromTheme(QStringLiteral("document-open-recent")));
    // The View entries are checked against the settings each time the menu opens, so a change made
    // in the settings window shows without a restart.
    connect(view, &QMenu::aboutToShow, this, &frmCallTable::updateViewEntries);
    // Only one statistics window exists at a time. It gets the phone book through a function, so
    // the monitor is asked on each use, and the answer is null when there is no monitor.
    add(view, QStringLiteral("statistics"), tr("Call s&tatistics"), {}, -1, [this] {
        modLog::Guarded(QStringLiteral("mViewStatistics:Click"), [this] {
            showSingle(m_statistics, [this] {
                return frmCallStatistics::Open([this] { return m_monitor ? m_monitor->PhoneBook() : nullptr; }, this);
            });
        });
    });

    QMenu* options = menuBar()->addMenu(tr("&Options"));
    // The devices and the settings windows each open only once through showSingle; both report
    // under the key mOptionsI:Click.
    add(options, QStringLiteral("devices"), tr("&Define Tapi Devices"), {}, 6, [this] {
        modLog::Guarded(QStringLiteral("mOptionsI:Click"), [this] {
            showSingle(m_devices, [this] { return frmDevices::Open(m_monitor, this, m_program); });
        });
    });
    add(options, QStringLiteral("settings"), tr("General &Settings"), {}, 7, [this] {
        modLog::Guarded(QStringLiteral("mOptionsI:Click"),
                        [this] { showSingle(m_settings, [this] { return frmSettings::Open(this, m_program); }); });
    });
    options->addSeparator();
    // Once hidden, the trace window had no way back.
    add(options, QStringLiteral("trace"), tr("Show &trace window"), {}, -1,
        [] { modLog::Guarded(QStringLiteral("mOptionsI:Click"), [] { modLog::ShowTraceWindow(); }); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    // About is modal: exec() blocks until it closes, and the dialog is destroyed at the end of the
    // try block.
    add(help, QStringLiteral("about"), tr("&About"), {}, 5, [this] {
        try {
            frmAbout about(this);
            about.exec();
        } catch (...) {
            modLog::ReportError(QStringLiteral("RaruDozeruv:Help"));
        }
    });
    help->addSeparator();
    add(help, QStringLiteral("homepage"), tr("Morvek &Homepage"), {}, 4, [] { modWindow::ShellOpen(kHomepage); });
    add(help, QStringLiteral("mail"), tr("E-&Mail for Morvek"), {}, 3, [] {
        modWindow::OpenMailTo(kSupportAddress, QStringLiteral("Support Item:") + modGlobals::kAppTitle +
                                                   QStringLiteral(" V") + modGlobals::AppVersion());
    });
    help->addSeparator();
    add(help, QStringLiteral("help"), tr("&Show Help"), QKeySequence(QKeySequence::HelpContents), 13,
        [this] { modLog::Guarded(QStringLiteral("RaruDozeruv:Help"), [this] { ShowHelp(); }); });

    // The toolbar: five buttons with their keys and tooltips.
    QToolBar* toolbar = addToolBar(tr("Toolbar"));
    toolbar->setObjectName(tr("Toolbar"));
    toolbar->setMovable(false);
    // Each button mirrors an existing action. Its enabled state follows the original, and
    // triggering it triggers the original, so the menu and the toolbar share one handler.
    const auto button = [&](const QString& key, const QString& tip, QAction* same) {
        QAction* action = toolbar->addAction(same->icon(), tip);
        action->setObjectName(key);
        action->setToolTip(tip);
        action->setEnabled(same->isEnabled());
        connect(same, &QAction::enabledChanged, action, &QAction::setEnabled);
        connect(action, &QAction::triggered, same, &QAction::trigger);
    };
    // operator[] would insert a null action for a missing key; these lookups rely on the keys
    // added above.
    button(QStringLiteral("exit"), tr("Close window and exit"), m_actions[QStringLiteral("exit")]);
    button(QStringLiteral("print"), tr("Print table"), m_actions[QStringLiteral("print")]);
    button(QStringLiteral("export"), tr("Export data"), m_actions[QStringLiteral("export")]);
    button(QStringLiteral("User"), tr("Edit remote party information"), m_actions[QStringLiteral("user")]);
    button(QStringLiteral("call"), tr("Ring remote number"), m_actions[QStringLiteral("call")]);

    // The popup menu over the grid.
    m_popup = new QMenu(this);
    m_popup->addAction(m_actions[QStringLiteral("call")]);
    m_popup->addAction(m_actions[QStringLiteral("answer")]);
    m_popup->addAction(m_actions[QStringLiteral("hangup")]);
    m_popup->addSeparator();
    m_popup->addAction(m_actions[QStringLiteral("user")]);
    m_popup->addAction(m_actions[QStringLiteral("localname")]);
    // The caller's number on the block list or off it; the text follows the row (see below).
    QAction* block = m_popup->addAction(
        QIcon::fromTheme(QStringLiteral("action-unavailable"), QIcon(QStringLiteral(":/icons/call-blocked.svg"))),
        tr("&Block this number"));
    block->setObjectName(QStringLiteral("actBlockNumber"));
    m_actions.insert(QStringLiteral("block"), block);
    // Toggles the current row's remote number; without a current row it does nothing.
    connect(block, &QAction::triggered, this, [this] {
        const int row = currentRow();
        if (row >= 0)
            frmBlockList::ToggleNumber(m_model->Value(row, CallTableModel::colRemoteNumber).toString());
    });
    m_popup->addSeparator();
    m_popup->addAction(m_actions[QStringLiteral("columnorder")]);
    m_popup->addAction(m_actions[QStringLiteral("editlayout")]);
    m_popup->addAction(m_actions[QStringLiteral("savelayout")]);
    // With Shift, Ctrl or Alt held down, no popup is shown.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return;
        // The row clicked is the current one by now; from the keyboard it is the current row too.
        const int row = currentRow();
        // The block entry is hidden when there is no row. Otherwise PrepareAction gets that row's
        // number, so the entry fits the number.
        QAction* blockEntry = m_actions.value(QStringLiteral("block"));
        blockEntry->setVisible(row >= 0);
        if (row >= 0)
            frmBlockList::PrepareAction(blockEntry, m_model->Value(row, CallTableModel::colRemoteNumber).toString());
        // The click position comes in viewport coordinates and is mapped to the screen.
        m_popup->popup(m_grid->viewport()->mapToGlobal(at));
    });
    // A press restarts the inactivity count and pins the pressed row's id; currentChanged stays
    // silent when the row is already current.
    connect(m_grid, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        ResetInactivity();
        // A click picks the row even where it is current already.
        if (index.isValid())
            m_pinnedId = m_model->Value(index.row(), CallTableModel::colId).toString();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // A row the user picks stays current while calls arrive: a call-back must dial the number
        // the user chose, not whoever rang last.
        if (!m_following && current.isValid())
            m_pinnedId = m_model->Value(current.row(), CallTableModel::colId).toString();
        // Answer and hang up follow the new current row.
        UpdateCallActions();
    });
    // Escape on the grid drops the pin and goes back to the newest row; WidgetShortcut limits it
    // to when the grid has focus.
    auto* follow = new QAction(tr("Follow the calls"), m_grid);
    follow->setObjectName(QStringLiteral("follow"));
    follow->setShortcut(QKeySequence(Qt::Key_Escape));
    follow->setShortcutContext(Qt::WidgetShortcut);
    connect(follow, &QAction::triggered, this, &frmCallTable::FollowCalls);
    m_grid->addAction(follow);
    // Sets the first enabled state of answer and hang up before any row exists.
    UpdateCallActions();
}

// Returns null for an unknown key.
QAction* frmCallTable::Action(const QString& key) const
{
    return m_actions.value(key);
}

// Panels are counted from 1 here, so panel 1 is m_panels[0], the date; a number outside 1 to 5
// gives an empty string.
QString frmCallTable::StatusText(int panel) const
{
    return panel >= 1 && panel <= 5 ? m_panels[panel - 1]->text() : QString();
}

// -1 when the grid has no current index.
int frmCallTable::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// While m_following is true, the currentChanged handler does not take this move by the code as the
// user's pick; the rollback restores the flag on return.
void frmCallTable::setCurrentRow(int row)
{
    const QScopedValueRollback following(m_following, true);
    // Any column would do for a row selection; colInOut is the one used.
    const QModelIndex index = m_grid->model()->index(row, CallTableModel::colInOut);
    const QAbstractItemView::SelectionMode mode = m_grid->selectionMode();
    const bool multi = mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
    QItemSelectionModel* selection = m_grid->selectionModel();
    // In single selection the row becomes current and is the only selected row.
    if (!multi) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (selection->selectedRows().size() <= 1) {
        // A single highlighted row would look like the one a call-back dials: it goes, and a
        // selection of several rows, the user's own, stays.
        selection->setCurrentIndex(index, QItemSelectionModel::Clear);
    } else {
        // Several selected rows are the user's own: only the current index moves, and the
        // selection stays.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    m_grid->scrollTo(index);
}

// Without a pin, AddRecord moves the current row to each new call; row 0 is taken as the newest.
void frmCallTable::FollowCalls()
{
    m_pinnedId.clear();
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

// The order matters: activity and pop-up come first, then the model insert, then the choice of
// current row by the pin, then the live timer, the missed count, the tray tooltip and the line
// panel.
void frmCallTable::AddRecord(const clsCallInfo& call)
{
    try {
        // A call from a number on the block list only gets its row: it is no activity either.
        const bool blocked = BlockedCall::IsBlocked(call);
        if (!blocked)
            ResetInactivity();
        const bool popUp = settings().PopUpOnNewCall() && !blocked;
        // A window hidden to the tray after its first activation comes back for any call that is
        // not blocked while pop-up is on, finished or not.
        if (!m_shown && m_activated && popUp) {
            ActivateEx();
            m_pinnedId.clear(); // the window came back for this call: it is the one to show
        } else if (m_shown && isMinimized() && popUp && !call.FinishTime().isValid()) {
            // Minimised to the taskbar (no tray, or none wanted): a call in progress brings the
            // window back too; history and finished calls do not.
            ActivateEx();
            m_pinnedId.clear();
        }
        int row = -1;
        {
            const QScopedValueRollback following(m_following, true);
            // m_following is held around the insert so that selection changes caused by the model
            // do not pin a row. The model returns the call's row, or -1 when the call has none;
            // MaxCallLines limits the number of rows kept.
            row = m_model->AddRecord(call, settings().MaxCallLines());
        }
        // The pin is looked up after the insert, because rows shift or are cut; -1 means the
        // pinned call is gone.
        const int pinned = m_pinnedId.isEmpty() ? -1 : m_model->RowOf(m_pinnedId);
        if (pinned < 0) {
            m_pinnedId.clear(); // the picked row is gone (no information, or cut off)
            if (row >= 0)
                setCurrentRow(row);
            else if (m_model->rowCount() > 0)
                setCurrentRow(0); // the call's row went: the newest is current, not a neighbour by chance
        } else {
            if (currentRow() != pinned)
                setCurrentRow(pinned); // after the store was cut and re-read
            // The new call's row is still scrolled into view, while the selection stays on the
            // pinned row.
            if (row >= 0)
                m_grid->scrollTo(m_grid->model()->index(row, CallTableModel::colInOut));
        }
        // Starts only when live calls exist, the setting is on and the timer is not already
        // running.
        if (m_model->LiveCount() > 0 && settings().LiveDurations() && !m_liveTimer->isActive())
            m_liveTimer->start();
        countMissed(call);
        if (m_tray && m_tray->Icon())
            m_tray->Icon()->setToolTip(TrayToolTip());
        // Once rows exist, the line panel changes from the waiting text to the watching text.
        updateWatchedLines();
        UpdateCallActions();
    } catch (...) {
        modLog::ReportError(QStringLiteral("RaruDozeruv:Load"));
    }
}

// Only the names in the model change. The override cursor is restored after the catch-all, so an
// exception never leaves it on.
void frmCallTable::NewCallerInformation(const clsCaller& caller)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const int row = currentRow();
        // The rows stay where they are: the current row and a selection of the user's stay too.
        if (m_model->NewCallerInformation(caller.PhoneNo(), caller.Name()) && row >= 0 && currentRow() != row)
            setCurrentRow(row);
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:NewCallerInformation"));
    }
    QApplication::restoreOverrideCursor();
}

// Restarting m_timer1 also brings it back after Tick stopped it for inactivity.
void frmCallTable::ResetInactivity()
{
    m_lastActivity = Clock::Now();
    m_timer1->start();
}

void frmCallTable::Tick()
{
    const QDateTime now = Clock::Now();
    m_panels[0]->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat));
    m_panels[1]->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    // While the window is hidden to the tray after its first activation, only the date and time
    // are updated.
    if (!m_shown && m_activated)
        return;
    // m_busy is set by fileCommand; while it is set, the lines, the inactivity check and the
    // network panel all wait.
    if (m_busy)
        return;
    updateWatchedLines();
    const qint32 inactive = settings().InactiveTime();
    // InactiveTime is in seconds, and 0 or less turns the check off. With 300, the window
    // minimises on the first tick that comes more than 300 seconds after the last activity.
    if (inactive > 0 && m_lastActivity.secsTo(now) > inactive) {
        m_timer1->stop();
        m_pinnedId.clear(); // the user has left the table: it follows the calls again
        // The state change can lead changeEvent to move the window into the tray.
        showMinimized();
        return;
    }
    // The network panel is refreshed on the first tick and then whenever more than 30 seconds have
    // passed since the last refresh.
    if (!m_lastStatusRefresh.isValid() || m_lastStatusRefresh.secsTo(now) > 30) {
        m_lastStatusRefresh = now;
        ShowNetworkStatus();
    }
}

// A server shows its client count and a network client its connection; otherwise panel 2 keeps its
// text. The server branch needs both UseNetwork and IsServer.
void frmCallTable::ShowNetworkStatus()
{
    try {
        if (settings().UseNetwork() && settings().IsServer()) {
            // Without a monitor the count is 0.
            const int clients = m_monitor ? m_monitor->ConnectedClients() : 0;
            m_panels[2]->setText(modHelper::FillTemplate(tr("%s clients are connected"), {clients}));
        } else if (settings().IsNetClient()) {
            const bool connected = m_monitor && m_monitor->ConnectedToServer();
            m_panels[2]->setText(
                connected ? tr("Connected to server")
                          : modHelper::FillTemplate(tr("Error! Not connected to server %s"), {settings().Server()}));
        }
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("CallTable:StatusBar"));
    }
}

void frmCallTable::ShowBrokerStatus()
{
    // Without a monitor a default-constructed status is used; for Off the panel is hidden and
    // nothing else changes.
    const BrokerStatus status = m_monitor ? m_monitor->Broker() : BrokerStatus{};
    if (status.state == BrokerStatus::State::Off) {
        m_brokerPanel->hide();
        return;
    }
    QString state;
    switch (status.state) {
    case BrokerStatus::State::Connected:
        state = tr("MQTT: connected");
        break;
    case BrokerStatus::State::Connecting:
        state = tr("MQTT: connecting");
        break;
    case BrokerStatus::State::Refused:
        state = tr("MQTT: refused");
        break;
    case BrokerStatus::State::Off:
        break;
    }
    // %n takes the queued count clamped to INT_MAX, because tr takes an int. For example, 3 queued
    // events while connected give "MQTT: connected, 3 events queued".
    m_brokerPanel->setText(
        status.queued > 0
            ? tr("%1, %n events queued", nullptr, int(std::min<qint64>(status.queued, INT_MAX))).arg(state)
            : state);
    m_brokerPanel->setToolTip(tr("The site's message broker %1").arg(status.broker));
    m_brokerPanel->show();
}

// m_tray prevents a second icon. The menu is built only once in m_trayMenu and is reused when a
// new tray is made after a reset.
void frmCallTable::showTrayIcon()
{
    if (m_tray)
        return;
    m_tray = std::make_unique<clsSystray>();
    m_tray->ToSystray(this, windowIcon(), windowTitle());
    // Icon() can be null, and then no menu or tooltip is set.
    if (QSystemTrayIcon* icon = m_tray->Icon()) {
        if (!m_trayMenu) {
            m_trayMenu = new QMenu(this);
            m_trayMenu->setObjectName(QStringLiteral("TrayMenu"));
            QAction* show = m_trayMenu->addAction(tr("&Show call table"));
            show->setObjectName(QStringLiteral("trayShow"));
            connect(show, &QAction::triggered, this, [this] {
                // The window is brought back first if it is not shown, minimised or invisible, and
                // it is raised in every case.
                if (!m_shown || isMinimized() || !isVisible())
                    ActivateEx();
                raise();
                activateWindow();
            });
            QAction* history = m_trayMenu->addAction(tr("Call &history"));
            history->setObjectName(QStringLiteral("trayHistory"));
            connect(history, &QAction::triggered, this,
                    [this] { modLog::Guarded(QStringLiteral("mViewHistory:Click"), [this] { ShowCallHistory(); }); });
            connect(m_trayMenu, &QMenu::aboutToShow, this, &frmCallTable::updateViewEntries);
            // The same action as the View menu's statistics entry, so its visibility follows
            // updateViewEntries.
            m_trayMenu->addAction(m_actions.value(QStringLiteral("statistics")));
            m_trayMissed = m_trayMenu->addAction(GridStyle::MissedIcon(), missedText(NewMissedCalls()));
            m_trayMissed->setObjectName(QStringLiteral("trayMissed"));
            // Hidden until there are new missed calls; showMissedCount updates its text and
            // visibility afterwards.
            m_trayMissed->setVisible(NewMissedCalls() > 0);
            connect(m_trayMissed, &QAction::triggered, this, &frmCallTable::ShowMissedCalls);
            m_trayMenu->addSeparator();
            QAction* quit = m_trayMenu->addAction(modWindow::MenuImage(2), tr("&Quit"));
            quit->setObjectName(QStringLiteral("trayQuit"));
            // Quit triggers the File exit action, so m_exiting is set and closeEvent ends the
            // program.
            connect(quit, &QAction::triggered, m_actions.value(QStringLiteral("exit")), &QAction::trigger);
        }
        updateViewEntries();
        icon->setContextMenu(m_trayMenu);
        icon->setToolTip(TrayToolTip());
    }
}

// Does nothing while history is off. A filtered request applies its filter to a window that is
// already visible, because showSingle would only raise it; an unfiltered one leaves that window's
// filter alone.
void frmCallTable::ShowCallHistory(const frmCallHistory::Filter& filter)
{
    if (!settings().CallHistory())
        return;
    const bool filtered = filter.missedOnly || filter.since.isValid();
    if (filtered && m_history && m_history->isVisible())
        m_history->SetFilter(filter);
    // filter is captured by reference, which works because open() runs inside showSingle, while
    // filter is still alive.
    showSingle(m_history, [this, &filter] { return frmCallHistory::Open(this, m_monitor, filter); });
    // The window, new or raised, gets this table's model for the calls in progress.
    if (m_history)
        m_history->ShowCallsInProgress(m_model);
}

void frmCallTable::updateViewEntries()
{
    // The history entries in the View menu and in the tray menu follow one setting, and statistics
    // follows its own.
    const bool offered = settings().CallHistory();
    if (QAction* history = m_actions.value(QStringLiteral("history"))) {
        history->setVisible(offered);
        history->setEnabled(offered);
    }
    if (QAction* statistics = m_actions.value(QStringLiteral("statistics")))
        statistics->setVisible(settings().CallStatistics());
    // A View menu with nothing to show is left out.
    if (auto* view = menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"))) {
        const QList<QAction*> entries = view->actions();
        view->menuAction()->setVisible(
            std::any_of(entries.cbegin(), entries.cend(), [](const QAction* entry) { return entry->isVisible(); }));
    }
    if (m_trayMenu) {
        if (auto* history = m_trayMenu->findChild<QAction*>(QStringLiteral("trayHistory"))) {
            history->setVisible(offered);
            history->setEnabled(offered);
        }
    }
}

// Built from row 0, the newest call; with no rows it is just the window title.
QString frmCallTable::TrayToolTip() const
{
    QString tip = windowTitle();
    if (m_model->rowCount() == 0)
        return tip;
    const bool incoming = m_model->Value(0, CallTableModel::colInOut).toBool();
    const QString number = m_model->Value(0, CallTableModel::colRemoteNumber).toString();
    const QString name = m_model->Value(0, CallTableModel::colRemoteName).toString();
    const QDateTime start = m_model->Value(0, CallTableModel::colStart).toDateTime();
    // Name and number together when both exist, otherwise whichever one exists; for example
    // "Reception (123)".
    QString who = name.isEmpty() ? number : number.isEmpty() ? name : name + QStringLiteral(" (") + number + u')';
    if (who.isEmpty())
        who = tr("unknown");
    tip += u'\n' + (incoming ? tr("Last call: from %1") : tr("Last call: to %1")).arg(who);
    if (start.isValid())
        tip += QStringLiteral(", ") + QLocale::system().toString(start, QLocale::ShortFormat);
    // The missed-calls line is added only while new missed calls are counted.
    if (!m_newMissed.isEmpty())
        tip += u'\n' + missedText(NewMissedCalls());
    return tip;
}

// A call is counted only once: an id already in m_newMissed is skipped, so updates of the same
// call add nothing. A call without a finish time is counted even when m_missedSeen is set.
void frmCallTable::countMissed(const clsCallInfo& call)
{
    if (!m_model->MarksMissed() || !BlockedCall::MissedForUser(call) || m_newMissed.contains(call.ID()))
        return;
    if (m_missedSeen.isValid() && call.FinishTime().isValid() && call.FinishTime() < m_missedSeen)
        return;
    // The start time is kept so that ShowMissedCalls can begin its list at the earliest counted
    // call.
    m_newMissed.insert(call.ID(), call.StartTime());
    showMissedCount();
}

// The status bar button, the tray entry and the tooltip all show the same count.
void frmCallTable::showMissedCount()
{
    const int count = NewMissedCalls();
    if (m_missedButton) {
        m_missedButton->setText(missedText(count));
        m_missedButton->setVisible(count > 0);
    }
    if (m_trayMissed) {
        m_trayMissed->setText(missedText(count));
        m_trayMissed->setVisible(count > 0);
    }
    if (m_tray && m_tray->Icon())
        m_tray->Icon()->setToolTip(TrayToolTip());
}

void frmCallTable::ShowMissedCalls()
{
    modLog::Guarded(QStringLiteral("CallTable:ShowMissedCalls"), [this] {
        // The list shows calls by their start: it begins with the earliest call counted, which
        // may have begun ringing before the user last looked.
        QDateTime since = m_missedSeen;
        // With m_missedSeen at 10:00 and missed calls starting at 9:58 and 10:05, since becomes
        // 9:58.
        for (const QDateTime& start : std::as_const(m_newMissed)) {
            if (start.isValid() && (!since.isValid() || start < since))
                since = start;
        }
        // Looking resets the count. The moment is stored, so after a restart countMissed skips
        // these calls once they have finished.
        m_missedSeen = Clock::Now();
        modGlobals::Settings()->SetMissedCallsSeen(modHelper::DateToStamp(m_missedSeen));
        m_newMissed.clear();
        showMissedCount();
        // The monitor is told the user has seen the missed calls.
        if (m_monitor)
            m_monitor->MissedCallsSeen();
        ShowCallHistory({.missedOnly = true, .since = since});
    });
}

void frmCallTable::updateWatchedLines()
{
    // Without a monitor or a line table, panel 4 keeps its text.
    const LineTable* watchedLines = m_monitor ? m_monitor->Lines() : nullptr;
    if (!watchedLines)
        return;
    const LineTable& lines = *watchedLines;
    const auto watched =
        std::count_if(lines.cbegin(), lines.cend(), [](const clsLineInfo& line) { return line.Monitor(); });
    QString text;
    if (watched == 0)
        text = tr("No line is watched: choose lines under Options > Define Tapi Devices");
    else if (m_model->rowCount() == 0)
        text = watched == 1 ? tr("Waiting for calls on 1 line")
                            : modHelper::FillTemplate(tr("Waiting for calls on %s lines"), {qint64(watched)});
    else
        text =
            watched == 1 ? tr("Watching 1 line") : modHelper::FillTemplate(tr("Watching %s lines"), {qint64(watched)});
    // A SIP line that cannot register rings never: its registration is shown beside it.
    for (qint32 j = 0; j < lines.size(); ++j) {
        // Only watched lines are asked about their registration; an answer that matches no case
        // adds nothing.
        const QString registration = lines[j].Monitor() ? m_monitor->Registration(j) : QString();
        QString shown;
        if (registration == QLatin1String("Yes"))
            shown = tr("registered");
        else if (registration == QLatin1String("No"))
            shown = tr("not registered");
        else if (registration == QLatin1String("Registering"))
            shown = tr("registering");
        else if (registration.startsWith(QLatin1String("Failed: ")))
            shown = tr("registration failed: ") + registration.mid(8);
        if (!shown.isEmpty())
            text += QStringLiteral("; ") + lines[j].LineName() + QStringLiteral(": ") + shown;
    }
    m_panels[4]->setText(text);
}

// m_shown is cleared first, so changeEvent ignores the state change that follows, and Tick and
// AddRecord treat the window as in the tray.
void frmCallTable::GotoSystray()
{
    try {
        m_shown = false;
        setWindowState(Qt::WindowNoState);
        hide();
        showTrayIcon();
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:GotoSystray"));
    }
}

// m_shown is set before show(), so changeEvent already sees a shown window; the minimised state is
// cleared and the inactivity count restarts.
void frmCallTable::ActivateEx()
{
    try {
        // The tray icon stays: it shows the last call and offers the menu while the window is up.
        m_shown = true;
        show();
        setWindowState(Qt::WindowNoState);
        raise();
        activateWindow();
        ResetInactivity();
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:ActivateEx"));
    }
}

// Only the tray notify message with lParam 514 reaches the check, and it brings the window back
// only when it is hidden or minimised; the parameters are left as they are.
void frmCallTable::onHookBefore(qint32& uMsg, qint32&, qint32& lParam, qint32&)
{
    if (uMsg != clsSystray::kNotifyMessage || lParam != 514)
        return;
    if (!m_shown || isMinimized())
        ActivateEx();
}

// firstActivation runs on the first show only, because it sets m_activated.
void frmCallTable::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_activated)
        firstActivation();
    ResetInactivity();
}

// The layout and position are loaded once, the tray icon is made where a tray exists, and m_shown
// is set only at the end.
void frmCallTable::firstActivation()
{
    try {
        m_timer2->start();
        m_activated = true;
        // What the user stored wins; the first start fits the font actually in use.
        if (!modWindow::LoadGridLayout(m_grid, QStringLiteral("CallTable"), QStringLiteral("DEFAULT")))
            fitColumnsToContent();
        // A stored position wins; otherwise the window is fitted to the columns just sized.
        if (!modWindow::LoadWinPosSize(this))
            fitWindowToColumns();
        // Where the desktop has a tray, the icon is there all the time, with its menu and the last call.
        if (clsSystray::Available())
            showTrayIcon();
        updateWatchedLines();
        if (qEnvironmentVariableIsSet(modMain::kStartMinimizedVariable)) {
            qunsetenv(modMain::kStartMinimizedVariable); // the first window of a restart only
            setWindowState(windowState() | Qt::WindowMinimized);
        }
        m_shown = true;
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:Activate"));
    }
}

// Only window state changes of a shown window are handled.
void frmCallTable::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_shown)
        return;
    try {
        if (isMinimized() && settings().MinimizeToTray()) {
            // Hidden without a tray, the window could only come back with a call.
            if (!clsSystray::Available()) {
                // told is static, so the message is written once per process and not once per
                // window.
                static bool told = false;
                if (!std::exchange(told, true))
                    modLog::WriteLog(QStringLiteral(
                        "The desktop shows no system tray: the call table is minimised to the taskbar instead"));
                return;
            }
            // The move to the tray is posted and checked again when it runs, so a window restored
            // in the meantime stays where it is.
            QTimer::singleShot(0, this, [this] {
                if (isMinimized() && m_shown)
                    GotoSystray();
            });
        }
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("CallTable:Resize"));
    }
}

void frmCallTable::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Only a shown window refreshes its status bar on resize.
    if (m_shown)
        layoutGrid();
}

// After the command the inactivity count starts afresh, so a long dialog does not cause a minimise
// on the next tick.
void frmCallTable::fileCommand(const std::function<void()>& command)
{
    // The table does not minimise itself while the user prints or exports.
    m_busy = true;
    modLog::Guarded(QStringLiteral("RaruDozeruv:mFile"), command);
    m_busy = false;
    ResetInactivity();
}

// Each visible column before colId gets the widest of its header's size hint and its typical texts
// plus the margins. A focus frame margin of 1 gives 2*(1+1)+1 = 5 pixels, plus one average
// character width.
void frmCallTable::fitColumnsToContent()
{
    const QFontMetrics metrics(m_grid->font());
    QStyleOptionViewItem option;
    option.initFrom(m_grid);
    // What an item adds around its text: the focus frame's margins on both sides, and the grid line.
    const int margins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, m_grid) + 1) + 1 +
                        metrics.averageCharWidth();
    QHeaderView* header = m_grid->horizontalHeader();
    for (int column = 0; column < CallTableModel::colId; ++column) {
        if (m_grid->isColumnHidden(column))
            continue;
        int width = header->sectionSizeHint(column);
        for (const QString& text : CallTableModel::TypicalTexts(column))
            width = std::max(width, metrics.horizontalAdvance(text) + margins);
        m_grid->setColumnWidth(column, width);
    }
}

// The width adds the visible columns, the grid frame, the vertical scroll bar and the part of the
// window outside the grid.
void frmCallTable::fitWindowToColumns()
{
    int width = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < CallTableModel::colId; ++column) {
        if (!m_grid->isColumnHidden(column))
            width += m_grid->columnWidth(column);
    }
    width += this->width() - m_grid->width();
    const QScreen* shown = screen();
    // Without a screen, the available area is just the wanted width and the current height, so the
    // window is not cut down.
    const QRect available = shown ? shown->availableGeometry() : QRect(0, 0, width, height());
    // A window manager adds its frame: leave room for it.
    const int frame = frameGeometry().width() - geometry().width();
    // Tall enough for a working day's calls, not the designed seven rows.
    const int tall = std::max(height(), available.height() * 2 / 3);
    // The width is capped at the screen width minus the frame, and a negative frame difference
    // counts as 0; the height is capped at the available height.
    resize(std::min(width, available.width() - std::max(frame, 0)), std::min(tall, available.height()));
}

void frmCallTable::layoutGrid()
{
    // The main window lays out toolbar, grid and status bar itself; the date and time are refreshed.
    statusBar()->update();
}

bool frmCallTable::ShowHelp()
{
    return frmHelp::ShowManual(this);
}

// Without a current row a message box asks for one. A failing dial is reported under its own key,
// apart from the outer one.
void frmCallTable::CallBackRemote()
{
    try {
        const int row = currentRow();
        if (row < 0) {
            modLog::LogMsgBox(QStringLiteral("Please select a row!"), vbCritical, modGlobals::kMsgBoxTitle);
            return;
        }
        const QString number = m_model->Value(row, CallTableModel::colRemoteNumber).toString();
        try {
            if (m_monitor)
                m_monitor->MakeCall(number);
        } catch (...) {
            modLog::ReportError(QStringLiteral("CallTable:MakeCall"));
        }
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:CallBackRemote"));
    }
}

// Both are enabled only when there is a current row and the monitor says that row's call can be
// controlled.
void frmCallTable::UpdateCallActions()
{
    const int row = currentRow();
    const bool can =
        row >= 0 && m_monitor && m_monitor->CanControlCall(m_model->Value(row, CallTableModel::colId).toString());
    if (QAction* answer = m_actions.value(QStringLiteral("answer")))
        answer->setEnabled(can);
    if (QAction* hangUp = m_actions.value(QStringLiteral("hangup")))
        hangUp->setEnabled(can);
}

void frmCallTable::ControlCurrentCall(bool answer)
{
    try {
        const int row = currentRow();
        if (row < 0 || !m_monitor)
            return;
        m_monitor->ControlCall(m_model->Value(row, CallTableModel::colId).toString(), answer);
        // The actions are checked again after the control.
        UpdateCallActions();
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:ControlCall"));
    }
}

// The name is read from the column after the number column, so each name column must follow its
// number column in the model.
void frmCallTable::EditNamesInfo(bool remote)
{
    try {
        const int row = currentRow();
        if (row < 0)
            return;
        const int numberColumn = remote ? CallTableModel::colRemoteNumber : CallTableModel::colLocalNumber;
        const QString number = m_model->Value(row, numberColumn).toString();
        const QString name = m_model->Value(row, numberColumn + 1).toString();
        const std::optional<QString> answer = modWindow::InputBox(
            modHelper::FillTemplate(tr("Enter new caller information for number '%s'"), {number}), QString(), name);
        // Cancel or an empty answer leaves the name as it is.
        if (!answer || answer->isEmpty())
            return;
        if (m_monitor)
            m_monitor->Rename(number, *answer);
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:EditNamesInfo"));
    }
}

// Nothing happens without a contacts book or when Import returns false.
void frmCallTable::ImportContacts()
{
    clsIdentification* book = m_monitor ? m_monitor->ContactsBook() : nullptr;
    if (!book || !modContacts::Import(*book, this))
        return;
    // Rows of numbers that the lines wrote in another form than the imported one take their
    // names too.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (const int column : {int(CallTableModel::colRemoteNumber), int(CallTableModel::colLocalNumber)}) {
            const QString number = m_model->Value(row, column).toString();
            if (number.isEmpty())
                continue;
            const QString name = book->Info(number);
            // Only names that differ from the ones shown are passed to the model.
            if (!name.isEmpty() && name != m_model->Value(row, column + 1).toString())
                m_model->NewCallerInformation(number, name);
        }
    }
}

void frmCallTable::ExportContacts()
{
    if (const clsIdentification* book = m_monitor ? m_monitor->ContactsBook() : nullptr)
        modContacts::Export(*book, this);
}

// Three paths: an application start hides the window; Unload stores the position and stops; a user
// close stores the position and quits the program.
void frmCallTable::closeEvent(QCloseEvent* event)
{
    // The close box of an application start only hides the window, unless Unload or Exit asked for
    // the close.
    if (!m_unloading && !m_exiting && automationStart(m_monitor)) {
        // Started for an application: the close box only hides the table.
        event->ignore();
        hide();
        return;
    }
    event->accept();
    m_timer1->stop();
    m_timer2->stop();
    try {
        modWindow::StoreWinPosSize(this);
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("CallTable:Unload"));
    }
    m_tray.reset();
    // Unload and an application start end here, without quitting the program.
    if (m_unloading || automationStart(m_monitor))
        return;
    // The final close of a user start ends the monitor and the program.
    try {
        // An open settings window is unloaded before the program quits.
        if (m_settings)
            m_settings->Unload();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("CallTable:Unload"));
    }
    if (m_program)
        m_program->Quit();
}

// m_unloading makes closeEvent accept the close without quitting, and deleteLater then deletes the
// window.
void frmCallTable::Unload()
{
    m_unloading = true;
    close();
    deleteLater();
}

CallTableHost::CallTableHost() = default;

// data() gives the raw window pointer; delete on a null pointer does nothing.
CallTableHost::~CallTableHost()
{
    delete m_window.data();
}

bool CallTableHost::Exists() const
{
    return m_window != nullptr;
}

// The host's monitor serves as both the monitor and the program control. WA_DeleteOnClose deletes
// the window when it closes, which is why the other host methods check m_window first.
void CallTableHost::Create()
{
    m_window = new frmCallTable(&m_monitor, &m_monitor);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
}

void CallTableHost::MakeVisible()
{
    if (m_window)
        m_window->show();
}

// ActivateEx runs only when the window is not shown; afterwards only the minimised flag is cleared
// and the other state bits stay.
void CallTableHost::RestoreAndRaise()
{
    if (!m_window)
        return;
    if (!m_window->IsShown())
        m_window->ActivateEx();
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}

// m_window is cleared straight away rather than when the window is deleted.
void CallTableHost::Unload()
{
    if (m_window)
        m_window->Unload();
    m_window = nullptr;
}

// Calls that come in while no window exists are dropped.
void CallTableHost::AddRecord(const clsCallInfo& record)
{
    if (m_window)
        m_window->AddRecord(record);
}

// Dropped too while no window exists.
void CallTableHost::NewCallerInformation(const clsCaller& caller)
{
    if (m_window)
        m_window->NewCallerInformation(caller);
}
