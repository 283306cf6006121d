/*
 * Drives the INI-backed registry emulation through reg_GetSettingString, reg_SaveSettingString and
 * reg_DeleteKey, each test inside an IsolatedProcess that supplies its own store file and a
 * presenter collecting error reports. Backslash key paths are expected to land in the file as
 * slash-separated groups that QSettings can read, with key and value names matched without case.
 * Calling mvkghlp::SetStoreFile again stands for a fresh run, so a value must survive a reload
 * from disk and not just sit in memory. Damaged or unreadable files must yield defaults and one
 * "Registry:Open" report, while failed writes raise MorvekError and leave the previous file
 * intact.
 */
#include "MorvekError.h"
#include "TestSupport.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {
// Backslash-separated like a Windows registry path; the tests expect it in the file as the INI
// group Software/Morvek/RaruDozeruv/Settings.
const QString kKey = QStringLiteral("Software\\Morvek\\RaruDozeruv\\Settings");
}

// Each private slot is one Qt Test case; a slot with a _data partner runs once per row added
// there.
class TestRegistryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void absentGivesDefault();
    void roundTripAcrossRuns_data();
    void roundTripAcrossRuns();
    void handWrittenValuesKeepTheirText();
    void filesWrittenByQSettingsReadAsBefore();
    void namesMatchWithoutCase();
    void deleteRemovesOnlyThatValue();
    void damagedFileGivesDefaultsAndOneReport_data();
    void damagedFileGivesDefaultsAndOneReport();
    void unreadableStoreIsNeverOverwritten();
    void failedWriteRaises();
    void fullDiskRaisesAndKeepsTheOldStore();
};

void TestRegistryStore::absentGivesDefault()
{
    IsolatedProcess process;
    // The second read names a key path no test here writes, and its empty QString default must
    // come back as empty.
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("Nothing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QCOMPARE(reg_GetSettingString(QStringLiteral("Software\\Missing\\Key"), QStringLiteral("X"), QString()), QString());
    QVERIFY(!QFile::exists(process.storeFile())); // reading creates nothing
    QVERIFY(process.presenter.errorReports.isEmpty());
}

void TestRegistryStore::roundTripAcrossRuns_data()
{
    // Each row pairs a value name with text an INI writer could misread: separators, quotes, a
    // leading @ or ;, control characters, blanks at the ends, and slashes or percent signs in the
    // name itself.
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "TraceFile"
                           << "1";
    // Empty text must read back as empty, not as the default, so an empty value has to be kept as
    // a present key.
    QTest::newRow("empty text") << "FileSaveCalls"
                                << "";
    QTest::newRow("commas, quotes, at sign") << "Server"
                                             << "@a, \"b\", c;d=e";
    QTest::newRow("path with spaces") << "IDFile"
                                      << "/home/x/My Documents/LMPhone.TXT";
    QTest::newRow("non-ASCII") << "FirstDigit"
                               << "Zürich ☎";
    QTest::newRow("slash and backslash in the name") << "SIP/line\\1"
                                                     << "0";
    QTest::newRow("percent in the name") << "100% line"
                                         << "1";
    QTest::newRow("leading and trailing blanks") << "Blank"
                                                 << "  x  ";
    QTest::newRow("only blanks") << "Blanks"
                                 << "   ";
    QTest::newRow("account with parameters") << "Line0Account"
                                             << "<sip:4711@pbx.example.com>;regint=600;audio_codecs=PCMU,PCMA";
    QTest::newRow("list") << "Audio"
                          << "alsa,null";
    QTest::newRow("quoted display name") << "Line1Account"
                                         << "\"Reception\" <sip:4712@pbx.example.com>;regint=0";
    QTest::newRow("quoted as a whole") << "Quoted"
                                       << "\"a;b\"";
    QTest::newRow("backslashes") << "Path"
                                 << "C:\\Calls\\x41\\";
    QTest::newRow("at sign first") << "At"
                                   << "@Variant(x)";
    QTest::newRow("line break and tab") << "Lines"
                                        << "a\nb\tc\r";
    QTest::newRow("comment sign first") << "Comment"
                                        << "; not a comment";
}

void TestRegistryStore::roundTripAcrossRuns()
{
    QFETCH(QString, valueName);
    QFETCH(QString, text);
    IsolatedProcess process;
    reg_SaveSettingString(kKey, valueName, text);
    // A later run opens the file afresh.
    mvkghlp::SetStoreFile(process.storeFile());
    // With "default" as the fallback, only a value actually read back from the file can equal
    // text, the empty-text row included.
    QCOMPARE(reg_GetSettingString(kKey, valueName, QStringLiteral("default")), text);
    // The name stayed one value: no stray groups were made from its slashes.
    QSettings raw(process.storeFile(), QSettings::IniFormat);
    // QSettings maps the backslash key path to this slash group; exactly one child key and no
    // child groups means a name like SIP/line\1 was kept whole rather than split into subgroups.
    raw.beginGroup(QStringLiteral("Software/Morvek/RaruDozeruv/Settings"));
    QCOMPARE(raw.childKeys().size(), 1);
    QVERIFY(raw.childGroups().isEmpty());
}

void TestRegistryStore::handWrittenValuesKeepTheirText()
{
    IsolatedProcess process;
    // As the README shows it, written by hand (LF line ends, a comment, odd blanks).
    const QByteArray handWritten = "; my lines\n[Software]\n"
                                   "Morvek\\CTI\\Provider=sip\n"
                                   "Morvek\\CTI\\Sip\\Lines=2\n"
                                   "Morvek\\CTI\\Sip\\Line0Account=<sip:4711@pbx.example.com>;regint=600\n"
                                   "Morvek\\CTI\\Sip\\Line1Account = \"Back office\" <sip:4712@pbx.example.com>;"
                                   "regint=600;audio_codecs=PCMU,PCMA  \n"
                                   "Morvek\\CTI\\Sip\\Audio=alsa,null\n";
    // The store's folder may not exist yet in a fresh IsolatedProcess, so it is created before the
    // file is written by hand.
    QDir().mkpath(QFileInfo(process.storeFile()).absolutePath());
    QFile file(process.storeFile());
    // The size check catches a short write too, so later comparisons never run against a
    // half-written file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(handWritten) == handWritten.size());
    file.close();
    const QString sip = QStringLiteral("Software\\Morvek\\CTI\\Sip");
    // Line1Account is expected without the blanks around = and at the line end, but with its
    // quotes, semicolons and commas untouched.
    const QStringList expected{
        QStringLiteral("<sip:4711@pbx.example.com>;regint=600"),
        QStringLiteral("\"Back office\" <sip:4712@pbx.example.com>;regint=600;audio_codecs=PCMU,PCMA"),
        QStringLiteral("alsa,null")};
    // Reads the three values after each reload, so the same expectations are checked before and
    // after the file is rewritten.
    const auto read = [&] {
        return QStringList{reg_GetSettingString(sip, QStringLiteral("Line0Account"), {}),
                           reg_GetSettingString(sip, QStringLiteral("Line1Account"), {}),
                           reg_GetSettingString(sip, QStringLiteral("Audio"), {})};
    };
    mvkghlp::SetStoreFile(process.storeFile());
    QCOMPARE(read(), expected);
    // Another value is set (as --set does): the whole file is written back.
    reg_SaveSettingString(sip, QStringLiteral("Mode"), QStringLiteral("own"));
    mvkghlp::SetStoreFile(process.storeFile());
    QCOMPARE(read(), expected);
    QCOMPARE(reg_GetSettingString(sip, QStringLiteral("Mode"), {}), QStringLiteral("own"));
    // Each value written back as the user wrote it.
    QFile written(process.storeFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // Checked on the raw bytes: the rewritten line must carry no added quotes or escapes, exactly
    // as first written, LF line end included.
    QVERIFY2(content.contains("Morvek\\CTI\\Sip\\Line0Account=<sip:4711@pbx.example.com>;regint=600\n"),
             content.constData());
    QVERIFY2(content.contains("Morvek\\CTI\\Sip\\Audio=alsa,null\n"), content.constData());
}

void TestRegistryStore::filesWrittenByQSettingsReadAsBefore()
{
    IsolatedProcess process;
    // Texts that QSettings may store in quoted or escaped form, plus an empty value; the store's
    // reader must turn each back into the same text.
    const QStringList texts{QStringLiteral("@a, \"b\", c;d=e"), QStringLiteral("  x  "),
                            QStringLiteral("Zürich ☎"),         QStringLiteral("C:\\x\\y"),
                            QStringLiteral("a\nb\u0001c1"),     QString()};
    {
        // The inner block ends old's lifetime, so its destructor flushes the file before the store
        // reads it.
        QSettings old(process.storeFile(), QSettings::IniFormat);
        for (qsizetype i = 0; i < texts.size(); ++i)
            old.setValue(QStringLiteral("Software/Morvek/RaruDozeruv/Settings/Value %1").arg(i), texts[i]);
    }
    mvkghlp::SetStoreFile(process.storeFile());
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("Value %1").arg(i), QStringLiteral("default")), texts[i]);
}

void TestRegistryStore::namesMatchWithoutCase()
{
    IsolatedProcess process;
    reg_SaveSettingString(kKey, QStringLiteral("UseNetwork"), QStringLiteral("1"));
    // UseNetWork differs from the saved UseNetwork only in case, as does every part of the key
    // path in the next read.
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("UseNetWork"), QStringLiteral("0")), QStringLiteral("1"));
    QCOMPARE(reg_GetSettingString(QStringLiteral("SOFTWARE\\morvek\\RARUDOZERUV\\settings"),
                                  QStringLiteral("usenetwork"), QStringLiteral("0")),
             QStringLiteral("1"));
    // Writing under another spelling changes the same value rather than adding a second one.
    reg_SaveSettingString(QStringLiteral("software\\MORVEK\\RaruDozeruv\\Settings"), QStringLiteral("USENETWORK"),
                          QStringLiteral("0"));
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("UseNetwork"), QStringLiteral("x")), QStringLiteral("0"));
    QSettings raw(process.storeFile(), QSettings::IniFormat);
    // allKeys counts every key in the file, so 1 proves the differently spelled save replaced the
    // value instead of adding a sibling.
    QCOMPARE(raw.allKeys().size(), 1);
}

void TestRegistryStore::deleteRemovesOnlyThatValue()
{
    IsolatedProcess process;
    const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    reg_SaveSettingString(run, QStringLiteral("MorvekTapiMonitor"), QStringLiteral("x"));
    reg_SaveSettingString(run, QStringLiteral("Other"), QStringLiteral("y"));
    // reg_DeleteKey removes the named value, not the whole key: Other under the same path must
    // survive, and the lower-case name still matches MorvekTapiMonitor.
    reg_DeleteKey(run, QStringLiteral("morvektapimonitor"));
    reg_DeleteKey(run, QStringLiteral("NotThere")); // absent: nothing happens
    QCOMPARE(reg_GetSettingString(run, QStringLiteral("MorvekTapiMonitor"), QStringLiteral("gone")),
             QStringLiteral("gone"));
    QCOMPARE(reg_GetSettingString(run, QStringLiteral("Other"), QString()), QStringLiteral("y"));
}

void TestRegistryStore::damagedFileGivesDefaultsAndOneReport_data()
{
    QTest::addColumn<QByteArray>("content");
    // The explicit length 12 keeps all five leading bytes and the seven of "garbage", including
    // those after the embedded zero byte, where the char* constructor alone would stop.
    QTest::newRow("binary garbage") << QByteArray("\x01\x02\xff\xfe\x00garbage", 12);
    QTest::newRow("invalid UTF-8") << QByteArray("[Software]\nMorvek\\x=\xc3\x28\n");
    // No trailing newline and no =, so the last line cannot be a complete entry.
    QTest::newRow("truncated line without =") << QByteArray("[Software]\nMorvek\\RaruDozeruv\\Settings\\Trace");
}

void TestRegistryStore::damagedFileGivesDefaultsAndOneReport()
{
    QFETCH(QByteArray, content);
    IsolatedProcess process;
    QDir().mkpath(QFileInfo(process.storeFile()).absolutePath());
    QFile file(process.storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Two reads but one report below: the second read must not report the failed open again.
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("TraceFile"), QStringLiteral("0")), QStringLiteral("0"));
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("TraceWindow"), QStringLiteral("0")), QStringLiteral("0"));
    QCOMPARE(process.presenter.reportedNames(), QStringList{QStringLiteral("Registry:Open")});
    // The damaged content is kept aside, and the store works again.
    QFile aside(process.storeFile() + QStringLiteral(".damaged"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The moved-aside copy must hold the damaged bytes unchanged, so nothing is lost when the
    // store starts over.
    QCOMPARE(aside.readAll(), content);
    reg_SaveSettingString(kKey, QStringLiteral("TraceFile"), QStringLiteral("1"));
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("TraceFile"), QStringLiteral("0")), QStringLiteral("1"));
    // Still one report after the save and the reread, so the recovered store adds none.
    QCOMPARE(process.presenter.errorReports.size(), 1);
}

void TestRegistryStore::unreadableStoreIsNeverOverwritten()
{
    IsolatedProcess process;
    // A folder where the file should be cannot be read (also as root, unlike a mode bit).
    QVERIFY(QDir().mkpath(process.storeFile()));
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("MaxCallLines"), QStringLiteral("5000")),
             QStringLiteral("5000"));
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("MaxTraceLines"), QStringLiteral("5000")),
             QStringLiteral("5000"));
    // Both reads fall back to their defaults with a single report, the same outcome as for a
    // damaged file.
    QCOMPARE(process.presenter.reportedNames(), QStringList{QStringLiteral("Registry:Open")});
    // The save must throw instead of replacing the folder with a new file; QFAIL only runs if no
    // exception came.
    try {
        reg_SaveSettingString(kKey, QStringLiteral("MaxCallLines"), QStringLiteral("10"));
        QFAIL("the write must fail");
    } catch (const MorvekError& error) {
        // Only PathFileAccessError is accepted; a MorvekError with another number fails the test.
        QCOMPARE(error.number(), int(MorvekError::PathFileAccessError));
    }
}

void TestRegistryStore::failedWriteRaises()
{
    IsolatedProcess process;
    // The store's folder is a plain file: nothing can be created below it.
    const QString blocker = process.path(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Points the store at a path whose parent is the blocker file, so creating the Morvek folder
    // under it fails.
    mvkghlp::SetStoreFile(blocker + QStringLiteral("/Morvek/registry.ini"));
    QVERIFY_THROWS_EXCEPTION(MorvekError, reg_SaveSettingString(kKey, QStringLiteral("X"), QStringLiteral("1")));
    // Repeated: the second save must fail too, so a failed attempt must leave no state that lets
    // the next one pass.
    QVERIFY_THROWS_EXCEPTION(MorvekError, reg_SaveSettingString(kKey, QStringLiteral("X"), QStringLiteral("1")));
    // The value from the failed saves must not be readable, not even from memory.
    QCOMPARE(reg_GetSettingString(kKey, QStringLiteral("X"), QStringLiteral("0")), QStringLiteral("0"));
    QVERIFY(process.presenter.errorReports.isEmpty()); // the caller reports, not the store
}

void TestRegistryStore::fullDiskRaisesAndKeepsTheOldStore()
{
    IsolatedProcess process;
    // The first save creates the file whose exact bytes are kept in old for the final comparison.
    reg_SaveSettingString(kKey, QStringLiteral("Server"), QStringLiteral("pbx"));
    QFile before(process.storeFile());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // A file size limit makes writes past it fail, as a full disk would (also for root).
    rlimit previous{};
    // The present limit is saved so it can be restored whatever the save does.
    getrlimit(RLIMIT_FSIZE, &previous);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it makes
    // the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only 8 bytes of growth are allowed, while the 4000-character TraceFileName value needs far
    // more, so the rewrite must fail partway.
    small.rlim_cur = old.size() + 8;
    setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
        reg_SaveSettingString(kKey, QStringLiteral("TraceFileName"), QString(4000, u'x'));
    } catch (const MorvekError&) {
        raised = true;
    }
    // Limit and handler are restored before any QVERIFY, because a failing QVERIFY returns at once
    // and would leave the small limit in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(raised);
    QFile after(process.storeFile());
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Byte-for-byte equality means the failed save neither truncated nor partly overwrote the old
    // file.
    QCOMPARE(after.readAll(), old);
}

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "TestRegistryStore.moc"
