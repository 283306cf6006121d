// The call history's reader over real calls files: each search and filter over a fixture of the
// kinds of calls an office has (also one written by another tool, with an 8-bit name and a bare
// LF), files with damaged and overlong lines between sound ones, a file that grows, shrinks or is
// not there while a reader follows it, and a reader that goes in the middle of a long file.
#include "CallsFileSearch.h"
#include "clsCallInfo.h"
#include "modCallsFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Query = CallsFileSearch::Query;
using Direction = CallsFileSearch::Direction;

namespace {

// Builds a fixture path from MORVEK_TEST_DATA. If the variable is unset, the path begins at
// "/callsfile/".
QString dataFile(const QString& name)
{
    return qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/") + name;
}

// The offset at which each line of a file starts (line n at index n - 1).
QList<qint64> lineStarts(const QString& path)
{
    // Reads the whole file. A line ends at LF, at a lone CR, or at CRLF counted as one end.
    // Example: "a\r\nb\nc" gives 0, 3 and 5. An unreadable file gives an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    QList<qint64> starts;
    qint64 at = 0;
    while (at < content.size()) {
        starts << at;
        qint64 end = at;
        while (end < content.size() && content[end] != '\n' && content[end] != '\r')
            ++end;
        if (end < content.size() && content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    return starts;
}

// Entries in arrival order, with each entry's own bytes at the same index in lines.
struct Found
{
    QList<CallsFileSearch::Entry> entries;
    QList<QByteArray> lines;
    CallsFileSearch::Summary summary;
};

// Entry offset and length point into their batch's text, so each line is cut out while its batch
// is still at hand. parseAll and the start offset are passed through unchanged.
Found scan(const QString& path, const Query& query, bool parseAll = false, qint64 from = 0)
{
    Found found;
    found.summary = CallsFileSearch::Scan(
        path, query, from, -1,
        [&](CallsFileSearch::Batch&& batch) {
            for (const CallsFileSearch::Entry& entry : std::as_const(batch.entries)) {
                found.entries << entry;
                found.lines << batch.text.mid(entry.offset, entry.length);
            }
        },
        nullptr, parseAll);
    return found;
}

// Turns an entry's file offset into its 1-based line number. An offset that is not a line start
// gives 0.
QList<int> lineNumbers(const QList<CallsFileSearch::Entry>& entries, const QList<qint64>& starts)
{
    QList<int> numbers;
    for (const CallsFileSearch::Entry& entry : entries)
        numbers << int(starts.indexOf(entry.fileOffset)) + 1;
    return numbers;
}

// Builds one well-formed line of ten tab-separated fields: start, end, a flag of 1, the called ID
// 0301234560, an empty called name, the remote number as calling ID, "Caller i" as calling name,
// 0, the message, and 1. For i = 0 the line begins "20261210093010\t20261210093510". The "Caller
// i" name lets a test tell which line came back.
QByteArray soundLine(int i, const QByteArray& remote)
{
    return "202612" + QByteArray::number(10 + i % 18) + "0930" + QByteArray::number(10 + i % 50) + "\t202612" +
           QByteArray::number(10 + i % 18) + "0935" + QByteArray::number(10 + i % 50) + "\t1\t0301234560\t\t" + remote +
           "\tCaller " + QByteArray::number(i) + "\t0\tCall finished \t1\r\n";
}

// Replaces the file's whole content. It fails the test if the file cannot be opened or if not
// every byte is written.
void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestCallsFileSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchesAndFilters_data();
    void searchesAndFilters();
    void readsAsTheRecordDoes_data();
    void readsAsTheRecordDoes();
    void damagedLinesAreSkipped_data();
    void damagedLinesAreSkipped();
    void fieldsOfARow();
    void readsFromAnOffset();
    void missingFile();
    void followsAppendedCalls();
    void readsAShortenedFileAnew();
    void fileThatAppearsLater();
    void stopsInTheMiddleOfALongFile();
};

void TestCallsFileSearch::searchesAndFilters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("missed");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("expected"); // the fixture's line numbers, newest first

    // A null QDateTime sets no bound. day(d) is midnight on d December 2026.
    const QDateTime none;
    const auto day = [](int d) { return QDateTime(QDate(2026, 12, d), QTime(0, 0)); };
    const int any = int(Direction::Any);
    const int in = int(Direction::Incoming);
    const int out = int(Direction::Outgoing);
    // The fixture holds nine calls, so "everything" lists all nine line numbers, newest first.
    QTest::newRow("everything") << QString() << any << false << none << none << QString()
                                << QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("part of a number") << "0176" << any << false << none << none << QString() << QList<int>{3, 1};
    QTest::newRow("number with separators")
        << "089 1234" << any << false << none << none << QString() << QList<int>{8, 4};
    QTest::newRow("number with dashes and slash")
        << "089-123/456" << any << false << none << none << QString() << QList<int>{8, 4};
    // The own number finds the same lines as the line filter further down.
    QTest::newRow("own number") << "0301234561" << any << false << none << none << QString() << QList<int>{5, 4, 3};
    QTest::newRow("number that is nowhere") << "+4930" << any << false << none << none << QString() << QList<int>{};
    QTest::newRow("name, lower case") << "anna" << any << false << none << none << QString() << QList<int>{3, 1};
    QTest::newRow("name, upper case") << "ANNA BERG" << any << false << none << none << QString() << QList<int>{3, 1};
    QTest::newRow("name beyond ASCII, also in 8 bits")
        << "jürgen" << any << false << none << none << QString() << QList<int>{9, 5, 2};
    QTest::newRow("name beyond ASCII, other case")
        << "MÜLLER" << any << false << none << none << QString() << QList<int>{9, 5, 2};
    QTest::newRow("only letters beyond ASCII")
        << "ü" << any << false << none << none << QString() << QList<int>{9, 5, 2};
    QTest::newRow("nobody") << "nobody" << any << false << none << none << QString() << QList<int>{};
    // Every line holds a message, yet searching for a word in it finds nothing, so the message
    // field is not searched.
    QTest::newRow("a message is no name") << "finished" << any << false << none << none << QString() << QList<int>{};
    QTest::newRow("incoming") << QString() << in << false << none << none << QString() << QList<int>{9, 7, 5, 4, 2, 1};
    QTest::newRow("outgoing") << QString() << out << false << none << none << QString() << QList<int>{8, 6, 3};
    QTest::newRow("missed") << QString() << any << true << none << none << QString() << QList<int>{7, 4, 2};
    QTest::newRow("from a day") << QString() << any << false << day(2) << none << QString()
                                << QList<int>{9, 8, 7, 6, 5, 4};
    QTest::newRow("before a day") << QString() << any << false << none << day(2) << QString() << QList<int>{3, 2, 1};
    QTest::newRow("one day") << QString() << any << false << day(2) << day(3) << QString() << QList<int>{5, 4};
    QTest::newRow("missed since a time") << QString() << any << true << QDateTime(QDate(2026, 12, 1), QTime(12, 0))
                                         << none << QString() << QList<int>{7, 4};
    QTest::newRow("line") << QString() << any << false << none << none << "0301234561" << QList<int>{5, 4, 3};
    QTest::newRow("missed on a line") << QString() << any << true << none << none << "0301234560" << QList<int>{7, 2};
    // Text, missed, direction and line filters combine, so a row is found only if every condition
    // holds.
    QTest::newRow("missed from a name") << "pizza" << any << true << none << none << QString() << QList<int>{4};
    QTest::newRow("incoming from a name") << "Anna" << in << false << none << none << QString() << QList<int>{1};
    QTest::newRow("outgoing on a line") << "0800" << out << false << none << none << "0301234560" << QList<int>{6};
}

void TestCallsFileSearch::searchesAndFilters()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(bool, missed);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, line);
    QFETCH(QList<int>, expected);
    const QString path = dataFile(QStringLiteral("history.TXT"));
    const QList<qint64> starts = lineStarts(path);
    // This guards the fixture itself, since every expected list depends on its nine lines.
    QCOMPARE(starts.size(), 9);
    Query query;
    query.text = text;
    query.direction = Direction(direction);
    query.missedOnly = missed;
    query.from = from;
    query.to = to;
    query.line = line;
    // The prefiltered search and a reading of every line find the same.
    for (const bool parseAll : {false, true}) {
        const Found found = scan(path, query, parseAll);
        QCOMPARE(lineNumbers(found.entries, starts), expected);
        QCOMPARE(found.summary.matched, expected.size());
        QCOMPARE(found.summary.damaged, 0);
        // The reading ends at the file's size, so nothing at the end was left unread.
        QCOMPARE(found.summary.end, QFileInfo(path).size());
        // With a search text and no full parse, the prefilter may skip lines without counting
        // them, so calls is checked only in the other cases.
        if (parseAll || text.isEmpty())
            QCOMPARE(found.summary.calls, 9);
        for (const CallsFileSearch::Entry& entry : found.entries)
            QCOMPARE(entry.missed, QList<int>({2, 4, 7}).contains(int(starts.indexOf(entry.fileOffset)) + 1));
    }
}

void TestCallsFileSearch::readsAsTheRecordDoes_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile"));
    // One row per file in the data folder, so every fixture is compared with the program's own
    // reader.
    for (const QString& name : folder.entryList(QDir::Files))
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void TestCallsFileSearch::readsAsTheRecordDoes()
{
    QFETCH(QString, path);
    // The program's own reading of the file, record by record.
    QList<QDateTime> starts;
    QList<bool> incoming;
    // Prepending reverses the order of delivery, so these lists line up with the scan's
    // newest-first entries.
    modCallsFile::ReadRecent(path, 100000, [&](const QByteArray&, clsCallInfo& record) {
        starts.prepend(record.StartTime());
        incoming.prepend(record.Incoming());
    });
    const Found found = scan(path, {});
    QCOMPARE(found.summary.calls, starts.size());
    QCOMPARE(found.entries.size(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // TimeOfKey turns the entry's start key back into a date and time for the comparison.
        QCOMPARE(CallsFileSearch::TimeOfKey(found.entries[i].start), starts[i]);
        QCOMPARE(found.entries[i].incoming, incoming[i]);
    }
}

void TestCallsFileSearch::damagedLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<int>("badLines");
    QTest::addColumn<bool>("endless"); // the file's last line has no line end
    // badLines is how many damaged lines the inserted bytes must count as.
    QTest::newRow("too few fields") << QByteArray("20261201110000\tdamaged\r\n") << 1 << false;
    QTest::newRow("a flag that is no number") << QByteArray("\t\tyes\t\t\t\t\t0\t\t0\r\n") << 1 << false;
    // The state field does not fit in 32 bits, so the line counts as damaged. The last sound line
    // also loses its line end here.
    QTest::newRow("a state beyond 32 bits") << QByteArray("\t\t1\t\t\t\t\t99999999999\t\t0\r\n") << 1 << true;
    QTest::newRow("longer than any call") << QByteArray(200000, 'x') + "\r\n" << 1 << false;
    // The 70000 bytes and "garbage" are two separate damaged lines because the LF splits them.
    QTest::newRow("a long line and a short one")
        << QByteArray(70000, '7') + "\n" + QByteArray("garbage\r\n") << 2 << true;
    // The explicit length 7 keeps the NUL bytes, which a plain C string would end at the first
    // one.
    QTest::newRow("NUL bytes") << QByteArray("\0\0\0\t\0\r\n", 7) << 1 << false;
}

void TestCallsFileSearch::damagedLinesAreSkipped()
{
    QFETCH(QByteArray, bad);
    QFETCH(int, badLines);
    QFETCH(bool, endless);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    // Over several blocks, so that lines are cut at block edges too; the number 0401555 is in every 100th.
    constexpr int kLines = 5000;
    QByteArray content;
    qint64 badOffset = 0;
    for (int i = 0; i < kLines; ++i) {
        if (i == kLines / 2) {
            badOffset = content.size();
            content += bad;
        }
        // Indexes 3, 103, ... 4903 get the remote 04015551234, which makes 50 lines. Every other
        // line gets its own 0402 number.
        content += soundLine(i, i % 100 == 3 ? "04015551234" : "0402" + QByteArray::number(1000000 + i));
    }
    // Dropping the last CRLF leaves the newest line without a line end.
    if (endless)
        content.chop(2);
    write(path, content);

    const Found all = scan(path, {});
    QCOMPARE(all.summary.calls, kLines);
    QCOMPARE(all.summary.matched, kLines);
    QCOMPARE(all.summary.damaged, badLines);
    // The first damaged offset must lie inside the inserted bytes.
    QCOMPARE(all.summary.firstDamagedOffset >= badOffset, true);
    QCOMPARE(all.summary.firstDamagedOffset < badOffset + bad.size(), true);
    // Every call once, newest first, each line whole.
    for (qsizetype i = 0; i < all.entries.size(); ++i) {
        QVERIFY(all.lines[i].endsWith(i == 0 && !endless ? "\t1" : "\t1"));
        // Newest first: entry 0 is "Caller 4999", entry 1 is "Caller 4998", and file offsets fall
        // from each entry to the next.
        QVERIFY(all.lines[i].contains("\tCaller " + QByteArray::number(kLines - 1 - i) + "\t"));
        if (i > 0)
            QVERIFY(all.entries[i].fileOffset < all.entries[i - 1].fileOffset);
    }
    Query query;
    // The space in the search text is ignored, so all 50 lines with 04015551234 are found.
    query.text = QStringLiteral("0401 555");
    const Found some = scan(path, query);
    QCOMPARE(some.entries.size(), kLines / 100);
    for (const QByteArray& line : some.lines)
        QVERIFY(line.contains("\t04015551234\t"));
}

void TestCallsFileSearch::fieldsOfARow()
{
    // Control characters such as ESC and BEL each become a space, so "Anna\x07 Berg" gives two
    // spaces. The eleventh field, "more", is ignored.
    const CallsFileSearch::Fields fields = CallsFileSearch::FieldsOf(
        "20261201091510\t20261201092140\t0\t0176\x1b[2J\tAnna\x07 Berg\t0301\t\t0\tCall finished \t1\tmore");
    QCOMPARE(fields.calledId, QStringLiteral("0176 [2J"));
    QCOMPARE(fields.calledName, QStringLiteral("Anna  Berg"));
    QCOMPARE(fields.callingId, QStringLiteral("0301"));
    QCOMPARE(fields.callingName, QString());
    QCOMPARE(fields.lastMsg, QStringLiteral("Call finished "));
    // A 1000-character name is cut to kMaxTextLength.
    const QByteArray longName(1000, 'n');
    QCOMPARE(CallsFileSearch::FieldsOf("\t\t1\t\t" + longName + "\t\t\t0\t\t0").calledName.size(),
             clsCallInfo::kMaxTextLength);
    const QDateTime when(QDate(2026, 12, 13), QTime(23, 59, 58));
    // The time key keeps a time to the second, and a null time maps to kNoTime.
    QCOMPARE(CallsFileSearch::TimeOfKey(CallsFileSearch::TimeKey(when)), when);
    QCOMPARE(CallsFileSearch::TimeKey({}), CallsFileSearch::kNoTime);
}

void TestCallsFileSearch::readsFromAnOffset()
{
    const QString path = dataFile(QStringLiteral("history.TXT"));
    const QList<qint64> starts = lineStarts(path);
    const Found found = scan(path, {}, false, starts[6]);
    QCOMPARE(lineNumbers(found.entries, starts), (QList<int>{9, 8, 7}));
}

void TestCallsFileSearch::missingFile()
{
    QTemporaryDir folder;
    // A missing file sets missing and yields nothing. A folder is not missing, but it gives an
    // error text.
    const Found found = scan(folder.filePath(QStringLiteral("none.TXT")), {});
    QVERIFY(found.summary.missing);
    QVERIFY(found.entries.isEmpty());
    const Found folderItself = scan(folder.path(), {});
    QVERIFY(!folderItself.summary.missing);
    QVERIFY(!folderItself.summary.error.isEmpty());
}

void TestCallsFileSearch::followsAppendedCalls()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    QVERIFY(QFile::copy(dataFile(QStringLiteral("history.TXT")), path));
    // Start reads on its own and reports through signals, so the QTRY macros keep the event loop
    // running while they wait.
    CallsFileSearch search;
    QList<CallsFileSearch::Batch> batches;
    connect(&search, &CallsFileSearch::arrived, this, [&](const CallsFileSearch::Batch& batch) { batches << batch; });
    QSignalSpy finished(&search, &CallsFileSearch::finished);
    Query query;
    query.text = QStringLiteral("anna");
    search.Start(path, query);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(search.TotalCalls(), 9);
    qsizetype found = 0;
    for (const CallsFileSearch::Batch& batch : std::as_const(batches))
        found += batch.entries.size();
    QCOMPARE(found, 2);
    batches.clear();

    // The monitor writes two calls while the reader follows the file: one for the search, one not.
    modCallsFile::Append(path, soundLine(1, "01769999999").replace("Caller 1", "Anna Lind") +
                                   soundLine(2, "01768888888").replace("Caller 2", "Bert"));
    QTRY_VERIFY(!batches.isEmpty());
    QTRY_COMPARE(search.TotalCalls(), 11);
    QCOMPARE(batches.size(), 1);
    QVERIFY(batches[0].appended);
    QCOMPARE(batches[0].entries.size(), 1);
    QVERIFY(batches[0].text.contains("Anna Lind"));

    // Two more for everything: the newest first.
    batches.clear();
    // The batches of the new full reading are cleared once it is done, so only the appended ones
    // are left.
    search.Start(path, {});
    QTRY_VERIFY(!search.Busy());
    batches.clear();
    modCallsFile::Append(path, soundLine(3, "0171").replace("Caller 3", "Older") +
                                   soundLine(4, "0172").replace("Caller 4", "Newer"));
    QTRY_VERIFY(!batches.isEmpty());
    // Both new calls arrive in one batch, with the later-written "Newer" first.
    QCOMPARE(batches[0].entries.size(), 2);
    const CallsFileSearch::Batch& batch = batches[0];
    QVERIFY(batch.text.mid(batch.entries[0].offset, batch.entries[0].length).contains("Newer"));
    QVERIFY(batch.text.mid(batch.entries[1].offset, batch.entries[1].length).contains("Older"));
    QTRY_COMPARE(search.TotalCalls(), 13);
}

void TestCallsFileSearch::readsAShortenedFileAnew()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    QVERIFY(QFile::copy(dataFile(QStringLiteral("history.TXT")), path));
    // Makes the copy writable for its owner, which write() below needs in order to replace it.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    CallsFileSearch search;
    QSignalSpy resets(&search, &CallsFileSearch::reset);
    search.Start(path, {});
    QTRY_COMPARE(search.TotalCalls(), 9);
    // Another tool writes a new, shorter file in its place.
    write(path, soundLine(1, "0301") + soundLine(2, "0302"));
    QTRY_COMPARE(search.TotalCalls(), 2);
    // Two resets have been seen by the time the shorter file has been read anew.
    QCOMPARE(resets.size(), 2);
}

void TestCallsFileSearch::fileThatAppearsLater()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    CallsFileSearch search;
    QSignalSpy finished(&search, &CallsFileSearch::finished);
    // Without a file, the search finishes once with missing set, then picks the file up once
    // Append creates it.
    search.Start(path, {});
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(finished[0][0].value<CallsFileSearch::Summary>().missing);
    QCOMPARE(search.TotalCalls(), 0);
    modCallsFile::Append(path, soundLine(1, "0301"));
    QTRY_COMPARE(search.TotalCalls(), 1);
}

void TestCallsFileSearch::stopsInTheMiddleOfALongFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    QByteArray content;
    // 200000 lines make the reading long enough to be cut off midway.
    for (int i = 0; i < 200000; ++i)
        content += soundLine(i, "0402" + QByteArray::number(1000000 + i));
    write(path, content);
    for (int run = 0; run < 3; ++run) {
        auto search = std::make_unique<CallsFileSearch>();
        qsizetype arrived = 0;
        connect(search.get(), &CallsFileSearch::arrived, this,
                [&](const CallsFileSearch::Batch& batch) { arrived += batch.entries.size(); });
        search->Start(path, {});
        // The first run drops the search right after Start. Later runs drop it only after some
        // entries have arrived.
        if (run > 0)
            QTRY_VERIFY(arrived > 0);
        // Gone while its worker reads: it stops the worker, and nothing arrives any more.
        search.reset();
        const qsizetype before = arrived;
        QTest::qWait(50);
        QCOMPARE(arrived, before);
        // No more batches arrive after the search is gone, and fewer than all lines got through.
        QVERIFY(arrived < 200000);
    }
}

QTEST_GUILESS_MAIN(TestCallsFileSearch)
#include "TestCallsFileSearch.moc"
