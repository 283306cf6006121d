#include "modMain.h"

#include "LineEventAdapter.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modMain {

namespace {

const QByteArray kActivate = "activate\n";
const QByteArray kExport = "export\n";
std::function<void()> g_activate;
std::function<void()> g_export;
std::function<void()> g_stopForRestart;

struct InstanceLock
{
    std::unique_ptr<QLockFile> file;
    std::unique_ptr<QLocalServer> server;
};

InstanceLock& instanceLock()
{
    static InstanceLock lock;
    return lock;
}

// A folder that only this user can write to: no other local user can then plant a lock or a
// socket that keeps the monitor from starting.
bool isOwnFolder(const QString& folder, mode_t forbidden)
{
    struct stat info = {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & forbidden) == 0;
}

// The folder made for us if need be, 0700; one of that name that someone else owns or may write is
// never used.
QString ownFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    if (!QFileInfo::exists(folder))
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isOwnFolder(folder, 077) ? folder : QString();
}

QString runtimeFolder()
{
    // The session's runtime folder when it is one: set, ours and written by nobody else.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isOwnFolder(runtime, 022))
        return runtime;
    // Else a folder of our own in the temporary folder, else in the cache folder.
    QString folder = ownFolder(QDir::tempPath() + QStringLiteral("/morvek-%1").arg(::getuid()));
    if (folder.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            folder = ownFolder(cache + QStringLiteral("/morvek-runtime"));
    }
    return folder;
}

void listenForActivation()
{
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(InstanceSocketPath()); // left by a monitor that died
    if (!server->listen(InstanceSocketPath()))
        return;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [raw = server.get()] {
        while (QLocalSocket* peer = raw->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                if (!peer->canReadLine())
                    return;
                const QByteArray request = peer->readLine(64);
                if (request == kActivate && g_activate)
                    g_activate();
                else if (request == kExport && g_export)
                    g_export();
                peer->disconnectFromServer();
            });
        }
    });
    instanceLock().server = std::move(server);
}

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

QString InstanceSocketPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + modGlobals::kAppTitle;
}

bool IsAlreadyRunning()
{
    // The runtime of the development environment has no instance flag to ask: never running.
    if (modHelper::IsDevelopmentRun())
        return false;
    if (InstanceSocketPath().isEmpty()) {
        modLog::WriteLogQuietly(QStringLiteral("No folder that only this user can write to holds the instance lock; "
                                               "a second start is not detected"));
        return false;
    }
    auto lockFile = std::make_unique<QLockFile>(InstanceSocketPath() + QStringLiteral(".lock"));
    lockFile->setStaleLockTime(0); // only a lock of a live process counts
    if (!lockFile->tryLock(0))
        return lockFile->error() == QLockFile::LockFailedError;
    instanceLock().file = std::move(lockFile);
    listenForActivation();
    return false;
}

namespace {

void askPreviousInstance(const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketPath());
    if (!socket.waitForConnected(2000))
        return;
    socket.write(request);
    socket.waitForBytesWritten(2000);
    socket.waitForDisconnected(2000);
}

} // namespace

void ActivatePreviousInstance(const QString&)
{
    askPreviousInstance(kActivate);
}

void AskPreviousInstanceToExport()
{
    askPreviousInstance(kExport);
}

bool HoldsInstanceLock()
{
    return instanceLock().file != nullptr;
}

void ReleaseInstanceLock()
{
    InstanceLock& lock = instanceLock();
    if (lock.server) {
        lock.server->close();
        lock.server.reset();
    }
    lock.file.reset(); // unlocks and removes the lock file
}

QStringList RestartArguments(const QStringList& arguments)
{
    QStringList result;
    for (QString argument : arguments) {
        argument.remove(QStringLiteral("/restart"), Qt::CaseInsensitive);
        if (!argument.trimmed().isEmpty())
            result << argument;
    }
    return result;
}

namespace {
std::function<void()> g_restartHook;
QString g_demoFolder; // the demo's folder while this process plays the demo
} // namespace

void SetRestartHook(std::function<void()> hook)
{
    g_restartHook = std::move(hook);
}

void OnActivation(std::function<void()> handler)
{
    g_activate = std::move(handler);
}

void OnExportRequest(std::function<void()> handler)
{
    g_export = std::move(handler);
}

void OnRestart(std::function<void()> stopMonitor)
{
    g_stopForRestart = std::move(stopMonitor);
}

QProcessEnvironment RestartEnvironment(QProcessEnvironment environment)
{
    environment.insert(QString::fromLatin1(kStartMinimizedVariable), QStringLiteral("1"));
    // A demo goes on where it was: the user's calls, names, layouts and settings stay.
    if (!g_demoFolder.isEmpty())
        environment.insert(QString::fromLatin1(kDemoGoesOnVariable), g_demoFolder);
    return environment;
}

void RestartProgram()
{
    if (g_restartHook) {
        g_restartHook();
        return;
    }
    const QStringList arguments = RestartArguments(QCoreApplication::arguments().mid(1));
    const QString program = QCoreApplication::applicationFilePath();
    const QProcessEnvironment environment = RestartEnvironment(QProcessEnvironment::systemEnvironment());
    try {
        if (g_stopForRestart)
            g_stopForRestart();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("modMain:Restart"));
    }
    ReleaseInstanceLock();
    try {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(environment);
        process.startDetached();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("modMain:Restart"));
    }
    QCoreApplication::quit();
}

void OnStopSignal(std::function<void()> handler)
{
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, handler = std::move(handler)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        handler();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QString DemoFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QStringLiteral("/morvek-tapi-monitor-demo");
}

QString PrepareDemo()
{
    const QString folder = DemoFolder();
    if (folder.isEmpty())
        return {};
    // Only the restart of a running demo names the folder to go on in; taken once, so that
    // nothing this process starts inherits it.
    const QString goesOn = qEnvironmentVariable(kDemoGoesOnVariable);
    qunsetenv(kDemoGoesOnVariable);
    const QFileInfo info(folder);
    const bool keep = goesOn == folder && info.isDir() && !info.isSymLink();
    if (!keep) {
        // A new demo starts from the same files; a link put in the folder's place is removed, never followed.
        if (info.isSymLink())
            QFile::remove(folder);
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder))
            return {};
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::copy(QStringLiteral(":/scenarios/demo.phonebook"), folder + QStringLiteral("/LMPhone.TXT"));
        QFile::setPermissions(folder + QStringLiteral("/LMPhone.TXT"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qputenv("VOVOZARURA", QFile::encodeName(folder));
    mvkghlp::SetStoreFile(folder + QStringLiteral("/registry.ini"));
    if (!keep) {
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("Provider"), QStringLiteral("sim"));
        // A call back from the table is answered after a few rings.
        reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("AnswerDialledAfter"), QStringLiteral("3"));
        reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line 3"), QStringLiteral("1"));
    }
    g_demoFolder = folder;
    return folder;
}

bool PlayDemo(TapiMonitor& monitor)
{
    auto* provider = monitor.Host() ? dynamic_cast<SimLineProvider*>(monitor.Host()->Provider()) : nullptr;
    if (!provider)
        return false;
    QFile script(QStringLiteral(":/scenarios/demo.scenario"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    provider->Play(QString::fromUtf8(script.readAll()));
    return true;
}

} // namespace modMain
