// A program for the call actions' tests: it writes the arguments it was given, as a JSON object
// {"arguments": [...], "atOnce": n}, to a file of its own (its process id) in the folder named by
// ARGV_RECORDER_OUT, or else to the file named by its first argument. What else it does comes from
// its environment:
//   ARGV_RECORDER_RUNNING  a folder where it stands while it runs; atOnce counts who stood there with it
//   ARGV_RECORDER_HOLD     a file it waits for before it ends
//   ARGV_RECORDER_HANG     "1": it never ends by itself
//   ARGV_RECORDER_STDERR   text written to its error output
//   ARGV_RECORDER_EXIT     its exit code
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString pid = QString::number(QCoreApplication::applicationPid());

    const QString running = qEnvironmentVariable("ARGV_RECORDER_RUNNING");
    int atOnce = 0;
    if (!running.isEmpty()) {
        QFile here(QDir(running).filePath(pid));
        if (!here.open(QIODevice::WriteOnly))
            return 120;
        here.close();
        atOnce = static_cast<int>(QDir(running).entryList(QDir::Files).size());
    }

    const QString out = qEnvironmentVariable("ARGV_RECORDER_OUT");
    const QString target = !out.isEmpty() ? QDir(out).filePath(pid + QStringLiteral(".json")) : arguments.value(0);
    if (target.isEmpty())
        return 121;
    const QJsonObject record{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                             {QStringLiteral("atOnce"), atOnce}};
    // Written beside and renamed, so that a reader never sees half of it.
    {
        QFile file(target + QStringLiteral(".part"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(record).toJson()) < 0)
            return 122;
    }
    QFile::remove(target);
    if (!QFile::rename(target + QStringLiteral(".part"), target))
        return 123;

    const QString hold = qEnvironmentVariable("ARGV_RECORDER_HOLD");
    while (!hold.isEmpty() && !QFileInfo::exists(hold))
        QThread::msleep(10);
    if (qEnvironmentVariable("ARGV_RECORDER_HANG") == QLatin1String("1")) {
        for (;;)
            QThread::sleep(1);
    }
    if (!running.isEmpty())
        QFile::remove(QDir(running).filePath(pid));

    const QByteArray errors = qgetenv("ARGV_RECORDER_STDERR");
    if (!errors.isEmpty()) {
        std::fwrite(errors.constData(), 1, static_cast<size_t>(errors.size()), stderr);
        std::fflush(stderr);
    }
    return qEnvironmentVariableIntValue("ARGV_RECORDER_EXIT");
}
