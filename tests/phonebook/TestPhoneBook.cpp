/*
 * Tests the phone book class clsIdentification: it reads a TAB-separated number/name file, looks
 * names up, takes new names, and writes the file back with CR LF line ends. BookFixture gives each
 * test its own file in a fresh IsolatedProcess. It writes the settings the book reads, builds the
 * book and records what the book reports through RecordingNetwork and the changed handler. Most
 * tests follow the same order: build the fixture, call open, call SetInfo, destroy the book with
 * reset so it saves, then compare the file bytes. Static delays and limits set on
 * clsIdentification are put back inside each test so later tests see the defaults.
 */
#include "TestSupport.h"
#include "clsCallInfo.h"
#include "clsCaller.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Stands in for the network and keeps every call in order; sent and broadcast hold the caller's
// Serialize text, which the tests compare as "number TAB name".
class RecordingNetwork : public iPhoneBookNetwork
{
public:
    void RequestCallerInfo(const QString& number) override { requests << number; }
    void NewCallerInfo(const clsCaller& caller) override { sent << caller.Serialize(); }
    void BroadcastCallerInformation(const clsCaller& caller) override { broadcast << caller.Serialize(); }
    QStringList requests;
    QStringList sent;
    QStringList broadcast;
};

// A phone book on its own file in a fresh process state.
class BookFixture
{
public:
    // Points the IDFile setting at a file inside the isolated process directory. With writeFile
    // false no file is created, so tests can check whether the book creates one. The retry delay
    // is cut to 1 so retries do not slow the tests, and the destructor puts back 2000.
    explicit BookFixture(const QByteArray& content = {}, bool writeFile = true)
    {
        path = process.path(QStringLiteral("LMPhone.TXT"));
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("IDFile"), path);
        if (writeFile) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
        clsIdentification::SetRetryDelay(1);
    }
    ~BookFixture() { clsIdentification::SetRetryDelay(2000); }

    // The settings are written before makeSettings and before the book is built, so the book
    // starts in the chosen mode. Either flag turns UseNetwork on, and only server sets IsServer.
    // The handler appends each reported caller to changed.
    std::unique_ptr<clsIdentification> open(bool server = false, bool client = false)
    {
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("UseNetwork"),
                              server || client ? QStringLiteral("1") : QStringLiteral("0"));
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("IsServer"),
                              server ? QStringLiteral("1") : QStringLiteral("0"));
        process.makeSettings();
        auto book = std::make_unique<clsIdentification>();
        book->SetNetwork(&network);
        book->SetChangedHandler([this](const clsCaller& caller) { changed << caller.Serialize(); });
        return book;
    }

    // An absent file yields the marker text "<missing>" rather than empty bytes, so a test that
    // expects an empty file still fails when no file was written.
    QByteArray content() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    IsolatedProcess process;
    QString path;
    RecordingNetwork network;
    QStringList changed;
};

} // namespace

// Each private slot is one Qt Test case, and each *_data slot supplies the rows for the slot of
// the same name.
class TestPhoneBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookups_data();
    void lookups();
    void rowsReadAndWrittenBack_data();
    void rowsReadAndWrittenBack();
    void storingTheSameName();
    void bookGrowsAndRenamesKeepOrder();
    void noChangeTouchesNoFile();
    void controlCharactersAreNotStored();
    void serverBroadcastsEveryName();
    void networkClientKeepsNothing();
    void failedSaveKeepsTheOldFile();
    void booksOfOtherTools_data();
    void booksOfOtherTools();
    void unreadableBookIsNeverReplaced_data();
    void unreadableBookIsNeverReplaced();
    void saveIntoAMissingFolderIsReported();
    void trickleOfNamesIsSaved();
    void failedSaveIsTriedAgain();
    void longTextIsCut_data();
    void longTextIsCut();
    void bookHasABound();
    void callerTextForm_data();
    void callerTextForm();
};

// The same five-line file is used for every row: lookups match the whole number exactly, and a
// repeated number answers with its first row.
void TestPhoneBook::lookups_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("second line") << "4567"
                                 << "Jones";
    // A trailing space makes the key differ from "4567", so nothing is found.
    QTest::newRow("exact only") << "4567 "
                                << "";
    QTest::newRow("first of two") << "0123"
                                  << "Smith";
    QTest::newRow("unended last line") << "999"
                                       << "Last";
    // Only the first TAB separates number from name, so the rest of "777\tA\tB" is the name
    // "A\tB".
    QTest::newRow("name with TABs in the file") << "777"
                                                << "A\tB";
    QTest::newRow("unknown") << "1"
                             << "";
}

void TestPhoneBook::lookups()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    // Five lines count as five rows, the duplicate 0123 included. A lookup alone must not mark the
    // book changed.
    BookFixture f("0123\tSmith\r\n4567\tJones\r\n0123\tSmythe\r\n777\tA\tB\r\n999\tLast");
    auto book = f.open();
    QCOMPARE(book->RowCount(), 5);
    QCOMPARE(book->Info(number), name);
    QVERIFY(!book->Changed());
}

void TestPhoneBook::rowsReadAndWrittenBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("saved");
    // Setting a name on a number that appears twice rewrites only the first row and keeps the
    // second.
    QTest::newRow("duplicate: first row changes, both kept")
        << QByteArray("0123\tSmith\r\n0123\tSmythe\r\n") << "0123"
        << "Schmidt" << QByteArray("0123\tSchmidt\r\n0123\tSmythe\r\n");
    QTest::newRow("new number goes last") << QByteArray("1\tA\r\n") << "2"
                                          << "B" << QByteArray("1\tA\r\n2\tB\r\n");
    // Lines with an empty number or without any TAB are not kept as rows, so they vanish from the
    // saved file.
    QTest::newRow("line starting with TAB is dropped") << QByteArray("\tNobody\r\n1\tA\r\n") << "2"
                                                       << "B" << QByteArray("1\tA\r\n2\tB\r\n");
    QTest::newRow("line without TAB is dropped") << QByteArray("garbage\r\n1\tA\r\n") << "1"
                                                 << "C" << QByteArray("1\tC\r\n");
    QTest::newRow("empty name") << QByteArray("1\tA\r\n") << "1"
                                << "" << QByteArray("1\t\r\n");
    // Books written by editors, scripts and other systems: every entry is read and written back with CR LF.
    QTest::newRow("LF line ends") << QByteArray("1\tA\n2\tB\n") << "3"
                                  << "C" << QByteArray("1\tA\r\n2\tB\r\n3\tC\r\n");
    QTest::newRow("CR line ends") << QByteArray("1\tA\r2\tB\r") << "1"
                                  << "Z" << QByteArray("1\tZ\r\n2\tB\r\n");
    QTest::newRow("mixed ends, unended last line") << QByteArray("1\tA\n2\tB\r\n3\tC") << "4"
                                                   << "D" << QByteArray("1\tA\r\n2\tB\r\n3\tC\r\n4\tD\r\n");
    // With no file the book starts empty. The row checks that the name is stored as UTF-8 bytes.
    QTest::newRow("UTF-8 name") << QByteArray() << "5"
                                << "Jürgen Groß" << QByteArray("5\tJ\xc3\xbcrgen Gro\xc3\x9f\r\n");
}

void TestPhoneBook::rowsReadAndWrittenBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QByteArray, saved);
    BookFixture f(file);
    auto book = f.open();
    // Each row changes exactly one name, so the changed handler must have been called once with
    // that pair.
    book->SetInfo(number, name);
    QVERIFY(book->Changed());
    QCOMPARE(book->Info(number), name);
    book.reset(); // the release saves
    QCOMPARE(f.content(), saved);
    QCOMPARE(f.changed, QStringList{number + QLatin1Char('\t') + name});
}

void TestPhoneBook::booksOfOtherTools_data()
{
    // The fixtures in tests/data/phonebook (also the seeds of the phone book's fuzz target).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    // When saved is empty, the book could not read the file: the test then expects the original
    // bytes kept aside.
    QTest::addColumn<QByteArray>("saved"); // the file after one more name; empty: kept aside
    QTest::newRow("CR LF, a number twice") << "crlf.TXT"
                                           << "0301234567"
                                           << "Anna Berg"
                                           << QByteArray("0301234567\tAnna Berg\r\n0401112223\tBert Bauer\r\n"
                                                         "0301234567\tDuplicate\r\n9\tNew\r\n");
    QTest::newRow("LF, odd lines, unended last")
        << "lf-odd-lines.TXT"
        << "0999"
        << "Last line" << QByteArray("0301234567\tAnna Berg\r\n0999\tLast line\r\n9\tNew\r\n");
    // The expected name is the decoded text of a Windows-1252 file, and the saved bytes show it
    // written back as UTF-8.
    QTest::newRow("Windows-1252, a TAB in a name")
        << "cp1252.TXT"
        << "0301234567"
        << "Jürgen Groß"
        << QByteArray("0301234567\tJ\xc3\xbcrgen Gro\xc3\x9f\r\n0401112223\tA\tname with a tab\r\n9\tNew\r\n");
    QTest::newRow("separated by semicolons") << "semicolons.TXT"
                                             << "0301234567"
                                             << "" << QByteArray();
}

void TestPhoneBook::booksOfOtherTools()
{
    QFETCH(QString, file);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QByteArray, saved);
    // Fixture files are found through the MORVEK_TEST_DATA environment variable, and a failed open
    // prints the path.
    QFile fixture(qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/phonebook/") + file);
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
    const QByteArray original = fixture.readAll();
    BookFixture f(original);
    auto book = f.open();
    QCOMPARE(book->Info(number), name);
    book->SetInfo(QStringLiteral("9"), QStringLiteral("New"));
    book.reset();
    // For an unreadable book, the new file holds only the new row and path + ".unread" holds the
    // original bytes unchanged.
    if (saved.isEmpty()) {
        QCOMPARE(f.content(), QByteArray("9\tNew\r\n"));
        QFile aside(f.path + QStringLiteral(".unread"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), original);
    } else {
        QCOMPARE(f.content(), saved);
    }
}

void TestPhoneBook::unreadableBookIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("keptAside");
    // Files with text but no usable row are kept aside. Empty or blank-only files have nothing to
    // lose, so no ".unread" file is expected.
    QTest::newRow("a list without TABs") << QByteArray("0301234;Anna Berg\n0401112;Bert\n") << true;
    QTest::newRow("only lines without a number") << QByteArray("\tNobody\r\nnothing\r\n") << true;
    QTest::newRow("an empty file") << QByteArray() << false;
    QTest::newRow("blank lines") << QByteArray("\r\n \n") << false;
}

void TestPhoneBook::unreadableBookIsNeverReplaced()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, keptAside);
    BookFixture f(file);
    auto book = f.open();
    book->SetInfo(QStringLiteral("9"), QStringLiteral("New"));
    book.reset();
    // The new name is saved; what the program could not read is still there, whole.
    QCOMPARE(f.content(), QByteArray("9\tNew\r\n"));
    QFile aside(f.path + QStringLiteral(".unread"));
    QCOMPARE(aside.exists(), keptAside);
    if (keptAside) {
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), file);
    }
    // Keeping a file aside is normal handling, so the presenter must have received no error
    // report.
    QVERIFY(f.process.presenter.errorReports.isEmpty());
}

// Many new numbers make the index grow; a name changed over and over leaves old text behind until
// the book packs itself. Through both, every number finds its first row and the file keeps its order.
void TestPhoneBook::bookGrowsAndRenamesKeepOrder()
{
    BookFixture f("0123\tSmith\r\n0123\tSmythe\r\n");
    auto book = f.open();
    // The 20000 new numbers run from 100000 to 119999 and are added after the two 0123 rows.
    constexpr int kNumbers = 20000;
    for (int i = 0; i < kNumbers; ++i)
        book->SetInfo(QString::number(100000 + i), QStringLiteral("Name %1").arg(i));
    const QString longName(200, u'x');
    // Two thousand renames of 0123 with 200-character names, each ending in its counter, so the
    // last one ends in 1999.
    for (int i = 0; i < 2000; ++i)
        book->SetInfo(QStringLiteral("0123"), longName + QString::number(i));
    QCOMPARE(book->Info(QStringLiteral("0123")), longName + QStringLiteral("1999"));
    // Stepping by 997 samples 21 numbers, from i = 0 to i = 19940.
    for (int i = 0; i < kNumbers; i += 997)
        QCOMPARE(book->Info(QString::number(100000 + i)), QStringLiteral("Name %1").arg(i));
    QCOMPARE(book->RowCount(), kNumbers + 2);
    book.reset();
    // The file is split on LF only, so each piece still ends in CR. 20002 rows give 20003 pieces,
    // the last one empty after the final line end. The last row, index 20001, is number 119999.
    const QList<QByteArray> lines = f.content().split('\n');
    QCOMPARE(lines.size(), kNumbers + 3);
    QCOMPARE(lines[0], QByteArray("0123\t") + longName.toLatin1() + "1999\r");
    QCOMPARE(lines[1], QByteArray("0123\tSmythe\r"));
    QCOMPARE(lines[kNumbers + 1], QByteArray("119999\tName 19999\r"));
}

void TestPhoneBook::storingTheSameName()
{
    BookFixture f("1\tA\r\n");
    auto book = f.open();
    book->SetInfo(QStringLiteral("1"), QStringLiteral("A"));
    QVERIFY(!book->Changed());
    // Storing a name equal to the stored one leaves the book unchanged, yet the handler still gets
    // the pair.
    QCOMPARE(f.changed, QStringList{QStringLiteral("1\tA")}); // the monitor is told all the same
    book->SetInfo(QStringLiteral("1"), QStringLiteral("a"));
    QVERIFY(book->Changed()); // names compare exactly
}

void TestPhoneBook::noChangeTouchesNoFile()
{
    // No file exists and only a lookup is made, so the destructor must not create the file.
    BookFixture f({}, false);
    auto book = f.open();
    QCOMPARE(book->Info(QStringLiteral("1")), QString());
    book.reset();
    QVERIFY(!QFile::exists(f.path));
}

void TestPhoneBook::controlCharactersAreNotStored()
{
    BookFixture f;
    auto book = f.open();
    // TAB, CR and LF are replaced by spaces; the CR LF pair becomes a single space. A lookup with
    // the raw number finds the cleaned entry too.
    book->SetInfo(QStringLiteral("12\t34"), QStringLiteral("Anna\r\nBerg\tGmbH"));
    QCOMPARE(book->Info(QStringLiteral("12\t34")), QStringLiteral("Anna Berg GmbH"));
    QCOMPARE(book->Info(QStringLiteral("12 34")), QStringLiteral("Anna Berg GmbH"));
    book.reset();
    QCOMPARE(f.content(), QByteArray("12 34\tAnna Berg GmbH\r\n"));
    // Reopening the saved file must give one row, so the cleaned text parses back as a single
    // entry.
    auto again = f.open();
    QCOMPARE(again->RowCount(), 1);
}

void TestPhoneBook::serverBroadcastsEveryName()
{
    BookFixture f("1\tA\r\n");
    // In server mode every SetInfo is broadcast, even one that repeats the stored name, and no
    // number is requested from the network.
    auto book = f.open(true);
    book->SetInfo(QStringLiteral("1"), QStringLiteral("A"));
    book->SetInfo(QStringLiteral("2"), QStringLiteral("B"));
    QCOMPARE(f.network.broadcast, (QStringList{QStringLiteral("1\tA"), QStringLiteral("2\tB")}));
    QVERIFY(f.network.requests.isEmpty());
}

void TestPhoneBook::networkClientKeepsNothing()
{
    BookFixture f("1\tA\r\n");
    // Client mode: the file is not read and every lookup becomes a network request.
    auto book = f.open(false, true);
    QCOMPARE(book->RowCount(), 0); // the file is not read
    QCOMPARE(book->Info(QStringLiteral("1")), QString());
    QCOMPARE(book->Info(QStringLiteral("2")), QString());
    QCOMPARE(f.network.requests, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // A name set on a client goes to the network only, so the changed handler, the changed flag
    // and the file stay untouched.
    book->SetInfo(QStringLiteral("3"), QStringLiteral("C"));
    QCOMPARE(f.network.sent, QStringList{QStringLiteral("3\tC")});
    QVERIFY(f.changed.isEmpty()); // the name comes back with the server's broadcast
    QVERIFY(!book->Changed());
    book.reset();
    QCOMPARE(f.content(), QByteArray("1\tA\r\n"));
}

void TestPhoneBook::failedSaveKeepsTheOldFile()
{
    const QByteArray old = "1\tA\r\n2\tB\r\n";
    BookFixture f(old);
    auto book = f.open();
    // The 200-character name makes the new content far longer than the 16-byte limit below. The
    // old file is 10 bytes.
    book->SetInfo(QStringLiteral("3"), QString(200, u'x'));
    // A file size limit makes every write past 16 bytes fail, as a full disk would (also for root).
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // SIGXFSZ is ignored so a write past the limit fails with an error instead of ending the
    // process. The limit and the handler are put back in that order after Save.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    book->Save();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(f.process.presenter.reportedNames(), QStringList{QStringLiteral("Identification:SaveData")});
    // Once the limit is lifted, destroying the book saves again and writes the long row.
    QVERIFY(book->Changed()); // set again, so the next save tries once more
    QCOMPARE(f.content(), old);
    book.reset();
    QVERIFY(f.content().endsWith(QString(200, u'x').toLatin1() + "\r\n"));
}

void TestPhoneBook::saveIntoAMissingFolderIsReported()
{
    BookFixture f;
    // This replaces the path the fixture set, so the book saves into a folder that does not exist.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("IDFile"),
                          f.process.path(QStringLiteral("gone/LMPhone.TXT")));
    auto book = f.open();
    book->SetInfo(QStringLiteral("1"), QStringLiteral("A"));
    book->Save();
    QCOMPARE(f.process.presenter.reportedNames(), QStringList{QStringLiteral("Identification:SaveData")});
    // The report must carry the text "Number: 75".
    QVERIFY(f.process.presenter.errorReports[0].text.contains(QLatin1String("Number: 75")));
}

void TestPhoneBook::trickleOfNamesIsSaved()
{
    BookFixture f({}, false);
    // The 300 ms delay is set only while the book is built and then put back to the default.
    clsIdentification::SetSaveDelay(300);
    auto book = f.open();
    clsIdentification::SetSaveDelay(2000);
    // A name every 100 ms, always sooner than the save delay: the first ones must reach the disk
    // while the others keep coming.
    int sent = 0;
    // Stops at the first save or after 50 names, about five seconds at 100 ms apart. The names
    // come faster than the save delay, so a save must happen even while they keep arriving.
    while (!QFile::exists(f.path) && sent < 50) {
        book->SetInfo(QString::number(sent), QStringLiteral("Name %1").arg(sent));
        ++sent;
        QTest::qWait(100);
    }
    QVERIFY2(QFile::exists(f.path), "nothing saved while the names kept coming");
    // The earliest name must be in the saved file, at its start.
    QVERIFY(f.content().startsWith("0\tName 0\r\n"));
}

namespace {

// Writes past a few bytes fail as on a full disk (a file size limit holds for root too).
class FileSizeLimit
{
public:
    // Same limit and SIGXFSZ handling as in failedSaveKeepsTheOldFile. The destructor lifts it
    // too, so a test that returns early still restores the limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_previous;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { lift(); }
    // Safe to call twice: only the first call restores the saved limit and handler.
    void lift()
    {
        if (m_lifted)
            return;
        m_lifted = true;
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
    bool m_lifted = false;
};

} // namespace

void TestPhoneBook::failedSaveIsTriedAgain()
{
    const QByteArray old = "1\tA\r\n";
    BookFixture f(old);
    // With TraceWindow on and a factory that returns the local window, every trace line the book
    // writes lands in window.lines.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("TraceWindow"), QStringLiteral("1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&window] { return &window; });
    // Short save delay and retry interval while the book is built, then the defaults again for
    // other books.
    clsIdentification::SetSaveDelay(50);
    clsIdentification::SetFailedSaveRetry(500);
    auto book = f.open();
    clsIdentification::SetSaveDelay(2000);
    clsIdentification::SetFailedSaveRetry(30000);
    FileSizeLimit limit(16);
    book->SetInfo(QStringLiteral("3"), QString(200, u'x'));
    // Waits, polling, until the save failure is logged, then lifts the limit so the retry can
    // succeed.
    QTRY_VERIFY(window.lines.join(u'\n').contains(QLatin1String("Identification:SaveData")));
    limit.lift();
    // The cause in the system's words, not a generic one.
    const QString log = window.lines.join(u'\n');
    // "File too large" is the system's text for a write refused by the file size limit.
    QVERIFY2(log.contains(QLatin1String("File too large")) && !log.contains(QLatin1String("Unknown error")),
             qPrintable(log));
    QCOMPARE(f.content(), old);
    // Room again: the save is tried once more without a further name arriving.
    QTRY_COMPARE(f.content(), old + "3\t" + QByteArray(200, 'x') + "\r\n");
    QVERIFY(!book->Changed());
    // Clears the factory so no later code is handed the local window after it is gone.
    modLog::SetTraceWindowFactory({});
}

void TestPhoneBook::longTextIsCut_data()
{
    QTest::addColumn<int>("numberLength");
    QTest::addColumn<int>("nameLength");
    QTest::newRow("a long name") << 10 << 900000;
    QTest::newRow("a long number") << 100000 << 5;
    // Lengths exactly at the limits must be stored whole and must not be logged.
    QTest::newRow("both at their bounds") << int(clsCallInfo::kMaxNumberLength) << int(clsCallInfo::kMaxTextLength);
}

void TestPhoneBook::longTextIsCut()
{
    QFETCH(int, numberLength);
    QFETCH(int, nameLength);
    BookFixture f;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("TraceWindow"), QStringLiteral("1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&window] { return &window; });
    // Server mode so the broadcast can be checked as well as the handler and the file.
    auto book = f.open(true);
    const QString number(numberLength, u'4');
    book->SetInfo(number, QString(nameLength, u'n'));
    // Expected values are the inputs cut to the limits, for example 100000 digits become
    // kMaxNumberLength digits.
    const QString stored = QString(qMin<int>(numberLength, clsCallInfo::kMaxNumberLength), u'4');
    const QString name = QString(qMin<int>(nameLength, clsCallInfo::kMaxTextLength), u'n');
    QCOMPARE(book->Info(stored), name);
    QCOMPARE(f.network.broadcast, QStringList{stored + u'\t' + name});
    QCOMPARE(f.changed, QStringList{stored + u'\t' + name});
    // The "longer than the book keeps" trace line is expected only when something was actually
    // cut.
    const bool cut = numberLength > clsCallInfo::kMaxNumberLength || nameLength > clsCallInfo::kMaxTextLength;
    QCOMPARE(window.lines.join(u'\n').contains(QLatin1String("longer than the book keeps")), cut);
    book.reset();
    // The text is all digits and 'n', so the Latin-1 bytes equal what the book writes.
    QCOMPARE(f.content(), (stored + u'\t' + name + QLatin1String("\r\n")).toLatin1());
    modLog::SetTraceWindowFactory({});
}

void TestPhoneBook::bookHasABound()
{
    BookFixture f("1\tA\r\n2\tB\r\n");
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("TraceWindow"), QStringLiteral("1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&window] { return &window; });
    // With a bound of 3 and two rows already in the file, only number 3 gets in; 4, 5 and 6 are
    // refused.
    clsIdentification::SetMaxEntries(3);
    auto book = f.open();
    for (int i = 3; i <= 6; ++i)
        book->SetInfo(QString::number(i), QStringLiteral("N%1").arg(i));
    book->SetInfo(QStringLiteral("1"), QStringLiteral("renamed")); // a known number still takes a new name
    clsIdentification::SetMaxEntries(1000000);
    QCOMPARE(book->RowCount(), 3);
    QCOMPARE(book->Info(QStringLiteral("4")), QString());
    QCOMPARE(book->Info(QStringLiteral("1")), QStringLiteral("renamed"));
    // Three refusals produce only one trace line.
    QCOMPARE(window.lines.join(u'\n').count(QLatin1String("as many as it takes")), 1);
    book.reset();
    // The file keeps the two old rows, the rename of 1 and the one row that fitted.
    QCOMPARE(f.content(), QByteArray("1\trenamed\r\n2\tB\r\n3\tN3\r\n"));
    modLog::SetTraceWindowFactory({});
}

void TestPhoneBook::callerTextForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reports");
    // Each row gives the text, the number and name expected after Deserialize, and how many
    // "Caller:Serialize" reports it should cause.
    QTest::newRow("number and name") << "0123\tSmith"
                                     << "0123"
                                     << "Smith" << 0;
    QTest::newRow("third piece ignored") << "0123\tSmith\textra"
                                         << "0123"
                                         << "Smith" << 0;
    // Text without a TAB becomes the number with an empty name and is reported once.
    QTest::newRow("no TAB") << "0123"
                            << "0123"
                            << "" << 1;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << 0;
}

void TestPhoneBook::callerTextForm()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(int, reports);
    IsolatedProcess process;
    // Both fields start as "old", so a Deserialize that left a field untouched would fail the
    // compares.
    clsCaller caller(QStringLiteral("old"), QStringLiteral("old"));
    caller.Deserialize(text);
    QCOMPARE(caller.PhoneNo(), number);
    QCOMPARE(caller.Name(), name);
    QCOMPARE(process.presenter.reportedNames(), QStringList(reports, QStringLiteral("Caller:Serialize")));
    // A round trip is checked only for clean, non-empty input; the "third piece" row then
    // serializes without the extra piece.
    if (reports == 0 && !text.isEmpty())
        QCOMPARE(caller.Serialize(), number + QLatin1Char('\t') + name);
}

QTEST_GUILESS_MAIN(TestPhoneBook)
#include "TestPhoneBook.moc"
