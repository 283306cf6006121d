#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class clsCallInfo;

// One rule of the call actions: the event of a call it waits for (on which calls) and what it
// starts then, a program with its arguments or an address opened on the desktop.
struct CallActionRule
{
    enum class Event
    {
        Offered,   // the call appears: it rings, or it is dialled
        Connected, // it is connected
        Ended,     // it ends, however it went
        Missed,    // an incoming call ends without having been connected
    };
    enum class Direction
    {
        Both,
        Incoming,
        Outgoing,
    };
    enum class Kind
    {
        Program,
        Url,
    };

    Event event = Event::Offered;
    Direction direction = Direction::Both;
    QString line; // the line's name; empty: every line
    Kind kind = Kind::Program;
    QString program;
    QStringList arguments; // each filled in by itself: a value never splits or joins arguments
    QString url;           // every value filled in is percent-encoded

    bool operator==(const CallActionRule&) const = default;
};

// The rules file (a JSON file of its own beside the settings store) and the filling in of a call's
// values. The file reads as a whole or not at all; within it, a rule that does not read is skipped
// with the reason, and the others are used.
namespace CallActionRules {

inline const QString kFileName = QStringLiteral("CallActions.json");
// A larger file is not read: nobody writes that many rules, and a stray file must not fill the memory.
constexpr qint64 kMostBytes = 1024 * 1024;
constexpr qsizetype kMostRules = 1000;

// CallActions.json in the folder of the settings store.
QString DefaultFile();

// The names the file uses, which are also what {state} and {direction} give.
QString EventName(CallActionRule::Event event);
QString DirectionName(CallActionRule::Direction direction);
std::optional<CallActionRule::Event> EventNamed(const QString& name);
std::optional<CallActionRule::Direction> DirectionNamed(const QString& name);

struct Reading
{
    QList<CallActionRule> rules;
    // Why the whole file does not read; empty when it does.
    QString damaged;
    // One text per rule passed over: "rule 3: it names an unknown event \"rang\"; it is skipped".
    QStringList skipped;
};
Reading Parse(const QByteArray& content);
QByteArray Serialize(const QList<CallActionRule>& rules);
// Replaces the file whole (a temporary file renamed over it); MorvekError as WriteWholeFile throws.
void Write(const QString& path, const QList<CallActionRule>& rules);

// The placeholders, in the order in which they are listed to the user.
QStringList Placeholders();
// The values of a call for the placeholders (without braces), for the event that fired; control
// characters are spaces, so that no value can break a line of a script's input or a log.
QHash<QString, QString> Values(const clsCallInfo& record, CallActionRule::Event event, const QString& lineName);
// Each "{placeholder}" in text replaced by its value in one pass (a value that itself reads
// "{number}" stays as it is); percent-encoded for addresses. Unknown braces stay.
QString Fill(const QString& text, const QHash<QString, QString>& values, bool percentEncoded);

} // namespace CallActionRules
