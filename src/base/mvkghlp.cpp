/*
 * Keeps the per-user store of text values in one INI file through a single, lazily opened
 * QSettings that uses its own INI format, whose reader takes each value as the whole rest of its
 * line. open() checks the file each time it makes the QSettings. A file that is not a regular
 * file, is too large or cannot be read is reported and marks the store unusable; a file that fails
 * the INI shape test is reported and moved aside, so the store starts empty. Each reg_ function
 * goes through open() first. On an unusable store, reads give the default or nothing, and writes
 * and deletes throw before touching it. Key path segments and value names are matched without
 * regard to case against their stored spelling. Each write or delete is synced at once, and a
 * failed sync drops the QSettings so that the next call reopens the file.
 */
#include "mvkghlp.h"

#include "MorvekError.h"
#include "modLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cctype>
#include <memory>

namespace {

// Held in a function-local static that is built on first use; it stays empty until
// mvkghlp::SetWriteWatcher sets it, and reg_SaveSettingString calls it only when set.
std::function<void(const QString&, const QString&)>& writeWatcher()
{
    static std::function<void(const QString&, const QString&)> watcher;
    return watcher;
}

} // namespace

namespace {

const QString kSource = QStringLiteral("mvkghlp");
const QString kReportName = QStringLiteral("Registry:Open");

// The process-wide state of the store. An empty configuredPath means the default file. settings is
// made by open() and reset by SetStoreFile or a failed commit, which makes the next call reopen
// and recheck the file.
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

// Used whenever configuredPath is empty, both for opening and in error texts.
QString defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Morvek/registry.ini");
}

// QSettings treats '/' and '\' in a name as group separators; escape them (and the escape
// character) so that any value name, a line's device name for example, stays one name.
QString encodeName(const QString& name)
{
    // An empty name becomes %00. No non-empty name can encode to that, because a literal '%' is
    // always written as %25; decodeName maps it back.
    if (name.isEmpty())
        return QStringLiteral("%00");
    QString encoded;
    encoded.reserve(name.size());
    // Example: a/b%c becomes a%2Fb%25c.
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
    // %25 is undone last, so that "%252F" (an encoded "%2F") becomes "%2F" again and not "/".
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
    // NUL bytes are refused outright; the UTF-8 decoder would take them without an error.
    if (content.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(content);
    // Text that is not valid UTF-8 makes the file count as damaged.
    if (decoder.hasError())
        return false;
    // trimmed() also drops the '\r' of CRLF lines. An empty file splits into one empty line and so
    // passes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue;
        // The key before '=' must be non-empty: a line starting with '=' fails, like any line of
        // another shape.
        if (line.indexOf(u'=') > 0)
            continue;
        return false;
    }
    return true;
}

// The store file is an INI file as QSettings writes it, read and written by our own functions:
// QSettings' INI reading takes an unquoted ';' for the start of a comment and an unquoted ','
// for a list separator, so a hand-written account "<sip:4711@pbx>;regint=600" lost its
// parameters and "alsa,null" became "alsa, null", and the next write stored the cut text. Here
// a value is the whole rest of its line: what the user wrote is what is read. Quoting and
// QSettings' escapes are still understood, so files written before read as they did.

// Key names as QSettings escapes them: '/' as '\', other characters outside [A-Za-z0-9_-.] as
// %XX or %UXXXX.
QString unescapedKey(const QString& key)
{
    // Example: a%20b\c reads as "a b/c". A %U escape takes four hex digits: %U0041 gives "A".
    QString result;
    result.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c == u'\\') {
            result += u'/';
            continue;
        }
        // At least two characters must follow the '%'. A '%' too near the end, or one followed by
        // non-hex characters, is kept as it is.
        if (c == u'%' && i + 2 < key.size()) {
            const bool wide = key[i + 1] == u'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype first = wide ? i + 2 : i + 1;
            bool ok = false;
            const ushort code = first + digits <= key.size() ? key.mid(first, digits).toUShort(&ok, 16) : 0;
            if (ok) {
                result += QChar(code);
                i = first + digits - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// The inverse of unescapedKey. Example: "a b" is written as a%20b, and an encoded name %2F as
// %252F.
QByteArray escapedKey(const QString& key)
{
    QByteArray result;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == u'/')
            result += '\\';
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                 u == u'-' || u == u'.')
            result += char(u);
        else if (u <= 0xFF)
            result += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            result += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
    }
    return result;
}

// QSettings' escapes (\\, \", \n, \xHH, ...) are undone; every other character is itself.
QString unescapedValue(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone backslash at the very end is kept as a backslash.
        if (c != u'\\' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case u'a':
            result += u'\a';
            break;
        case u'b':
            result += u'\b';
            break;
        case u'f':
            result += u'\f';
            break;
        case u'n':
            result += u'\n';
            break;
        case u'r':
            result += u'\r';
            break;
        case u't':
            result += u'\t';
            break;
        case u'v':
            result += u'\v';
            break;
        // \x takes up to four hex digits, which matches the four-digit form writtenValue produces.
        // Example: \x0009 is a tab.
        case u'x': {
            qsizetype end = i + 1;
            while (end < text.size() && end < i + 5 && isxdigit(text[end].toLatin1()))
                ++end;
            result += QChar(text.mid(i + 1, end - i - 1).toUShort(nullptr, 16));
            i = end - 1;
            break;
        }
        default:
            // An octal escape takes up to three digits, starting with the one after the backslash.
            // Example: \101 gives "A".
            if (next >= u'0' && next <= u'7') {
                qsizetype end = i;
                while (end < text.size() && end < i + 3 && text[end] >= u'0' && text[end] <= u'7')
                    ++end;
                result += QChar(text.mid(i, end - i).toUShort(nullptr, 8));
                i = end - 1;
            } else {
                result += next; // \\, \", \' and anything else stand for themselves
            }
        }
    }
    return result;
}

QString readValue(const QString& raw)
{
    const QString text = raw.trimmed();
    // Quoted as a whole: the quotes keep blanks at either end.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        bool escaped = false;
        bool closesEarly = false;
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            if (escaped)
                escaped = false;
            else if (text[i] == u'\\')
                escaped = true;
            else if (text[i] == u'"')
                closesEarly = true;
        }
        if (!closesEarly && !escaped)
            return unescapedValue(QStringView(text).sliced(1, text.size() - 2));
    }
    // A value written as '@@...' stands for one that began with '@', so one '@' is dropped. Any
    // other leading '@', such as the @Variant(...) form of QSettings, stays part of the text.
    if (text.startsWith(QLatin1String("@@")))
        return unescapedValue(QStringView(text).sliced(1));
    return unescapedValue(text);
}

// The inverse of readValue: backslashes, quotes and control characters are escaped, so a value
// never spans lines. Example: "a;b,c" is written unchanged and read back whole, and " x" is
// written as " x" in quotes.
QByteArray writtenValue(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + 2);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'"':
            escaped += QLatin1String("\\\"");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            // Other control characters and DEL are written as \x with four hex digits, which
            // unescapedValue reads back.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    // Blanks at either end only survive in quotes; a leading '@' would be taken for a type.
    if (value.startsWith(u'@'))
        escaped.prepend(u'@');
    // A value that itself starts and ends with '"' is wrapped again, or readValue would strip its
    // quotes. Example: "q" in quotes becomes "\"q\"" on the line and reads back as "q" in quotes.
    if (value != value.trimmed() || (value.startsWith(u'"') && value.endsWith(u'"')))
        escaped = u'"' + escaped + u'"';
    return escaped.toUtf8();
}

// Registered as the read function of the format. It fills the flat map with section/key entries;
// General and keys before any section go to the top level.
bool readStore(QIODevice& device, QSettings::SettingsMap& map)
{
    QString section;
    const QStringList lines = QString::fromUtf8(device.readAll()).split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = unescapedKey(line.mid(1, line.size() - 2).trimmed());
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            else if (section.startsWith(u'%'))
                section = section.mid(1); // a group named General
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line without '=', or with an empty key, is ignored.
        if (equals <= 0)
            continue;
        const QString key = unescapedKey(line.left(equals).trimmed());
        // A later duplicate of the same key replaces the earlier one.
        map.insert(section.isEmpty() ? key : section + u'/' + key, readValue(line.mid(equals + 1)));
    }
    // Always true: no line makes reading fail.
    return true;
}

// A section header is written whenever the section differs from the previous entry's, so a section
// may appear more than once; readStore merges such repeats.
bool writeStore(QIODevice& device, const QSettings::SettingsMap& map)
{
    QByteArray out;
    QString current;
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first '/' divides section from key. Deeper groups stay in the key, and
        // escapedKey writes them with '\'. Example: A/B/c gives [A] with key B\c.
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        if (first || section != current) {
            if (!first)
                out += '\n';
            // Top-level keys go under [General]. A real group of that name, in any case, gets a
            // leading '%', which readStore strips again.
            out += '[' +
                   (section.isEmpty()                                                     ? QByteArray("General")
                    : section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? '%' + escapedKey(section)
                                                                                          : escapedKey(section)) +
                   "]\n";
            current = section;
            first = false;
        }
        out += escapedKey(key) + '=' + writtenValue(it.value().toString()) + '\n';
    }
    // False when the device takes fewer bytes than were built. QSettings then reports an error
    // status, which commit turns into an exception.
    return device.write(out) == out.size();
}

QSettings::Format storeFormat()
{
    // Registered once, on the first call; every QSettings made by open() uses this format.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), &readStore, &writeStore);
    return format;
}

void reportOpenFailure(const QString& description)
{
    // Goes through ReportError, so each failed opening is reported; the opening then goes on with
    // the defaults.
    modLog::ReportError(kReportName, ErrorInfo{MorvekError::PathFileAccessError, kSource, description});
}

// Returns the cached QSettings. A new one is made only after SetStoreFile or a failed commit has
// reset it, and each new opening reruns the checks below and may report again.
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
    // Checked before anything is opened. An existing path that is not a directory is never read
    // when it is not a regular file, or when it holds more than 4 MiB (4194304 bytes).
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
        // A directory at the path, or a file that cannot be opened, leaves the store unusable and
        // the path untouched.
        if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
            s.unusable = true;
            reportOpenFailure(QStringLiteral("The settings store %1 cannot be read; the defaults are used").arg(path));
        } else if (!looksLikeIni(file.readAll())) {
            file.close();
            const QString aside = path + QStringLiteral(".damaged");
            // An older .damaged copy is removed first, since QFile::rename does not overwrite.
            QFile::remove(aside);
            // After a successful move, unusable stays false: the store starts empty at the path,
            // and later writes create a new file there.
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
    s.settings = std::make_unique<QSettings>(avoided ? QStringLiteral("/dev/null") : path, storeFormat());
    return *s.settings;
}

// The stored spelling of a key path, matching each segment without regard to case; segments
// that do not exist yet keep the caller's spelling. found says whether the whole path exists.
QString resolveGroup(QSettings& settings, const QString& keyPath, bool& found)
{
    // Walks the segments with beginGroup, matching each against the childGroups of the group
    // reached so far. Once one segment is missing, the rest are not looked up and keep their
    // encoded spelling. Example: Lines\ttyS0 against a stored lines/TTYS0 gives lines/TTYS0 with
    // found true.
    found = true;
    // With SkipEmptyParts, a leading, trailing or doubled backslash adds no segment, and an empty
    // key path means the top level.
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
    // One endGroup for each beginGroup, so the settings are back at the top level for the caller.
    for (qsizetype i = 0; i < segments.size(); ++i)
        settings.endGroup();
    return resolved.join(QLatin1Char('/'));
}

// The full QSettings key of a value: its stored spelling when it exists, else the caller's.
QString resolveKey(QSettings& settings, const QString& keyPath, const QString& valueName, bool& found)
{
    // The found from resolveGroup is narrowed to mean that the value itself exists. When the group
    // is missing, its keys are not searched.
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

// sync writes the change at once. On failure the QSettings is dropped, so that a later call
// reopens and rechecks the file, and the caller gets the exception.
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

// Keeps writes and deletes away from a store marked unusable, whose file was left as it was.
void refuseUnusable(const QString& what)
{
    if (store().unusable)
        throw MorvekError(
            MorvekError::PathFileAccessError, kSource,
            QStringLiteral("Path/File access error: %1 cannot be stored in %2, which cannot be read")
                .arg(what, store().configuredPath.isEmpty() ? defaultStoreFile() : store().configuredPath));
}

} // namespace

// open() comes first so that unusable reflects the current file. A stored empty value is returned
// as it is; the default comes only when the value is absent or the store is unusable.
QString reg_GetSettingString(const QString& pStrKeyPath, const QString& pStrValueName, const QString& pStrDefault)
{
    QSettings& settings = open();
    if (store().unusable)
        return pStrDefault;
    bool found = false;
    const QString key = resolveKey(settings, pStrKeyPath, pStrValueName, found);
    if (!found)
        return pStrDefault;
    return settings.value(key).toString();
}

void reg_SaveSettingString(const QString& pStrKeyPath, const QString& pStrValueName, const QString& pStrText)
{
    QSettings& settings = open();
    // what serves only the error texts.
    const QString what = pStrKeyPath + QLatin1Char('\\') + pStrValueName;
    refuseUnusable(what);
    bool found = false;
    // The value is looked up first, so an existing value is overwritten under its stored spelling
    // instead of being added beside it in another case.
    const QString key = resolveKey(settings, pStrKeyPath, pStrValueName, found);
    settings.setValue(key, pStrText);
    commit(settings, what);
    // The watcher hears of a write only after commit has succeeded; if commit throws, it is not
    // called.
    if (writeWatcher())
        writeWatcher()(pStrKeyPath, pStrValueName);
}

// Gives the names decoded, in their stored spelling and in the order childKeys returns them. A
// missing key path gives an empty list.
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
    // childKeys lists only the values directly in the group, not its subgroups.
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    QStringList names;
    for (const QString& key : keys)
        names << decodeName(key);
    return names;
}

// A missing value is no error, and nothing is stored. refuseUnusable still throws first for an
// unusable store, even if the value would not exist.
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

// Only reports the path; it neither opens nor checks the file.
QString StoreFile()
{
    const Store& s = store();
    return s.configuredPath.isEmpty() ? defaultStoreFile() : s.configuredPath;
}

// An empty function turns the notice off.
void SetWriteWatcher(std::function<void(const QString& keyPath, const QString& valueName)> watcher)
{
    writeWatcher() = std::move(watcher);
}

// The next reg_ call opens and checks the new file; the write watcher is kept.
void SetStoreFile(const QString& path)
{
    Store& s = store();
    s.configuredPath = path;
    s.settings.reset();
    s.unusable = false;
}

} // namespace mvkghlp
