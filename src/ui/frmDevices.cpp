/*
 * Builds the TAPI Devices window from the monitor's line table: one model row per line, with check
 * boxes for monitoring and outgoing use, a registration column refreshed every second, and a hint
 * naming the line that dials. fill copies the lines into the model once in the constructor.
 * StoreData writes the two check columns back by row index, so model rows and line table must keep
 * the same order; it then restarts the program and closes. Grid layout and window place are loaded
 * on the first show, and the place is stored on every close.
 */
#include "frmDevices.h"

#include "GridStyle.h"
#include "clsGridHelper.h"
#include "clsLineInfo.h"
#include "modLog.h"
#include "modWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kFileError = QStringLiteral("Devices:mFile");
const QString kLayoutError = QStringLiteral("Devices:mLayout");

const char* const kCaptions[] = {"TAPI Device", "CallerID?", "Monitor Line", "Outgoing", "Registered"};
const char* const kTips[] = {
    QT_TRANSLATE_NOOP("frmDevices", "The name of the device, defined in the computers TAPI configuration"),
    QT_TRANSLATE_NOOP("frmDevices", "Does this line support 'CallerID'. (Is a phone number submitted?)"),
    QT_TRANSLATE_NOOP("frmDevices", "Monitor this device for calls?"),
    QT_TRANSLATE_NOOP("frmDevices", "Use this device for active outgoing calls?"),
    QT_TRANSLATE_NOOP("frmDevices", "Is the line's SIP account registered with its telephone system?")};

} // namespace

// Without a monitor m_lines is null, fill adds no rows and the window shows an empty table.
frmDevices::frmDevices(iMonitorForWindows* monitor, QWidget* parent, iProgramControl* program)
    : QMainWindow(parent, Qt::Window)
    , m_monitor(monitor)
    , m_program(program)
    , m_lines(monitor ? monitor->Lines() : nullptr)
    , m_rows(new QStandardItemModel(0, kColumns, this))
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("frmDevices"));
    setWindowTitle(tr("TAPI Devices"));
    modWindow::SetStoredCaption(this, QStringLiteral("TAPI Devices"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Any exception while building is reported once, and the window keeps whatever was built up to
    // that point.
    try {
        for (int column = 0; column < kColumns; ++column) {
            m_rows->setHeaderData(column, Qt::Horizontal, QString::fromLatin1(kCaptions[column]));
            // Captions are used as they are, while tips go through tr: the tips were marked with
            // QT_TRANSLATE_NOOP in the "frmDevices" context, which is the context this class's tr
            // looks up.
            m_rows->setHeaderData(column, Qt::Horizontal, tr(kTips[column]), Qt::ToolTipRole);
        }
        fill();
        m_grid->setModel(m_rows);
        m_grid->verticalHeader()->hide();
        m_grid->horizontalHeader()->setStretchLastSection(true);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setColumnWidth(colDevice, 260);
        GridPresentation::Of(m_grid);
        // Runs once before the timer starts, so the Registered column is already shown or hidden
        // when the window size is chosen at the end of the constructor.
        showRegistration();
        // A registration comes and goes while the window is open.
        auto* refresh = new QTimer(this);
        connect(refresh, &QTimer::timeout, this, &frmDevices::showRegistration);
        refresh->start(1000);

        auto* ok = new QPushButton(tr("&OK"), this);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(tr("&Cancel"), this);
        cancel->setObjectName(QStringLiteral("Cancel"));
        cancel->setShortcut(QKeySequence(Qt::Key_Escape));
        connect(ok, &QPushButton::clicked, this, &frmDevices::StoreData);
        connect(cancel, &QPushButton::clicked, this, &QWidget::close);
        // Several lines may be ticked for outgoing calls, but only the first of them dials: said here.
        m_outgoingHint = new QLabel(this);
        m_outgoingHint->setObjectName(QStringLiteral("lblOutgoing"));
        m_outgoingHint->setWordWrap(true);
        showOutgoing();
        // Only a tick in the Outgoing column can change which line dials; ticks under Monitor
        // leave the hint as it is.
        connect(m_rows, &QStandardItemModel::itemChanged, this, [this](QStandardItem* changed) {
            if (changed->column() == colOutgoing)
                showOutgoing();
        });
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(m_grid, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_outgoingHint, 1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        setCentralWidget(central);

        QMenu* file = menuBar()->addMenu(tr("&File"));
        const auto item = [this](QMenu* menu, const char* name, const QString& caption, const QIcon& icon) {
            QAction* action = menu->addAction(icon, caption);
            action->setObjectName(QLatin1String(name));
            return action;
        };
        connect(item(file, "print", tr("&Print"), modWindow::MenuImage(0)), &QAction::triggered, this, [this] {
            modLog::Guarded(kFileError, [this] { clsGridHelper().PrintGrid(*m_grid, windowTitle(), true, {}, false); });
        });
        connect(item(file, "export", tr("E&xport"), modWindow::MenuImage(1)), &QAction::triggered, this, [this] {
            modLog::Guarded(kFileError, [this] { clsGridHelper().ExportGrid(*m_grid, windowTitle()); });
        });
        file->addSeparator();
        connect(item(file, "exit", tr("&Exit"), modWindow::MenuImage(2)), &QAction::triggered, this, &QWidget::close);
        QMenu* layoutMenu = menuBar()->addMenu(tr("&Layout"));
        connect(item(layoutMenu, "columnorder", tr("&Column Order"), modWindow::MenuImage(10)), &QAction::triggered,
                this, [this] { modLog::Guarded(kLayoutError, [this] { clsGridHelper().ConfigRows(*m_grid); }); });
        connect(
            item(layoutMenu, "editlayout", tr("&Edit Layout"), modWindow::MenuImage(9)), &QAction::triggered, this,
            [this] { modLog::Guarded(kLayoutError, [this] { clsGridHelper().EditLayout(*m_grid, windowTitle()); }); });
        connect(item(layoutMenu, "savelayout", tr("&Save Layout"), modWindow::MenuImage(8)), &QAction::triggered, this,
                [this] { modLog::Guarded(kLayoutError, [this] { modWindow::SaveGridLayout(m_grid); }); });

        // Never smaller than 200 x 150 pixels.
        setMinimumSize(200, 150);
        setMaximumSize(32000, 32000);
        // Reads the hidden state showRegistration has just set: 660 pixels wide without the
        // Registered column, 800 with it, 300 high either way.
        resize(m_grid->isColumnHidden(colRegistered) ? 660 : 800, 300); // the columns without a scroll bar
    } catch (...) {
        modLog::ReportError(QStringLiteral("RaruDozeruv:Load"));
    }
}

frmDevices::~frmDevices() = default;

// The window deletes itself on close (WA_DeleteOnClose), so the returned pointer is only valid
// until then; a QPointer holding it becomes null at that point.
frmDevices* frmDevices::Open(iMonitorForWindows* monitor, QWidget* parent, iProgramControl* program)
{
    auto* window = new frmDevices(monitor, parent, program);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void frmDevices::fill()
{
    // Clears first so that filling again does not append a second copy of every line.
    m_rows->setRowCount(0);
    if (!m_lines)
        return;
    for (const clsLineInfo& line : std::as_const(*m_lines)) {
        auto* device = new QStandardItem(line.LineName());
        device->setEditable(false);
        auto* callerId = new QStandardItem(line.HasCallerId() ? QStringLiteral("Yes") : QStringLiteral("No"));
        callerId->setEditable(false);
        // Check items are not editable as text; the user can still toggle their check state.
        const auto check = [](bool on) {
            auto* item = new QStandardItem;
            item->setCheckable(true);
            item->setEditable(false);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            return item;
        };
        auto* registered = new QStandardItem;
        registered->setEditable(false);
        // The cells are appended in the order of the Column enum, which every item(row, col...)
        // lookup in this file relies on.
        m_rows->appendRow({device, callerId, check(line.Monitor()), check(line.UseOutGoing()), registered});
    }
}

// Asks the monitor for each model row's registration, taking the row number as the line's index.
// The column is hidden while every text is empty, for example when no line has a SIP account. A
// cell's text is set only when it changed, so unchanged cells are not rewritten every second.
void frmDevices::showRegistration()
{
    bool any = false;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const QString text = m_monitor ? m_monitor->Registration(row) : QString();
        any = any || !text.isEmpty();
        if (m_rows->item(row, colRegistered)->text() != text)
            m_rows->item(row, colRegistered)->setText(text);
    }
    m_grid->setColumnHidden(colRegistered, !any);
}

// Example: with lines A and B ticked in that row order, the result is "Calls are dialled on A
// only…". The first ticked line in model row order, which is the line table's order, is the one
// named.
QString frmDevices::OutgoingText() const
{
    QStringList ticked;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->item(row, colOutgoing)->checkState() == Qt::Checked)
            ticked << m_rows->item(row, colDevice)->text();
    }
    if (ticked.isEmpty())
        return tr("No line is ticked under \"Outgoing\": calls cannot be dialled.");
    if (ticked.size() == 1)
        return tr("Calls are dialled on %1.").arg(ticked.first());
    return tr("Calls are dialled on %1 only: of the lines ticked under \"Outgoing\", the first in the list dials.")
        .arg(ticked.first());
}

void frmDevices::showOutgoing()
{
    m_outgoingHint->setText(OutgoingText());
}

void frmDevices::StoreData()
{
    try {
        // Moving focus to the grid ends any open cell editor, so its value is committed before the
        // check states are read.
        if (QWidget* editor = QApplication::focusWidget(); editor && m_grid->isAncestorOf(editor))
            m_grid->setFocus(); // a pending cell edit reaches the row store
        if (m_lines) {
            // Stops at the shorter of the line table and the model, so neither is indexed past its
            // end if their sizes differ.
            for (int row = 0; row < m_lines->size() && row < m_rows->rowCount(); ++row) {
                // Each setter writes its value only when it changed.
                (*m_lines)[row].SetMonitor(m_rows->item(row, colMonitor)->checkState() == Qt::Checked);
                (*m_lines)[row].SetUseOutGoing(m_rows->item(row, colOutgoing)->checkState() == Qt::Checked);
            }
        }
        // Restarts only after every row is written, so the program starts again with the new
        // choices.
        if (m_program)
            m_program->Restart();
    } catch (...) {
        modLog::ReportError(QStringLiteral("Devices:StoreData"));
    }
    // Runs even after a reported error, so OK always closes the window.
    close();
}

void frmDevices::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // exchange returns the old flag: layout and place load on the first show only, not each time
    // the window is shown again.
    if (std::exchange(m_activated, true))
        return;
    modWindow::LoadGridLayout(m_grid, QStringLiteral("Devices"), QStringLiteral("DEFAULT"));
    modWindow::LoadWinPosSize(this);
}

void frmDevices::closeEvent(QCloseEvent* event)
{
    // Stored on every close, whether by OK, Cancel, Exit or the close box.
    modWindow::StoreWinPosSize(this);
    QMainWindow::closeEvent(event);
}
