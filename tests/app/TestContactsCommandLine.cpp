// --import-contacts and --export-contacts as an admin runs them: the program as a process on a
// phone book file of a temporary home.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Path of the monitor executable, fixed at build time by MORVEK_MONITOR_PATH; every test here
// starts it as a separate process and reads only its exit code, output and files.
const QString kMonitor = QStringLiteral(MORVEK_MONITOR_PATH);
// Folder of the sample contact files; the trailing slash lets a test append a bare file name such
// as broken.vcf.
const QString kData = QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/contacts/");

// What one finished run of the program left behind: its exit code and both output streams, read
// after the process ended.
struct Result
{
    // -1 stands for a run that did not exit normally, such as one killed after the timeout, so it
    // never matches the 0, 1 or 2 the tests compare against.
    int exitCode = -1;
    QString out;
    QString err;
};

// A home of its own with the phone book in it, the home country Germany.
class Home
{
public:
    // HOME and the XDG config, data and runtime folders all point into a fresh temporary
    // directory, so whatever the program writes below them stays inside it and no test sees
    // another's settings or phone book.
    Home()
    {
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("run")));
        // The runtime folder is made and narrowed to owner-only permissions before any run, since
        // Qt checks those permissions on the runtime location it is given.
        QDir().mkpath(m_root.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_root.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Removed so that a value set in the test's own environment does not reach the program.
        environment.remove(QStringLiteral("VOVOZARURA"));
        // The phone book's path inside the temporary home; nothing exists there until setUp writes
        // it.
        book = m_root.filePath(QStringLiteral("LMPhone.TXT"));
    }
    // Starts the monitor with this home's environment and blocks until it ends. After 30 seconds
    // it is killed, and the exit-status check below turns that into -1, so a hanging program fails
    // its comparison instead of stalling the test. Both streams are read only once the process is
    // gone.
    Result run(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(kMonitor, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        // exitCode is only meaningful after a normal exit, hence the status check; both streams
        // are decoded as UTF-8.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    // Writes content as the phone book, then runs the program once with --set IDFile=<book> and
    // --set CountryCode=49, followed by one --set per entry in more. It returns false if the file
    // is not written in full or the settings run exits non-zero, so callers wrap it in QVERIFY
    // before relying on the home. Empty content leaves an empty phone book file.
    bool setUp(const QByteArray& content, const QStringList& more = {})
    {
        QFile file(book);
        // A short write counts as a failure, so no test starts on a truncated book.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        file.close();
        // Each assignment needs its own --set: more = {"UseNetwork=1"} gives --set IDFile=<book>
        // --set CountryCode=49 --set UseNetwork=1.
        QStringList arguments{QStringLiteral("--set"), QStringLiteral("IDFile=") + book, QStringLiteral("--set"),
                              QStringLiteral("CountryCode=49")};
        for (const QString& assignment : more)
            arguments << QStringLiteral("--set") << assignment;
        return run(arguments).exitCode == 0;
    }
    // The phone book's bytes as they are now; tests compare them whole, CR LF line ends included.
    QByteArray content() const { return ReadFileOrEmpty(book); }
    // A path inside the temporary home, for files a test creates or exports there.
    QString path(const QString& name) const { return m_root.filePath(name); }

    // Public so that a test can start its own long-running monitor with exactly this environment.
    QProcessEnvironment environment;
    QString book;

private:
    // The temporary directory and everything in it are deleted when the Home goes out of scope at
    // the end of each test.
    QTemporaryDir m_root;
};

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows its namesake
// runs once each.
class TestContactsCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importReportsWhatCameIn();
    void conflictsOnTheCommandLine_data();
    void conflictsOnTheCommandLine();
    void exportAndImportAgain_data();
    void exportAndImportAgain();
    void refusals_data();
    void refusals();
    void networkClientHasNoBook();
    void runningMonitorIsNotOverwritten();
    void homeCountryTakesDigitsOnly_data();
    void homeCountryTakesDigitsOnly();
    void helpNamesTheOptions();
};

// Imports broken.vcf into a book that already holds one number. The run still exits 0: the summary
// goes to standard output, each unreadable part to standard error with its file line. Three
// contacts bring four numbers because Last Person has two, 0305555 and 0305556, which become two
// book lines with the same name; the earlier entry stays first.
void TestContactsCommandLine::importReportsWhatCameIn()
{
    Home home;
    QVERIFY(home.setUp("0309999\tKnown\r\n"));
    const Result result = home.run({QStringLiteral("--import-contacts"), kData + QStringLiteral("broken.vcf")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QStringLiteral("3 contact(s) imported: 4 number(s) added, 0 renamed.")),
             qPrintable(result.out));
    QVERIFY(result.out.contains(QStringLiteral("1 contact(s) skipped: no telephone number.")));
    QVERIFY(result.out.contains(QStringLiteral("2 part(s) of the file could not be read and were skipped.")));
    QVERIFY2(result.err.contains(QStringLiteral("line 6: the card is skipped: line 8 is no property")),
             qPrintable(result.err));
    QVERIFY(result.err.contains(QStringLiteral("line 17: the card has no END:VCARD before the next card")));
    QCOMPARE(home.content(), QByteArray("0309999\tKnown\r\n0301111\tFirst Person\r\n0303333\tThird Person\r\n"
                                        "0305555\tLast Person\r\n0305556\tLast Person\r\n"));
}

// One row per conflict choice: none, --replace-conflicts and --skip-conflicts. book is the
// expected phone book after importing google.csv, said the words that end the report's conflict
// line.
void TestContactsCommandLine::conflictsOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QString>("said");
    // The book holds Anna's number as a line reported it; where her name goes in, the one form goes
    // in beside it. Max's other number and Hamburg are new.
    QTest::newRow("kept by default") << QStringList{}
                                     << QByteArray("+49 30 123456\tAnna B.\r\n0891234\tMax K.\r\n"
                                                   "01701234567\tBerg, Anna\r\n08912345678\tMax Keller\r\n"
                                                   "0401112223\tHamburg Office\r\n")
                                     << "kept";
    // --replace-conflicts renames the existing line to the file's name and also adds the file's
    // form 030123456, so both forms of Anna's number carry "Berg, Anna".
    QTest::newRow("replaced") << QStringList{QStringLiteral("--replace-conflicts")}
                              << QByteArray("+49 30 123456\tBerg, Anna\r\n0891234\tMax K.\r\n030123456\tBerg, Anna\r\n"
                                            "01701234567\tBerg, Anna\r\n08912345678\tMax Keller\r\n"
                                            "0401112223\tHamburg Office\r\n")
                              << "replaced";
    // --skip-conflicts leaves out the whole conflicting contact, her other number 01701234567 too,
    // while Max's new number and Hamburg still come in.
    QTest::newRow("skipped") << QStringList{QStringLiteral("--skip-conflicts")}
                             << QByteArray("+49 30 123456\tAnna B.\r\n0891234\tMax K.\r\n08912345678\tMax Keller\r\n"
                                           "0401112223\tHamburg Office\r\n")
                             << "contact skipped";
}

// The conflict is found although the book writes "+49 30 123456" and the report names 030123456:
// with CountryCode 49 from setUp, the import treats both as the same number.
void TestContactsCommandLine::conflictsOnTheCommandLine()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, book);
    QFETCH(QString, said);
    Home home;
    QVERIFY(home.setUp("+49 30 123456\tAnna B.\r\n0891234\tMax K.\r\n"));
    const QString csv = home.path(QStringLiteral("google.csv"));
    // The import reads a copy inside the temporary home, so the path in its report is one of this
    // home.
    QVERIFY(QFile::copy(kData + QStringLiteral("google.csv"), csv));
    const Result result = home.run(QStringList{QStringLiteral("--import-contacts"), csv} + options);
    QCOMPARE(result.exitCode, 0);
    // The report line names the number, the book's name, the file's name with its file line, and
    // ends with the row's words.
    QVERIFY2(result.out.contains(QStringLiteral("030123456: \"Anna B.\" in the phone book, \"Berg, Anna\" in the file "
                                                "(line 2): ") +
                                 said),
             qPrintable(result.out));
    QCOMPARE(home.content(), book);
}

// The name's ending alone picks the export format; .vcf and .vcard both give vCard.
void TestContactsCommandLine::exportAndImportAgain_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("vCard") << "out.vcf";
    QTest::newRow("vCard, long ending") << "out.vcard";
    QTest::newRow("CSV") << "out.csv";
}

// A round trip: folded.vcf and outlook.csv fill an empty book with 9 lines, those are exported,
// the book is deleted, and the export is imported again. The rebuilt book must equal the first
// byte for byte, order included, and that import must write nothing to standard error. The export
// groups the 9 numbers into 5 contacts.
void TestContactsCommandLine::exportAndImportAgain()
{
    QFETCH(QString, name);
    Home home;
    QVERIFY(home.setUp({}));
    QCOMPARE(home.run({QStringLiteral("--import-contacts"), kData + QStringLiteral("folded.vcf")}).exitCode, 0);
    QCOMPARE(home.run({QStringLiteral("--import-contacts"), kData + QStringLiteral("outlook.csv")}).exitCode, 0);
    const QByteArray before = home.content();
    QCOMPARE(before.count('\n'), 9);
    const QString file = home.path(name);
    const Result exported = home.run({QStringLiteral("--export-contacts"), file});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.out.trimmed(), QStringLiteral("Exported 5 contacts with 9 numbers to ") + file);

    // With the book gone, the second import starts from nothing, so the equality shows that the
    // export carried every number and name.
    QFile::remove(home.book);
    const Result imported = home.run({QStringLiteral("--import-contacts"), file});
    QCOMPARE(imported.exitCode, 0);
    QVERIFY2(imported.err.isEmpty(), qPrintable(imported.err));
    QCOMPARE(home.content(), before);
}

// Each row gives the arguments, the expected exit code and part of the message on standard error.
// A misused command line expects 2; a file that cannot be read, written or used expects 1.
void TestContactsCommandLine::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("import: unknown ending") << QStringList{QStringLiteral("--import-contacts"), QStringLiteral("a.txt")}
                                            << 2 << "is told by its name's ending";
    QTest::newRow("export: unknown ending")
        << QStringList{QStringLiteral("--export-contacts"), QStringLiteral("a")} << 2 << "is told by its name's ending";
    QTest::newRow("missing file") << QStringList{QStringLiteral("--import-contacts"), QStringLiteral("/nowhere/a.vcf")}
                                  << 1 << "The contacts cannot be read: /nowhere/a.vcf: there is no such file";
    QTest::newRow("export into a missing folder")
        << QStringList{QStringLiteral("--export-contacts"), QStringLiteral("/nowhere/a.vcf")} << 1
        << "The contacts cannot be exported";
    QTest::newRow("both conflict choices")
        << QStringList{QStringLiteral("--import-contacts"), kData + QStringLiteral("folded.vcf"),
                       QStringLiteral("--replace-conflicts"), QStringLiteral("--skip-conflicts")}
        << 2 << "exclude each other";
    QTest::newRow("choice without import")
        << QStringList{QStringLiteral("--replace-conflicts")} << 2 << "goes with --import-contacts";
    QTest::newRow("CSV without numbers") << QStringList{QStringLiteral("--import-contacts"),
                                                        QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/contacts/"
                                                                                          "no-numbers.csv")}
                                         << 1 << "names no column of numbers";
}

// Whatever the refusal, the book from setUp must come out unchanged.
void TestContactsCommandLine::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    Home home;
    QVERIFY(home.setUp("0301\tKeep Me\r\n"));
    const Result result = home.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QCOMPARE(home.content(), QByteArray("0301\tKeep Me\r\n"));
}

void TestContactsCommandLine::networkClientHasNoBook()
{
    Home home;
    QVERIFY(home.setUp("0301\tKeep Me\r\n", {QStringLiteral("UseNetwork=1"), QStringLiteral("IsServer=0"),
                                             QStringLiteral("Server=192.0.2.1")}));
    for (const QString& option : {QStringLiteral("--import-contacts"), QStringLiteral("--export-contacts")}) {
        const Result result = home.run({option, home.path(QStringLiteral("x.vcf"))});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("network client")), qPrintable(result.err));
    }
    QCOMPARE(home.content(), QByteArray("0301\tKeep Me\r\n"));
}

void TestContactsCommandLine::runningMonitorIsNotOverwritten()
{
    // A running monitor holds the phone book and writes it whole: an import beside it would be lost.
    Home home;
    QVERIFY(home.setUp("0301\tKeep Me\r\n"));
    // Started with the home's environment, so this monitor works on the same settings and phone
    // book as the import below.
    QProcess monitor;
    monitor.setProcessEnvironment(home.environment);
    QString log;
    // Standard error is collected as it arrives, so the wait below can watch for the start-up
    // line.
    connect(&monitor, &QProcess::readyReadStandardError, &monitor,
            [&] { log += QString::fromLocal8Bit(monitor.readAllStandardError()); });
    monitor.start(kMonitor, {QStringLiteral("--headless")});
    // The guard stops the monitor on every way out of the test, a failed check's early return
    // included: SIGTERM first, SIGKILL if it has not ended within 10 seconds.
    const auto stop = qScopeGuard([&monitor] {
        monitor.terminate();
        if (!monitor.waitForFinished(10000))
            monitor.kill();
    });
    // Only once this line is logged does the test treat the monitor as running, so the import
    // meets a started monitor.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("TapiMonitor:LoadInstances")), 15000);
    const Result result = home.run({QStringLiteral("--import-contacts"), kData + QStringLiteral("folded.vcf")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("The monitor runs and holds the phone book")), qPrintable(result.err));
    QCOMPARE(home.content(), QByteArray("0301\tKeep Me\r\n"));
    // Exporting reads the file and leaves the monitor alone.
    QCOMPARE(home.run({QStringLiteral("--export-contacts"), home.path(QStringLiteral("out.csv"))}).exitCode, 0);
}

// Each row sets one home-country value and gives the expected exit code. Empty values and digit
// runs such as 011 are taken; a plus, letters, a blank inside or the four-digit CountryCode 4949
// are refused with exit 1.
void TestContactsCommandLine::homeCountryTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("country code") << "CountryCode=41" << 0;
    QTest::newRow("no country code") << "CountryCode=" << 0;
    QTest::newRow("no trunk prefix") << "TrunkPrefix=" << 0;
    QTest::newRow("North America's exit") << "InternationalPrefix=011" << 0;
    QTest::newRow("a plus") << "CountryCode=+49" << 1;
    QTest::newRow("too long") << "CountryCode=4949" << 1;
    QTest::newRow("letters") << "TrunkPrefix=o" << 1;
    QTest::newRow("blank inside") << "InternationalPrefix=0 0" << 1;
}

void TestContactsCommandLine::homeCountryTakesDigitsOnly()
{
    QFETCH(QString, assignment);
    QFETCH(int, exitCode);
    Home home;
    // The home is not set up: the only run is the --set itself, with no phone book involved.
    const Result result = home.run({QStringLiteral("--set"), assignment});
    QCOMPARE(result.exitCode, exitCode);
    // Only a refusal is checked for its message.
    if (exitCode != 0)
        QVERIFY2(result.err.contains(QStringLiteral("digits and nothing else")), qPrintable(result.err));
}

// --help exits 0 and names all four contact options with their argument forms.
void TestContactsCommandLine::helpNamesTheOptions()
{
    Home home;
    const Result result = home.run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    for (const char* option :
         {"--import-contacts <FILE>", "--export-contacts <FILE>", "--replace-conflicts", "--skip-conflicts"})
        QVERIFY2(result.out.contains(QLatin1String(option)), option);
}

QTEST_GUILESS_MAIN(TestContactsCommandLine)
#include "TestContactsCommandLine.moc"
