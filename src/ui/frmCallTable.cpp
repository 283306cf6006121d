#include "frmCallTable.h"

#include "CallTableModel.h"
#include "Clock.h"
#include "GridStyle.h"
#include "TapiMonitor.h"
#include "clsCaller.h"
#include "clsConnectionManager.h"
#include "clsGridHelper.h"
#include "clsIdentification.h"
#include "clsMakeCall.h"
#include "clsMsgHook.h"
#include "clsNetClient.h"
#include "clsNetServer.h"
#include "clsSettings.h"
#include "clsSystray.h"
#include "frmAbout.h"
#include "frmDevices.h"
#include "frmOCX.h"
#include "frmSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"
#include "modMain.h"
#include "modWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

const clsSettings& settings()
{
    return *modGlobals::Settings();
}

bool automationStart()
{
    const TapiMonitor* monitor = TapiMonitor::Instance();
    return monitor && monitor->Kind() == TapiMonitor::StartKind::Automation;
}

} // namespace

frmCallTable::frmCallTable(QWidget* parent)
    : QMainWindow(parent)
    , m_model(new CallTableModel(this))
    , m_grid(new QTableView(this))
    , m_timer1(new QTimer(this))
    , m_timer2(new QTimer(this))
    , m_hook(new clsMsgHook(this))
{
    setObjectName(QStringLiteral("frmCallTable"));
    setWindowTitle(modGlobals::kCallTableCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/morvek-tapi-monitor.svg")));
    try {
        QFont font(QStringLiteral("Verdana"));
        font.setPointSizeF(9.75);
        setFont(font);
        resize(modWindow::TwipsToPixels(this, 14010, true), modWindow::TwipsToPixels(this, 5025, false));

        m_grid->setModel(m_model);
        m_grid->setColumnHidden(CallTableModel::colId, true);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->verticalHeader()->hide();
        m_grid->horizontalHeader()->setStretchLastSection(true);
        // The designed column widths, in twips; a stored layout replaces them.
        const int widths[] = {800, 2600, 1100, 1500, 1900, 1500, 1900, 2200, 1000};
        for (int column = 0; column < CallTableModel::colId; ++column)
            m_grid->setColumnWidth(column, modWindow::TwipsToPixels(this, widths[column], true));
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // Captions, formats, fonts and colours of the user's layouts; made once the grid is set
        // up, so that its look as designed is the look the layout dialog starts from.
        GridPresentation::Of(m_grid);
        setCentralWidget(m_grid);
        buildMenus();

        for (size_t i = 0; i < m_panels.size(); ++i) {
            m_panels[i] = new QLabel(this);
            m_panels[i]->setMinimumWidth(i < 4 ? modWindow::TwipsToPixels(this, 2540, true) : 0);
            statusBar()->addWidget(m_panels[i], i == 4 ? 1 : 0);
        }
        const QStringList version = modGlobals::AppVersion().split(u'.');
        m_panels[3]->setText(
            QStringLiteral("V%1.%2 Build:%3").arg(version.value(0), version.value(1), version.value(2)));

        m_timer1->setInterval(1000);
        connect(m_timer1, &QTimer::timeout, this, &frmCallTable::Tick);
        m_timer1->start();
        m_timer2->setInterval(500);
        m_timer2->setSingleShot(true);
        connect(m_timer2, &QTimer::timeout, this, &frmCallTable::layoutGrid);

        // The tray icon's mouse events arrive as message 512.
        connect(m_hook, &clsMsgHook::Before, this, &frmCallTable::onHookBefore, Qt::DirectConnection);
        m_hook->Hook(this, {clsSystray::kNotifyMessage});
        m_lastActivity = Clock::Now();
        Tick(); // date and time at once
    } catch (...) {
        modLog::ReportError(QStringLiteral("RaruDozeruv:Load"));
    }
}

frmCallTable::~frmCallTable()
{
    m_tray.reset();
    // Its destruction releases the instance lock of a user start.
    try {
        modMain::ReleaseInstanceLock();
    } catch (...) {
    }
}

void frmCallTable::buildMenus()
{
    const auto add = [this](QMenu* menu, const QString& key, const QString& caption, const QKeySequence& shortcut,
                            int image, auto slot) {
        QAction* action = menu->addAction(modWindow::MenuImage(image), caption);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        m_actions.insert(key, action);
        return action;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("print"), QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P), 0,
        [this] { fileCommand([this] { clsGridHelper().PrintGrid(*m_grid, windowTitle(), true, {}, false); }); });
    add(file, QStringLiteral("export"), QStringLiteral("E&xport"), QKeySequence(Qt::CTRL | Qt::Key_X), 1,
        [this] { fileCommand([this] { clsGridHelper().ExportGrid(*m_grid, windowTitle()); }); });
    file->addSeparator();
    add(file, QStringLiteral("exit"), QStringLiteral("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), 2, [this] {
        m_exiting = true;
        close();
    });

    QMenu* layout = menuBar()->addMenu(QStringLiteral("&Layout"));
    const QString layoutError = QStringLiteral("RaruDozeruv:mLayout");
    add(layout, QStringLiteral("columnorder"), QStringLiteral("&Column order"), {}, 10,
        [this, layoutError] { modLog::Guarded(layoutError, [this] { clsGridHelper().ConfigRows(*m_grid); }); });
    add(layout, QStringLiteral("editlayout"), QStringLiteral("&Edit layout"), {}, 9, [this, layoutError] {
        modLog::Guarded(layoutError, [this] { clsGridHelper().EditLayout(*m_grid, windowTitle()); });
    });
    add(layout, QStringLiteral("savelayout"), QStringLiteral("&Save layout"), {}, 8,
        [this, layoutError] { modLog::Guarded(layoutError, [this] { modWindow::SaveGridLayout(m_grid); }); });

    QMenu* actions = menuBar()->addMenu(QStringLiteral("&Actions"));
    add(actions, QStringLiteral("call"), QStringLiteral("&Call remote number"), QKeySequence(Qt::CTRL | Qt::Key_T), 11,
        [this] { CallBackRemote(); });
    // The softphone is the user's telephone: its calls can be answered and ended from here.
    add(actions, QStringLiteral("answer"), QStringLiteral("&Answer call"), {}, 14,
        [this] { ControlCurrentCall(true); });
    add(actions, QStringLiteral("hangup"), QStringLiteral("&Hang up"), {}, 15, [this] { ControlCurrentCall(false); });
    actions->addSeparator();
    add(actions, QStringLiteral("user"), QStringLiteral("Edit remote name"), QKeySequence(Qt::CTRL | Qt::Key_R), 12,
        [this] { EditNamesInfo(true); });
    add(actions, QStringLiteral("localname"), QStringLiteral("Edit local name"), QKeySequence(Qt::CTRL | Qt::Key_L), -1,
        [this] { EditNamesInfo(false); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    add(options, QStringLiteral("devices"), QStringLiteral("&Define Tapi Devices"), {}, 6, [this] {
        modLog::Guarded(QStringLiteral("mOptionsI:Click"), [this] {
            TapiMonitor* monitor = TapiMonitor::Instance();
            frmDevices::Show(monitor ? &monitor->Lines() : nullptr, this, [](qint32 line) {
                // Asked anew each time: a restart of the monitor makes new controls.
                TapiMonitor* running = TapiMonitor::Instance();
                VERazad* control = running && running->Host() ? running->Host()->Control(0) : nullptr;
                return control ? control->Registration(line) : QString();
            });
        });
    });
    add(options, QStringLiteral("settings"), QStringLiteral("General &Settings"), {}, 7,
        [this] { modLog::Guarded(QStringLiteral("mOptionsI:Click"), [this] { frmSettings::Show(this); }); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, QStringLiteral("about"), QStringLiteral("&About"), {}, 5, [this] {
        try {
            frmAbout about(this);
            about.exec();
        } catch (...) {
            modLog::ReportError(QStringLiteral("RaruDozeruv:Help"));
        }
    });
    help->addSeparator();
    add(help, QStringLiteral("homepage"), QStringLiteral("Morvek &Homepage"), {}, 4,
        [] { modWindow::ShellOpen(kHomepage); });
    add(help, QStringLiteral("mail"), QStringLiteral("E-&Mail for Morvek"), {}, 3, [] {
        modWindow::OpenMailTo(kSupportAddress, QStringLiteral("Support Item:") + modGlobals::kAppTitle +
                                                   QStringLiteral(" V") + modGlobals::AppVersion());
    });
    help->addSeparator();
    add(help, QStringLiteral("help"), QStringLiteral("&Show Help"), {}, 13,
        [] { modWindow::ShellOpen(QStringLiteral("MorvekTapiMonitor.chm")); });

    // The toolbar: five buttons with their keys and tooltips.
    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    const auto button = [&](const QString& key, const QString& tip, QAction* same) {
        QAction* action = toolbar->addAction(same->icon(), tip);
        action->setObjectName(key);
        action->setToolTip(tip);
        action->setEnabled(same->isEnabled());
        connect(same, &QAction::enabledChanged, action, &QAction::setEnabled);
        connect(action, &QAction::triggered, same, &QAction::trigger);
    };
    button(QStringLiteral("exit"), QStringLiteral("Close window and exit"), m_actions[QStringLiteral("exit")]);
    button(QStringLiteral("print"), QStringLiteral("Print table"), m_actions[QStringLiteral("print")]);
    button(QStringLiteral("export"), QStringLiteral("Export data"), m_actions[QStringLiteral("export")]);
    button(QStringLiteral("User"), QStringLiteral("Edit remote party information"), m_actions[QStringLiteral("user")]);
    button(QStringLiteral("call"), QStringLiteral("Ring remote number"), m_actions[QStringLiteral("call")]);

    // The popup menu over the grid.
    m_popup = new QMenu(this);
    m_popup->addAction(m_actions[QStringLiteral("call")]);
    m_popup->addAction(m_actions[QStringLiteral("answer")]);
    m_popup->addAction(m_actions[QStringLiteral("hangup")]);
    m_popup->addSeparator();
    m_popup->addAction(m_actions[QStringLiteral("user")]);
    m_popup->addAction(m_actions[QStringLiteral("localname")]);
    m_popup->addSeparator();
    m_popup->addAction(m_actions[QStringLiteral("columnorder")]);
    m_popup->addAction(m_actions[QStringLiteral("editlayout")]);
    m_popup->addAction(m_actions[QStringLiteral("savelayout")]);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return;
        m_popup->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &QAbstractItemView::pressed, this, [this] { ResetInactivity(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateCallActions(); });
    UpdateCallActions();
}

QAction* frmCallTable::Action(const QString& key) const
{
    return m_actions.value(key);
}

QString frmCallTable::StatusText(int panel) const
{
    return panel >= 1 && panel <= 5 ? m_panels[panel - 1]->text() : QString();
}

int frmCallTable::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void frmCallTable::AddRecord(const clsCallInfo& call)
{
    try {
        ResetInactivity();
        if (!m_shown && m_activated && settings().PopUpOnNewCall())
            ActivateEx();
        const int row = m_model->AddRecord(call, settings().MaxCallLines());
        if (row >= 0)
            m_grid->setCurrentIndex(m_grid->model()->index(row, CallTableModel::colInOut));
        UpdateCallActions();
    } catch (...) {
        modLog::ReportError(QStringLiteral("RaruDozeruv:Load"));
    }
}

void frmCallTable::NewCallerInformation(const clsCaller& caller)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const int row = currentRow();
        if (m_model->NewCallerInformation(caller.PhoneNo(), caller.Name()) && row >= 0)
            m_grid->setCurrentIndex(m_grid->model()->index(row, CallTableModel::colInOut));
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:NewCallerInformation"));
    }
    QApplication::restoreOverrideCursor();
}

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
    if (!m_shown && m_activated)
        return;
    if (m_busy)
        return;
    const qint32 inactive = settings().InactiveTime();
    if (inactive > 0 && m_lastActivity.secsTo(now) > inactive) {
        m_timer1->stop();
        showMinimized();
        return;
    }
    if (!m_lastStatusRefresh.isValid() || m_lastStatusRefresh.secsTo(now) > 30) {
        m_lastStatusRefresh = now;
        ShowNetworkStatus();
    }
}

void frmCallTable::ShowNetworkStatus()
{
    try {
        const TapiMonitor* monitor = TapiMonitor::Instance();
        const auto* connections = monitor ? dynamic_cast<const clsConnectionManager*>(monitor->Network()) : nullptr;
        if (settings().UseNetwork() && settings().IsServer()) {
            const int clients = connections && connections->Server() ? connections->Server()->ClientCount() : 0;
            m_panels[2]->setText(modHelper::FillTemplate(QStringLiteral("%s clients are connected"), {clients}));
        } else if (settings().IsNetClient()) {
            const bool connected = connections && connections->Client() && connections->Client()->isConnected();
            m_panels[2]->setText(connected
                                     ? QStringLiteral("Connected to server")
                                     : modHelper::FillTemplate(QStringLiteral("Error! Not connected to server %s"),
                                                               {settings().Server()}));
        }
    } catch (...) {
    }
}

void frmCallTable::GotoSystray()
{
    try {
        m_shown = false;
        setWindowState(Qt::WindowNoState);
        hide();
        m_tray = std::make_unique<clsSystray>();
        m_tray->ToSystray(this, windowIcon(), windowTitle());
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:GotoSystray"));
    }
}

void frmCallTable::ActivateEx()
{
    try {
        m_tray.reset(); // removes the tray icon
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

void frmCallTable::onHookBefore(qint32& uMsg, qint32&, qint32& lParam, qint32&)
{
    if (uMsg == clsSystray::kNotifyMessage && !m_shown && lParam == 514)
        ActivateEx();
}

void frmCallTable::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_activated)
        firstActivation();
    ResetInactivity();
}

void frmCallTable::firstActivation()
{
    try {
        m_timer2->start();
        m_activated = true;
        // What the user stored wins; the first start fits the font actually in use.
        if (!modWindow::LoadGridLayout(m_grid, QStringLiteral("CallTable"), QStringLiteral("DEFAULT")))
            fitColumnsToContent();
        if (!modWindow::LoadWinPosSize(this))
            fitWindowToColumns();
        if (qEnvironmentVariableIsSet(modMain::kStartMinimizedVariable)) {
            qunsetenv(modMain::kStartMinimizedVariable); // the first window of a restart only
            setWindowState(windowState() | Qt::WindowMinimized);
        }
        m_shown = true;
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:Activate"));
    }
}

void frmCallTable::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_shown)
        return;
    try {
        if (isMinimized() && settings().MinimizeToTray()) {
            // Hidden without a tray, the window could only come back with a call.
            if (!clsSystray::Available()) {
                static bool told = false;
                if (!std::exchange(told, true))
                    modLog::WriteLog(QStringLiteral(
                        "The desktop shows no system tray: the call table is minimised to the taskbar instead"));
                return;
            }
            QTimer::singleShot(0, this, [this] {
                if (isMinimized() && m_shown)
                    GotoSystray();
            });
        }
    } catch (...) {
    }
}

void frmCallTable::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_shown)
        layoutGrid();
}

void frmCallTable::fileCommand(const std::function<void()>& command)
{
    // The table does not minimise itself while the user prints or exports.
    m_busy = true;
    modLog::Guarded(QStringLiteral("RaruDozeruv:mFile"), command);
    m_busy = false;
    ResetInactivity();
}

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

void frmCallTable::fitWindowToColumns()
{
    int width = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < CallTableModel::colId; ++column) {
        if (!m_grid->isColumnHidden(column))
            width += m_grid->columnWidth(column);
    }
    width += this->width() - m_grid->width();
    const QScreen* shown = screen();
    const QRect available = shown ? shown->availableGeometry() : QRect(0, 0, width, height());
    // A window manager adds its frame: leave room for it.
    const int frame = frameGeometry().width() - geometry().width();
    resize(std::min(width, available.width() - std::max(frame, 0)), std::min(height(), available.height()));
}

void frmCallTable::layoutGrid()
{
    // The main window lays out toolbar, grid and status bar itself; the date and time are refreshed.
    try {
        statusBar()->update();
    } catch (...) {
    }
}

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
            clsMakeCall call;
            call.SetPhoneNumber(number);
            call.MakeCall();
        } catch (...) {
            modLog::ReportError(QStringLiteral("CallTable:MakeCall"));
        }
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:CallBackRemote"));
    }
}

void frmCallTable::UpdateCallActions()
{
    const int row = currentRow();
    const TapiMonitor* monitor = TapiMonitor::Instance();
    const bool can = row >= 0 && monitor && monitor->Host() &&
                     monitor->Host()->CanControlCall(m_model->Value(row, CallTableModel::colId).toString());
    if (QAction* answer = m_actions.value(QStringLiteral("answer")))
        answer->setEnabled(can);
    if (QAction* hangUp = m_actions.value(QStringLiteral("hangup")))
        hangUp->setEnabled(can);
}

void frmCallTable::ControlCurrentCall(bool answer)
{
    try {
        const int row = currentRow();
        TapiMonitor* monitor = TapiMonitor::Instance();
        if (row < 0 || !monitor || !monitor->Host())
            return;
        monitor->Host()->ControlCall(m_model->Value(row, CallTableModel::colId).toString(), answer);
        UpdateCallActions();
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:ControlCall"));
    }
}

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
            modHelper::FillTemplate(QStringLiteral("Enter new caller information for number '%s'"), {number}),
            QString(), name);
        if (!answer || answer->isEmpty())
            return;
        if (TapiMonitor* monitor = TapiMonitor::Instance(); monitor && monitor->PhoneBook())
            monitor->PhoneBook()->SetInfo(number, *answer);
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallTable:EditNamesInfo"));
    }
}

void frmCallTable::closeEvent(QCloseEvent* event)
{
    if (!m_unloading && !m_exiting && automationStart()) {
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
    }
    m_tray.reset();
    if (m_unloading || automationStart())
        return;
    // The final close of a user start ends the monitor and the program.
    try {
        frmSettings::Unload();
    } catch (...) {
    }
    try {
        if (TapiMonitor* monitor = TapiMonitor::Instance())
            monitor->Shutdown();
    } catch (...) {
    }
    QCoreApplication::quit();
}

void frmCallTable::Unload()
{
    m_unloading = true;
    close();
    deleteLater();
}

CallTableHost::CallTableHost()
{
    TapiMonitor::SetCallTable(this);
}

CallTableHost::~CallTableHost()
{
    TapiMonitor::SetCallTable(nullptr);
    delete m_window.data();
}

bool CallTableHost::Exists() const
{
    return m_window != nullptr;
}

void CallTableHost::Create()
{
    m_window = new frmCallTable;
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->show();
}

void CallTableHost::MakeVisible()
{
    if (m_window)
        m_window->show();
}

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

void CallTableHost::Unload()
{
    if (m_window)
        m_window->Unload();
    m_window = nullptr;
}

void CallTableHost::AddRecord(const clsCallInfo& record)
{
    if (m_window)
        m_window->AddRecord(record);
}

void CallTableHost::NewCallerInformation(const clsCaller& caller)
{
    if (m_window)
        m_window->NewCallerInformation(caller);
}
