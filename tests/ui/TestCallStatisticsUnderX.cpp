// The statistics window under a real X server with a realistic calls file (two months of an
// office's calls): each tab is kept as a screenshot for a person to look at, and its texts must
// fit: the window within the screen, every table column wide enough for its figures.
#include "TestSupport.h"
#include "clsSettings.h"
#include "frmCallStatistics.h"
#include "iNameLookup.h"
#include "modCallsFile.h"
#include "modGlobals.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// A caller in the generated file; weight is its share of the calls out of the sum of all weights,
// 110.
struct Party
{
    const char* number;
    // Empty for callers who give no name in their calls; Book knows two of these.
    const char* name;
    int weight; // how often they call
};

// Some name themselves in their calls, some are only in the phone book, some are unknown.
constexpr Party kParties[] = {
    {"030 4471 2290", "Marianne Schneider", 22},
    {"0171 5523 8841", "Jonas Becker", 17},
    {"089 2310 5567", "Müller & Söhne GmbH", 14},
    {"040 3398 1120", "Dr. Katrin Vogel", 11},
    {"0221 774 9031", "", 10},
    {"0160 9982 1177", "Lukas Hoffmann", 8},
    {"069 2210 4456", "Stadtwerke Frankfurt", 7},
    {"0711 883 2209", "", 6},
    {"0151 2234 9987", "Sophie Wagner", 5},
    {"0911 456 7721", "Autohaus Krämer", 4},
    {"0341 998 1123", "", 3},
    {"0176 4412 0098", "Emma Richter", 3},
};

// Phone book for the window: it names two of the callers without a name and returns an empty
// string for any other number.
class Book : public iNameLookup
{
public:
    QString Info(const QString& pStrPhoneNo) override
    {
        if (pStrPhoneNo == QStringLiteral("0221 774 9031"))
            return QStringLiteral("Praxis Dr. Öztürk");
        if (pStrPhoneNo == QStringLiteral("0711 883 2209"))
            return QStringLiteral("Bosch Service Stuttgart");
        return {};
    }
};

QString stamp(const QDateTime& time)
{
    // The fourteen-digit stamp the calls file holds, e.g. 20261204162000 for 4 December at 16:20.
    return time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// An office's calls: busy mornings, a lunch dip, quiet weekends; fixed seed, same file every run.
QByteArray officeCalls(QDate from, QDate to)
{
    QRandomGenerator random(20261206);
    // Sum of the weights, 110, used as the bound when a caller is picked.
    int weights = 0;
    for (const Party& party : kParties)
        weights += party.weight;
    // Relative chance of a call starting in each hour; an hour with weight 0 never starts a call.
    const int hourWeight[24] = {0, 0, 0, 0, 0, 0, 0, 1, 6, 10, 11, 9, 4, 5, 9, 10, 8, 6, 3, 1, 1, 0, 0, 0};
    QByteArray lines;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const bool weekend = day.dayOfWeek() >= 6;
        // Saturday and Sunday get 0 to 3 calls, other days 14 to 29; the upper bounds are
        // exclusive.
        const int calls = weekend ? int(random.bounded(0, 4)) : int(random.bounded(14, 30));
        QList<QDateTime> starts;
        for (int i = 0; i < calls; ++i) {
            // Walks the hours subtracting weights until pick falls within one: pick 10 passes hour
            // 7 (1) and hour 8 (6), leaving 3, which is below hour 9's 10, so the call starts at
            // 9.
            int pick = int(random.bounded(75));
            int hour = 0;
            while (pick >= hourWeight[hour]) {
                pick -= hourWeight[hour];
                ++hour;
            }
            starts << QDateTime(day, QTime(hour, int(random.bounded(60)), int(random.bounded(60))));
        }
        // Sorted so that each day's lines are written in time order.
        std::sort(starts.begin(), starts.end());
        for (const QDateTime& start : std::as_const(starts)) {
            // Same walk over the callers: pick 45 passes Marianne Schneider (22) and Jonas Becker
            // (17), leaving 6, below 14, so Müller & Söhne GmbH is picked.
            int pick = int(random.bounded(weights));
            const Party* party = kParties;
            while (pick >= party->weight) {
                pick -= party->weight;
                ++party;
            }
            // 68% of the calls are incoming; incoming calls connect 78% of the time, outgoing
            // calls 85%.
            const bool incoming = random.bounded(100) < 68;
            const bool connected = random.bounded(100) < (incoming ? 78 : 85);
            // Connected calls last 40 to 899 seconds, unconnected ones 5 to 39.
            const QDateTime finish = start.addSecs(connected ? random.bounded(40, 900) : random.bounded(5, 40));
            const QString number = QString::fromUtf8(party->number);
            const QString name = QString::fromUtf8(party->name);
            // An incoming call puts the caller's number and name in the sixth and seventh fields,
            // an outgoing one in the fourth and fifth; the other pair stays empty.
            const QStringList fields{stamp(start),
                                     stamp(finish),
                                     incoming ? QStringLiteral("1") : QStringLiteral("0"),
                                     incoming ? QString() : number,
                                     incoming ? QString() : name,
                                     incoming ? number : QString(),
                                     incoming ? name : QString(),
                                     QStringLiteral("0"),
                                     connected ? QStringLiteral("Call finished ") : QStringLiteral("Disconnected"),
                                     connected ? QStringLiteral("1") : QStringLiteral("0")};
            lines += fields.join(u'\t').toUtf8() + "\r\n";
        }
    }
    return lines;
}

} // namespace

class TestCallStatisticsUnderX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenshotsOfEachChart();
};

void TestCallStatisticsUnderX::screenshotsOfEachChart()
{
    // Grabbing the window needs a real display, so the test fails at once without DISPLAY.
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "this test runs under Xvfb");
    IsolatedProcess process;
    const QDate today(2026, 12, 4);
    // The clock is fixed on 4 December, the last day of the generated file.
    process.clock.Set(QDateTime(today, QTime(16, 20)));
    clsSettings& settings = process.makeSettings();
    const QString calls = process.path(QStringLiteral("calls.TXT"));
    QFile file(calls);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 76 days of calls, from 75 days back up to and including today.
    file.write(officeCalls(today.addDays(-75), today));
    file.close();
    settings.SetFileSaveCalls(calls);

    Book book;
    // The window gets the phone book through a function; book is declared first, so it outlives
    // the window.
    frmCallStatistics window([&book] { return &book; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!window.Reading());
    QVERIFY(window.Figures().totals.Total() > 300);
    // The whole frame, title bar included, lies within the screen's available area.
    QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));

    const QString folder = QStringLiteral(MORVEK_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const char* names[] = {"statistics.png", "statistics-hours.png", "statistics-callers.png"};
    // One screenshot name per chart, indexed by the chart number.
    for (int chart = 0; chart < frmCallStatistics::ChartCount; ++chart) {
        window.Tabs()->setCurrentIndex(chart);
        QTableWidget* table = window.TableOf(chart);
        // Every figure shows whole in its column.
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* item = table->item(row, column);
                if (!item || (chart == frmCallStatistics::ChartCallers && column == 1))
                    continue; // long names are elided, with the whole name as tooltip
                // Width the item's text needs in its own font; the column must be at least that
                // wide.
                const int needed = QFontMetrics(item->font()).horizontalAdvance(item->text());
                QVERIFY2(table->columnWidth(column) >= needed, qPrintable(QStringLiteral("tab %1 row %2 column %3: %4")
                                                                              .arg(chart)
                                                                              .arg(row)
                                                                              .arg(column)
                                                                              .arg(item->text())));
            }
        }
        QTest::qWait(200); // let the X server draw it for the screenshot
        // Grabs what the X server shows for the window's native id.
        const QPixmap shot = window.screen()->grabWindow(window.winId());
        const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(names[chart]));
        QVERIFY(shot.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
    // The tab is left on the first chart while the hours chart is saved, so saving it does not
    // need that chart on screen.
    window.Tabs()->setCurrentIndex(0);
    // A chart as "Save chart as PNG" writes it, for a look at the file a user gets.
    const QString saved = QDir(folder).absoluteFilePath(QStringLiteral("statistics-saved-hours.png"));
    QVERIFY(window.SaveChartPng(frmCallStatistics::ChartHours, saved, QSize(1200, 700)));
    // The PNG has exactly the size asked for, not the size of the window.
    QCOMPARE(QImage(saved).size(), QSize(1200, 700));
}

QTEST_MAIN(TestCallStatisticsUnderX)
#include "TestCallStatisticsUnderX.moc"
