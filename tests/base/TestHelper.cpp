/*
 * Checks the helper routines in modHelper and TextConvert, the file utilities and Clock by feeding
 * them fixed inputs and comparing with exact expected results. Most checks are data-driven: a
 * _data slot adds named rows, and the matching slot fetches one row at a time, so each row is
 * reported as its own case. Tests that touch files or the private folder first create an
 * IsolatedProcess and work below its path(). The TZ test restores the variable through a scope
 * guard, and privateFolderWithoutDocuments restores HOME and the XDG variables before asserting.
 * The last-lines tests write files whose sizes put line ends on 64 KiB block edges.
 */
#include "Clock.h"
#include "TestSupport.h"
#include "TextConvert.h"
#include "modFile.h"
#include "modHelper.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <ctime>

using modHelper::WinPos;

// Qt Test runs each private slot as a test in declaration order; a slot named X_data supplies rows
// to slot X, which reads them with QFETCH.
class TestHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void externalText_data();
    void externalText();
    void printable_data();
    void printable();
    void fillTemplate_data();
    void fillTemplate();
    void splitFields_data();
    void splitFields();
    void stampToDate_data();
    void stampToDate();
    void dateToStamp_data();
    void dateToStamp();
    void stampRoundTripDropsFractions();
    void systemClockShowsLocalTime();
    void guidText();
    void addBackslash_data();
    void addBackslash();
    void privateFolderFromEnvironment();
    void privateFolderInDocuments();
    void privateFolderWithoutDocuments_data();
    void privateFolderWithoutDocuments();
    void developmentRun_data();
    void developmentRun();
    void winPosText_data();
    void winPosText();
    void fileAndFolderTests();
    void lastLines_data();
    void lastLines();
    void lastLinesPassOverLongOnes_data();
    void lastLinesPassOverLongOnes();
    void lastLinesReadOnlyTheEnd();
};

void TestHelper::externalText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Anna Berg") << QStringLiteral("Anna Berg");
    QTest::newRow("UTF-8") << QByteArray("J\xc3\xbcrgen Gro\xc3\x9f") << QStringLiteral("Jürgen Groß");
    // The same name in single-byte Windows-1252: 0xFC and 0xDF do not form valid UTF-8 here, so
    // the test requires a fallback to the code page rather than replacement characters.
    QTest::newRow("Windows-1252") << QByteArray("J\xfcrgen Gro\xdf") << QStringLiteral("Jürgen Groß");
    QTest::newRow("Windows-1252 only signs") << QByteArray("\x80 \x93Zitat\x94 \x9c") << QStringLiteral("€ “Zitat” œ");
    // A lone lead byte at the end is not taken as UTF-8; the whole text is read as Windows-1252,
    // which turns 0xC3 into Ã.
    QTest::newRow("a cut UTF-8 sequence") << QByteArray("Caf\xc3") << QStringLiteral("CafÃ");
    // 0x81 and 0x8D have no character in Windows-1252; the expected text keeps them as U+0081 and
    // U+008D instead of dropping them.
    QTest::newRow("unassigned bytes keep their value") << QByteArray("\x81\x8d") << QStringLiteral("\u0081\u008d");
}

void TestHelper::externalText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString read = TextConvert::fromExternal(bytes);
    QCOMPARE(read, text);
    // Every row must decode without U+FFFD, so no input byte is lost to a replacement character.
    QVERIFY(!read.contains(QChar::ReplacementCharacter));
}

void TestHelper::printable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Anna\tBerg") << QStringLiteral("Anna\tBerg");
    // CR LF inside a value could start a fake log line; printable must show them as the
    // two-character escapes \r and \n so the output stays on one line, while the tab in the plain
    // row is kept.
    QTest::newRow("a forged line") << QStringLiteral("Evil\r\n13.12.26 00:00:00 forged")
                                   << QStringLiteral("Evil\\r\\n13.12.26 00:00:00 forged");
    // fromUtf8 with the explicit length 3 keeps the embedded NUL, where a plain literal would
    // stop.
    QTest::newRow("NUL") << QString::fromUtf8("a\0b", 3) << QStringLiteral("a\\0b");
    // Control characters without a short escape, such as ESC and DEL, become \x followed by two
    // lowercase hex digits.
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1b[2J");
    QTest::newRow("DEL") << QStringLiteral("\x7f") << QStringLiteral("\\x7f");
}

void TestHelper::printable()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TextConvert::printable(text), shown);
}

void TestHelper::fillTemplate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");
    const QString connect = QStringLiteral("Cannot connect to server %s at port %s");
    QTest::newRow("both values") << connect << QVariantList{QStringLiteral("A"), 1960}
                                 << "Cannot connect to server A at port 1960";
    // With fewer values than placeholders, the unused %s stays in the text unchanged.
    QTest::newRow("one value short") << connect << QVariantList{QStringLiteral("A")}
                                     << "Cannot connect to server A at port %s";
    // The first value is itself %s, and the second value, 7, ends up in its place; so each value
    // fills the first %s in the current text, including one inserted by an earlier value.
    QTest::newRow("value brings the next placeholder")
        << "%s clients are connected" << QVariantList{QStringLiteral("%s"), 7} << "7 clients are connected";
    QTest::newRow("surplus values ignored") << "a %s" << QVariantList{1, 2, 3} << "a 1";
    // In the template, backslash-n becomes CR LF even when no value is given.
    QTest::newRow("no values") << "x %s\\ny" << QVariantList{} << "x %s\r\ny";
    // A null QVariant uses up no placeholder: B fills the first %s, and the second one stays.
    QTest::newRow("a null is skipped") << "%s and %s" << QVariantList{QVariant(), QStringLiteral("B")} << "B and %s";
    // Backslash-n arriving in a value stays literal; only the template's own escapes are expanded.
    QTest::newRow("backslash n only in the template") << "%s" << QVariantList{QStringLiteral("a\\nb")} << "a\\nb";
}

void TestHelper::fillTemplate()
{
    QFETCH(QString, text);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    QCOMPARE(modHelper::FillTemplate(text, values), expected);
}

void TestHelper::splitFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("fields");
    // Splitting empty text yields one null field, not an empty list.
    QTest::newRow("empty text") << ""
                                << "\t" << QStringList{QString()};
    QTest::newRow("two tabs") << "a\tb\tc"
                              << "\t" << QStringList{"a", "b", "c"};
    QTest::newRow("adjacent separators") << "a\t\tc"
                                         << "\t" << QStringList{"a", "", "c"};
    // A trailing separator leaves an empty last field: two CR LF give three fields.
    QTest::newRow("ends with CR LF") << "x\r\ny\r\n"
                                     << "\r\n"
                                     << QStringList{"x", "y", ""};
    // An empty separator does not split at all; the whole text is the one field.
    QTest::newRow("empty separator") << "a\tb"
                                     << "" << QStringList{"a\tb"};
    // aaaa splits at offsets 0 and 2 only, leaving empty text before, between and after the two
    // matches: three empty fields.
    QTest::newRow("matches do not overlap") << "aaaa"
                                            << "aa" << QStringList{"", "", ""};
    QTest::newRow("case-sensitive") << "aXbxc"
                                    << "x" << QStringList{"aXb", "c"};
}

void TestHelper::splitFields()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, fields);
    QCOMPARE(modHelper::SplitFields(text, separator), fields);
}

void TestHelper::stampToDate_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QDateTime>("expected");
    // The stamp is yyyyMMddHHmmss, exactly 14 digits.
    QTest::newRow("plain") << "20110315143005" << QDateTime(QDate(2011, 3, 15), QTime(14, 30, 5));
    // Any length other than 14, or any character that is not a digit, gives an invalid result.
    QTest::newRow("13 characters") << "2011031514300" << QDateTime();
    QTest::newRow("15 characters") << "201103151430050" << QDateTime();
    QTest::newRow("a letter") << "2011031514a005" << QDateTime();
    QTest::newRow("a sign") << "2011031514-005" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    // Out-of-range fields are not rejected but carry over: month 13 of 2011 becomes January 2012,
    // and month 00 becomes December 2010.
    QTest::newRow("month 13") << "20111301000000" << QDateTime(QDate(2012, 1, 1), QTime(0, 0));
    QTest::newRow("month 00") << "20110001000000" << QDateTime(QDate(2010, 12, 1), QTime(0, 0));
    // Day 00 is the day before the 1st; 2011 is no leap year, so 0 March is 28 February.
    QTest::newRow("day 00") << "20110300120000" << QDateTime(QDate(2011, 2, 28), QTime(12, 0));
    // February 2011 has 28 days, so day 31 runs three days on, to 3 March.
    QTest::newRow("31 February") << "20110231000000" << QDateTime(QDate(2011, 3, 3), QTime(0, 0));
    // Hour 24 on 31 December rolls into midnight of 1 January 2012.
    QTest::newRow("hour 24") << "20111231240000" << QDateTime(QDate(2012, 1, 1), QTime(0, 0));
    // Unlike the other fields, year 0000 gives an invalid result instead of a carry.
    QTest::newRow("year 0000") << "00000101000000" << QDateTime();
}

void TestHelper::stampToDate()
{
    QFETCH(QString, stamp);
    QFETCH(QDateTime, expected);
    const QDateTime result = modHelper::StampToDate(stamp);
    // For rows that expect failure, only invalidity is asserted.
    if (!expected.isValid()) {
        QVERIFY(!result.isValid());
        return;
    }
    QCOMPARE(result, expected);
}

void TestHelper::dateToStamp_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2011, 3, 15), QTime(14, 30, 5))) << "20110315143005";
    // A plain date is stamped at midnight.
    QTest::newRow("date only") << QVariant(QDate(2011, 3, 15)) << "20110315000000";
    // Text is accepted when it reads as an ISO 8601 date-time.
    QTest::newRow("ISO text") << QVariant(QStringLiteral("2011-03-15T14:30:05")) << "20110315143005";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("invalid date-time") << QVariant(QDateTime()) << "";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    QTest::newRow("no date") << QVariant(QStringLiteral("tomorrow")) << "";
    // Any value that yields no valid date, including a plain integer, gives an empty stamp.
    QTest::newRow("a number") << QVariant(42) << "";
}

void TestHelper::dateToStamp()
{
    QFETCH(QVariant, value);
    QFETCH(QString, stamp);
    QCOMPARE(modHelper::DateToStamp(value), stamp);
}

void TestHelper::stampRoundTripDropsFractions()
{
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 8, 7, 654));
    // The stamp holds whole seconds only, so the 654 ms are dropped on the way to text and come
    // back as 0.
    QCOMPARE(modHelper::StampToDate(modHelper::DateToStamp(when)), QDateTime(QDate(2026, 12, 12), QTime(9, 8, 7)));
    // Every field at its largest still carries over into a date.
    QVERIFY(modHelper::StampToDate(QStringLiteral("99999999999999")).isValid());
}

// The system clock takes the offset from UTC once a second: what it gives reads as local time,
// in a zone an hour ahead of UTC as in one behind it.
void TestHelper::systemClockShowsLocalTime()
{
    // A null result means TZ was unset, and the guard then unsets it again rather than leaving it
    // set to empty.
    const QByteArray oldZone = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        oldZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldZone);
        // tzset makes the C library reread TZ; without it the restored zone would not take effect
        // for later tests.
        tzset();
    });
    const QString format = QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz");
    // POSIX TZ rules for one hour east of UTC with summer time, five hours west, and UTC itself,
    // so positive, negative and zero offsets are all covered.
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0"}) {
        qputenv("TZ", zone);
        tzset();
        QTest::qWait(1000); // the next second: the offset is taken again
        for (int i = 0; i < 50; ++i) {
            const QDateTime now = Clock::Now();
            // fromMSecsSinceEpoch builds the reference in local time from the same instant, so any
            // mismatch can come only from the offset Clock applied.
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch());
            QCOMPARE(now.toString(format), local.toString(format));
            QCOMPARE(now.offsetFromUtc(), local.offsetFromUtc());
            // Clock::Now must also lie within a second of Qt's own current time.
            QVERIFY(qAbs(now.msecsTo(QDateTime::currentDateTime())) < 1000);
            QCOMPARE(now.secsTo(local), 0);
        }
    }
}

void TestHelper::guidText()
{
    const QString a = modHelper::NewGuidString();
    const QString b = modHelper::NewGuidString();
    // Uppercase hex in 8-4-4-4-12 groups inside braces: 32 digits, 4 hyphens and 2 braces make the
    // 38 characters checked below.
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QCOMPARE(a.size(), 38);
    // Two calls in a row must give different values.
    QVERIFY(a != b);
}

void TestHelper::addBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without") << "/home/a"
                             << "/home/a/";
    QTest::newRow("with") << "/home/a/"
                          << "/home/a/";
    // An empty path becomes the bare separator, not an empty string.
    QTest::newRow("empty") << ""
                           << "/";
}

void TestHelper::addBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(modHelper::AddBackslash(path), expected);
}

void TestHelper::privateFolderFromEnvironment()
{
    // The test expects PrivateFolder to equal the isolated process's private path with exactly one
    // / appended.
    IsolatedProcess process;
    const QString folder = process.path(QStringLiteral("private"));
    QCOMPARE(modHelper::PrivateFolder(), folder + QLatin1Char('/'));
    QCOMPARE(modHelper::PrivateFolder(), folder + QLatin1Char('/')); // one trailing separator, every time
    // Remembered for the life of the process.
    qputenv("VOVOZARURA", "/somewhere/else");
    QCOMPARE(modHelper::PrivateFolder(), folder + QLatin1Char('/'));
}

void TestHelper::privateFolderInDocuments()
{
    IsolatedProcess process;
    // VOVOZARURA points at a folder that does not exist and the remembered result is cleared, so
    // the next call looks again and falls back to the documents location.
    qputenv("VOVOZARURA", QFile::encodeName(process.path(QStringLiteral("missing"))));
    modHelper::ResetPrivateFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is made here, so only the subfolder below it is left for PrivateFolder
    // to create, which DirExists checks below.
    QVERIFY(QDir().mkpath(documents));
    const QString expected = documents + QStringLiteral("/MORVEK/");
    QCOMPARE(modHelper::PrivateFolder(), expected);
    QVERIFY(DirExists(expected));
    // Falling back is not an error: no report reaches the presenter.
    QVERIFY(process.presenter.errorReports.isEmpty());
}

void TestHelper::privateFolderWithoutDocuments_data()
{
    QTest::addColumn<bool>("documentsCanBeMade");
    QTest::addColumn<bool>("dataCanBeMade");
    QTest::addColumn<QString>("expected"); // below the test folder; empty: none
    QTest::newRow("documents folder made") << true << true << "home/Documents/MORVEK/";
    QTest::newRow("data folder when documents cannot be made") << false << true << "data/Morvek/";
    QTest::newRow("neither: one report") << false << false << "";
}

void TestHelper::privateFolderWithoutDocuments()
{
    QFETCH(bool, documentsCanBeMade);
    QFETCH(bool, dataCanBeMade);
    QFETCH(QString, expected);
    IsolatedProcess process;
    // With VOVOZARURA unset and the cache cleared, only the standard locations remain.
    qunsetenv("VOVOZARURA");
    modHelper::ResetPrivateFolder();
    // A folder below a plain file cannot be made, not even by root.
    QFile blocker(process.path(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below the plain file stands for a location that cannot be created; each row decides
    // this for HOME and for the data folder separately.
    const QString home = process.path(documentsCanBeMade ? QStringLiteral("home") : QStringLiteral("file/home"));
    const QString data = process.path(dataCanBeMade ? QStringLiteral("data") : QStringLiteral("file/data"));
    // The three variables are saved so they can be put back before any assertion can end the test
    // early.
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
    qputenv("HOME", QFile::encodeName(home));
    // XDG_CONFIG_HOME points at a folder holding no user-dirs file, so the documents location
    // follows HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(process.path(QStringLiteral("noconfig"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString first = modHelper::PrivateFolder();
    // A second call shows the result, a failure included, stays the same.
    const QString second = modHelper::PrivateFolder();
    // The note is read while the changed environment is still in force.
    const QString note = modHelper::PrivateFolderNote();
    qputenv("HOME", saved[0]);
    qputenv("XDG_CONFIG_HOME", saved[1]);
    qputenv("XDG_DATA_HOME", saved[2]);

    // An empty expected value means no folder could be made, and PrivateFolder returns a null
    // string.
    QCOMPARE(first, expected.isEmpty() ? QString() : process.path(expected));
    QCOMPARE(second, first);
    if (expected.isEmpty()) {
        // Asked for by every file default, but reported once.
        QCOMPARE(process.presenter.reportedNames(), QStringList{QStringLiteral("Helper:PrivateFolder")});
    } else {
        QVERIFY(DirExists(first));
        QVERIFY(process.presenter.errorReports.isEmpty());
        QVERIFY2(!note.isEmpty(), "the start's log line says where the files are");
    }
}

void TestHelper::developmentRun_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("development");
    QTest::newRow("installed") << "/usr/bin/morvek-tapi-monitor" << false;
    QTest::newRow("development build") << "/home/dev/src/devbuild/bin/morvek-tapi-monitor" << true;
    // The 100 x characters push /devbuild/ to start at index 100, and the row expects false, so
    // only the first 100 characters are searched for the marker.
    QTest::newRow("marker past 100 characters") << QString(100, u'x') + QStringLiteral("/devbuild/m") << false;
}

void TestHelper::developmentRun()
{
    QFETCH(QString, path);
    QFETCH(bool, development);
    QCOMPARE(modHelper::IsDevelopmentRun(path), development);
}

void TestHelper::winPosText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    // The text is five fields separated by |; as the expected values show, the first is the state,
    // the second left and the fourth width.
    QTest::newRow("normal") << "0|100|200|3000|4000" << true << 0 << 100 << 3000;
    // For state 2 the position is dropped: left and width read 0 although the text gives 100 and
    // 3000.
    QTest::newRow("maximised only") << "2|100|200|3000|4000" << true << 2 << 0 << 0;
    // Exactly five fields are needed; four or six are rejected.
    QTest::newRow("four fields") << "0|1|2|3" << false << 0 << 0 << 0;
    QTest::newRow("six fields") << "0|1|2|3|4|5" << false << 0 << 0 << 0;
    QTest::newRow("empty (stored while minimised)") << "" << false << 0 << 0 << 0;
    // Only states 0 and 2 are accepted here; state 1 is rejected.
    QTest::newRow("other state") << "1|1|2|3|4" << false << 0 << 0 << 0;
    // A non-numeric field does not reject the text; it simply reads as 0.
    QTest::newRow("text that is no number gives 0") << "0|abc|2|x|4" << true << 0 << 0 << 0;
}

void TestHelper::winPosText()
{
    QFETCH(QString, text);
    QFETCH(bool, applies);
    QFETCH(int, state);
    QFETCH(int, left);
    QFETCH(int, width);
    const std::optional<WinPos> pos = modHelper::ParseWinPos(text);
    QCOMPARE(pos.has_value(), applies);
    if (!pos)
        return;
    QCOMPARE(pos->state, state);
    QCOMPARE(pos->left, left);
    QCOMPARE(pos->width, width);
    // For a normal window, writing the position back to text and parsing it again must give the
    // same left edge.
    if (state == WinPos::Normal)
        QCOMPARE(modHelper::ParseWinPos(modHelper::WinPosText(*pos, false))->left, left);
}

void TestHelper::fileAndFolderTests()
{
    IsolatedProcess process;
    const QString file = process.path(QStringLiteral("f.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString folder = process.path(QStringLiteral("private"));
    const QString missing = process.path(QStringLiteral("missing"));
    QVERIFY(FileExists(file));
    // A folder is not a file, and FileExists of an empty path is false.
    QVERIFY(!FileExists(folder));
    QVERIFY(!FileExists(missing));
    QVERIFY(!FileExists(QString()));
    QVERIFY(DirExists(folder));
    QVERIFY(!DirExists(file));
    QVERIFY(!DirExists(missing));
    // AllocString gives a string of the requested length and throws MorvekError for a negative
    // one.
    QCOMPARE(AllocString(7).size(), 7);
    QVERIFY_THROWS_EXCEPTION(MorvekError, AllocString(-1));
    // Resizing the empty file pads it with zero bytes, so ReadWholeFile must return 3 bytes.
    QVERIFY(QFile::resize(file, 3));
    QCOMPARE(ReadWholeFile(file).size(), 3);
    QVERIFY_THROWS_EXCEPTION(MorvekError, ReadWholeFile(missing));
}

void TestHelper::lastLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QByteArray>>("lines");
    // The returned lines carry no line ends and come in file order.
    QTest::newRow("last two") << QByteArray("a\r\nb\r\nc\r\n") << 2 << QList<QByteArray>{"b", "c"};
    QTest::newRow("more wanted than there are") << QByteArray("a\r\nb\r\n") << 5 << QList<QByteArray>{"a", "b"};
    // Text after the last line end counts as a line.
    QTest::newRow("unended last line counts") << QByteArray("a\r\nb\r\nc") << 2 << QList<QByteArray>{"b", "c"};
    QTest::newRow("none wanted") << QByteArray("a\r\n") << 0 << QList<QByteArray>{};
    // An empty file has no lines, not one empty line.
    QTest::newRow("empty file") << QByteArray() << 3 << QList<QByteArray>{};
    QTest::newRow("no line end at all") << QByteArray("abc") << 3 << QList<QByteArray>{"abc"};
    QTest::newRow("LF line ends") << QByteArray("a\nb\nc\n") << 2 << QList<QByteArray>{"b", "c"};
    QTest::newRow("CR line ends") << QByteArray("a\rb\rc\r") << 5 << QList<QByteArray>{"a", "b", "c"};
    // LF, CR LF and CR may mix in one file; CR followed by LF is one line end, or an empty line
    // would appear between b and c.
    QTest::newRow("mixed line ends") << QByteArray("a\nb\r\nc\rd") << 4 << QList<QByteArray>{"a", "b", "c", "d"};
    // Empty lines between line ends count as lines too.
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\nx\r\n") << 3 << QList<QByteArray>{"", "", "x"};
    // Line ends that straddle the 64 KiB block boundary, and lines longer than a block.
    const QByteArray first(65536 - 1 - 2, 'a');
    // 65533 bytes of a put the first CR LF at offsets 65533 and 65534, one byte before the 64 KiB
    // mark.
    QTest::newRow("CR LF across a block boundary") << first + "\r\n" + QByteArray(10, 'b') + "\r\n"
                                                   << 1 << QList<QByteArray>{QByteArray(10, 'b')};
    // The last block starts with the LF of "y" CR LF.
    const QByteArray splitEnd = QByteArray("y\r\n") + QByteArray(65530, 'a') + "\r\nb\r\n";
    // 3 + 65530 + 5 make 65538 bytes, so the last 65536 bytes start at offset 2.
    QTest::newRow("CR LF split, all lines") << splitEnd << 3 << QList<QByteArray>{"y", QByteArray(65530, 'a'), "b"};
    QTest::newRow("CR LF split, last two") << splitEnd << 2 << QList<QByteArray>{QByteArray(65530, 'a'), "b"};
    // The 65535-byte line plus the 5 bytes after it already exceed 64 KiB, so the line's start
    // lies before the last block.
    QTest::newRow("line end split by the block")
        << QByteArray(100, 'z') + "\r\n" + QByteArray(65535, 'a') + "\r\n" + "b\r\n"
        << 2 << QList<QByteArray>{QByteArray(65535, 'a'), "b"};
    // A 200000-byte line spans more than three blocks and must still come back whole.
    QTest::newRow("longer than a block") << QByteArray("x\r\n") + QByteArray(200000, 'c') + "\r\n"
                                         << 1 << QList<QByteArray>{QByteArray(200000, 'c')};
}

void TestHelper::lastLines()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(QList<QByteArray>, lines);
    IsolatedProcess process;
    const QString path = process.path(QStringLiteral("Calls.TXT"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // ReadLastLines writes the byte offset where the first returned line starts.
    qint64 offset = -1;
    QCOMPARE(ReadLastLines(path, count, nullptr, &offset), lines);
    // A missing file throws instead of returning an empty list.
    QVERIFY_THROWS_EXCEPTION(MorvekError, ReadLastLines(process.path(QStringLiteral("missing")), 1));
    // The whole text splits the same way, and the first line returned is found where it starts.
    const QList<QByteArray> all = SplitLines(content);
    // SplitLines serves as the reference: the returned lines must be its tail.
    QCOMPARE(all.mid(all.size() - lines.size()), lines);
    if (!lines.isEmpty()) {
        QCOMPARE(content.mid(offset, lines.first().size()), lines.first());
        // CountLineEnds up to that offset must equal the number of lines not returned, so the
        // offset sits just after a line end.
        QCOMPARE(CountLineEnds(path, offset), qint64(all.size() - lines.size()));
    }
}

void TestHelper::lastLinesPassOverLongOnes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QList<qint64>>("skipped");
    const QByteArray longLine(100, 'L');
    // In these rows, lines of 100 bytes and more are passed over: they are not returned, and their
    // start offsets go to the passed list; a\r\n is 3 bytes, so the long line starts at 3.
    QTest::newRow("one in the middle") << "a\r\n" + longLine + "\r\nb\r\n"
                                       << QList<QByteArray>{"a", "b"} << QList<qint64>{3};
    // The second long line starts at 3 + 100 + 2 = 105.
    QTest::newRow("two after each other") << "a\r\n" + longLine + "\r\n" + longLine + "\r\nb\r\n"
                                          << QList<QByteArray>{"a", "b"} << QList<qint64>{3, 105};
    QTest::newRow("the first line") << longLine + "\nb\n" << QList<QByteArray>{"b"} << QList<qint64>{0};
    // An unended long last line is passed over as well.
    QTest::newRow("an unended last line") << "a\r\n" + longLine << QList<QByteArray>{"a"} << QList<qint64>{3};
    // Longer than the reader's blocks, ending with the CR of a CR LF that the next block holds.
    const QByteArray huge(200000, 'H');
    QTest::newRow("across blocks") << "y\r\n" + huge + "\r\nb\r\n" << QList<QByteArray>{"y", "b"} << QList<qint64>{3};
    // With LF ends the second long line starts at 2 + 200000 + 1 = 200003.
    QTest::newRow("two across blocks, LF ends") << "y\n" + huge + "\n" + huge + "\nb\n"
                                                << QList<QByteArray>{"y", "b"} << QList<qint64>{2, 200003};
    // The CR before the long line is the last byte of a block; the long line ends with an LF.
    QTest::newRow("a CR at a block's end before it") << "a\r" + QByteArray(3 * 65536 - 3, 'H') + "\nz\n"
                                                     << QList<QByteArray>{"a", "z"} << QList<qint64>{2};
}

void TestHelper::lastLinesPassOverLongOnes()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<qint64>, skipped);
    IsolatedProcess process;
    const QString path = process.path(QStringLiteral("Calls.TXT"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QList<qint64> offsets;
    QList<qint64> passed;
    // Asks for up to ten lines and collects where each returned and each passed-over line starts;
    // the two null pointers skip the outputs the other tests use.
    QCOMPARE(ReadLastLines(path, 10, nullptr, nullptr, 1024 * 1024, 50, &offsets, &passed), lines);
    QCOMPARE(passed, skipped);
    // One offset per returned line, each pointing at that line's bytes in the file.
    QCOMPARE(offsets.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(content.mid(offsets[i], lines[i].size()), lines[i]);
}

void TestHelper::lastLinesReadOnlyTheEnd()
{
    IsolatedProcess process;
    const QString path = process.path(QStringLiteral("Calls.TXT"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each line is 72 bytes, so 300000 of them make 21.6 MB.
    const QByteArray line = QByteArray(70, 'x') + "\r\n";
    for (int i = 0; i < 300000; ++i) // about 21 MB
        file.write(line);
    file.write("last\r\n");
    file.close();
    qint64 read = 0;
    // The third argument reports how many bytes were read; 100 lines of 72 bytes, 7200 in all, fit
    // in the final block.
    const QList<QByteArray> lines = ReadLastLines(path, 100, &read);
    QCOMPARE(lines.size(), 100);
    QCOMPARE(lines.last(), QByteArray("last"));
    // What is read follows the lines wanted (one 64 KiB block here), not the 21 MB of the file.
    QVERIFY2(read <= 64 * 1024, qPrintable(QString::number(read)));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestHelper)
#include "TestHelper.moc"
