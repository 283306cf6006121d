/*
 * Shows counts from the calls file over a chosen date range as three tabs, each a chart beside or
 * above a table: calls per day, week, month or year; a weekday-by-hour heat table; and the top
 * callers. A preset, a date edit or Refresh leads to startReading, which hands the calls file, the
 * range and kTopCallers to CallStatisticsReader. Its finished signal reaches showFigures, which
 * keeps the figures in m_figures, adds names from the book, picks a span and rebuilds every chart
 * and table from them. Charts are built new from m_figures each time, so SaveChartPng can make
 * another copy at any size. m_settingRange stops dates set by code from counting as edits.
 */
#include "frmCallStatistics.h"

#include "CallStatisticsReader.h"
#include "Clock.h"
#include "clsCommonDialog.h"
#include "clsGridHelper.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace {

// Passed to modLog::Guarded by every slot below that runs in a lambda.
const QString kReportName = QStringLiteral("CallStatistics");

// Fills of the per-day and top-caller bar sets; barSet draws each border a little darker than its
// fill.
const QColor kAnswered(0x27, 0xae, 0x60);
const QColor kMissed(0xda, 0x44, 0x53);
const QColor kOutgoing(0x3d, 0xae, 0xe9);
const QColor kIncomingCaller(0x29, 0x80, 0xb9);
const QColor kOutgoingCaller(0xf6, 0x74, 0x00);
// Working days in blues, the weekend in warm colours: the two read apart at a glance.
const std::array<QColor, 7> kWeekdays{QColor(0x0b, 0x3c, 0x6e), QColor(0x1d, 0x5f, 0x9e), QColor(0x2e, 0x86, 0xc8),
                                      QColor(0x5d, 0xa9, 0xe0), QColor(0x95, 0xc9, 0xf0), QColor(0xf3, 0x9c, 0x12),
                                      QColor(0xd3, 0x54, 0x00)};

// The values double as item indices of the period combo box, filled from kPresetNames in this
// order, so the enum and that list must stay in step; Custom is the last item.
enum Preset
{
    Last7,
    Last30,
    Last90,
    Last365,
    ThisMonth,
    ThisYear,
    Custom
};
// QT_TRANSLATE_NOOP only marks the texts; the constructor translates them with tr when it fills
// the combo box.
const std::array<const char*, 7> kPresetNames{
    QT_TRANSLATE_NOOP("frmCallStatistics", "Last 7 days"),  QT_TRANSLATE_NOOP("frmCallStatistics", "Last 30 days"),
    QT_TRANSLATE_NOOP("frmCallStatistics", "Last 90 days"), QT_TRANSLATE_NOOP("frmCallStatistics", "Last 365 days"),
    QT_TRANSLATE_NOOP("frmCallStatistics", "This month"),   QT_TRANSLATE_NOOP("frmCallStatistics", "This year"),
    QT_TRANSLATE_NOOP("frmCallStatistics", "Custom range")};
// Indexed by chart number, as are the tabs; the ampersand marks each tab's keyboard mnemonic.
const std::array<const char*, 3> kTabNames{QT_TRANSLATE_NOOP("frmCallStatistics", "Calls per &day"),
                                           QT_TRANSLATE_NOOP("frmCallStatistics", "Busiest &hours"),
                                           QT_TRANSLATE_NOOP("frmCallStatistics", "Top c&allers")};
// Indexed by chart number: names both the tables ("tbl" plus the name) and the default file of a
// saved PNG.
const std::array<const char*, 3> kFileNames{"calls-per-day", "busiest-hours", "top-callers"};

// One bar of the per-day chart: a day, or the days of a week, month or year within the range.
struct Bin
{
    // first and last are the first and last days of figures.days that fell in the bin, not its
    // calendar bounds, so a week bin at the start of the range can begin mid-week.
    QDate first;
    QDate last;
    CallCounts calls;
};

// For Week, dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Thursday (4) goes back 3 days to
// its Monday; Month and Year go to the first day of the month or year.
QDate binStart(QDate day, frmCallStatistics::Span span)
{
    switch (span) {
    case frmCallStatistics::Span::Day:
        return day;
    case frmCallStatistics::Span::Week:
        return day.addDays(1 - day.dayOfWeek());
    case frmCallStatistics::Span::Month:
        return QDate(day.year(), day.month(), 1);
    case frmCallStatistics::Span::Year:
        return QDate(day.year(), 1, 1);
    }
    // Reached only for a value outside the enum.
    return day;
}

// Few enough bars that each keeps its label: days up to a month, then weeks, months, years.
frmCallStatistics::Span spanFor(qint64 days)
{
    // Bounds are 31 days, 182 days and 1098 days: 90 days give weeks (about 13 bars), 365 days
    // give months (12 or 13 bars), and more than 1098 days give years.
    if (days <= 31)
        return frmCallStatistics::Span::Day;
    if (days <= 26 * 7)
        return frmCallStatistics::Span::Week;
    if (days <= 3 * 366)
        return frmCallStatistics::Span::Month;
    return frmCallStatistics::Span::Year;
}

// Depends on figures.days being in ascending date order: each day joins the last bin while both
// share a bin start, else it opens a new one. With weeks, a Wednesday to the next Tuesday make two
// bins, Wednesday–Sunday and Monday–Tuesday. A day absent from figures.days adds nothing.
QList<Bin> binsOf(const CallStatisticsFigures& figures, frmCallStatistics::Span span)
{
    QList<Bin> bins;
    for (const DayCalls& day : figures.days) {
        const QDate start = binStart(day.day, span);
        if (bins.isEmpty() || binStart(bins.last().first, span) != start)
            bins.append({day.day, day.day, {}});
        bins.last().last = day.day;
        bins.last().calls += day.calls;
    }
    return bins;
}

// The short chart-axis form: a week bar is named by its first day only.
QString axisLabel(const Bin& bin, frmCallStatistics::Span span)
{
    const QLocale locale;
    switch (span) {
    case frmCallStatistics::Span::Day:
    case frmCallStatistics::Span::Week:
        return locale.toString(bin.first, QStringLiteral("d MMM"));
    case frmCallStatistics::Span::Month:
        return locale.toString(bin.first, QStringLiteral("MMM yyyy"));
    case frmCallStatistics::Span::Year:
        return QString::number(bin.first.year());
    }
    return {};
}

// The longer table form: a week row gives its first and last day with an en dash, month rows spell
// the month in full.
QString tableLabel(const Bin& bin, frmCallStatistics::Span span)
{
    const QLocale locale;
    switch (span) {
    case frmCallStatistics::Span::Day:
        return locale.toString(bin.first, QStringLiteral("ddd d MMM yyyy"));
    case frmCallStatistics::Span::Week:
        return locale.toString(bin.first, QStringLiteral("d MMM")) + QStringLiteral(" \u2013 ") +
               locale.toString(bin.last, QStringLiteral("d MMM yyyy"));
    case frmCallStatistics::Span::Month:
        return locale.toString(bin.first, QStringLiteral("MMMM yyyy"));
    case frmCallStatistics::Span::Year:
        return QString::number(bin.first.year());
    }
    return {};
}

// Uses the class's translation context, so texts marked with QT_TRANSLATE_NOOP under
// "frmCallStatistics" resolve here at run time.
QString translated(const char* text)
{
    return QCoreApplication::translate("frmCallStatistics", text);
}

// Also heads the first column of the days table, which showDays resets whenever the span changes.
QString spanName(frmCallStatistics::Span span)
{
    switch (span) {
    case frmCallStatistics::Span::Day:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Day"));
    case frmCallStatistics::Span::Week:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Week"));
    case frmCallStatistics::Span::Month:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Month"));
    case frmCallStatistics::Span::Year:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Year"));
    }
    return {};
}

// A whole phrase for each span: languages inflect the span's name differently.
QString perSpanTitle(frmCallStatistics::Span span)
{
    switch (span) {
    case frmCallStatistics::Span::Day:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Calls per day"));
    case frmCallStatistics::Span::Week:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Calls per week"));
    case frmCallStatistics::Span::Month:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Calls per month"));
    case frmCallStatistics::Span::Year:
        return translated(QT_TRANSLATE_NOOP("frmCallStatistics", "Calls per year"));
    }
    return {};
}

// A count axis with whole-number ticks at a round step.
QValueAxis* countAxis(int maximum, const QString& title)
{
    auto* axis = new QValueAxis;
    int step = 1;
    // Up to 5 the step stays 1, a tick for every count.
    if (maximum > 5) {
        const double raw = maximum / 5.0;
        const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
        for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
            if (factor * magnitude >= raw) {
                step = qMax(1, int(factor * magnitude));
                break;
            }
        }
    }
    // Rounds the maximum up to a whole number of steps, and at least one step.
    const int top = qMax(1, (maximum + step - 1) / step) * step;
    axis->setRange(0, top);
    axis->setTickCount(top / step + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

// Title in bold and 15% larger; no animation, so each rebuilt chart shows its bars at once.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont font = chart->titleFont();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    chart->setTitleFont(font);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
    return chart;
}

QBarSet* barSet(const QString& name, const QColor& colour)
{
    auto* set = new QBarSet(name);
    set->setColor(colour);
    set->setBorderColor(colour.darker(115));
    return set;
}

// The value is stored as a number, not text, and aligned right.
QTableWidgetItem* numberItem(int value)
{
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The tooltip gives the whole text where the column is narrower, as the capped name column of the
// top callers.
QTableWidgetItem* textItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

// Read-only, whole rows selected, rows a little taller than the font and no row numbers; the hours
// table shows its vertical header again for the weekday names.
QTableWidget* newTable(const QStringList& headers, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

// Cells without an item are skipped.
void boldRow(QTableWidget* table, int row)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem* item = table->item(row, column)) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    }
}

} // namespace

// m_book is called each time figures arrive, not once here. Qt::Window makes the widget a
// top-level window although it has a parent, which owns it and the child widgets.
frmCallStatistics::frmCallStatistics(std::function<iNameLookup*()> book, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_book(std::move(book))
    , m_reader(new CallStatisticsReader(this))
    , m_presets(new QComboBox(this))
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_save(new QPushButton(tr("&Save chart as PNG…"), this))
    , m_tabs(new QTabWidget(this))
    , m_summary(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_editPause(new QTimer(this))
{
    setObjectName(QStringLiteral("frmCallStatistics"));
    setWindowTitle(tr("Call statistics"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/morvek-tapi-monitor.svg")));

    auto* range = new QHBoxLayout;
    auto* periodLabel = new QLabel(tr("&Period:"), this);
    periodLabel->setBuddy(m_presets);
    m_presets->setObjectName(QStringLiteral("cboPeriod"));
    for (const char* name : kPresetNames)
        m_presets->addItem(tr(name));
    // The locale's short format is used only if it shows a four-digit year; otherwise yyyy-MM-dd,
    // so a two-digit year never appears.
    const QString dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateFormat.contains(QLatin1String("yyyy")) ? dateFormat : QStringLiteral("yyyy-MM-dd"));
        edit->setMinimumDate(QDate(1990, 1, 1));
        edit->setMaximumDate(QDate(2199, 12, 31));
    }
    m_from->setObjectName(QStringLiteral("dtFrom"));
    m_to->setObjectName(QStringLiteral("dtTo"));
    auto* fromLabel = new QLabel(tr("&From:"), this);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(tr("&To:"), this);
    toLabel->setBuddy(m_to);
    m_save->setObjectName(QStringLiteral("cmdSavePng"));
    auto* refresh = new QPushButton(tr("&Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    range->addWidget(periodLabel);
    range->addWidget(m_presets);
    range->addSpacing(12);
    range->addWidget(fromLabel);
    range->addWidget(m_from);
    range->addWidget(toLabel);
    range->addWidget(m_to);
    range->addWidget(refresh);
    range->addStretch(1);
    range->addWidget(m_save);

    // One view per chart, indexed by ChartDays, ChartHours and ChartCallers like the tables.
    for (int chart = 0; chart < ChartCount; ++chart) {
        m_views[chart] = new QChartView(this);
        m_views[chart]->setRenderHint(QPainter::Antialiasing);
        m_views[chart]->setMinimumSize(360, 260);
    }
    // The first header is replaced by the span's name in showDays.
    m_tables[ChartDays] =
        newTable({spanName(Span::Day), tr("Answered"), tr("Missed"), tr("Outgoing"), tr("Total")}, this);
    // Columns 0 to 23 for the hours and column 24 for the row total; showHours adds the seven
    // weekday rows.
    QStringList hours;
    for (int hour = 0; hour < 24; ++hour)
        hours << QString::number(hour);
    hours << tr("Total");
    m_tables[ChartHours] = newTable(hours, this);
    // Cells carry heat colours, so there is no selection or alternate row colour to hide them;
    // columns stretch to the width, and showHours sets a fixed height for all seven rows, so no
    // vertical scroll bar is needed.
    m_tables[ChartHours]->setSelectionMode(QAbstractItemView::NoSelection);
    m_tables[ChartHours]->setAlternatingRowColors(false);
    m_tables[ChartHours]->verticalHeader()->show();
    m_tables[ChartHours]->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tables[ChartHours]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tables[ChartCallers] =
        newTable({tr("#"), tr("Name"), tr("Number"), tr("Incoming"), tr("Outgoing"), tr("Total")}, this);
    for (int chart = 0; chart < ChartCount; ++chart) {
        // The 25-column hours table goes below its chart; the other tables stand beside theirs.
        auto* splitter = new QSplitter(chart == ChartHours ? Qt::Vertical : Qt::Horizontal, this);
        splitter->setChildrenCollapsible(false);
        splitter->addWidget(m_views[chart]);
        splitter->addWidget(m_tables[chart]);
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
        // The table as small as its figures allow, the chart the rest.
        splitter->setSizes({4000, 1});
        m_tables[chart]->setObjectName(QStringLiteral("tbl") + QString::fromLatin1(kFileNames[chart]));
        m_tabs->addTab(splitter, tr(kTabNames[chart]));
    }

    auto* bottom = new QHBoxLayout;
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_progress->setObjectName(QStringLiteral("prgReading"));
    // Fed percentages by the reader's progress signal; shown only while a read runs.
    m_progress->setRange(0, 100);
    m_progress->setFormat(tr("Reading the calls file… %p%"));
    m_progress->setMinimumWidth(260);
    m_progress->hide();
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    // Typing a date changes it once a keystroke: the file is read once typing pauses.
    m_editPause->setSingleShot(true);
    // Each date change restarts the 400 ms timer through rangeEdited, so the read starts 400 ms
    // after the last keystroke.
    m_editPause->setInterval(400);
    connect(m_editPause, &QTimer::timeout, this, &frmCallStatistics::startReading);
    // activated fires only on a user's choice, not on setCurrentIndex, so the index changes made
    // by code below never start a read.
    connect(m_presets, &QComboBox::activated, this,
            [this](int preset) { modLog::Guarded(kReportName, [this, preset] { applyPreset(preset); }); });
    // dateChanged also fires on setDate in SetRange; rangeEdited ignores those while
    // m_settingRange is set.
    connect(m_from, &QDateEdit::dateChanged, this, &frmCallStatistics::rangeEdited);
    connect(m_to, &QDateEdit::dateChanged, this, &frmCallStatistics::rangeEdited);
    connect(refresh, &QPushButton::clicked, this, &frmCallStatistics::Refresh);
    connect(m_save, &QPushButton::clicked, this, [this] { modLog::Guarded(kReportName, [this] { saveChartAs(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_reader, &CallStatisticsReader::progress, m_progress, &QProgressBar::setValue);
    connect(m_reader, &CallStatisticsReader::finished, this, [this](const CallStatisticsFigures& figures) {
        modLog::Guarded(kReportName, [this, &figures] { showFigures(figures); });
    });

    // The default size is held to 90% of the screen's available area.
    resize(1040, 680);
    if (const QScreen* screen = this->screen())
        resize(size().boundedTo(screen->availableSize() * 0.9));
    // applyPreset starts the first read.
    m_presets->setCurrentIndex(Last30);
    applyPreset(Last30);
}

frmCallStatistics::~frmCallStatistics() = default;

// WA_DeleteOnClose deletes the window once it closes, so the returned pointer is valid only until
// then.
frmCallStatistics* frmCallStatistics::Open(std::function<iNameLookup*()> book, QWidget* parent)
{
    auto* window = new frmCallStatistics(std::move(book), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->QWidget::show();
    window->raise();
    window->activateWindow();
    return window;
}

// Stopping the timer and cancelling the reader before accepting keeps any read from starting or
// going on for the closing window.
void frmCallStatistics::closeEvent(QCloseEvent* event)
{
    m_editPause->stop();
    m_reader->Cancel();
    event->accept();
}

// Ranges include today: Last7 runs from six days back to today, seven days in all; ThisMonth and
// ThisYear start on the first day. SetRange sets the combo box to Custom, so the preset index is
// set back after it.
void frmCallStatistics::applyPreset(int preset)
{
    const QDate today = Clock::Now().date();
    QDate from;
    switch (preset) {
    case Last7:
        from = today.addDays(-6);
        break;
    case Last30:
        from = today.addDays(-29);
        break;
    case Last90:
        from = today.addDays(-89);
        break;
    case Last365:
        from = today.addDays(-364);
        break;
    case ThisMonth:
        from = QDate(today.year(), today.month(), 1);
        break;
    case ThisYear:
        from = QDate(today.year(), 1, 1);
        break;
    default:
        // Custom neither moves the dates nor reads.
        return; // a custom range is what the dates say
    }
    SetRange(from, today);
    m_presets->setCurrentIndex(preset);
}

// A date edited by the user makes the range Custom and restarts the pause timer rather than
// reading at once.
void frmCallStatistics::rangeEdited()
{
    if (m_settingRange)
        return;
    m_presets->setCurrentIndex(Custom);
    m_editPause->start();
}

// Without the guard, each setDate would run rangeEdited and start the timer, reading a second time
// 400 ms later. The rollback clears m_settingRange at the end of the block; QDateEdit keeps the
// dates within its minimum and maximum.
void frmCallStatistics::SetRange(QDate from, QDate to)
{
    if (to < from)
        std::swap(from, to);
    {
        const QScopedValueRollback<bool> setting(m_settingRange, true);
        m_from->setDate(from);
        m_to->setDate(to);
    }
    m_presets->setCurrentIndex(Custom);
    startReading();
}

// Minimum and maximum of the two edits, so dates typed in reverse still make a valid range.
QDate frmCallStatistics::From() const
{
    return qMin(m_from->date(), m_to->date());
}

QDate frmCallStatistics::To() const
{
    return qMax(m_from->date(), m_to->date());
}

void frmCallStatistics::Refresh()
{
    startReading();
}

bool frmCallStatistics::Reading() const
{
    return m_reader->Running();
}

// Stopping the timer keeps a pending pause from starting a second read. The path comes from the
// settings at each read, so a changed calls file counts; with no settings it is empty and Summary
// says so. Saving stays off until figures arrive.
void frmCallStatistics::startReading()
{
    m_editPause->stop();
    const clsSettings* settings = modGlobals::Settings();
    m_path = settings ? settings->FileSaveCalls() : QString();
    m_progress->setValue(0);
    m_progress->show();
    m_save->setEnabled(false);
    m_summary->setText(tr("Reading the calls file…"));
    m_reader->Start(m_path, From(), To(), kTopCallers);
}

// Names from the book go into the copy kept in m_figures; a null book or lookup is passed on as
// nullptr. The span comes from the number of day entries, and figuresShown follows only once all
// three tabs and the summary are updated.
void frmCallStatistics::showFigures(const CallStatisticsFigures& figures)
{
    m_figures = figures;
    CallStatistics::TakeBookNames(m_figures, m_book ? m_book() : nullptr);
    m_span = spanFor(m_figures.days.size());
    m_progress->hide();
    m_save->setEnabled(true);
    showDays();
    showHours();
    showCallers();
    m_summary->setText(Summary());
    Q_EMIT figuresShown();
}

// Precedence: a read error first, then a missing calls file, then the counts with notes on damaged
// lines and capped callers.
QString frmCallStatistics::Summary() const
{
    const QLocale locale;
    if (!m_figures.error.isEmpty())
        return tr("The calls file %1 cannot be read: %2").arg(m_path, m_figures.error);
    if (m_path.isEmpty())
        return tr("No calls file is set (General Settings): there are no saved calls to count.");
    const CallCounts& totals = m_figures.totals;
    // The first arg fills %1 and %2 with the two dates; each later arg takes the next lowest place
    // marker, %3 to %6 in order.
    QString text = tr("%1 – %2: %3 calls, %4 answered, %5 missed, %6 outgoing.")
                       .arg(locale.toString(m_figures.from, QLocale::ShortFormat),
                            locale.toString(m_figures.to, QLocale::ShortFormat))
                       .arg(totals.Total())
                       .arg(totals.answered)
                       .arg(totals.missed)
                       .arg(totals.outgoing);
    if (m_figures.damaged > 0)
        text += m_figures.damaged == 1
                    ? tr(" 1 damaged line of the calls file skipped (see the log).")
                    : tr(" %1 damaged lines of the calls file skipped (see the log).").arg(m_figures.damaged);
    if (m_figures.callersCapped)
        text += tr(" Only the first %1 numbers are counted for the top callers.").arg(CallStatistics::kMaxNumbers);
    return text;
}

// nullptr for a number outside the charts.
QChart* frmCallStatistics::ChartOf(int chart) const
{
    return chart >= 0 && chart < ChartCount ? m_views[chart]->chart() : nullptr;
}

QTableWidget* frmCallStatistics::TableOf(int chart) const
{
    return chart >= 0 && chart < ChartCount ? m_tables[chart] : nullptr;
}

// Each call builds a new chart that the caller owns; nullptr for an unknown number.
QChart* frmCallStatistics::makeChart(int chart) const
{
    switch (chart) {
    case ChartDays:
        return makeDaysChart();
    case ChartHours:
        return makeHoursChart();
    case ChartCallers:
        return makeCallersChart();
    default:
        return nullptr;
    }
}

// Three stacked sets in the same order as the table columns: answered, missed, outgoing. The
// maximum is a bin's total, the height of its whole stack, so the axis fits the tallest bar.
QChart* frmCallStatistics::makeDaysChart() const
{
    const QList<Bin> bins = binsOf(m_figures, m_span);
    QChart* chart = newChart(perSpanTitle(m_span));
    auto* series = new QStackedBarSeries;
    QBarSet* answered = barSet(tr("Answered"), kAnswered);
    QBarSet* missed = barSet(tr("Missed"), kMissed);
    QBarSet* outgoing = barSet(tr("Outgoing"), kOutgoing);
    QStringList labels;
    int maximum = 0;
    for (const Bin& bin : bins) {
        answered->append(bin.calls.answered);
        missed->append(bin.calls.missed);
        outgoing->append(bin.calls.outgoing);
        labels << axisLabel(bin, m_span);
        maximum = qMax(maximum, bin.calls.Total());
    }
    series->append(answered);
    series->append(missed);
    series->append(outgoing);
    series->setBarWidth(0.75);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setTruncateLabels(false);
    // Upright labels overlap past a dozen days or half a dozen months (theirs are longer).
    if (bins.size() > (m_span == Span::Month ? 6 : 12))
        x->setLabelsAngle(-90);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QValueAxis* y = countAxis(maximum, tr("Calls"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

// One stacked set per weekday across 24 hour categories; hours[0] is Monday since dayName takes 1
// for Monday.
QChart* frmCallStatistics::makeHoursChart() const
{
    QChart* chart = newChart(tr("Calls by hour of the day and day of the week"));
    auto* series = new QStackedBarSeries;
    const QLocale locale;
    std::array<int, 24> perHour{};
    for (int weekday = 0; weekday < 7; ++weekday) {
        QBarSet* set = barSet(locale.dayName(weekday + 1, QLocale::ShortFormat), kWeekdays[weekday]);
        for (int hour = 0; hour < 24; ++hour) {
            set->append(m_figures.hours[weekday][hour]);
            perHour[hour] += m_figures.hours[weekday][hour];
        }
        series->append(set);
    }
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    for (int hour = 0; hour < 24; ++hour)
        x->append(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    x->setTitleText(tr("Hour the call started"));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // perHour holds the stack height of each hour over all seven days, so the axis fits the
    // tallest stacked bar.
    QValueAxis* y = countAxis(*std::max_element(perHour.cbegin(), perHour.cend()), tr("Calls"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QChart* frmCallStatistics::makeCallersChart() const
{
    const qsizetype shown = m_figures.topCallers.size();
    // Names the count only when there is more than one caller.
    QChart* chart = newChart(shown > 1 ? tr("Top %1 callers").arg(shown) : tr("Top callers"));
    auto* series = new QHorizontalStackedBarSeries;
    QBarSet* incoming = barSet(tr("Incoming"), kIncomingCaller);
    QBarSet* outgoing = barSet(tr("Outgoing"), kOutgoingCaller);
    auto* y = new QBarCategoryAxis;
    y->setTruncateLabels(false);
    int maximum = 0;
    // A bar is labelled by its name (the table beside gives the numbers); by its number where it
    // has none, and by both where two names read the same once shortened (a category axis keeps
    // one of equal labels, and the bars would take their neighbours' names).
    const auto shortName = [this](const CallerFigures& caller) {
        // Names are cut at 200 pixels of the window's font; an empty name stays empty and the bar
        // takes the number.
        return fontMetrics().elidedText(caller.name, Qt::ElideRight, 200);
    };
    QHash<QString, int> names;
    for (const CallerFigures& caller : m_figures.topCallers)
        ++names[shortName(caller)];
    // The bars run from the bottom up: the most frequent caller goes last, to stand on top.
    for (auto it = m_figures.topCallers.crbegin(); it != m_figures.topCallers.crend(); ++it) {
        incoming->append(it->incoming);
        outgoing->append(it->outgoing);
        const QString name = shortName(*it);
        // Example: two callers whose names shorten to the same text are shown as "name (number)"
        // each; a caller with no name is shown by number.
        const QString label = name.isEmpty()          ? it->number
                              : names.value(name) > 1 ? QStringLiteral("%1 (%2)").arg(name, it->number)
                                                      : name;
        // The axis draws its labels as rich text: a name is shown as it reads, never as markup.
        y->append(label.toHtmlEscaped());
        maximum = qMax(maximum, it->Total());
    }
    series->append(incoming);
    series->append(outgoing);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    QValueAxis* x = countAxis(maximum, tr("Calls"));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    return chart;
}

// setChart does not delete the chart it replaces, so the old one is deleted here. Rows are the
// bins plus a bold total row whose figures come from m_figures.totals, not from adding the bins.
// The minimum width leaves room for every column and a vertical scroll bar, so no horizontal
// scrolling is needed.
void frmCallStatistics::showDays()
{
    QChart* old = m_views[ChartDays]->chart();
    m_views[ChartDays]->setChart(makeDaysChart());
    delete old;
    QTableWidget* table = m_tables[ChartDays];
    table->horizontalHeaderItem(0)->setText(spanName(m_span));
    const QList<Bin> bins = binsOf(m_figures, m_span);
    table->setRowCount(int(bins.size()) + 1);
    int row = 0;
    const auto fill = [table](int at, const QString& label, const CallCounts& calls) {
        table->setItem(at, 0, textItem(label));
        table->setItem(at, 1, numberItem(calls.answered));
        table->setItem(at, 2, numberItem(calls.missed));
        table->setItem(at, 3, numberItem(calls.outgoing));
        table->setItem(at, 4, numberItem(calls.Total()));
    };
    for (const Bin& bin : bins)
        fill(row++, tableLabel(bin, m_span), bin.calls);
    fill(row, tr("Total"), m_figures.totals);
    boldRow(table, row);
    table->resizeColumnsToContents();
    table->setMinimumWidth(table->horizontalHeader()->length() + table->verticalScrollBar()->sizeHint().width() +
                           2 * table->frameWidth());
}

// Each cell's colour runs in a straight line from the palette's Base colour to kWeekdays[1] by its
// share of the busiest cell. Example: busiest cell 20, count 5 gives heat 0.25; count 15 gives
// 0.75 and white text; a zero count is drawn in the placeholder colour.
void frmCallStatistics::showHours()
{
    QChart* old = m_views[ChartHours]->chart();
    m_views[ChartHours]->setChart(makeHoursChart());
    delete old;
    QTableWidget* table = m_tables[ChartHours];
    const QLocale locale;
    table->setRowCount(7);
    int maximum = 0;
    for (const auto& day : m_figures.hours)
        maximum = qMax(maximum, *std::max_element(day.cbegin(), day.cend()));
    const QColor low = palette().color(QPalette::Base);
    const QColor high = kWeekdays[1];
    for (int weekday = 0; weekday < 7; ++weekday) {
        table->setVerticalHeaderItem(weekday, new QTableWidgetItem(locale.dayName(weekday + 1, QLocale::ShortFormat)));
        int total = 0;
        for (int hour = 0; hour < 24; ++hour) {
            const int count = m_figures.hours[weekday][hour];
            total += count;
            QTableWidgetItem* item = numberItem(count);
            item->setTextAlignment(Qt::AlignCenter);
            // A heat table: the busier the hour, the deeper its colour.
            const double heat = maximum > 0 ? double(count) / maximum : 0.0;
            const QColor colour = QColor::fromRgbF(low.redF() + (high.redF() - low.redF()) * heat,
                                                   low.greenF() + (high.greenF() - low.greenF()) * heat,
                                                   low.blueF() + (high.blueF() - low.blueF()) * heat);
            item->setBackground(colour);
            item->setForeground(heat > 0.5   ? QColor(Qt::white)
                                : count == 0 ? palette().color(QPalette::PlaceholderText)
                                             : palette().color(QPalette::Text));
            // %2 appears twice, so one arg fills both with the two-digit hour.
            item->setToolTip(tr("%1 %2:00–%2:59: %3 calls")
                                 .arg(locale.dayName(weekday + 1))
                                 .arg(hour, 2, 10, QLatin1Char('0'))
                                 .arg(count));
            table->setItem(weekday, hour, item);
        }
        QTableWidgetItem* sum = numberItem(total);
        sum->setTextAlignment(Qt::AlignCenter);
        table->setItem(weekday, 24, sum);
        // boldRow makes the whole row bold, then the hour cells go back to normal, so only the
        // total in column 24 stays bold.
        boldRow(table, weekday);
        for (int hour = 0; hour < 24; ++hour) {
            QFont font = table->item(weekday, hour)->font();
            font.setBold(false);
            table->item(weekday, hour)->setFont(font);
        }
    }
    // Exactly the header, seven rows and the frames, so every weekday shows without scrolling.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                          7 * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth() + 2);
}

// Rank starts at 1 and follows the order of topCallers; the name column is capped at 240 pixels,
// the full name being in its tooltip.
void frmCallStatistics::showCallers()
{
    QChart* old = m_views[ChartCallers]->chart();
    m_views[ChartCallers]->setChart(makeCallersChart());
    delete old;
    QTableWidget* table = m_tables[ChartCallers];
    table->setRowCount(int(m_figures.topCallers.size()));
    int row = 0;
    for (const CallerFigures& caller : std::as_const(m_figures.topCallers)) {
        table->setItem(row, 0, numberItem(row + 1));
        table->setItem(row, 1, textItem(caller.name));
        table->setItem(row, 2, textItem(caller.number));
        table->setItem(row, 3, numberItem(caller.incoming));
        table->setItem(row, 4, numberItem(caller.outgoing));
        table->setItem(row, 5, numberItem(caller.Total()));
        ++row;
    }
    table->resizeColumnsToContents();
    table->setColumnWidth(1, qMin(table->columnWidth(1), 240));
    table->setMinimumWidth(table->horizontalHeader()->length() + 2 * table->frameWidth() + 4);
}

// Builds a new chart rather than taking the shown one. An unknown chart or an empty size returns
// false with a reason in why, when why is given; a failed write puts the image writer's error
// there.
bool frmCallStatistics::SaveChartPng(int chart, const QString& path, const QSize& size, QString* why)
{
    QChart* made = makeChart(chart);
    if (!made || size.isEmpty()) {
        delete made;
        if (why)
            *why = QStringLiteral("no such chart or an empty size");
        return false;
    }
    // A scene of its own with the chart laid out at exactly the size asked for: the window's
    // charts keep their size, and a view that never shows would not lay its chart out.
    QGraphicsScene scene;
    // The stack scene deletes the chart when it goes out of scope at return.
    scene.addItem(made); // the scene owns it now
    const QRectF area(QPointF(0, 0), QSizeF(size));
    made->setGeometry(area);
    if (QGraphicsLayout* layout = made->layout())
        layout->activate();
    scene.setSceneRect(area);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Drawn on a white fill, so the PNG has no transparent background.
    scene.render(&painter, area, area);
    painter.end();
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        if (why)
            *why = writer.errorString();
        return false;
    }
    return true;
}

// The current tab's index serves as the chart number, since the tabs were added in chart order.
// The default name takes the dates of the figures shown, not those in the edits. Cancelling the
// dialog does nothing; a failed write throws MorvekError, which reaches the modLog::Guarded call
// of the save button's slot.
void frmCallStatistics::saveChartAs()
{
    const int chart = m_tabs->currentIndex();
    clsCommonDialog dialogs;
    clsCommonDialog::FileRequest request;
    request.DlgTitle = tr("Save chart as PNG");
    request.Filter = tr("PNG images (*.png)|*.png|All Files (*.*)|*.*");
    request.FilterIndex = 1;
    request.DefaultExt = QStringLiteral("png");
    request.InitDir = clsGridHelper::ExportFolder();
    request.Filename = QStringLiteral("%1 %2 to %3.png")
                           .arg(QString::fromLatin1(kFileNames[chart]), m_figures.from.toString(Qt::ISODate),
                                m_figures.to.toString(Qt::ISODate));
    request.Owner = this;
    if (!dialogs.VBGetSaveFileName(request))
        return;
    QString why;
    // At least 800 by 500 pixels, or the view's size if larger.
    const QSize size = m_views[chart]->size().expandedTo(QSize(800, 500));
    if (!SaveChartPng(chart, request.Filename, size, &why))
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("%1: %2").arg(request.Filename, why));
}
