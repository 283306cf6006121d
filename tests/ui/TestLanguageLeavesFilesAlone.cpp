// What other programs and peers read does not change with the user's language: the same calls,
// played once with an English and once with a German desktop (each in a process of its own,
// started with that LANG, with the windows and the catalogue installed as the program does),
// leave the same calls file, phone book, log and bytes on the LAN wire.
#include "CallTableModel.h"
#include "Languages.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "clsNetServer.h"
#include "clsSettings.h"
#include "frmCallTable.h"
#include "modHelper.h"
#include "modWindow.h"
#include "mvkghlp.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>

namespace {

const QString kScenario = QStringLiteral("--scenario");

void setting(const QString& name, const QString& value)
{
    reg_SaveSettingString(clsSettings::kKeyPath, name, value);
}

// Everything the peer is sent, until it has been quiet for a while.
QByteArray drain(QTcpSocket& peer)
{
    QByteArray received;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 500) {
        QTest::qWait(20);
        if (peer.bytesAvailable() > 0) {
            received += peer.readAll();
            quiet.restart();
        }
    }
    return received;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One run of the calls, in the language that the process's environment gives; the files and the
// wire's bytes are left in the folder given. Answers the language installed on standard output.
int playScenario(const QString& folder)
{
    Languages::Install();
    QDir().mkpath(folder);
    {
        MonitorFixture f;
        setting(QStringLiteral("SaveCallsToFile"), QStringLiteral("1"));
        setting(QStringLiteral("FileSaveCalls"), folder + QStringLiteral("/Calls.TXT"));
        setting(QStringLiteral("IDFile"), folder + QStringLiteral("/PhoneBook.TXT"));
        setting(QStringLiteral("TraceFile"), QStringLiteral("1"));
        setting(QStringLiteral("TraceFileName"), folder + QStringLiteral("/Trace.LOG"));
        setting(QStringLiteral("UseNetwork"), QStringLiteral("1"));
        setting(QStringLiteral("IsServer"), QStringLiteral("1"));
        setting(QStringLiteral("NetworkPort"), QStringLiteral("0"));
        setting(QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
        // The notifications write no file and send nothing on the LAN; their answer from the bus
        // would come at a moment of its own among the log lines.
        f.desktop = Composition::Desktop::None;
        CallTableHost host;
        f.start(false, &host);
        host.SetMonitor(&f.monitor());
        f.monitor().ShowCallTable();
        frmCallTable& window = *host.Window();

        auto& server = *dynamic_cast<clsNetServer*>(f.monitor().Network());
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, server.Transport().ListeningPort());
        if (!peer.waitForConnected(5000) || !QTest::qWaitFor([&] { return server.ClientCount() == 1; }, 5000))
            return 2;

        TestClock& clock = f.process.clock;
        SimExchange& exchange = f.exchange();
        // An answered call from an unknown number, which the user then names in the call table.
        qint32 call = exchange.Offer(0);
        exchange.CallerId(call, QStringLiteral("+49 30 98765432"), QString());
        clock.Advance(4);
        exchange.State(call, ls_Connected);
        clock.Advance(65);
        exchange.State(call, ls_Disconnected);
        modWindow::SetInputBox([](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("Marianne Schneider"));
        });
        window.EditNamesInfo(true);
        modWindow::SetInputBox({});
        // A missed call, and one the user makes.
        clock.Advance(300);
        call = exchange.Offer(1);
        exchange.CallerId(call, QStringLiteral("0301234567"), QStringLiteral("Anna Berg"));
        clock.Advance(20);
        exchange.State(call, ls_Disconnected);
        clock.Advance(60);
        call = exchange.DialOut(0, QStringLiteral("0401112223"));
        clock.Advance(5);
        exchange.State(call, ls_Connected);
        clock.Advance(30);
        exchange.State(call, ls_Disconnected);

        const QString menu = window.Action(QStringLiteral("call"))->text();
        const QByteArray wire = drain(peer);
        f.stop();
        host.Unload();
        if (!writeFile(folder + QStringLiteral("/wire.bin"), wire))
            return 3;
        // The monitor's own files (the log among them), as they are.
        const QString own = modHelper::PrivateFolder();
        QDir().mkpath(folder + QStringLiteral("/private"));
        for (const QString& name : QDir(own).entryList(QDir::Files))
            QFile::copy(own + name, folder + QStringLiteral("/private/") + name);
        // The windows spoke the language: a menu entry says so, and a count reads in its plural form.
        const QString queued = QCoreApplication::translate("frmCallTable", "%1, %n events queued", nullptr, 1);
        std::fputs(
            qPrintable(QStringLiteral("language=%1 menu=%2 count=%3\n").arg(Languages::Installed(), menu, queued)),
            stdout);
    }
    return 0;
}

// A file's bytes with what differs between any two runs made alike: the call IDs (new GUIDs each
// run, numbered here in the order they first occur) and the folders of the run.
QByteArray comparable(QByteArray bytes, const QByteArray& folder)
{
    bytes.replace(folder, "<folder>");
    static const QRegularExpression temporary(QStringLiteral("/[^ ]*/TestLanguageLeavesFilesAlone-[^/]+/"));
    bytes = QString::fromLatin1(bytes).replace(temporary, QStringLiteral("<temporary>/")).toLatin1();
    static const QRegularExpression guid(
        QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
    QString text = QString::fromLatin1(bytes); // byte for byte
    QStringList seen;
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : guid.globalMatch(text)) {
        if (!seen.contains(match.captured()))
            seen << match.captured();
        result += text.mid(from, match.capturedStart() - from) +
                  QStringLiteral("{GUID-%1}").arg(seen.indexOf(match.captured()));
        from = match.capturedEnd();
    }
    result += text.mid(from);
    return result.toLatin1();
}

} // namespace

class TestLanguageLeavesFilesAlone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameBytesInEveryLanguage();

private:
    QString run(const QString& folder, const QString& lang, const QString& language);
};

QString TestLanguageLeavesFilesAlone::run(const QString& folder, const QString& lang, const QString& language)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), lang);
    environment.insert(QStringLiteral("LC_ALL"), lang);
    environment.insert(QStringLiteral("LC_MESSAGES"), lang);
    environment.insert(QStringLiteral("LANGUAGE"), language);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {kScenario, folder});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("failed: %1").arg(process.exitCode());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void TestLanguageLeavesFilesAlone::sameBytesInEveryLanguage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString english = dir.filePath(QStringLiteral("english"));
    const QString german = dir.filePath(QStringLiteral("german"));
    QCOMPARE(run(english, QStringLiteral("C.UTF-8"), QString()),
             QStringLiteral("language= menu=&Call remote number count=%1, 1 event queued"));
    QCOMPARE(run(german, QStringLiteral("de_DE.UTF-8"), QStringLiteral("de")),
             QStringLiteral("language=de menu=Gegenstelle &anrufen count=%1, 1 Ereignis wartet"));

    QStringList files;
    for (QDirIterator it(english, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(english).relativeFilePath(it.next());
    files.sort();
    QStringList germanFiles;
    for (QDirIterator it(german, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        germanFiles << QDir(german).relativeFilePath(it.next());
    germanFiles.sort();
    QCOMPARE(germanFiles, files);
    for (const QString& needed : {QStringLiteral("Calls.TXT"), QStringLiteral("PhoneBook.TXT"),
                                  QStringLiteral("Trace.LOG"), QStringLiteral("wire.bin")})
        QVERIFY2(files.contains(needed), qPrintable(files.join(u' ')));

    qInfo("compared: %s", qPrintable(files.join(u' ')));
    for (const QString& file : std::as_const(files)) {
        QByteArray one = ReadFileOrEmpty(english + u'/' + file);
        QByteArray other = ReadFileOrEmpty(german + u'/' + file);
        if (file == QLatin1String("Trace.LOG")) {
            // Each log line begins with the date in the desktop's short form, as it always has:
            // the rest of the line is the program's own.
            static const QRegularExpression stamp(QStringLiteral("(^|\\n)[^\\r\\n]*?\\d\\d:\\d\\d:\\d\\d "));
            one = QString::fromLatin1(one).replace(stamp, QStringLiteral("\\1<time> ")).toLatin1();
            other = QString::fromLatin1(other).replace(stamp, QStringLiteral("\\1<time> ")).toLatin1();
            QCOMPARE(other.count("<time> "), one.count("\r\n"));
        }
        QVERIFY2(!one.isEmpty(), qPrintable(file));
        QCOMPARE(comparable(other, QFile::encodeName(german)), comparable(one, QFile::encodeName(english)));
    }
    // The calls are really there: three calls, the name the user gave, and frames for each.
    const QByteArray calls = ReadFileOrEmpty(english + QStringLiteral("/Calls.TXT"));
    QCOMPARE(calls.count("\r\n"), 3);
    QVERIFY(ReadFileOrEmpty(english + QStringLiteral("/PhoneBook.TXT")).contains("Marianne Schneider"));
    QVERIFY(ReadFileOrEmpty(english + QStringLiteral("/wire.bin")).contains("Marianne Schneider"));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == kScenario)
        return playScenario(QString::fromLocal8Bit(argv[2]));
    TestLanguageLeavesFilesAlone test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestLanguageLeavesFilesAlone.moc"
