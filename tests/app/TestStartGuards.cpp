// The start of the real program against what another local user, or a broken file, can put in
// its way: a settings store that is no regular file or far too big, and a planted instance lock.
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMonitor = QStringLiteral(MORVEK_MONITOR_PATH);

QProcessEnvironment isolated(const QTemporaryDir& dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("VOVOZARURA"), dir.filePath(QStringLiteral("private")));
    for (const char* folder : {"home/Documents", "config/Morvek", "private"})
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    return environment;
}

} // namespace

class TestStartGuards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsStoreThatIsNoFile_data();
    void settingsStoreThatIsNoFile();
    void lockOfAnotherUserIsNotTrusted();
};

void TestStartGuards::settingsStoreThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a FIFO") << "fifo"
                            << "is no regular file";
    QTest::newRow("a file of 56 MB") << "huge"
                                     << "more than a settings file can";
}

void TestStartGuards::settingsStoreThatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QProcessEnvironment environment = isolated(dir);
    const QString store = dir.filePath(QStringLiteral("config/Morvek/registry.ini"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    } else {
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray lines = QByteArray("[Settings]\nName=Value\n").repeated(2500);
        for (int i = 0; i < 1000; ++i)
            file.write(lines);
    }
    QProcess monitor;
    monitor.setProcessEnvironment(environment);
    monitor.start(kMonitor, {QStringLiteral("--get"), QStringLiteral("NetworkPort")});
    // No hang and no word-less wait: the default, and why.
    QVERIFY2(monitor.waitForFinished(10000), "the start hangs");
    QCOMPARE(QString::fromLocal8Bit(monitor.readAllStandardOutput()).trimmed(), QStringLiteral("1960"));
    const QString error = QString::fromLocal8Bit(monitor.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY(QFileInfo(store).exists()); // left as it is
}

void TestStartGuards::lockOfAnotherUserIsNotTrusted()
{
    if (::getuid() != 0)
        QSKIP("planting files of another user needs root");
    QTemporaryDir dir;
    QProcessEnvironment environment = isolated(dir);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Another user has taken the shared temporary folder's places: Qt's runtime folder of this
    // user, and the lock a monitor would fall back to, held by a live process of the right name.
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(shared));
    QFile::setPermissions(shared, QFileDevice::Permissions(0x7777));
    environment.insert(QStringLiteral("TMPDIR"), shared);
    const QString theirs = shared + QStringLiteral("/runtime-root");
    QVERIFY(QDir().mkpath(theirs));
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const QString sleeper = dir.filePath(QStringLiteral("morvek-tapi-monitor"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), sleeper));
    QProcess holder;
    holder.start(sleeper, {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    for (const QString& folder : {shared, theirs}) {
        const QString lock = folder + QStringLiteral("/MorvekTapiMonitor.lock");
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(holder.processId()) + "\nmorvek-tapi-monitor\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        file.close();
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    }

    QProcess monitor;
    monitor.setProcessEnvironment(environment);
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(kMonitor, {QStringLiteral("--headless")});
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += monitor.readAll()).contains("TapiMonitor:LoadInstances") ||
                                 monitor.state() == QProcess::NotRunning,
                             20000);
    output += monitor.readAll();
    QVERIFY2(!output.contains("runs already"), output.constData());
    QVERIFY2(output.contains("TapiMonitor:LoadInstances"), output.constData());
    monitor.terminate();
    QVERIFY(monitor.waitForFinished(15000));
    holder.kill();
    holder.waitForFinished();
    // The lock was kept in a folder of the user's own, open to no one else.
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(shared + QStringLiteral("/morvek-0")).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0700);
    QCOMPARE(info.st_uid, 0u);
}

QTEST_GUILESS_MAIN(TestStartGuards)
#include "TestStartGuards.moc"
