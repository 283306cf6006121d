/*
 * Keeps the block list as parsed entries with hash indexes for numbers and prefixes, and rebuilds
 * them from the file whenever its stat stamp changes. Match, Entries and IsEmpty call refresh
 * first, which reloads through load and take. Parse and Normalised turn every line, typed entry
 * and caller number into one comparable key. Add and Remove edit the file's raw lines through
 * readLines and write, and write drops the stamp so the next query reads the file back.
 */
#include "BlockList.h"

#include "MorvekError.h"
#include "PhoneNumbers.h"
#include "TextConvert.h"
#include "clsIdentification.h"
#include "modFile.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

namespace {

const QString kSource = QStringLiteral("BlockList");

// What the file starts with when the monitor makes it: the forms of an entry, for whoever opens it.
const QStringList kHeader = {
    QStringLiteral("# Morvek TAPI Monitor block list: calls from these numbers are rejected or kept quiet."),
    QStringLiteral("# One entry per line: a number (030 1234567), a prefix ending in * (0900*),"),
    QStringLiteral("# or \"anonymous\" for callers who withhold their number. Lines starting with # are comments."),
};

// These are the characters Normalised drops; '+' and '*' stay in the key.
bool isSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'/' || c == u'.' || c == u'(' || c == u')';
}

} // namespace

QString BlockList::DefaultFile()
{
    // The list sits beside the store file: that file's folder plus kFileName.
    return QFileInfo(mvkghlp::StoreFile()).absolutePath() + QLatin1Char('/') + kFileName;
}

BlockList::BlockList(const QString& path)
    : m_path(path)
{}

QString BlockList::Normalised(const QString& number)
{
    const QString text = clsIdentification::LookupText(number).trimmed();
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (!isSeparator(c))
            key += c;
    }
    // Example: "00 49 (30) 123-45" loses its separators to "00493012345" and becomes "+493012345".
    if (key.startsWith(QLatin1String("00")))
        key.replace(0, 2, QStringLiteral("+"));
    // With a home country set, "+49 30…" and "030…" are one number, as in the phone book.
    const bool prefix = key.endsWith(u'*');
    const QString digits = prefix ? key.chopped(1) : key;
    static const QRegularExpression phoneNumber(QStringLiteral("^\\+?[0-9]+$"));
    const PhoneNumbers::Rules rules = PhoneNumbers::FromSettings();
    // Only plain digits with an optional leading '+' go through the country rules; a trailing '*'
    // is set aside and put back, so prefixes are canonicalised like numbers.
    if (!rules.countryCode.isEmpty() && phoneNumber.match(digits).hasMatch())
        key = PhoneNumbers::Canonical(digits, rules) + (prefix ? QStringLiteral("*") : QString());
    // Case folding makes "Anonymous" and "ANONYMOUS" one key, which IsAnonymous and Parse rely on.
    return key.toCaseFolded();
}

bool BlockList::IsAnonymous(const QString& number)
{
    static const QStringList words = {QStringLiteral("anonymous"),   QStringLiteral("restricted"),
                                      QStringLiteral("private"),     QStringLiteral("withheld"),
                                      QStringLiteral("unavailable"), QStringLiteral("unknown")};
    const QString key = Normalised(number);
    // A number made only of separators, such as "--", normalises to empty and so counts as no
    // number.
    return key.isEmpty() || words.contains(key);
}

std::optional<BlockList::Entry> BlockList::Parse(const QString& text, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<Entry> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("there is no number"));
    if (trimmed.size() > kMaxEntryLength)
        return refuse(QStringLiteral("the entry is %1 characters long").arg(trimmed.size()));
    Entry entry;
    // text keeps the lookup text as typed, which Add writes to the file.
    entry.text = clsIdentification::LookupText(trimmed);
    const QString key = Normalised(trimmed);
    // The literal anonymous entry is checked before IsAnonymous, so "anonymous" becomes an
    // Anonymous entry while "private" or "--" is refused.
    if (key == kAnonymous) {
        entry.kind = Kind::Anonymous;
        return entry;
    }
    if (key.endsWith(u'*')) {
        entry.kind = Kind::Prefix;
        entry.key = key.chopped(1);
        // "*" and "00*" (normalised to "+*") leave no digit and are refused.
        if (entry.key.isEmpty() || entry.key == u'+')
            return refuse(QStringLiteral("a prefix needs at least one digit before the *"));
        return entry;
    }
    if (IsAnonymous(key))
        return refuse(
            QStringLiteral("\"%1\" stands for no number: write \"anonymous\"").arg(TextConvert::printable(trimmed)));
    entry.kind = Kind::Number;
    entry.key = key;
    return entry;
}

QString BlockList::keyOf(const Entry& entry)
{
    // Gives one text per meaning, which Add and Remove compare; a prefix gets its '*' back, so the
    // number "0900" and the prefix "0900*" stay distinct.
    switch (entry.kind) {
    case Kind::Anonymous:
        return kAnonymous;
    case Kind::Prefix:
        return entry.key + u'*';
    case Kind::Number:
        break;
    }
    return entry.key;
}

BlockList::Stamp BlockList::stampOf(const QString& path)
{
    Stamp stamp;
    struct stat info = {};
    // A missing or unreadable file gives a stamp with exists false that equals any other such
    // stamp, so a file that stays absent is not reloaded on each call.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    // The inode is compared too, so a file replaced by another of the same size and time still
    // counts as changed.
    stamp.inode = info.st_ino;
    return stamp;
}

void BlockList::refresh()
{
    const Stamp now = stampOf(m_path);
    // The first call finds no stamp and always loads.
    if (m_stamp && *m_stamp == now)
        return;
    m_stamp = now;
    load();
}

void BlockList::load()
{
    // All indexes are cleared first, so a file that vanished or cannot be opened leaves an empty
    // list.
    m_entries.clear();
    m_numbers.clear();
    m_prefixes.clear();
    m_anonymous = -1;
    m_longestPrefix = 0;
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        modLog::WriteLogQuietly(QStringLiteral("Block list: %1 cannot be read: %2").arg(m_path, file.errorString()));
        return;
    }
    qint64 lineNumber = 0;
    bool full = false;
    while (!file.atEnd() && !full) {
        // A line longer than any entry is read in pieces and skipped whole.
        QByteArray bytes = file.readLine(kMaxEntryLength * 4 + 2);
        if (!bytes.endsWith('\n') && !file.atEnd()) {
            // The rest of that line is drained in 4096-byte pieces up to its LF and counts as one
            // skipped line.
            while (!file.atEnd() && !bytes.endsWith('\n'))
                bytes = file.readLine(4096);
            modLog::WriteLogQuietly(
                QStringLiteral("Block list: %1 line %2 skipped: it is too long").arg(m_path).arg(++lineNumber));
            continue;
        }
        // Lines may also end in a lone CR.
        const QList<QByteArray> pieces = bytes.split('\r');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Example: "a\rb\r\n" splits into "a", "b" and "\n"; the last piece is dropped, which
            // gives two lines.
            if (i > 0 && (pieces[i] == "\n" || pieces[i].isEmpty()))
                continue; // the LF of a CR LF, or the end after a last CR
            ++lineNumber;
            // take returns false once the list is full, and that also ends the outer loop.
            if (!take(QString::fromUtf8(pieces[i]).trimmed(), lineNumber)) {
                full = true;
                break;
            }
        }
    }
}

bool BlockList::take(const QString& line, qint64 lineNumber)
{
    // Blank lines, comment lines and entries that fail to parse do not count toward kMaxEntries.
    if (line.isEmpty() || line.startsWith(u'#'))
        return true;
    QString why;
    const std::optional<Entry> entry = Parse(line, &why);
    if (!entry) {
        modLog::WriteLogQuietly(QStringLiteral("Block list: %1 line %2 skipped: %3")
                                    .arg(m_path)
                                    .arg(lineNumber)
                                    .arg(TextConvert::printable(why)));
        return true;
    }
    if (m_entries.size() >= kMaxEntries) {
        modLog::WriteLogQuietly(
            QStringLiteral("Block list: %1 holds more than %2 entries; from line %3 on they are not read")
                .arg(m_path)
                .arg(kMaxEntries)
                .arg(lineNumber));
        return false;
    }
    const qsizetype index = m_entries.size();
    switch (entry->kind) {
    case Kind::Anonymous:
        // Only the first anonymous line is indexed; a repeated number or prefix key points at its
        // last line, because QHash::insert replaces the value.
        if (m_anonymous < 0)
            m_anonymous = index;
        break;
    case Kind::Prefix:
        m_prefixes.insert(entry->key, index);
        m_longestPrefix = std::max(m_longestPrefix, entry->key.size());
        break;
    case Kind::Number:
        m_numbers.insert(entry->key, index);
        break;
    }
    m_entries << *entry;
    return true;
}

std::optional<BlockList::Entry> BlockList::Match(const QString& number)
{
    refresh();
    // Withheld callers match only the anonymous entry, never a number or a prefix.
    if (IsAnonymous(number))
        return m_anonymous >= 0 ? std::optional<Entry>(m_entries[m_anonymous]) : std::nullopt;
    const QString key = Normalised(number);
    if (const auto found = m_numbers.constFind(key); found != m_numbers.constEnd())
        return m_entries[found.value()];
    // Prefixes are tried from the longest possible length down to one, so the longest match wins.
    // Example: for "09001234" with "0900*" and "09*" listed, the search starts at length 4 and
    // stops at "0900".
    for (qsizetype length = std::min(key.size(), m_longestPrefix); length > 0; --length) {
        if (const auto found = m_prefixes.constFind(key.left(length)); found != m_prefixes.constEnd())
            return m_entries[found.value()];
    }
    return std::nullopt;
}

QList<BlockList::Entry> BlockList::Entries()
{
    refresh();
    return m_entries;
}

bool BlockList::IsEmpty()
{
    refresh();
    return m_entries.isEmpty();
}

QStringList BlockList::readLines() const
{
    QFile file(m_path);
    // A file not yet there reads as kHeader, so the first Add creates it with the explanatory
    // comments.
    if (!file.exists())
        return kHeader;
    if (!file.open(QIODevice::ReadOnly))
        throw MorvekError(MorvekError::PathFileAccessError, kSource,
                          QStringLiteral("Path/File access error: %1: %2").arg(m_path, file.errorString()));
    QStringList lines;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // Every trailing CR and LF is removed, and write adds CR LF back to each line.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        lines << line;
    }
    return lines;
}

void BlockList::write(const QStringList& lines)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // A new list is the user's alone, like every file the monitor makes; one that is there keeps its modes.
    const QFileDevice::Permissions mode =
        QFileInfo::exists(m_path) ? QFileDevice::Permissions() : (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The stamp is dropped before writing, so the next refresh reads the file back even when
    // WriteWholeFile throws.
    m_stamp.reset();
    WriteWholeFile(m_path, bytes, mode);
}

bool BlockList::Add(const QString& text, QString* why)
{
    const std::optional<Entry> entry = Parse(text, why);
    if (!entry)
        return false;
    // The list is refreshed after parsing, so the duplicate check sees the file as it is now.
    refresh();
    const QString key = keyOf(*entry);
    for (const Entry& present : std::as_const(m_entries)) {
        // An entry with the same key is already listed: this counts as success and nothing is
        // written.
        if (keyOf(present) == key)
            return true;
    }
    QStringList lines = readLines();
    // The anonymous entry is written in its canonical spelling, and every other entry as its
    // lookup text.
    lines << (entry->kind == Kind::Anonymous ? kAnonymous : entry->text);
    write(lines);
    return true;
}

bool BlockList::Remove(const QString& text)
{
    // Remove works on the file's lines directly, without refresh; comments and lines that do not
    // parse stay.
    const std::optional<Entry> entry = Parse(text);
    if (!entry)
        return false;
    const QString key = keyOf(*entry);
    QStringList lines = readLines();
    const qsizetype before = lines.size();
    lines.removeIf([&key](const QString& line) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            return false;
        const std::optional<Entry> present = Parse(trimmed);
        return present && keyOf(*present) == key;
    });
    if (lines.size() == before)
        return false;
    write(lines);
    return true;
}
