// The statistics window on the offscreen platform: it shows the figures of the fixture calls file
// in its tables and charts, saves a chart as a PNG of the size asked for, and opens once from the
// call table's View menu as the settings allow (the tray menu holds the same action).
#include "TestSupport.h"
#include "clsCommonDialog.h"
#include "clsSettings.h"
#include "frmCallStatistics.h"
#include "frmCallTable.h"
#include "iNameLookup.h"
#include "modGlobals.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Knows only 0891234567, which is how the third top caller gets its name.
class FakeBook : public iNameLookup
{
public:
    QString Info(const QString& pStrPhoneNo) override
    {
        return pStrPhoneNo == QStringLiteral("0891234567") ? QStringLiteral("Bert Bauer") : QString();
    }
};

// Tuesday 1 to Sunday 6 December, the range most tests set; kLast is also today on World's clock.
const QDate kFirst(2026, 12, 1);
const QDate kLast(2026, 12, 6);

// Settings that name a copy of the fixture calls file, and a clock on 6 December 2026.
struct World
{
    // The clock is set to 17:45 on kLast before the settings are made; the settings then name a
    // copy of statistics.TXT in the process's folder.
    World()
    {
        process.clock.Set(QDateTime(kLast, QTime(17, 45)));
        clsSettings& settings = process.makeSettings();
        const QString calls = process.path(QStringLiteral("calls.TXT"));
        QFile::copy(qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/statistics.TXT"), calls);
        settings.SetFileSaveCalls(calls);
    }
    IsolatedProcess process;
    FakeBook book;
};

// The window with the figures of its first read shown.
struct ShownWindow
{
    // Shows the window and waits until its first read, over the default range, has ended.
    ShownWindow()
    {
        window.show();
        QTRY_VERIFY(!window.Reading());
    }
    // Declared before window, so the settings and the book exist when the window is built and
    // outlive it.
    World world;
    // The window asks for its phone book through this function, which hands out world's book.
    frmCallStatistics window{[this] { return &world.book; }};
};

// True once the window has stopped reading, false if qWaitFor times out first.
bool settle(frmCallStatistics& window)
{
    return QTest::qWaitFor([&window] { return !window.Reading(); });
}

// A missing item gives -1, which no expected count equals, so an absent cell fails the comparison
// instead of passing as 0.
int cell(QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->data(Qt::DisplayRole).toInt() : -1;
}

// The index-th bar set of the chart's first series, or null when that series is not a bar series
// or has fewer sets.
QBarSet* setOf(QChart* chart, int index)
{
    const auto* series = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
    return series ? series->barSets().value(index) : nullptr;
}

} // namespace

class TestCallStatisticsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheLast30Days();
    void presets_data();
    void presets();
    void perDay_data();
    void perDay();
    void perHour_data();
    void perHour();
    void topCallers_data();
    void topCallers();
    void callerLabelsReadAsTheyAre();
    void longRangesAreShownByMonth();
    void savedChartIsAPngOfTheSizeAsked_data();
    void savedChartIsAPngOfTheSizeAsked();
    void saveButtonAsksForTheFile();
    void opensOnceFromTheViewMenu();
    void settingHidesTheMenuItem();
};

void TestCallStatisticsWindow::opensOnTheLast30Days()
{
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    // Thirty days ending today: 7 November through 6 December inclusive.
    QCOMPARE(window.From(), QDate(2026, 11, 7));
    QCOMPARE(window.To(), kLast);
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cboPeriod"))->currentText(), QStringLiteral("Last 30 days"));
    // 30 Nov is within, 7 Dec is not.
    QCOMPARE(window.Figures().totals.Total(), 10);
    QCOMPARE(window.DaySpan(), frmCallStatistics::Span::Day);
    // One row per day plus the total row.
    QCOMPARE(window.TableOf(frmCallStatistics::ChartDays)->rowCount(), 30 + 1);
    // 10 calls: 4 answered, 3 missed and 3 outgoing.
    QVERIFY(window.Summary().contains(QStringLiteral("10 calls, 4 answered, 3 missed, 3 outgoing.")));
    // The fixture holds one broken line, which is skipped and reported in the summary.
    QVERIFY(window.Summary().contains(QStringLiteral("1 damaged line of the calls file skipped")));
}

void TestCallStatisticsWindow::presets_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("calls");
    // The last 7 days reach back to 30 November, so the call on that day counts, making 10.
    QTest::newRow("last 7 days") << "Last 7 days" << QDate(2026, 11, 30) << 10;
    QTest::newRow("last 90 days") << "Last 90 days" << QDate(2026, 9, 8) << 10;
    QTest::newRow("last 365 days") << "Last 365 days" << QDate(2025, 12, 7) << 10;
    // This month starts on 1 December and leaves out the 30 November call, making 9.
    QTest::newRow("this month") << "This month" << QDate(2026, 12, 1) << 9;
    QTest::newRow("this year") << "This year" << QDate(2026, 1, 1) << 10;
}

void TestCallStatisticsWindow::presets()
{
    QFETCH(QString, preset);
    QFETCH(QDate, from);
    QFETCH(int, calls);
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    auto* presets = window.findChild<QComboBox*>(QStringLiteral("cboPeriod"));
    const int index = presets->findText(preset);
    QVERIFY(index >= 0);
    // Emitting activated, rather than setting the current index, is what a user's pick does; it
    // starts a new read at once.
    Q_EMIT presets->activated(index); // as a user's pick
    QVERIFY(window.Reading());
    QVERIFY(settle(window));
    QCOMPARE(window.From(), from);
    QCOMPARE(window.To(), kLast); // today
    QCOMPARE(presets->currentText(), preset);
    QCOMPARE(window.Figures().from, from);
    QCOMPARE(window.Figures().totals.Total(), calls);
    // A date the user changes makes it a range of their own.
    window.findChild<QDateEdit*>(QStringLiteral("dtFrom"))->setDate(from.addDays(1));
    // Changing a date by hand switches the preset box to Custom range.
    QCOMPARE(presets->currentText(), QStringLiteral("Custom range"));
}

void TestCallStatisticsWindow::perDay_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("outgoing");
    QTest::newRow("1 Dec") << 0 << "Tue 1 Dec 2026" << 1 << 1 << 1;
    QTest::newRow("2 Dec") << 1 << "Wed 2 Dec 2026" << 0 << 1 << 1;
    QTest::newRow("3 Dec") << 2 << "Thu 3 Dec 2026" << 2 << 0 << 0;
    QTest::newRow("4 Dec") << 3 << "Fri 4 Dec 2026" << 0 << 0 << 0;
    QTest::newRow("5 Dec") << 4 << "Sat 5 Dec 2026" << 0 << 1 << 0;
    QTest::newRow("6 Dec") << 5 << "Sun 6 Dec 2026" << 0 << 0 << 1;
    // 3 answered, 3 missed and 3 outgoing: the 9 calls of this month.
    QTest::newRow("total") << 6 << "Total" << 3 << 3 << 3;
}

void TestCallStatisticsWindow::perDay()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(int, answered);
    QFETCH(int, missed);
    QFETCH(int, outgoing);
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    window.SetRange(kFirst, kLast);
    QVERIFY(settle(window));
    QTableWidget* table = window.TableOf(frmCallStatistics::ChartDays);
    // Six days plus the total row.
    QCOMPARE(table->rowCount(), 7);
    QCOMPARE(table->item(row, 0)->text(), label);
    QCOMPARE(cell(table, row, 1), answered);
    QCOMPARE(cell(table, row, 2), missed);
    QCOMPARE(cell(table, row, 3), outgoing);
    // Column 4 holds the row's total.
    QCOMPARE(cell(table, row, 4), answered + missed + outgoing);
    QChart* chart = window.ChartOf(frmCallStatistics::ChartDays);
    QCOMPARE(chart->title(), QStringLiteral("Calls per day"));
    if (row == 6)
        return; // the chart has no total bar
    // The sets come in the order Answered, Missed, Outgoing, with the day's bar at the row's
    // index.
    QCOMPARE(setOf(chart, 0)->label(), QStringLiteral("Answered"));
    QCOMPARE(setOf(chart, 0)->at(row), qreal(answered));
    QCOMPARE(setOf(chart, 1)->label(), QStringLiteral("Missed"));
    QCOMPARE(setOf(chart, 1)->at(row), qreal(missed));
    QCOMPARE(setOf(chart, 2)->label(), QStringLiteral("Outgoing"));
    QCOMPARE(setOf(chart, 2)->at(row), qreal(outgoing));
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // One category per day, and none for the total.
    QCOMPARE(axis->categories().size(), 6);
}

void TestCallStatisticsWindow::perHour_data()
{
    QTest::addColumn<int>("weekday"); // 1 Monday
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("dayTotal");
    // Tuesday's two calls at 9 and one at 10 make its total of 3.
    QTest::newRow("Tue 09") << 2 << 9 << 2 << 3;
    QTest::newRow("Tue 10") << 2 << 10 << 1 << 3;
    QTest::newRow("Wed 14") << 3 << 14 << 2 << 2;
    QTest::newRow("Thu 18") << 4 << 18 << 1 << 2;
    QTest::newRow("Sat 11") << 6 << 11 << 1 << 1;
    QTest::newRow("Sun 08") << 7 << 8 << 1 << 1;
    // The range from Tuesday to Sunday holds no Monday, so that row is all zeros.
    QTest::newRow("Mon 23") << 1 << 23 << 0 << 0;
}

void TestCallStatisticsWindow::perHour()
{
    QFETCH(int, weekday);
    QFETCH(int, hour);
    QFETCH(int, calls);
    QFETCH(int, dayTotal);
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    window.SetRange(kFirst, kLast);
    QVERIFY(settle(window));
    QTableWidget* table = window.TableOf(frmCallStatistics::ChartHours);
    QCOMPARE(table->rowCount(), 7);
    // Columns 0 to 23 are the hours, and column 24 is the day's total.
    QCOMPARE(table->columnCount(), 25);
    // Rows run from Monday, each titled with the locale's short day name.
    QCOMPARE(table->verticalHeaderItem(weekday - 1)->text(), QLocale().dayName(weekday, QLocale::ShortFormat));
    QCOMPARE(cell(table, weekday - 1, hour), calls);
    QCOMPARE(cell(table, weekday - 1, 24), dayTotal);
    // One bar set per weekday, with one bar per hour.
    QBarSet* set = setOf(window.ChartOf(frmCallStatistics::ChartHours), weekday - 1);
    QCOMPARE(set->label(), QLocale().dayName(weekday, QLocale::ShortFormat));
    QCOMPARE(set->at(hour), qreal(calls));
}

void TestCallStatisticsWindow::topCallers_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("incoming");
    QTest::addColumn<int>("outgoing");
    QTest::newRow("1") << 1 << "Anna Berg"
                       << "0301234567" << 1 << 2;
    QTest::newRow("2") << 2 << "Jürgen Maier"
                       << "0401112223" << 3 << 0;
    QTest::newRow("3, named by the phone book") << 3 << "Bert Bauer"
                                                << "0891234567" << 1 << 1;
}

void TestCallStatisticsWindow::topCallers()
{
    QFETCH(int, rank);
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(int, incoming);
    QFETCH(int, outgoing);
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    window.SetRange(kFirst, kLast);
    QVERIFY(settle(window));
    QTableWidget* table = window.TableOf(frmCallStatistics::ChartCallers);
    // Three callers in this range.
    QCOMPARE(table->rowCount(), 3);
    const int row = rank - 1;
    // Column 0 holds the rank, 1 the name and 2 the number, followed by incoming, outgoing and
    // their sum.
    QCOMPARE(cell(table, row, 0), rank);
    QCOMPARE(table->item(row, 1)->text(), name);
    QCOMPARE(table->item(row, 2)->text(), number);
    QCOMPARE(cell(table, row, 3), incoming);
    QCOMPARE(cell(table, row, 4), outgoing);
    QCOMPARE(cell(table, row, 5), incoming + outgoing);
    // The chart's bars run bottom up: the first caller is the last category.
    QChart* chart = window.ChartOf(frmCallStatistics::ChartCallers);
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // Rank 1 is bar 2, and rank 3 is bar 0.
    const int bar = 3 - rank;
    QCOMPARE(axis->categories().value(bar), name);
    QCOMPARE(setOf(chart, 0)->at(bar), qreal(incoming));
    QCOMPARE(setOf(chart, 1)->at(bar), qreal(outgoing));
}

// The axis draws its labels as rich text; names that read the same once shortened keep bars of
// their own.
void TestCallStatisticsWindow::callerLabelsReadAsTheyAre()
{
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    QFile calls(modGlobals::Settings()->FileSaveCalls());
    QVERIFY(calls.open(QIODevice::Append));
    // The two callers share this long name up to their last word.
    const QString longName = QStringLiteral("Stadtwerke Musterstadt GmbH, Kundenservice und Störungsannahme");
    const QList<std::pair<QString, QString>> callers{{QStringLiteral("0601"), QStringLiteral("A & <b>B</b>")},
                                                     {QStringLiteral("0602"), longName + QStringLiteral(" Nord")},
                                                     {QStringLiteral("0603"), longName + QStringLiteral(" Süd")}};
    for (const auto& [number, name] : callers) {
        for (int i = 0; i < 5; ++i) // more calls than any caller of the fixture: these three lead
            calls.write(QStringLiteral("20261203100000\t20261203100500\t1\t\t\t%1\t%2\t0\tCall finished \t1\r\n")
                            .arg(number, name)
                            .toUtf8());
    }
    calls.close();
    window.SetRange(kFirst, kLast);
    QVERIFY(settle(window));
    QChart* chart = window.ChartOf(frmCallStatistics::ChartCallers);
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // Every caller in the table has a category of its own, including the two long names.
    QCOMPARE(axis->count(), window.TableOf(frmCallStatistics::ChartCallers)->rowCount());
    const QStringList labels = axis->categories();
    // The ampersand and angle brackets come out escaped, so the label reads as typed rather than
    // as bold markup.
    QVERIFY2(labels.contains(QStringLiteral("A &amp; &lt;b&gt;B&lt;/b&gt;")), qPrintable(labels.join(u'|')));
    // Exactly two labels start with Stadtwerke: the two long names are not merged into one.
    QVERIFY2(std::count_if(labels.cbegin(), labels.cend(),
                           [](const QString& label) { return label.startsWith(QLatin1String("Stadtwerke")); }) == 2,
             qPrintable(labels.join(u'|')));
}

void TestCallStatisticsWindow::longRangesAreShownByMonth()
{
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    // A whole year, shown by month: 12 months plus the total row.
    window.SetRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QVERIFY(settle(window));
    QCOMPARE(window.DaySpan(), frmCallStatistics::Span::Month);
    QTableWidget* table = window.TableOf(frmCallStatistics::ChartDays);
    QCOMPARE(table->rowCount(), 12 + 1);
    QCOMPARE(table->item(10, 0)->text(), QStringLiteral("November 2026"));
    // November has only the 30 November call; December has 10, the 9 up to the 6th plus the 7
    // December call; the total is 11.
    QCOMPARE(cell(table, 10, 4), 1);
    QCOMPARE(cell(table, 11, 4), 10);
    QCOMPARE(cell(table, 12, 4), 11);
    QCOMPARE(window.ChartOf(frmCallStatistics::ChartDays)->title(), QStringLiteral("Calls per month"));
    // A few months are shown by week, each bar labelled by its first day in the range.
    window.SetRange(QDate(2026, 11, 1), QDate(2026, 12, 31));
    QVERIFY(settle(window));
    QCOMPARE(window.DaySpan(), frmCallStatistics::Span::Week);
    // Weeks end on Sunday, so the first bar, starting on Sunday 1 November, covers that day alone.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1 Nov \u2013 1 Nov 2026")); // a Sunday
    // That one-day week and the nine weeks starting on Mondays from 2 November to 28 December make
    // 10 rows, plus the total.
    QCOMPARE(table->rowCount(), 10 + 1);
}

void TestCallStatisticsWindow::savedChartIsAPngOfTheSizeAsked_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<QSize>("size");
    QTest::newRow("per day, 1200 x 700") << int(frmCallStatistics::ChartDays) << QSize(1200, 700);
    QTest::newRow("hours, 800 x 600") << int(frmCallStatistics::ChartHours) << QSize(800, 600);
    QTest::newRow("callers, 1920 x 1080") << int(frmCallStatistics::ChartCallers) << QSize(1920, 1080);
    QTest::newRow("per day, odd 333 x 211") << int(frmCallStatistics::ChartDays) << QSize(333, 211);
}

void TestCallStatisticsWindow::savedChartIsAPngOfTheSizeAsked()
{
    QFETCH(int, chart);
    QFETCH(QSize, size);
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    window.SetRange(kFirst, kLast);
    QVERIFY(settle(window));
    const QString path = shown.world.process.path(QStringLiteral("chart.png"));
    QString why;
    QVERIFY2(window.SaveChartPng(chart, path, size, &why), qPrintable(why));
    QImageReader reader(path);
    // The format QImageReader reports for the file must be png.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // Not a blank page, nor a small chart in a corner of it: what is drawn fills the picture.
    QSet<QRgb> colours;
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            if (pixel != qRgb(255, 255, 255) && pixel != qRgba(255, 255, 255, 255))
                drawn |= QRect(x, y, 1, 1);
        }
    }
    // More than five colours, so there are bars, axes and text rather than an empty page.
    QVERIFY(colours.size() > 5);
    // The drawing must span more than two-thirds of each side, e.g. wider than 800 and taller than
    // 466 pixels for 1200 x 700.
    QVERIFY2(drawn.width() > size.width() * 2 / 3 && drawn.height() > size.height() * 2 / 3,
             qPrintable(QStringLiteral("drawn in %1 x %2").arg(drawn.width()).arg(drawn.height())));

    // A folder that does not exist makes the save fail, with a reason given in why.
    QVERIFY(!window.SaveChartPng(chart, shown.world.process.path(QStringLiteral("no/such/folder/x.png")), size, &why));
    QVERIFY(!why.isEmpty());
    // 7 is not one of the charts, so the save fails.
    QVERIFY(!window.SaveChartPng(7, path, size));
}

void TestCallStatisticsWindow::saveButtonAsksForTheFile()
{
    ShownWindow shown;
    frmCallStatistics& window = shown.window;
    window.SetRange(kFirst, kLast);
    QVERIFY(settle(window));
    window.Tabs()->setCurrentIndex(frmCallStatistics::ChartCallers);
    const QString path = shown.world.process.path(QStringLiteral("callers.png"));
    QString offered;
    // The hook runs in place of the dialog: any dialog other than a file dialog is rejected, while
    // the file dialog's proposed file is kept in offered and the test's path is chosen instead.
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        offered = files->selectedFiles().value(0);
        files->selectFile(path);
        return int(QDialog::Accepted);
    });
    // The guard removes the hook on every way out, including a failed check.
    const auto unhook = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    window.findChild<QPushButton*>(QStringLiteral("cmdSavePng"))->click();
    // The proposed name comes from the current tab and the range from 1 to 6 December.
    QVERIFY2(offered.endsWith(QStringLiteral("top-callers 2026-12-01 to 2026-12-06.png")), qPrintable(offered));
    const QImage image(path);
    QVERIFY(!image.isNull());
    // Saved from the button, with no size asked for, the picture is at least 800 x 500.
    QVERIFY(image.width() >= 800 && image.height() >= 500);
    // No error was reported through the process's presenter.
    QVERIFY(shown.world.process.presenter.errorReports.isEmpty());
}

void TestCallStatisticsWindow::opensOnceFromTheViewMenu()
{
    World world;
    frmCallTable table;
    // The View menu stands before Options.
    QStringList menus;
    for (QAction* action : table.menuBar()->actions())
        menus << action->text();
    // Here View only needs to come somewhere before Options.
    QVERIFY2(menus.indexOf(QStringLiteral("&View")) >= 0 &&
                 menus.indexOf(QStringLiteral("&View")) < menus.indexOf(QStringLiteral("&Options")),
             qPrintable(menus.join(u',')));
    QAction* statistics = table.Action(QStringLiteral("statistics"));
    QVERIFY(statistics);
    QCOMPARE(statistics->text(), QStringLiteral("Call s&tatistics"));
    // Visible with World's settings, where statistics are allowed.
    QVERIFY(statistics->isVisible());

    statistics->trigger();
    QPointer<frmCallStatistics> first = table.StatisticsWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // A window of its own, although findChildren below counts it among the table's children.
    QVERIFY(first->isWindow());
    QTRY_VERIFY(!first->Reading());
    statistics->trigger();
    QCOMPARE(table.StatisticsWindow(), first.data()); // one at a time
    // After the second trigger, only one such child exists.
    QCOMPARE(table.findChildren<frmCallStatistics*>().size(), 1);

    // Closing cancels and frees it; the next click makes a new one.
    first->close();
    // The guard turns null once closing has deleted the window.
    QTRY_VERIFY(!first);
    statistics->trigger();
    QVERIFY(table.StatisticsWindow());
    QTRY_VERIFY(!table.StatisticsWindow()->Reading());
    table.StatisticsWindow()->close();
}

void TestCallStatisticsWindow::settingHidesTheMenuItem()
{
    World world;
    // Switched off before the table is built, so the action starts hidden.
    modGlobals::Settings()->SetCallStatistics(false);
    frmCallTable table;
    QAction* statistics = table.Action(QStringLiteral("statistics"));
    QVERIFY(!statistics->isVisible());
    // Allowed again: shown when the menu opens next.
    modGlobals::Settings()->SetCallStatistics(true);
    auto* view = table.menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"));
    QVERIFY(view);
    // Visibility is taken from the setting when the menu is about to show; emitting the signal
    // here stands in for opening the menu.
    Q_EMIT view->aboutToShow();
    QVERIFY(statistics->isVisible());
}

QTEST_MAIN(TestCallStatisticsWindow)
#include "TestCallStatisticsWindow.moc"
