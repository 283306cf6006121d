/*
 * Shows log lines in a one-column, read-only table that follows the newest line unless the user
 * has scrolled back to read. The constructor builds the grid, the File and Layout menus and the
 * size limits. The log gets the window through the factory that InstallFactory registers, then
 * calls AddLine for each line, ShowWindow to bring it forward and Unload to end it. AddLine and
 * resizeEvent both go through fitColumn, which sizes the column from m_widestLine. A close by the
 * user only hides the window; a close goes through only after Unload sets m_unloading, and the
 * stored layout and window place are loaded once, on the first show.
 */
#include "frmTrace.h"

#include "GridStyle.h"
#include "TraceModel.h"
#include "clsGridHelper.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"
#include "modWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {
// Error tag that all three Layout menu actions (column order, edit layout, save layout) pass to
// modLog::Guarded.
const QString kLayoutError = QStringLiteral("Trace:mLayout");
}

// The model, grid and menu take this window as parent, so Qt deletes them with it.
frmTrace::frmTrace(QWidget* parent)
    : QMainWindow(parent)
    , m_model(new TraceModel(this))
    , m_grid(new QTableView(this))
    , m_layoutMenu(new QMenu(tr("&Layout"), this))
{
    setObjectName(QStringLiteral("frmTrace"));
    setWindowTitle(tr("CTI Logging"));
    modWindow::SetStoredCaption(this, kCaption);
    // Any exception while building is reported under its own tag, and the window stays as far as
    // it was built.
    try {
        QFont font(QStringLiteral("Verdana"));
        font.setPointSizeF(8.25);
        setFont(font);
        m_grid->setModel(m_model);
        // Lines are never cut at the window's edge: the column grows with the longest line.
        m_grid->horizontalHeader()->setStretchLastSection(false);
        // The scroll bar appears once fitColumn makes the column wider than the viewport.
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_grid->verticalHeader()->hide();
        // Whole rows are selected, cells are never edited, and lines are not wrapped, so each log
        // line takes one row.
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setWordWrap(false);
        GridPresentation::Of(m_grid); // once the grid is set up: its design is the look to start from
        setCentralWidget(m_grid);

        QMenu* file = menuBar()->addMenu(tr("&File"));
        const QString fileError = QStringLiteral("RaruDozeruv:FileI");
        QAction* print = file->addAction(modWindow::MenuImage(0), tr("&Print"));
        print->setObjectName(QStringLiteral("print"));
        print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        // fileError is captured by value because the local ends with the constructor while the
        // action lives on.
        connect(print, &QAction::triggered, this, [this, fileError] {
            modLog::Guarded(fileError, [this] { clsGridHelper().PrintGrid(*m_grid, windowTitle(), true, {}, false); });
        });
        QAction* exportRows = file->addAction(modWindow::MenuImage(1), tr("E&xport"));
        exportRows->setObjectName(QStringLiteral("export"));
        exportRows->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
        connect(exportRows, &QAction::triggered, this, [this, fileError] {
            modLog::Guarded(fileError, [this] { clsGridHelper().ExportGrid(*m_grid, windowTitle()); });
        });
        file->addSeparator();
        // Exit hides the window, as a user close does in closeEvent; it is never destroyed from
        // the menu.
        connect(file->addAction(modWindow::MenuImage(2), tr("&Exit")), &QAction::triggered, this, &QWidget::hide);

        QAction* columnOrder = m_layoutMenu->addAction(modWindow::MenuImage(10), tr("&Column Order"));
        columnOrder->setObjectName(QStringLiteral("columnorder"));
        connect(columnOrder, &QAction::triggered, this,
                [this] { modLog::Guarded(kLayoutError, [this] { clsGridHelper().ConfigRows(*m_grid); }); });
        QAction* editLayout = m_layoutMenu->addAction(modWindow::MenuImage(9), tr("&Edit Layout"));
        editLayout->setObjectName(QStringLiteral("editlayout"));
        connect(editLayout, &QAction::triggered, this, [this] {
            modLog::Guarded(kLayoutError, [this] { clsGridHelper().EditLayout(*m_grid, windowTitle()); });
        });
        connect(m_layoutMenu->addAction(modWindow::MenuImage(8), tr("&Save Layout")), &QAction::triggered, this,
                &frmTrace::saveLayout);
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            // A right click with Shift, Ctrl or Alt held opens no menu.
            if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                return;
            // The request position is in viewport coordinates, so it is mapped from the viewport
            // to the screen for the popup.
            m_layoutMenu->popup(m_grid->viewport()->mapToGlobal(at));
        });

        // The size limits: at least 2000 x 2000 twips, at most 32000 pixels.
        setMinimumSize(modWindow::TwipsToPixels(this, 2000, true), modWindow::TwipsToPixels(this, 2000, false));
        setMaximumSize(32000, 32000);
        // The starting size is 7965 x 4605 twips; at 96 dpi that is 7965 * 96 / 1440 = 531 by 307
        // pixels, and the 2000-twip minimum is about 133 pixels.
        resize(modWindow::TwipsToPixels(this, 7965, true), modWindow::TwipsToPixels(this, 4605, false));
    } catch (...) {
        modLog::ReportError(QStringLiteral("Trace:Load"));
    }
}

frmTrace::~frmTrace()
{
    // Runs when deleteLater from Unload takes effect, or on any other deletion of the window.
    modLog::TraceWindowDestroyed();
}

void frmTrace::InstallFactory()
{
    // The factory makes a window without a parent, shows it at once and hands it to the log as its
    // iTraceWindow.
    modLog::SetTraceWindowFactory([] {
        auto* window = new frmTrace;
        // Closing never deletes the window; deletion happens only through deleteLater in Unload.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return static_cast<iTraceWindow*>(window);
    });
}

bool frmTrace::FollowsLog() const
{
    const QScrollBar* bar = m_grid->verticalScrollBar();
    // A hidden window counts as following, so lines added while it is hidden keep the newest row
    // current. At the bottom the value equals the maximum; with no scroll range both are 0 and
    // this is true as well.
    return !isVisible() || bar->value() >= bar->maximum();
}

void frmTrace::AddLine(const QString& line)
{
    try {
        // A user who scrolled back to read is not pulled away; at the end the view follows.
        const bool follow = FollowsLog();
        const clsSettings* settings = modGlobals::Settings();
        // Without settings, the model keeps at most 5000 lines.
        m_model->AddLine(line, settings ? settings->MaxTraceLines() : 5000);
        // m_widestLine only grows: lines dropped at the cap never narrow the column.
        m_widestLine = std::max(m_widestLine, m_grid->fontMetrics().horizontalAdvance(line));
        fitColumn();
        if (follow) {
            // The newest line is the current one, without selecting it: a selection is the user's.
            m_grid->selectionModel()->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0),
                                                      QItemSelectionModel::NoUpdate);
            m_grid->scrollToBottom();
        }
    } catch (...) {
        modLog::ReportError(QStringLiteral("RaruDozeruv:AddLine"));
    }
}

void frmTrace::fitColumn()
{
    // Room for the cell's margins besides the text.
    const int wanted = m_widestLine + 2 * m_grid->fontMetrics().averageCharWidth();
    const int width = std::max(wanted, m_grid->viewport()->width());
    // The width is set only when it changes, since AddLine calls this for every line.
    if (m_grid->columnWidth(0) != width)
        m_grid->setColumnWidth(0, width);
}

void frmTrace::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Keeps the column at least as wide as the view when the window is resized.
    fitColumn();
}

void frmTrace::ShowWindow()
{
    show();
    // Clears only the minimized bit, so a maximized window stays maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // Jumps to the newest line even if the user had scrolled back.
    m_grid->scrollToBottom();
}

void frmTrace::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show loads the layout and position; later shows after a hide keep the window
    // as it was.
    if (m_activated)
        return;
    m_activated = true;
    try {
        // Besides loading "Default" from the Trace layout file, this stores the file and name on
        // the grid, which saveLayout needs.
        modWindow::LoadGridLayout(m_grid, QStringLiteral("Trace"), QStringLiteral("Default"));
        modWindow::LoadWinPosSize(this);
    } catch (...) {
        modLog::ReportError(QStringLiteral("Trace:Activate"));
    }
}

void frmTrace::closeEvent(QCloseEvent* event)
{
    if (m_unloading) {
        // Reached only through Unload, which sets m_unloading before calling close.
        event->accept();
        return;
    }
    // The user only hides the trace window; it keeps receiving lines.
    event->ignore();
    hide();
}

void frmTrace::Unload()
{
    // Must be set before close, or closeEvent would ignore the close and only hide.
    m_unloading = true;
    try {
        // Stored before close, because StoreWinPosSize skips a window that is not visible.
        modWindow::StoreWinPosSize(this);
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("Trace:Unload"));
    }
    close();
    // Deletion is deferred to the event loop; the destructor then tells modLog.
    deleteLater();
}

void frmTrace::saveLayout()
{
    // SaveGridLayout throws if no layout file was stored on the grid yet, which happens only on
    // the first show.
    modLog::Guarded(kLayoutError, [this] { modWindow::SaveGridLayout(m_grid); });
}
