#include "mvkghlp.h"

#include "MorvekError.h"
#include "modLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <memory>

namespace {

std::function<void(const QString&, const QString&)>& writeWatcher()
{
    static std::function<void(const QString&, const QString&)> watcher;
    return watcher;
}

} // namespace

namespace {

const QString kSource = QStringLiteral("mvkghlp");
const QString kReportName = QStringLiteral("Registry:Open");

struct Store
{
    QString configuredPath;
    std::unique_ptr<QSettings> settings;
    bool unusable = false; // the file exists but cannot be read: never overwrite it
};

Store& store()
{
    static Store instance;
    return instance;
}

QString defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Morvek/registry.ini");
}

// QSettings treats '/' and '\' in a name as group separators; escape them (and the escape
// character) so that any value name, a line's device name for example, stays one name.
QString encodeName(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("%00");
    QString encoded;
    encoded.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            encoded += QLatin1String("%25");
        else if (c == u'/')
            encoded += QLatin1String("%2F");
        else if (c == u'\\')
            encoded += QLatin1String("%5C");
        else
            encoded += c;
    }
    return encoded;
}

QString decodeName(const QString& key)
{
    if (key == QLatin1String("%00"))
        return {};
    QString name = key;
    name.replace(QLatin1String("%2F"), QLatin1String("/"), Qt::CaseInsensitive);
    name.replace(QLatin1String("%5C"), QLatin1String("\\"), Qt::CaseInsensitive);
    name.replace(QLatin1String("%25"), QLatin1String("%"));
    return name;
}

// An INI file that QSettings wrote (or a person edited sensibly): UTF-8 text without NUL bytes
// whose lines are blank, comments, [sections] or key=value pairs. QSettings itself accepts any
// garbage and would rewrite it, losing whatever it held.
bool looksLikeIni(const QByteArray& content)
{
    if (content.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(content);
    if (decoder.hasError())
        return false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue;
        if (line.indexOf(u'=') > 0)
            continue;
        return false;
    }
    return true;
}

void reportOpenFailure(const QString& description)
{
    modLog::ReportError(kReportName, ErrorInfo{MorvekError::PathFileAccessError, kSource, description});
}

QSettings& open()
{
    Store& s = store();
    if (s.settings)
        return *s.settings;

    const QString path = s.configuredPath.isEmpty() ? defaultStoreFile() : s.configuredPath;
    s.unusable = false;
    const QFileInfo info(path);
    // A settings file is some kilobytes; a FIFO or a device would hang the start, a huge file
    // would fill the memory.
    constexpr qint64 kMostBytes = 4 * 1024 * 1024;
    const bool avoided = info.exists() && !info.isDir() && (!info.isFile() || info.size() > kMostBytes);
    if (avoided) {
        s.unusable = true;
        reportOpenFailure(!info.isFile()
                              ? QStringLiteral("The settings store %1 is no regular file; it is left as it "
                                               "is and the defaults are used")
                                    .arg(path)
                              : QStringLiteral("The settings store %1 holds %2 bytes, more than a settings "
                                               "file can (%3); it is left as it is and the defaults are used")
                                    .arg(path)
                                    .arg(info.size())
                                    .arg(kMostBytes));
    } else if (info.exists()) {
        QFile file(path);
        if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
            s.unusable = true;
            reportOpenFailure(QStringLiteral("The settings store %1 cannot be read; the defaults are used").arg(path));
        } else if (!looksLikeIni(file.readAll())) {
            file.close();
            const QString aside = path + QStringLiteral(".damaged");
            QFile::remove(aside);
            if (QFile::rename(path, aside)) {
                reportOpenFailure(QStringLiteral("The settings store %1 is damaged; it was moved to %2 and the "
                                                 "defaults are used")
                                      .arg(path, aside));
            } else {
                s.unusable = true;
                reportOpenFailure(
                    QStringLiteral("The settings store %1 is damaged and cannot be moved aside; the defaults are used")
                        .arg(path));
            }
        }
    }
    // An avoided file is not even opened by QSettings: it reads nothing in its place.
    s.settings = std::make_unique<QSettings>(avoided ? QStringLiteral("/dev/null") : path, QSettings::IniFormat);
    return *s.settings;
}

// The stored spelling of a key path, matching each segment without regard to case; segments
// that do not exist yet keep the caller's spelling. found says whether the whole path exists.
QString resolveGroup(QSettings& settings, const QString& keyPath, bool& found)
{
    found = true;
    const QStringList segments = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList resolved;
    for (const QString& segment : segments) {
        const QString wanted = encodeName(segment);
        QString match;
        if (found) {
            const QStringList children = settings.childGroups();
            for (const QString& child : children) {
                if (child.compare(wanted, Qt::CaseInsensitive) == 0) {
                    match = child;
                    break;
                }
            }
        }
        if (match.isEmpty()) {
            found = false;
            match = wanted;
        }
        resolved << match;
        settings.beginGroup(match);
    }
    for (qsizetype i = 0; i < segments.size(); ++i)
        settings.endGroup();
    return resolved.join(QLatin1Char('/'));
}

// The full QSettings key of a value: its stored spelling when it exists, else the caller's.
QString resolveKey(QSettings& settings, const QString& keyPath, const QString& valueName, bool& found)
{
    const QString group = resolveGroup(settings, keyPath, found);
    const QString wanted = encodeName(valueName);
    QString key = wanted;
    bool keyFound = false;
    if (found) {
        settings.beginGroup(group);
        const QStringList keys = settings.childKeys();
        settings.endGroup();
        for (const QString& existing : keys) {
            if (existing.compare(wanted, Qt::CaseInsensitive) == 0) {
                key = existing;
                keyFound = true;
                break;
            }
        }
    }
    found = found && keyFound;
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

void commit(QSettings& settings, const QString& what)
{
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        const QString path = settings.fileName();
        store().settings.reset(); // a later operation opens the store afresh
        throw MorvekError(MorvekError::PathFileAccessError, kSource,
                          QStringLiteral("Path/File access error: %1 cannot be stored in %2").arg(what, path));
    }
}

void refuseUnusable(const QString& what)
{
    if (store().unusable)
        throw MorvekError(
            MorvekError::PathFileAccessError, kSource,
            QStringLiteral("Path/File access error: %1 cannot be stored in %2, which cannot be read")
                .arg(what, store().configuredPath.isEmpty() ? defaultStoreFile() : store().configuredPath));
}

} // namespace

QString reg_GetSettingString(const QString& pStrKeyPath, const QString& pStrValueName, const QString& pStrDefault)
{
    QSettings& settings = open();
    if (store().unusable)
        return pStrDefault;
    bool found = false;
    const QString key = resolveKey(settings, pStrKeyPath, pStrValueName, found);
    if (!found)
        return pStrDefault;
    const QVariant value = settings.value(key);
    // A hand-edited value with commas comes back as a list; it is still one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

void reg_SaveSettingString(const QString& pStrKeyPath, const QString& pStrValueName, const QString& pStrText)
{
    QSettings& settings = open();
    const QString what = pStrKeyPath + QLatin1Char('\\') + pStrValueName;
    refuseUnusable(what);
    bool found = false;
    const QString key = resolveKey(settings, pStrKeyPath, pStrValueName, found);
    settings.setValue(key, pStrText);
    commit(settings, what);
    if (writeWatcher())
        writeWatcher()(pStrKeyPath, pStrValueName);
}

QStringList reg_GetValueNames(const QString& pStrKeyPath)
{
    QSettings& settings = open();
    if (store().unusable)
        return {};
    bool found = false;
    const QString group = resolveGroup(settings, pStrKeyPath, found);
    if (!found)
        return {};
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    QStringList names;
    for (const QString& key : keys)
        names << decodeName(key);
    return names;
}

void reg_DeleteKey(const QString& pStrKeyPath, const QString& pStrValueName)
{
    QSettings& settings = open();
    const QString what = pStrKeyPath + QLatin1Char('\\') + pStrValueName;
    refuseUnusable(what);
    bool found = false;
    const QString key = resolveKey(settings, pStrKeyPath, pStrValueName, found);
    if (!found)
        return;
    settings.remove(key);
    commit(settings, what);
}

namespace mvkghlp {

QString StoreFile()
{
    const Store& s = store();
    return s.configuredPath.isEmpty() ? defaultStoreFile() : s.configuredPath;
}

void SetWriteWatcher(std::function<void(const QString& keyPath, const QString& valueName)> watcher)
{
    writeWatcher() = std::move(watcher);
}

void SetStoreFile(const QString& path)
{
    Store& s = store();
    s.configuredPath = path;
    s.settings.reset();
    s.unusable = false;
}

} // namespace mvkghlp
