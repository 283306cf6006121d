/*
 * Shows the calls file as a searchable, filterable table in a window of its own. Every filter
 * change ends in restart, which hands query() to the CallsFileSearch reader. The reader answers
 * with reset, then with batches that fill CallHistoryModel and the line choices, then with a
 * summary that sets the status text and resorts the model. Typing in the search box and changes to
 * the time edits are delayed by the single-shot m_typing timer, while the combo boxes and check
 * boxes restart at once. An optional table above shows the call table's open calls, and a row menu
 * calls back, copies or blocks the selected number.
 */
#include "frmCallHistory.h"

#include "CallHistoryModel.h"
#include "CallTableModel.h"
#include "clsSettings.h"
#include "frmBlockList.h"
#include "iMonitorForWindows.h"
#include "modGlobals.h"
#include "modLog.h"
#include "modWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Marked only for extraction under the frmCallHistory context and translated where they are used,
// through tr().
const char* const kAllCalls = QT_TRANSLATE_NOOP("frmCallHistory", "All calls");
const char* const kIncoming = QT_TRANSLATE_NOOP("frmCallHistory", "Incoming");
const char* const kOutgoing = QT_TRANSLATE_NOOP("frmCallHistory", "Outgoing");
const char* const kMissed = QT_TRANSLATE_NOOP("frmCallHistory", "Missed");
const char* const kAllLines = QT_TRANSLATE_NOOP("frmCallHistory", "All lines");
const char* const kLineTip = QT_TRANSLATE_NOOP(
    "frmCallHistory",
    "The calls file keeps no line. This filters by the own number of a call: the called number of an "
    "incoming call, the calling number of an outgoing one. It offers the numbers that occur in the file.");
const char* const kSearchHint = QT_TRANSLATE_NOOP("frmCallHistory", "Search a number or a name");
// The label under which onFinished logs skipped damaged lines.
const QString kErrorName = QStringLiteral("CallHistory:Read");
// Typing pauses this long before the file is searched again.
constexpr int kTypingPause = 250;

// Follows the order of the items added to m_direction. query() and SetFilter use these values as
// indexes, so the two lists must stay in the same order.
enum DirectionChoice
{
    dcAll,
    dcIncoming,
    dcOutgoing,
    dcMissed,
};

} // namespace

// Passed to modWindow::SetStoredCaption, while the window title itself is translated.
const QString frmCallHistory::kCaption = QStringLiteral("Call history");

// Each call creates a new window. Without settings the path is empty, and onFinished then says
// that no calls file is set whenever the reader reports the file missing.
frmCallHistory* frmCallHistory::Open(QWidget* parent, iMonitorForWindows* monitor, const Filter& filter)
{
    const clsSettings* settings = modGlobals::Settings();
    auto* window = new frmCallHistory(settings ? settings->FileSaveCalls() : QString(), monitor, parent, filter);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// WA_DeleteOnClose frees the window on close, and the reader, the model and the timer go with it
// as its children.
frmCallHistory::frmCallHistory(const QString& callsFile, iMonitorForWindows* monitor, QWidget* parent,
                               const Filter& filter)
    : QMainWindow(parent, Qt::Window)
    , m_path(callsFile)
    , m_monitor(monitor)
    , m_reader(new CallsFileSearch(this))
    , m_model(new CallHistoryModel(this))
    , m_typing(new QTimer(this))
{
    setObjectName(QStringLiteral("frmCallHistory"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Call history"));
    modWindow::SetStoredCaption(this, kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/morvek-tapi-monitor.svg")));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* filters = new QHBoxLayout;
    m_search = new QLineEdit(central);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setPlaceholderText(tr(kSearchHint));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    m_search->installEventFilter(this);
    filters->addWidget(m_search, 1);

    m_direction = new QComboBox(central);
    m_direction->setObjectName(QStringLiteral("cboDirection"));
    m_direction->addItems({tr(kAllCalls), tr(kIncoming), tr(kOutgoing), tr(kMissed)});
    filters->addWidget(m_direction);

    // Both edits start at today 00:00 and stay disabled until their check box is ticked. The To
    // edit is then set to 23:59, so by default it covers the whole day.
    const auto timeEdit = [central](const QString& name) {
        auto* edit = new QDateTimeEdit(QDateTime(QDate::currentDate(), QTime(0, 0)), central);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setEnabled(false);
        // Room for the whole date and time beside the calendar button, whatever the style.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) +
                              edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 2 + 16);
        return edit;
    };
    m_fromOn = new QCheckBox(tr("&From"), central);
    m_fromOn->setObjectName(QStringLiteral("chkFrom"));
    m_from = timeEdit(QStringLiteral("dtFrom"));
    m_toOn = new QCheckBox(tr("&To"), central);
    m_toOn->setObjectName(QStringLiteral("chkTo"));
    m_to = timeEdit(QStringLiteral("dtTo"));
    m_to->setTime(QTime(23, 59));
    filters->addWidget(m_fromOn);
    filters->addWidget(m_from);
    filters->addWidget(m_toOn);
    filters->addWidget(m_to);

    auto* lineLabel = new QLabel(tr("&Line:"), central);
    m_line = new QComboBox(central);
    m_line->setObjectName(QStringLiteral("cboLine"));
    m_line->addItem(tr(kAllLines));
    m_line->setToolTip(tr(kLineTip));
    m_line->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lineLabel->setBuddy(m_line);
    lineLabel->setToolTip(tr(kLineTip));
    filters->addWidget(lineLabel);
    filters->addWidget(m_line);
    layout->addLayout(filters);

    m_inProgressCaption = new QLabel(tr("Calls in progress"), central);
    m_inProgressCaption->setObjectName(QStringLiteral("lblInProgress"));
    m_inProgressCaption->hide();
    layout->addWidget(m_inProgressCaption);
    m_inProgress = new QTableView(central);
    m_inProgress->setObjectName(QStringLiteral("grdInProgress"));
    m_inProgress->hide();
    layout->addWidget(m_inProgress);

    m_view = new QTableView(central);
    m_view->setObjectName(QStringLiteral("grdHistory"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    // Fixed row heights keep a view of a million rows quick.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Newest first on opening. The header's sort goes to the model, and onFinished resorts it
    // after each search.
    m_view->horizontalHeader()->setSortIndicator(CallHistoryModel::colTime, Qt::DescendingOrder);
    m_view->setSortingEnabled(true);
    // Widths of the first five columns in column order. The last column stretches.
    const int widths[] = {150, 110, 150, 220, 80};
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_view->setColumnWidth(column, widths[column]);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view, 1);
    setCentralWidget(central);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblState"));
    statusBar()->addWidget(m_count);
    statusBar()->addWidget(m_state, 1);

    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("mnuHistoryRow"));
    QAction* callBack = m_rowMenu->addAction(
        QIcon::fromTheme(QStringLiteral("call-start"), QIcon(QStringLiteral(":/icons/call.svg"))), tr("Call &back"));
    callBack->setObjectName(QStringLiteral("actCallBack"));
    // Calling back needs a monitor and a number. The menu disables the action without them, and
    // this lambda checks again.
    connect(callBack, &QAction::triggered, this, [this] {
        modLog::Guarded(QStringLiteral("CallHistory:CallBack"), [this] {
            const QString number = selectedNumber();
            if (m_monitor && !number.isEmpty())
                m_monitor->MakeCall(number);
        });
    });
    QAction* copy = m_rowMenu->addAction(QIcon::fromTheme(QStringLiteral("edit-copy")), tr("&Copy number"));
    copy->setObjectName(QStringLiteral("actCopyNumber"));
    connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(selectedNumber()); });
    QAction* block = m_rowMenu->addAction(
        QIcon::fromTheme(QStringLiteral("action-unavailable"), QIcon(QStringLiteral(":/icons/call-blocked.svg"))),
        tr("&Block this number"));
    block->setObjectName(QStringLiteral("actBlockNumber"));
    // Blocks or unblocks according to the file at the moment of the click, to match the text
    // PrepareAction gave the action when the menu opened.
    connect(block, &QAction::triggered, this, [this] { frmBlockList::ToggleNumber(selectedNumber()); });
    connect(m_view, &QWidget::customContextMenuRequested, this, &frmCallHistory::showRowMenu);

    // Each keystroke or time change restarts the 250 ms timer, so a search starts only after a
    // pause. restart stops the timer, so a timeout that is still pending cannot run a second
    // search.
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPause);
    connect(m_typing, &QTimer::timeout, this, &frmCallHistory::restart);
    connect(m_search, &QLineEdit::textChanged, m_typing, qOverload<>(&QTimer::start));
    connect(m_direction, &QComboBox::currentIndexChanged, this, &frmCallHistory::restart);
    connect(m_line, &QComboBox::currentIndexChanged, this, &frmCallHistory::restart);
    // Ticking a bound changes the query at once, while the time values themselves wait for the
    // timer.
    for (QCheckBox* box : {m_fromOn, m_toOn})
        connect(box, &QCheckBox::toggled, this, &frmCallHistory::restart);
    connect(m_fromOn, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_toOn, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    for (QDateTimeEdit* edit : {m_from, m_to})
        connect(edit, &QDateTimeEdit::dateTimeChanged, m_typing, qOverload<>(&QTimer::start));

    // reset clears the model, arrived adds a batch, and finished ends the reading state.
    connect(m_reader, &CallsFileSearch::reset, this, &frmCallHistory::onReset);
    connect(m_reader, &CallsFileSearch::arrived, this, &frmCallHistory::onArrived);
    connect(m_reader, &CallsFileSearch::finished, this, &frmCallHistory::onFinished);

    resize(980, 600);
    // SetFilter runs the first search, so the table starts filling as soon as the window opens.
    SetFilter(filter);
}

frmCallHistory::~frmCallHistory() = default;

// std::exchange returns the old value of m_placed, so the stored position and size are applied at
// the first show only.
void frmCallHistory::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!std::exchange(m_placed, true))
        modWindow::LoadWinPosSize(this);
}

// Stores the position and size before closing. WA_DeleteOnClose then deletes the window.
void frmCallHistory::closeEvent(QCloseEvent* event)
{
    modWindow::StoreWinPosSize(this);
    QMainWindow::closeEvent(event);
}

// Keys it does not take return false, and the search box handles them as usual.
bool frmCallHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    // From the search box into the list with the arrow or Enter; Escape empties the box first.
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no rows there is nothing to move to, so Down and Enter stay with the box.
        if (m_model->rowCount() == 0)
            return false;
        // An existing current row is kept. Only when there is none does the first row become
        // current.
        if (!m_view->currentIndex().isValid())
            m_view->setCurrentIndex(m_model->index(0, 0));
        m_view->setFocus();
        return true;
    case Qt::Key_Escape:
        // In an empty box Escape is not taken and passes on.
        if (m_search->text().isEmpty())
            return false;
        m_search->clear();
        return true;
    default:
        return false;
    }
}

namespace {

// The call table's calls that have not ended.
class OpenCalls : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Keeps a row only when its first column reports OpenRole as true.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        return sourceModel()->index(row, 0, parent).data(CallTableModel::OpenRole).toBool();
    }
};

} // namespace

// Takes a call table only once. A null table, or a second call once the view already has a model,
// is ignored. The proxy belongs to the view and shows open calls only. The end and local columns
// are hidden, and the remaining columns are sized to their typical texts.
void frmCallHistory::ShowCallsInProgress(QAbstractItemModel* callTable)
{
    if (!callTable || m_inProgress->model())
        return;
    auto* open = new OpenCalls(m_inProgress);
    // Without dynamic filtering, a call that ends would stay in the table until the next reset.
    open->setDynamicSortFilter(true); // a call that ends leaves at once
    open->setSourceModel(callTable);
    m_inProgress->setModel(open);
    m_inProgress->setSelectionMode(QAbstractItemView::NoSelection);
    m_inProgress->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_inProgress->setFocusPolicy(Qt::NoFocus);
    m_inProgress->verticalHeader()->hide();
    m_inProgress->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_inProgress->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_inProgress->horizontalHeader()->setStretchLastSection(true);
    m_inProgress->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const int column :
         {CallTableModel::colEnd, CallTableModel::colLocalNumber, CallTableModel::colLocalName, CallTableModel::colId})
        m_inProgress->setColumnHidden(column, true);
    // The remote party and the duration where the history has them, wide enough for their texts.
    QHeaderView* header = m_inProgress->horizontalHeader();
    for (const int column : {CallTableModel::colInOut, CallTableModel::colStart, CallTableModel::colRemoteNumber,
                             CallTableModel::colRemoteName, CallTableModel::colDuration}) {
        // Each width is the larger of the header's hint and each typical text plus 16 pixels.
        int width = header->sectionSizeHint(column);
        for (const QString& text : CallTableModel::TypicalTexts(column))
            width = std::max(width, fontMetrics().horizontalAdvance(text) + 16);
        m_inProgress->setColumnWidth(column, width);
    }
    // Moves the duration column to the visual place of the message column.
    header->moveSection(header->visualIndex(CallTableModel::colDuration),
                        header->visualIndex(CallTableModel::colMessage));
    // Hides the table and its caption when no call is open. With six open calls, for example, the
    // height is the header plus four rows plus both frames, and the other two rows scroll.
    const auto fit = [this, open] {
        const int rows = open->rowCount();
        m_inProgress->setVisible(rows > 0);
        m_inProgressCaption->setVisible(rows > 0);
        // Up to four calls without scrolling; the history keeps the rest of the window.
        m_inProgress->setFixedHeight(m_inProgress->horizontalHeader()->sizeHint().height() +
                                     m_inProgress->verticalHeader()->defaultSectionSize() * std::min(rows, 4) +
                                     2 * m_inProgress->frameWidth());
    };
    connect(open, &QAbstractItemModel::rowsInserted, this, fit);
    connect(open, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(open, &QAbstractItemModel::modelReset, this, fit);
    // Fitted once now for the calls that are already open.
    fit();
}

// Signals are blocked on the controls it sets, so they do not each start a search, and one restart
// at the end runs the whole query. It resets whatever the filter does not name: the search, the
// line and the To bound. Stopping m_typing drops a timeout still pending from earlier typing.
void frmCallHistory::SetFilter(const Filter& filter)
{
    const QSignalBlocker blockDirection(m_direction);
    const QSignalBlocker blockFrom(m_fromOn);
    const QSignalBlocker blockTo(m_toOn);
    const QSignalBlocker blockLine(m_line);
    const QSignalBlocker blockSearch(m_search);
    const QSignalBlocker blockFromTime(m_from);
    m_search->clear();
    // Only missedOnly and since come from the filter, so the direction is either Missed or All
    // calls.
    m_direction->setCurrentIndex(filter.missedOnly ? dcMissed : dcAll);
    m_line->setCurrentIndex(0);
    m_fromOn->setChecked(filter.since.isValid());
    m_from->setEnabled(filter.since.isValid());
    if (filter.since.isValid())
        m_from->setDateTime(filter.since);
    m_toOn->setChecked(false);
    m_to->setEnabled(false);
    m_typing->stop();
    restart();
}

// "All calls" leaves the query's default direction. Missed sets missedOnly instead of a direction.
CallsFileSearch::Query frmCallHistory::query() const
{
    CallsFileSearch::Query query;
    query.text = m_search->text();
    switch (m_direction->currentIndex()) {
    case dcIncoming:
        query.direction = CallsFileSearch::Direction::Incoming;
        break;
    case dcOutgoing:
        query.direction = CallsFileSearch::Direction::Outgoing;
        break;
    case dcMissed:
        query.missedOnly = true;
        break;
    default:
        break;
    }
    if (m_fromOn->isChecked())
        query.from = m_from->dateTime();
    // The minute shown is part of the span.
    if (m_toOn->isChecked())
        query.to = m_to->dateTime().addSecs(60);
    // Index 0 is All lines. Any other item is a number offered from the file and is passed as
    // text.
    if (m_line->currentIndex() > 0)
        query.line = m_line->currentText();
    return query;
}

// Marks the window as reading and starts a new search with the current query. Clearing the model
// is left to the reader's reset signal.
void frmCallHistory::restart()
{
    m_typing->stop();
    m_reading = true;
    m_reader->Start(m_path, query());
    showCount();
}

void frmCallHistory::onReset()
{
    m_model->Clear();
    m_reading = true;
    m_state->clear();
    showCount();
}

// Adds the batch and collects own numbers for the line filter, up to 200 distinct ones. m_lines is
// not cleared by a new search, so numbers found by earlier searches stay on offer.
void frmCallHistory::onArrived(const CallsFileSearch::Batch& batch)
{
    m_model->Add(batch);
    QStringList added;
    for (const QString& number : batch.ownNumbers) {
        if (!m_lines.contains(number) && m_lines.size() < 200) {
            m_lines.insert(number);
            added << number;
        }
    }
    if (!added.isEmpty()) {
        // The combo box is rebuilt in sorted order with its signals blocked, so the rebuild does
        // not restart the search. The chosen number is found again by its text; if it is gone, All
        // lines is chosen.
        const QSignalBlocker block(m_line);
        const QString current = m_line->currentIndex() > 0 ? m_line->currentText() : QString();
        QStringList all(m_lines.cbegin(), m_lines.cend());
        all.sort();
        while (m_line->count() > 1)
            m_line->removeItem(1);
        m_line->addItems(all);
        m_line->setCurrentIndex(current.isEmpty() ? 0 : std::max(0, m_line->findText(current)));
    }
    showCount();
}

void frmCallHistory::onFinished(const CallsFileSearch::Summary& summary)
{
    m_reading = false;
    // The status shows the first case that applies: a missing file, a read error, damaged lines,
    // or nothing.
    if (summary.missing) {
        m_state->setText(m_path.isEmpty() ? tr("No calls file is set.")
                                          : tr("No calls saved yet (%1 does not exist).").arg(m_path));
    } else if (!summary.error.isEmpty()) {
        m_state->setText(tr("The calls file cannot be read: %1").arg(summary.error));
    } else if (summary.damaged > 0) {
        m_state->setText(summary.damaged == 1 ? tr("1 damaged line skipped.")
                                              : tr("%1 damaged lines skipped.").arg(summary.damaged));
        // Once per line and window, however often a search passes it.
        if (!m_logged.contains(summary.firstDamagedOffset)) {
            m_logged.insert(summary.firstDamagedOffset);
            const QString where = summary.firstDamagedLine > 0
                                      ? QStringLiteral("%1 line %2").arg(m_path).arg(summary.firstDamagedLine)
                                      : QStringLiteral("%1 byte %2").arg(m_path).arg(summary.firstDamagedOffset);
            QString why = summary.firstDamagedWhy;
            if (summary.damaged > 1)
                why += QStringLiteral(" (%1 damaged lines in all)").arg(summary.damaged);
            modLog::LogSkipped(kErrorName, where,
                               ErrorInfo{MorvekError::TypeMismatch, QStringLiteral("MorvekTapiMonitor"), why});
        }
    } else {
        m_state->clear();
    }
    // Resorts after the last batch, then redraws the count without the reading mark.
    m_model->Resort();
    showCount();
}

// With a known total the text reads, for example, "120 of 5,000 calls" in the locale's number
// form. A negative TotalCalls means the total is unknown, and only the shown count appears.
void frmCallHistory::showCount()
{
    const QLocale locale;
    const qint64 shown = m_model->rowCount();
    const qint64 total = m_reader->TotalCalls();
    QString text = total >= 0 ? tr("%1 of %2 calls").arg(locale.toString(shown), locale.toString(total))
                              : tr("%1 calls").arg(locale.toString(shown));
    if (m_reading)
        text += tr(" – reading…");
    m_count->setText(text);
}

// Uses the current row's NumberRole rather than the shown text. It returns empty when there is no
// current row.
QString frmCallHistory::selectedNumber() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.data(CallHistoryModel::NumberRole).toString() : QString();
}

// The clicked row becomes current first, so selectedNumber and every action work on it. A click
// outside the rows opens no menu. The actions are found by position, in the order they were added:
// call back, copy, block.
void frmCallHistory::showRowMenu(const QPoint& at)
{
    const QModelIndex index = m_view->indexAt(at);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    const bool hasNumber = !selectedNumber().isEmpty();
    const QList<QAction*> actions = m_rowMenu->actions();
    // Calling back needs both a number and a monitor.
    actions.at(0)->setEnabled(hasNumber && m_monitor);
    actions.at(1)->setEnabled(hasNumber);
    frmBlockList::PrepareAction(actions.at(2), selectedNumber());
    m_rowMenu->popup(m_view->viewport()->mapToGlobal(at));
}
