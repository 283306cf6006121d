// The statistics of a calls file: calls per day by kind, calls by hour of the week and the top
// callers with their names, from a fixture written as other tools and crashes leave such files
// (a damaged line in the middle, an LF line, a blank line, a cut last line, names in UTF-8).
#include "CallStatistics.h"
#include "CallStatisticsReader.h"
#include "MonitorFixture.h"
#include "clsSettings.h"
#include "iNameLookup.h"
#include "modCallsFile.h"
#include "modGlobals.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// The phone book as the statistics see it; it remembers what it was asked.
class FakeBook : public iNameLookup
{
public:
    // Records each number asked for, in order, before answering from names; topCallers checks that
    // list.
    QString Info(const QString& pStrPhoneNo) override
    {
        asked << pStrPhoneNo;
        return names.value(pStrPhoneNo);
    }
    QHash<QString, QString> names{{QStringLiteral("0891234567"), QStringLiteral("Bert Bauer")},
                                  // A name in the records wins over the book's.
                                  {QStringLiteral("0401112223"), QStringLiteral("Book name")}};
    QStringList asked;
};

QString fixture()
{
    return qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/statistics.TXT");
}

// The default range of six days; figures.days holds one entry per day, so 6.
const QDate kFirst(2026, 12, 1);
const QDate kLast(2026, 12, 6);

// Reads synchronously with a cancel flag that is never set, so the whole file is read.
CallStatisticsFigures read(const QString& path, QDate from = kFirst, QDate to = kLast, int top = 10)
{
    const std::atomic_bool cancel(false);
    return CallStatistics::ReadFile(path, from, to, top, cancel);
}

// Writes content to calls.TXT in dir and returns its path, or an empty path if opening or writing
// it all fails; an empty path reads as no file, with no error.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("calls.TXT"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

} // namespace

// Each slot reads the fixture again; no state is kept between test functions.
class TestCallStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void perDay_data();
    void perDay();
    void perHour_data();
    void perHour();
    void topCallers_data();
    void topCallers();
    void ranges_data();
    void ranges();
    void damagedLineIsSkippedAndLoggedOnce();
    void lineEnds_data();
    void lineEnds();
    void fewerTopCallers();
    void absentAndUnreadableFiles();
    void cancelledReadStops();
    void readerDeliversOnlyTheLatestRead();
};

void TestCallStatistics::perDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("outgoing");
    QTest::newRow("Tue 1 Dec: answered, dropped, outgoing") << QDate(2026, 12, 1) << 1 << 1 << 1;
    QTest::newRow("Wed 2 Dec: missed, busy outgoing") << QDate(2026, 12, 2) << 0 << 1 << 1;
    QTest::newRow("Thu 3 Dec: withheld and LF line") << QDate(2026, 12, 3) << 2 << 0 << 0;
    QTest::newRow("Fri 4 Dec: none") << QDate(2026, 12, 4) << 0 << 0 << 0;
    QTest::newRow("Sat 5 Dec: after the blank line") << QDate(2026, 12, 5) << 0 << 1 << 0;
    QTest::newRow("Sun 6 Dec: cut last line") << QDate(2026, 12, 6) << 0 << 0 << 1;
}

void TestCallStatistics::perDay()
{
    QFETCH(QDate, day);
    QFETCH(int, answered);
    QFETCH(int, missed);
    QFETCH(int, outgoing);
    const CallStatisticsFigures figures = read(fixture());
    QVERIFY2(figures.error.isEmpty(), qPrintable(figures.error));
    // days lists the range's days in order, so a day's index is its distance from kFirst: the
    // fourth day is at index 3.
    QCOMPARE(figures.days.size(), 6);
    const DayCalls& calls = figures.days.at(kFirst.daysTo(day));
    QCOMPARE(calls.day, day);
    QCOMPARE(calls.calls.answered, answered);
    QCOMPARE(calls.calls.missed, missed);
    QCOMPARE(calls.calls.outgoing, outgoing);
    // Totals cover the whole range: the six rows add up to three calls of each kind.
    QCOMPARE(figures.totals.answered, 3);
    QCOMPARE(figures.totals.missed, 3);
    QCOMPARE(figures.totals.outgoing, 3);
}

void TestCallStatistics::perHour_data()
{
    QTest::addColumn<int>("weekday"); // 1 Monday
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("calls");
    QTest::newRow("Tue 09") << 2 << 9 << 2;
    QTest::newRow("Tue 10") << 2 << 10 << 1;
    QTest::newRow("Wed 14") << 3 << 14 << 2;
    QTest::newRow("Thu 09") << 4 << 9 << 1;
    QTest::newRow("Thu 18") << 4 << 18 << 1;
    QTest::newRow("Sat 11") << 6 << 11 << 1;
    QTest::newRow("Sun 08") << 7 << 8 << 1;
    QTest::newRow("Mon 23 (30 Nov is outside)") << 1 << 23 << 0;
    QTest::newRow("Tue 11 (the damaged line)") << 2 << 11 << 0;
}

void TestCallStatistics::perHour()
{
    QFETCH(int, weekday);
    QFETCH(int, hour);
    QFETCH(int, calls);
    const CallStatisticsFigures figures = read(fixture());
    // hours is indexed by weekday minus one (Monday 0), then by hour 0 to 23, so Tue 09 is
    // hours[1][9].
    QCOMPARE(figures.hours[weekday - 1][hour], calls);
    int all = 0;
    // accumulate takes the running sum as its start value, adding one weekday's 24 cells at a
    // time.
    for (const auto& day : figures.hours)
        all = std::accumulate(day.cbegin(), day.cend(), all);
    QCOMPARE(all, 9); // the cells above are every call of the range
}

void TestCallStatistics::topCallers_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("incoming");
    QTest::addColumn<int>("outgoing");
    // Anna and Jürgen tie at three calls: the lower number goes first.
    QTest::newRow("outgoing and incoming, the record's name") << 0 << "0301234567"
                                                              << "Anna Berg" << 1 << 2;
    QTest::newRow("a record without a name, the others'") << 1 << "0401112223"
                                                          << "Jürgen Maier" << 3 << 0;
    QTest::newRow("no record names it: the phone book") << 2 << "0891234567"
                                                        << "Bert Bauer" << 1 << 1;
}

void TestCallStatistics::topCallers()
{
    QFETCH(int, rank);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(int, incoming);
    QFETCH(int, outgoing);
    CallStatisticsFigures figures = read(fixture());
    FakeBook book;
    // TakeBookNames fills names only for callers no record named, so the book is asked for one
    // number, and its name for 0401112223 loses to the records' own.
    CallStatistics::TakeBookNames(figures, &book);
    QCOMPARE(figures.topCallers.size(), 3); // the withheld call is no caller
    QCOMPARE(figures.withoutNumber, 1);
    const CallerFigures& caller = figures.topCallers.at(rank);
    QCOMPARE(caller.number, number);
    QCOMPARE(caller.name, name);
    QCOMPARE(caller.incoming, incoming);
    QCOMPARE(caller.outgoing, outgoing);
    // Only the number whose records named nobody is looked up.
    QCOMPARE(book.asked, QStringList{QStringLiteral("0891234567")});
}

void TestCallStatistics::ranges_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("outgoing");
    QTest::addColumn<int>("callers");
    // Each row gives a range and its expected figures; days counts both ends, so November plus
    // December gives 30 + 31 = 61.
    QTest::newRow("the last minutes of November")
        << QDate(2026, 11, 30) << QDate(2026, 11, 30) << 1 << 1 << 0 << 0 << 1;
    // Every record is read whatever its date and whatever its place in the file, so this day still
    // finds its one outgoing call.
    QTest::newRow("7 Dec, written before a later call")
        << QDate(2026, 12, 7) << QDate(2026, 12, 7) << 1 << 0 << 0 << 1 << 1;
    QTest::newRow("the whole file") << QDate(2026, 11, 1) << QDate(2026, 12, 31) << 61 << 4 << 3 << 4 << 3;
    // A from later than to is swapped, giving the same figures as the default range.
    QTest::newRow("from after to: swapped") << kLast << kFirst << 6 << 3 << 3 << 3 << 3;
    QTest::newRow("no calls") << QDate(2027, 1, 1) << QDate(2027, 1, 31) << 31 << 0 << 0 << 0 << 0;
}

void TestCallStatistics::ranges()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, days);
    QFETCH(int, answered);
    QFETCH(int, missed);
    QFETCH(int, outgoing);
    QFETCH(int, callers);
    const CallStatisticsFigures figures = read(fixture(), from, to);
    QCOMPARE(figures.days.size(), days);
    // from and to come back in order, whatever order they were passed in.
    QCOMPARE(figures.from, qMin(from, to));
    QCOMPARE(figures.to, qMax(from, to));
    QCOMPARE(figures.totals.answered, answered);
    QCOMPARE(figures.totals.missed, missed);
    QCOMPARE(figures.totals.outgoing, outgoing);
    QCOMPARE(figures.topCallers.size(), callers);
    QCOMPARE(figures.records, 11); // every record reads, in the range or not
}

void TestCallStatistics::damagedLineIsSkippedAndLoggedOnce()
{
    MonitorFixture f;
    f.process.makeSettings(QStringLiteral("debug=1"));
    const CallStatisticsFigures figures = read(fixture());
    QCOMPARE(figures.damaged, 1);
    // The fixture's damaged record is its fifth line.
    QCOMPARE(figures.firstDamagedLine, 5);
    QVERIFY(f.log().isEmpty()); // the reading thread logs nothing itself
    // LogDamage writes the single log line with the file name, the first damaged line and its
    // field count.
    CallStatistics::LogDamage(fixture(), figures);
    const QStringList lines = f.log().filter(QStringLiteral("does not read"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("statistics.TXT line 5 does not read (2 of 10 fields)")),
             qPrintable(lines.first()));

    // Many damaged lines: still one log line, with their count.
    QTemporaryDir dir;
    QByteArray content;
    // Fifty damaged lines before one good record: only the count grows, and the log still gets one
    // line naming the first and how many more.
    for (int i = 0; i < 50; ++i)
        content += "damaged\r\n";
    content += "20261201091500\t20261201092000\t1\t\t\t0401112223\tX\t0\tCall finished \t1\r\n";
    const CallStatisticsFigures many = read(writeFile(dir, content));
    QCOMPARE(many.damaged, 50);
    QCOMPARE(many.totals.answered, 1);
    f.clearLog();
    CallStatistics::LogDamage(dir.filePath(QStringLiteral("calls.TXT")), many);
    QCOMPARE(f.log().size(), 1);
    QVERIFY2(f.log().first().contains(QStringLiteral("line 1 (and 49 more lines) does not read")),
             qPrintable(f.log().first()));
}

void TestCallStatistics::lineEnds_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestCallStatistics::lineEnds()
{
    QFETCH(QByteArray, ending);
    QFile original(fixture());
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray content = original.readAll();
    // Lines are made LF first, so replacing LF with CR LF does not double the CR of lines that
    // already ended in CR LF.
    content.replace("\r\n", "\n").replace("\n", ending);
    // A line far longer than any call (written by something else) costs only itself, and a
    // name's control characters do not reach the figures.
    content.prepend(QByteArray(modCallsFile::kMaxLineBytes + 10, 'x') + ending);
    // The literal is split so the hex escape \x1b ends before B, which would otherwise be read as
    // a further hex digit.
    content.replace("Anna Berg", "Anna\x1b"
                                 "Berg");
    QTemporaryDir dir;
    const CallStatisticsFigures figures = read(writeFile(dir, content));
    QCOMPARE(figures.records, 11);
    QCOMPARE(figures.damaged, 2);
    QCOMPARE(figures.firstDamagedLine, 1);
    // Every line ending gives the fixture's figures: 11 records, 9 calls in range and two on
    // Tuesday at 9.
    QCOMPARE(figures.totals.Total(), 9);
    QCOMPARE(figures.hours[1][9], 2);
    // The ESC in the name reads back as a space, so the name matches the plain one.
    QCOMPARE(figures.topCallers.value(0).name, QStringLiteral("Anna Berg"));
}

void TestCallStatistics::fewerTopCallers()
{
    // top limits how many callers are kept: with 2, second place is still 0401112223 as in the
    // full ranking, and 0 keeps none.
    const CallStatisticsFigures figures = read(fixture(), kFirst, kLast, 2);
    QCOMPARE(figures.topCallers.size(), 2);
    QCOMPARE(figures.topCallers.at(1).number, QStringLiteral("0401112223"));
    QCOMPARE(read(fixture(), kFirst, kLast, 0).topCallers.size(), 0);
}

void TestCallStatistics::absentAndUnreadableFiles()
{
    QTemporaryDir dir;
    // A file that does not exist reads as no calls and no error, yet the range's days are still
    // listed.
    const CallStatisticsFigures absent = read(dir.filePath(QStringLiteral("none.TXT")));
    QVERIFY(absent.error.isEmpty()); // no call written yet
    QCOMPARE(absent.totals.Total(), 0);
    QCOMPARE(absent.days.size(), 6);
    QVERIFY(read(QString()).error.isEmpty());

    const QString locked = writeFile(dir, "20261201091500\t20261201092000\t1\t\t\t1\t\t0\t\t1\r\n");
    // Write-only permission makes the file unreadable, which must set error; a user who can still
    // open it, such as root, cannot show that, so the test is skipped.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    if (QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission (root)");
    const CallStatisticsFigures unreadable = read(locked);
    QVERIFY(!unreadable.error.isEmpty());
    QCOMPARE(unreadable.totals.Total(), 0);
}

void TestCallStatistics::cancelledReadStops()
{
    // The cancel flag is set before the read begins, so no record is read and the progress
    // callback, given two qint64 values, never runs.
    const std::atomic_bool cancel(true);
    int told = 0;
    const CallStatisticsFigures figures =
        CallStatistics::ReadFile(fixture(), kFirst, kLast, 10, cancel, [&told](qint64, qint64) { ++told; });
    QCOMPARE(figures.records, 0);
    QCOMPARE(told, 0);
}

void TestCallStatistics::readerDeliversOnlyTheLatestRead()
{
    MonitorFixture f;
    f.process.makeSettings(QStringLiteral("debug=1"));
    CallStatisticsReader reader;
    QSignalSpy finished(&reader, &CallStatisticsReader::finished);
    QSignalSpy progress(&reader, &CallStatisticsReader::progress);
    // Start reads away from the caller; a second Start before the first delivers replaces it, so
    // finished fires once, with the second range's figures.
    reader.Start(fixture(), QDate(2026, 11, 30), QDate(2026, 11, 30), 10);
    // A second start before the first is delivered: only the second one's figures arrive.
    reader.Start(fixture(), kFirst, kLast, 10);
    QVERIFY(reader.Running());
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!reader.Running());
    const auto figures = finished.first().first().value<CallStatisticsFigures>();
    QCOMPARE(figures.from, kFirst);
    QCOMPARE(figures.totals.Total(), 9);
    // The last progress value reported is 100.
    QCOMPARE(progress.last().first().toInt(), 100);
    // The damaged line is logged once, on the reader's own thread, when the figures arrive.
    QCOMPARE(f.log().filter(QStringLiteral("does not read")).size(), 1);
    // The wait gives any late result of the first read time to arrive; none does.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);

    // A cancelled read delivers nothing.
    reader.Start(fixture(), kFirst, kLast, 10);
    // Cancel clears Running at once, and the wait shows that no figures arrive afterwards.
    reader.Cancel();
    QVERIFY(!reader.Running());
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TestCallStatistics)
#include "TestCallStatistics.moc"
