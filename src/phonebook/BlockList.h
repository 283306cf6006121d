#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// The numbers whose calls the user does not want: a file of its own in the settings folder
// ("BlockList.txt"), one entry per line, "#" starting a comment line. An entry is a number
// ("0301234567"), a prefix ending in "*" ("0900*") or "anonymous" (callers who withhold their
// number). Numbers match after the phone book's lookup text, without the separators people type
// (spaces, "-", "/", ".", brackets) and with "00" in front read as "+".
//
// The file is the truth: it is read again whenever it changed on disk (another program, a second
// monitor, the user's editor), and a change made here re-reads it first and is written as a whole
// new file renamed over the old one, so a reader never sees half of it (a new file is 0600). Lines that do not read as
// an entry are skipped with one log line each; a huge file is read up to kMaxEntries entries.
class BlockList
{
public:
    enum class Kind
    {
        Number,
        Prefix,
        Anonymous
    };
    struct Entry
    {
        Kind kind = Kind::Number;
        QString key;  // the matching text: normalised number or prefix; empty for Anonymous
        QString text; // as written in the file
    };

    static constexpr qsizetype kMaxEntries = 100000;
    // The longest line that is read as an entry.
    static constexpr qsizetype kMaxEntryLength = 128;
    // The file's name in the settings folder.
    inline static const QString kFileName = QStringLiteral("BlockList.txt");
    // The entry that stands for callers without a number.
    inline static const QString kAnonymous = QStringLiteral("anonymous");

    // The list in the settings folder of the store in use.
    static QString DefaultFile();
    explicit BlockList(const QString& path = DefaultFile());

    QString Path() const { return m_path; }

    // A number as the list compares it: the phone book's lookup text without separators, "00" as "+".
    static QString Normalised(const QString& number);
    // Whether a caller's number stands for no number: empty, or a word that exchanges and SIP
    // providers put in its place ("anonymous", "restricted", "private", "withheld", "unavailable",
    // "unknown").
    static bool IsAnonymous(const QString& number);
    // An entry as typed; nothing, with the reason in *why, when it is no entry.
    static std::optional<Entry> Parse(const QString& text, QString* why = nullptr);

    // The entry that blocks this caller's number (the exact number before a prefix, the longest
    // prefix first), or nothing. The file is read again first if it changed.
    std::optional<Entry> Match(const QString& number);
    // The entries in file order.
    QList<Entry> Entries();
    bool IsEmpty();

    // Adds the entry unless one of the same meaning is there; false (with why) when it is no entry.
    // A file that cannot be written throws MorvekError.
    bool Add(const QString& text, QString* why = nullptr);
    // Removes every entry of the same meaning; false when there was none. Throws as Add does.
    bool Remove(const QString& text);

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        ino_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    static QString keyOf(const Entry& entry);
    void refresh();
    void load();
    // One line of the file: false once the list is full.
    bool take(const QString& line, qint64 lineNumber);
    // The file's lines as they are now (comments kept), for a change.
    QStringList readLines() const;
    void write(const QStringList& lines);

    QString m_path;
    std::optional<Stamp> m_stamp; // of the file as last read; nothing: not read yet
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_numbers;  // key -> index in m_entries
    QHash<QString, qsizetype> m_prefixes; // key -> index in m_entries
    qsizetype m_anonymous = -1;
    qsizetype m_longestPrefix = 0;
};
