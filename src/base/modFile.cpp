#include "modFile.h"

#include "MorvekError.h"

#include <QFile>
#include <QFileInfo>

QByteArray AllocString(qsizetype n)
{
    if (n < 0)
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Invalid procedure call or argument"));
    return QByteArray(n, Qt::Uninitialized);
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool DirExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir();
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw MorvekError(MorvekError::FileNotFound, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
    QByteArray content = AllocString(file.size());
    const qint64 read = file.read(content.data(), content.size());
    if (read < 0)
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
    content.truncate(read);
    return content;
}
