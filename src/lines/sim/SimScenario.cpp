/*
 * Parses a scenario script into checked steps and plays them against the simulated exchange on the
 * event loop. The constructor checks every line and throws on the first bad one, so a scenario
 * that exists holds only well-formed steps. Start schedules runFrom, which executes steps
 * synchronously until a wait or repeat hands over to the single-shot timer; call names map to
 * exchange handles in m_handles, filled by offer, seize and dial. Finished is emitted once, after
 * the last step has run.
 */
#include "SimScenario.h"

#include "MorvekError.h"
#include "SimExchange.h"
#include "TextConvert.h"
#include "modLog.h"

#include <QSet>
#include <QTimer>

#include <array>

namespace {

// A state's number is its index here, from disconnected at 0 to leftconference at 17; StateNames
// lists them in this order for error messages.
const std::array<const char*, 18> kStateNames = {
    "disconnected", "connected", "proceeding", "dialing",       "remotedisconnected", "busy",     "offering",
    "ring",         "error",     "dropped",    "waiting",       "nodialtone",         "dialtone", "ringback",
    "onhold",       "unhold",    "conference", "leftconference"};

MorvekError scriptError(int line, const QString& text)
{
    return MorvekError(MorvekError::InvalidArgument, QStringLiteral("SimLines"),
                       QStringLiteral("Line %1 of the scenario: %2").arg(line).arg(text));
}

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

} // namespace

// Names are matched trimmed, case-insensitively and with an optional "ls_" prefix; a few extra
// spellings map to table entries, and whole numbers pass through unchecked. For example
// "LS_RingBack" gives 13, "dialling" 3, "7" 7 and "hangup" -1.
qint32 SimScenario::StateFromText(const QString& text)
{
    QString name = text.trimmed().toLower();
    if (isWholeNumber(name))
        return name.toInt();
    if (name.startsWith(QLatin1String("ls_")))
        name = name.mid(3);
    if (name == QLatin1String("offeredcalldropped"))
        return 9;
    if (name == QLatin1String("remotepartydisconnectd") || name == QLatin1String("remotepartydisconnected"))
        return 4;
    if (name == QLatin1String("inconference"))
        return 16;
    if (name == QLatin1String("removedfromconference"))
        return 17;
    if (name == QLatin1String("dialling"))
        return 3;
    for (size_t i = 0; i < kStateNames.size(); ++i) {
        if (name == QLatin1String(kStateNames[i]))
            return static_cast<qint32>(i);
    }
    return -1;
}

QStringList SimScenario::StateNames()
{
    QStringList names;
    for (const char* name : kStateNames)
        names << QString::fromLatin1(name);
    return names;
}

// Splits on whitespace; double quotes group text and may join onto neighbouring characters, and
// inside quotes a backslash takes the next character literally. For example a "b c" "x\"y" gives
// a, b c and x"y, and "" gives one empty word. ok is false when a quote is left open.
QStringList SimScenario::SplitWords(const QString& line, bool* ok)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    if (ok)
        *ok = !quoted;
    return words;
}

SimScenario::SimScenario(SimExchange* exchange, const QString& script, QObject* parent)
    : QObject(parent)
    , m_exchange(exchange)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // Each timer shot resumes at m_next, the step after the wait, or 0 after a repeat.
    connect(m_timer, &QTimer::timeout, this, [this] { runFrom(m_next); });

    // Names of calls introduced by earlier lines of the text, so a call must be offered, seized or
    // dialled above its first use; this checks text order only, not what will happen at run time.
    QSet<QString> calls;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        // Lines count from 1 as in an editor, blank lines and # comments included, so error
        // messages point at the text.
        const QString text = lines[i].trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        bool closed = true;
        QStringList words = SplitWords(text, &closed);
        if (!closed)
            throw scriptError(number, QStringLiteral("a quote is not closed"));
        // words is never empty here, since trimmed non-empty text yields at least one word; the
        // command is stored in lower case so runFrom and execute compare it without case folding.
        const QString command = words[0].toLower();
        words[0] = command;
        // The argument count excludes the command: callerid with need(2, 4) accepts CALL NUMBER up
        // to CALL NUMBER NAME RESULT.
        const auto need = [&](qsizetype least, qsizetype most, const char* usage) {
            if (words.size() - 1 < least || words.size() - 1 > most)
                throw scriptError(number, QStringLiteral("use: %1").arg(QLatin1String(usage)));
        };
        const auto needLine = [&](const QString& word) {
            // Only the form is checked; a line beyond the exchange's devices passes here and fails
            // when played.
            if (!isWholeNumber(word) || word.toInt() < 0)
                throw scriptError(number, QStringLiteral("\"%1\" is no line number").arg(word));
        };
        const auto needCall = [&](const QString& word) {
            if (!calls.contains(word))
                throw scriptError(number, QStringLiteral("the call \"%1\" is not offered or dialled before").arg(word));
        };
        const auto needNumber = [&](const QString& word, const char* what) {
            if (!isWholeNumber(word))
                throw scriptError(number, QStringLiteral("\"%1\" is no %2").arg(word, QLatin1String(what)));
        };
        if (command == QLatin1String("offer")) {
            need(2, 2, "offer CALL LINE");
            needLine(words[2]);
            calls.insert(words[1]);
        } else if (command == QLatin1String("seize")) {
            need(2, 2, "seize CALL LINE");
            needLine(words[2]);
            calls.insert(words[1]);
        } else if (command == QLatin1String("dial")) {
            need(3, 3, "dial CALL LINE NUMBER");
            needLine(words[2]);
            calls.insert(words[1]);
        } else if (command == QLatin1String("callerid") || command == QLatin1String("calledid")) {
            need(2, 4, "callerid|calledid CALL NUMBER [NAME] [RESULT]");
            needCall(words[1]);
            if (words.size() > 4)
                needNumber(words[4], "result code");
        } else if (command == QLatin1String("state")) {
            need(2, 3, "state CALL STATE [CODE]");
            needCall(words[1]);
            if (StateFromText(words[2]) < 0)
                throw scriptError(number, QStringLiteral("\"%1\" is no call state (%2)")
                                              .arg(words[2], StateNames().join(QLatin1String(", "))));
            if (words.size() > 3)
                needNumber(words[3], "code");
        } else if (command == QLatin1String("linestate")) {
            need(2, 3, "linestate LINE activated|deactivated|error [CODE]");
            needLine(words[1]);
            const QString state = words[2].toLower();
            if (state != QLatin1String("activated") && state != QLatin1String("deactivated") &&
                state != QLatin1String("error") && !isWholeNumber(state))
                throw scriptError(number, QStringLiteral("\"%1\" is no line state").arg(words[2]));
            if (words.size() > 3)
                needNumber(words[3], "code");
        } else if (command == QLatin1String("hook")) {
            need(2, 2, "hook LINE on|off");
            needLine(words[1]);
            if (words[2].toLower() != QLatin1String("on") && words[2].toLower() != QLatin1String("off"))
                throw scriptError(number, QStringLiteral("use: hook LINE on|off"));
        } else if (command == QLatin1String("wait")) {
            need(1, 1, "wait SECONDS");
            bool ok = false;
            const double seconds = words[1].toDouble(&ok);
            // Fractions are allowed, up to one day; 1.5 later becomes a 1500 ms timer.
            if (!ok || seconds < 0 || seconds > 86400)
                throw scriptError(number, QStringLiteral("\"%1\" is no number of seconds").arg(words[1]));
        } else if (command == QLatin1String("repeat")) {
            need(0, 0, "repeat");
        } else {
            throw scriptError(number, QStringLiteral("unknown command \"%1\"").arg(words[0]));
        }
        m_steps << Step{number, words};
    }
}

SimScenario::~SimScenario() = default;

void SimScenario::Start()
{
    m_playing = true;
    // Handles from a previous play are forgotten, and the first step runs on the event loop, after
    // Start has returned.
    m_handles.clear();
    QTimer::singleShot(0, this, [this] { runFrom(0); });
}

void SimScenario::Stop()
{
    // A pending start or timer shot then finds m_playing false and runs nothing, so a stopped
    // scenario never emits Finished.
    m_playing = false;
    m_timer->stop();
}

bool SimScenario::IsPlaying() const
{
    return m_playing;
}

void SimScenario::runFrom(int index)
{
    for (int i = index; m_playing && i < m_steps.size(); ++i) {
        const Step& step = m_steps[i];
        const QString& command = step.words[0];
        if (command == QLatin1String("wait")) {
            m_next = i + 1;
            m_timer->start(static_cast<int>(step.words[1].toDouble() * 1000));
            return;
        }
        if (command == QLatin1String("repeat")) {
            // Handles are cleared because the script replays from its first step, which starts its
            // calls afresh under the same names.
            m_handles.clear();
            m_next = 0;
            m_timer->start(0); // through the event loop, so an empty loop cannot spin
            return;
        }
        try {
            execute(step);
        } catch (const MorvekError& error) {
            // A call that has ended meanwhile, for example: the rest of the script plays on.
            modLog::WriteLogQuietly(QStringLiteral("Scenario line %1: %2").arg(step.line).arg(error.description()));
        }
    }
    // Reached with m_playing still set only when the loop ran out of steps; the flag is cleared
    // first, so IsPlaying is already false in Finished handlers.
    if (m_playing) {
        m_playing = false;
        Q_EMIT Finished();
    }
}

void SimScenario::execute(const Step& step)
{
    // Once the exchange is gone, steps do nothing and the script runs out quietly.
    if (!m_exchange)
        return;
    const QStringList& w = step.words;
    const QString& command = w[0];
    // An offer that failed at run time stores no handle, so later steps on that call throw here
    // and are logged by runFrom.
    const auto handle = [&](const QString& name) {
        const auto found = m_handles.constFind(name);
        if (found == m_handles.constEnd())
            throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("SimLines"),
                              QStringLiteral("the call \"%1\" has not started").arg(name));
        return found.value();
    };
    if (command == QLatin1String("offer")) {
        // Reusing a name replaces its handle with the new call's; the earlier call stays live in
        // the exchange.
        m_handles.insert(w[1], m_exchange->Offer(w[2].toInt()));
    } else if (command == QLatin1String("seize")) {
        m_handles.insert(w[1], m_exchange->Seize(w[2].toInt()));
    } else if (command == QLatin1String("dial")) {
        m_handles.insert(w[1], m_exchange->DialOut(w[2].toInt(), w[3]));
    } else if (command == QLatin1String("callerid")) {
        // A missing NAME gives empty text and a missing RESULT gives 0.
        m_exchange->CallerId(handle(w[1]), w[2], w.value(3), w.value(4, QStringLiteral("0")).toInt());
    } else if (command == QLatin1String("calledid")) {
        m_exchange->CalledId(handle(w[1]), w[2], w.value(3), w.value(4, QStringLiteral("0")).toInt());
    } else if (command == QLatin1String("state")) {
        m_exchange->State(handle(w[1]), StateFromText(w[2]), w.value(3, QStringLiteral("0")).toInt());
    } else if (command == QLatin1String("linestate")) {
        const QString state = w[2].toLower();
        // activated, deactivated and error become 0, 1 and 2; any other value was checked as a
        // whole number when parsing.
        const qint32 value = state == QLatin1String("activated")     ? 0
                             : state == QLatin1String("deactivated") ? 1
                             : state == QLatin1String("error")       ? 2
                                                                     : state.toInt();
        m_exchange->LineState(w[1].toInt(), value, w.value(3, QStringLiteral("0")).toInt());
    } else if (command == QLatin1String("hook")) {
        m_exchange->Hook(w[1].toInt(), w[2].toLower() == QLatin1String("on"));
    }
}
