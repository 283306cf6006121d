/*
 * Tests the call actions, which read rules from a JSON file in the settings folder and, on a
 * call's offered, connected, ended or missed event, start a program or open an address filled with
 * the call's values. A Fixture writes that file, starts a MonitorFixture on simulated lines, and
 * hooks a CallActions consumer to its monitor with an opener that only records addresses. Calls
 * are then placed through the simulated exchange. The recorder program writes each run's arguments
 * as a JSON file into a temporary folder, steered by the ARGV_RECORDER_* environment variables.
 * The rules file and those variables must be in place before start(), since the rules are already
 * read when start() returns.
 */
#include "CallActionRules.h"
#include "CallActions.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfo.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

// The recorder program's path, from a build definition; every rule made by recorderRule runs it.
const QString kRecorder = QStringLiteral(MORVEK_ARGV_RECORDER_PATH);
const QString kAnna = QStringLiteral("0301234");
constexpr int kPatience = 30000; // ms: how long a test waits for a program before it fails

// Every variable the recorder reads. Judging by the tests: OUT is its output folder, RUNNING a
// folder used to count runs at once, HOLD a file to wait for, and HANG keeps it running. STDERR is
// text for its error output and EXIT its exit code. The Fixture clears them all on construction
// and destruction, so a value one test sets (such as HANG or EXIT) never reaches the next.
const QStringList kRecorderVariables{QStringLiteral("ARGV_RECORDER_OUT"),    QStringLiteral("ARGV_RECORDER_RUNNING"),
                                     QStringLiteral("ARGV_RECORDER_HOLD"),   QStringLiteral("ARGV_RECORDER_HANG"),
                                     QStringLiteral("ARGV_RECORDER_STDERR"), QStringLiteral("ARGV_RECORDER_EXIT")};

// A rule that runs the recorder with the arguments given.
QJsonObject recorderRule(const QString& event, const QString& direction, const QStringList& arguments,
                         const QString& line = {})
{
    // A program rule's fields. "line" is left out when empty, and such a rule fires on any line:
    // in whichActionRuns the everyEvent rules fire for calls on both simulated lines.
    QJsonObject rule{{QStringLiteral("event"), event},
                     {QStringLiteral("direction"), direction},
                     {QStringLiteral("program"), kRecorder},
                     {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    if (!line.isEmpty())
        rule.insert(QStringLiteral("line"), line);
    return rule;
}

// Wraps the rules as {"rules": [...]}, the only top shape accepted; damagedRulesFile shows a top
// array or a "rules" that is no list being refused. An empty list still gives a well-formed file
// with no rules.
QByteArray rulesFile(const QList<QJsonObject>& rules)
{
    QJsonArray list;
    for (const QJsonObject& rule : rules)
        list << rule;
    return QJsonDocument(QJsonObject{{QStringLiteral("rules"), list}}).toJson();
}

// A failing QVERIFY or QCOMPARE here returns only from this helper; the test is marked failed but
// its caller goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    // Creates the settings folder when a test writes the rules file before anything else has made
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate, so writing over a longer file leaves nothing of it behind; this is the in-place
    // write, which keeps the same file at the path.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// As an editor saves: a new file renamed over the old one.
void replaceFile(const QString& path, const QByteArray& content)
{
    writeFile(path + QStringLiteral(".new"), content);
    // QFile::rename does not replace an existing target, so the old file must go first; the
    // watched path is briefly missing, then a new file appears there.
    QFile::remove(path);
    QVERIFY(QFile::rename(path + QStringLiteral(".new"), path));
}

// One simulated call: its direction, line, other party and the states it goes through.
struct Call
{
    // Incoming calls are offered with caller ID; outgoing ones are dialled with the number.
    bool incoming = true;
    int device = 0;
    // May be empty, which the rows use for a withheld number.
    QString number;
    QString name;
    // Line states sent in order after the call appears; empty leaves the call just offered.
    QList<int> states;
};

// A monitor on simulated lines with the call actions of its settings folder, the recorder's
// output in a folder of its own and the addresses opened kept.
class Fixture
{
public:
    // Clears the recorder variables, points OUT at the fresh temporary folder (members are built
    // before this body runs) and writes the rules file. Nothing reads it until start().
    explicit Fixture(const QByteArray& rules)
    {
        for (const QString& name : kRecorderVariables)
            qunsetenv(name.toUtf8().constData());
        qputenv("ARGV_RECORDER_OUT", QFile::encodeName(m_out.path()));
        writeFile(CallActionRules::DefaultFile(), rules);
    }
    // Members are destroyed in reverse order of declaration, so CallActions goes before the
    // monitor it consumes, and the output folder is removed last.
    ~Fixture()
    {
        for (const QString& name : kRecorderVariables)
            qunsetenv(name.toUtf8().constData());
    }
    // The monitor starts first because CallActions is built on it. The opener records the address
    // and reports success, so nothing is really opened. AddConsumer comes last, so only a fully
    // built CallActions receives call events.
    void start()
    {
        f.start();
        CallActions::Options options;
        options.opener = [this](const QUrl& url, QString*) {
            opened << url;
            return true;
        };
        actions = std::make_unique<CallActions>(f.monitor(), options);
        // Each action's final text is collected; settle() counts these.
        QObject::connect(&actions->Runner(), &ActionRunner::finished,
                         [this](const QString& line) { finished << line; });
        f.monitor().AddConsumer(*actions);
    }
    // Waits up to kPatience for exactly count finished actions while processing events, then
    // requires an idle runner. With count 0 it returns at once, so the zero-run rows rely on
    // nothing running or waiting just after the calls were placed. A surplus finish makes the
    // count never equal, and it fails at the timeout.
    void settle(qsizetype count)
    {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), count, kPatience);
        QCOMPARE(actions->Runner().Running(), 0);
        QCOMPARE(actions->Runner().Waiting(), qsizetype(0));
    }
    // Events are handled inside these exchange calls: atMostSoManyAtOnce and addressPercentEncoded
    // check Running() and opened right after place() without waiting.
    qint32 place(const Call& call)
    {
        qint32 handle = 0;
        if (call.incoming) {
            handle = f.exchange().Offer(call.device);
            f.exchange().CallerId(handle, call.number, call.name);
        } else {
            handle = f.exchange().DialOut(call.device, call.number);
        }
        for (const int state : call.states)
            f.exchange().State(handle, state);
        return handle;
    }
    // Every recorded run, oldest first by nothing: sorted, as its arguments joined by "|".
    QStringList runs() const
    {
        QStringList lines;
        for (const QJsonObject& run : records())
            lines << arguments(run).join(u'|');
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Reads every *.json record in the output folder in file-name order. A file that cannot be
    // opened is skipped, and invalid JSON yields an empty object.
    QList<QJsonObject> records() const
    {
        QList<QJsonObject> found;
        const QDir dir(m_out.path());
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                found << QJsonDocument::fromJson(file.readAll()).object();
        }
        return found;
    }
    // A missing "arguments" key gives an empty list; a value that is not text becomes an empty
    // string.
    static QStringList arguments(const QJsonObject& run)
    {
        QStringList list;
        for (const QJsonValue& value : run.value(QStringLiteral("arguments")).toArray())
            list << value.toString();
        return list;
    }
    // Lines of the monitor's log starting with the prefix, in log order; one "Call action for the
    // " line is expected per finished action.
    QStringList logLines(const QString& start) const
    {
        QStringList found;
        for (const QString& line : f.log()) {
            if (line.startsWith(start))
                found << line;
        }
        return found;
    }
    // atMostSoManyAtOnce keeps its running, go and out folders here.
    QString path(const QString& name) const { return m_out.filePath(name); }

    // Removed with its contents when the Fixture is destroyed.
    QTemporaryDir m_out;
    MonitorFixture f;
    // Null until start().
    std::unique_ptr<CallActions> actions;
    // One entry per finished action, holding its final text, in the order they finished.
    QStringList finished;
    // Addresses handed to the opener, in order.
    QList<QUrl> opened;
};

} // namespace

// Each private slot is one test; a slot ending in _data gives the rows for the slot of the same
// name.
class TestCallActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whichActionRuns_data();
    void whichActionRuns();
    void namesStayOneArgument_data();
    void namesStayOneArgument();
    void callValues();
    void hangingProgramIsEnded();
    void exitCodeAndErrorsLogged_data();
    void exitCodeAndErrorsLogged();
    void atMostSoManyAtOnce();
    void addressPercentEncoded();
    void invalidAddressNotOpened();
    void rulesReadAgainWhenChanged();
    void damagedRulesFile_data();
    void damagedRulesFile();
    void skippedRules();
    void tooManyRules();
    void settingOff();
    void headlessProgramRunsThem();
    void rulesRoundTrip();
};

// Each row: a rules file, the calls to place, and the runs expected, already sorted.
void TestCallActions::whichActionRuns_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QList<Call>>("calls");
    QTest::addColumn<QStringList>("runs"); // sorted

    // Appended after a tag from 1 to 4 naming the rule's event, so the sorted runs fall into event
    // order.
    const QStringList values{QStringLiteral("{number}"), QStringLiteral("{name}"), QStringLiteral("{line}"),
                             QStringLiteral("{direction}"), QStringLiteral("{state}")};
    const auto tagged = [&](const QString& tag) { return QStringList{tag} + values; };
    const QByteArray everyEvent = rulesFile({
        recorderRule(QStringLiteral("offered"), QStringLiteral("both"), tagged(QStringLiteral("1"))),
        recorderRule(QStringLiteral("connected"), QStringLiteral("both"), tagged(QStringLiteral("2"))),
        recorderRule(QStringLiteral("ended"), QStringLiteral("both"), tagged(QStringLiteral("3"))),
        recorderRule(QStringLiteral("missed"), QStringLiteral("both"), tagged(QStringLiteral("4"))),
    });
    // Connected then Disconnected gives offered, connected and ended, but not missed.
    const Call answered{true, 0, kAnna, QStringLiteral("Anna Berg"), {ls_Connected, ls_Disconnected}};
    // Disconnected straight from offered gives offered, ended and missed.
    const Call missed{true, 0, kAnna, QStringLiteral("Anna Berg"), {ls_Disconnected}};
    // Dialled with the prefix for an outside line, which the called number is kept without.
    const Call outgoing{false, 1, QStringLiteral("0409876"), QString(), {ls_Connected, ls_Disconnected}};
    const QString line1 = QStringLiteral("Simulated line 1");

    // {state} yields the event's name and {direction} "incoming" or "outgoing".
    QTest::newRow("answered") << everyEvent << QList<Call>{answered}
                              << QStringList{"1|0301234|Anna Berg|Simulated line 1|incoming|offered",
                                             "2|0301234|Anna Berg|Simulated line 1|incoming|connected",
                                             "3|0301234|Anna Berg|Simulated line 1|incoming|ended"};
    QTest::newRow("missed") << everyEvent << QList<Call>{missed}
                            << QStringList{"1|0301234|Anna Berg|Simulated line 1|incoming|offered",
                                           "3|0301234|Anna Berg|Simulated line 1|incoming|ended",
                                           "4|0301234|Anna Berg|Simulated line 1|incoming|missed"};
    // With no name given, {name} is empty.
    QTest::newRow("outgoing, never missed")
        << everyEvent << QList<Call>{outgoing}
        << QStringList{"1|409876||Simulated line 2|outgoing|offered", "2|409876||Simulated line 2|outgoing|connected",
                       "3|409876||Simulated line 2|outgoing|ended"};
    // Repeated rings, hold and unhold, and a second Connected still give each event only once per
    // call.
    QTest::newRow("states seen again fire nothing again")
        << everyEvent
        << QList<Call>{{true,
                        0,
                        kAnna,
                        QString(),
                        {ls_Ring, ls_Ring, ls_Connected, ls_OnHold, ls_UnHold, ls_Connected, ls_Disconnected}}}
        << QStringList{"1|0301234||Simulated line 1|incoming|offered", "2|0301234||Simulated line 1|incoming|connected",
                       "3|0301234||Simulated line 1|incoming|ended"};

    // Same event, one rule per direction: a call fires only the rule for its own direction.
    const QByteArray byDirection = rulesFile({
        recorderRule(QStringLiteral("offered"), QStringLiteral("incoming"), {QStringLiteral("in"), "{number}"}),
        recorderRule(QStringLiteral("offered"), QStringLiteral("outgoing"), {QStringLiteral("out"), "{number}"}),
    });
    QTest::newRow("incoming only") << byDirection << QList<Call>{missed} << QStringList{"in|0301234"};
    QTest::newRow("outgoing only") << byDirection << QList<Call>{outgoing} << QStringList{"out|409876"};
    QTest::newRow("one of each") << byDirection << QList<Call>{missed, outgoing}
                                 << QStringList{"in|0301234", "out|409876"};

    const QByteArray byLine = rulesFile({
        recorderRule(QStringLiteral("missed"), QStringLiteral("both"), {QStringLiteral("line1"), "{line}"}, line1),
        recorderRule(QStringLiteral("missed"), QStringLiteral("incoming"), {QStringLiteral("line2"), "{line}"},
                     QStringLiteral("simulated LINE 2")),
    });
    QTest::newRow("its line only") << byLine << QList<Call>{missed} << QStringList{"line1|Simulated line 1"};
    // The call on device 1 fires the second rule; the call on device 2 matches neither rule's
    // line.
    QTest::newRow("the other line") << byLine
                                    << QList<Call>{{true, 1, kAnna, QString(), {ls_Disconnected}},
                                                   {true, 2, kAnna, QString(), {ls_Disconnected}}}
                                    << QStringList{"line2|Simulated line 2"};
    // A withheld number leaves {number} and {name} empty, and the events still fire.
    QTest::newRow("number withheld, missed")
        << everyEvent << QList<Call>{{true, 0, QString(), QString(), {ls_Disconnected}}}
        << QStringList{"1|||Simulated line 1|incoming|offered", "3|||Simulated line 1|incoming|ended",
                       "4|||Simulated line 1|incoming|missed"};
    // Only ringing: the call is offered but never ends, so nothing else fires.
    QTest::newRow("number withheld, still ringing")
        << everyEvent << QList<Call>{{true, 0, QString(), QString(), {ls_Ring}}}
        << QStringList{"1|||Simulated line 1|incoming|offered"};
    QTest::newRow("no rules") << rulesFile({}) << QList<Call>{answered, missed} << QStringList();
    QTest::newRow("a rule whose event never comes")
        << rulesFile({recorderRule(QStringLiteral("missed"), QStringLiteral("both"), {QStringLiteral("x")})})
        << QList<Call>{answered, outgoing} << QStringList();
    // Both rules on "ended" run for one incoming call; neither excludes the other.
    QTest::newRow("several rules, one event")
        << rulesFile({recorderRule(QStringLiteral("ended"), QStringLiteral("both"), {QStringLiteral("a")}),
                      recorderRule(QStringLiteral("ended"), QStringLiteral("incoming"), {QStringLiteral("b")})})
        << QList<Call>{answered} << QStringList{"a", "b"};
}

// Places every call, waits for the expected number of finished actions, then compares the sorted
// runs with the row.
void TestCallActions::whichActionRuns()
{
    QFETCH(QByteArray, rules);
    QFETCH(QList<Call>, calls);
    QFETCH(QStringList, runs);

    Fixture x(rules);
    x.start();
    for (const Call& call : calls)
        x.place(call);
    x.settle(runs.size());
    QCOMPARE(x.runs(), runs);
    // Each ran to its end and said so.
    QCOMPARE(x.logLines(QStringLiteral("Call action for the ")).size(), runs.size());
    // The recorder exits with 0 here, as the Fixture cleared ARGV_RECORDER_EXIT.
    for (const QString& line : std::as_const(x.finished))
        QVERIFY2(line.endsWith(QLatin1String("ended with exit code 0")), qPrintable(line));
}

// Each row: the caller name given, and the argument the program must receive.
void TestCallActions::namesStayOneArgument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("passed"); // as the program gets it

    QTest::newRow("command substitution") << "$(rm -rf ~)"
                                          << "$(rm -rf ~)";
    QTest::newRow("quote and semicolon") << "\"; reboot"
                                         << "\"; reboot";
    QTest::newRow("single quotes") << "x' || touch pwned '"
                                   << "x' || touch pwned '";
    QTest::newRow("back quotes") << "`id`"
                                 << "`id`";
    QTest::newRow("blanks") << "Anna   Berg"
                            << "Anna   Berg";
    QTest::newRow("an option") << "--help"
                               << "--help";
    QTest::newRow("wildcards and a pipe") << "* | cat /etc/passwd > x"
                                          << "* | cat /etc/passwd > x";
    QTest::newRow("a placeholder") << "{number}"
                                   << "{number}";
    // Tab and escape each arrive as a blank; every other row arrives unchanged.
    QTest::newRow("control characters") << "Berg\tGmbH\x1b[31m"
                                        << "Berg GmbH [31m";
}

// The name is given alone, inside other text, and next to a fixed word. Three arguments exactly
// equal to these show that the name is neither split nor merged, and that a placeholder inside the
// name is not filled again.
void TestCallActions::namesStayOneArgument()
{
    QFETCH(QString, name);
    QFETCH(QString, passed);

    Fixture x(rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("incoming"),
                                      {QStringLiteral("{name}"), QStringLiteral("<{name}>"), QStringLiteral("end")})}));
    x.start();
    // No states: the offered event alone starts the rule.
    x.place({true, 0, kAnna, name, {}});
    x.settle(1);
    const QList<QJsonObject> records = x.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(Fixture::arguments(records.first()),
             (QStringList{passed, QLatin1Char('<') + passed + QLatin1Char('>'), QStringLiteral("end")}));
    // The rows hold shell syntax; the exact argument match shows no shell read it, and this checks
    // the home folder for the file the single-quote row names.
    QVERIFY(!QFileInfo::exists(QDir::home().filePath(QStringLiteral("pwned"))));
}

// {id} must parse as a non-null UUID and {start} as an ISO date equal to the fixture's clock. An
// unknown placeholder stays as written. In "{{number}}" only the inner placeholder is filled,
// giving "{0301234}". Placeholders side by side are filled in turn.
void TestCallActions::callValues()
{
    Fixture x(rulesFile({recorderRule(QStringLiteral("connected"), QStringLiteral("both"),
                                      {QStringLiteral("{id}"), QStringLiteral("{start}"), QStringLiteral("{unknown}"),
                                       QStringLiteral("{{number}}"), QStringLiteral("{number}{name}")})}));
    x.start();
    // The caller ID carries no name, so "Anna Berg" in {name} comes from this phone book entry.
    x.f.monitor().PhoneBook()->SetInfo(kAnna, QStringLiteral("Anna Berg"));
    x.place({true, 0, kAnna, QString(), {ls_Connected}});
    x.settle(1);
    const QStringList arguments = Fixture::arguments(x.records().value(0));
    QCOMPARE(arguments.size(), 5);
    QVERIFY(QUuid::fromString(arguments[0]) != QUuid());
    QCOMPARE(QDateTime::fromString(arguments[1], Qt::ISODate), x.f.process.clock.Now());
    QCOMPARE(arguments[2], QStringLiteral("{unknown}"));
    QCOMPARE(arguments[3], QStringLiteral("{0301234}"));
    QCOMPARE(arguments[4], QStringLiteral("0301234Anna Berg"));
}

// The recorder is told to hang, and the time limit is set to 1 s after start; the run must be
// ended by the runner.
void TestCallActions::hangingProgramIsEnded()
{
    Fixture x(rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {QStringLiteral("x")})}));
    qputenv("ARGV_RECORDER_HANG", "1");
    qputenv("ARGV_RECORDER_STDERR", "never written");
    x.start();
    modGlobals::Settings()->SetActionTimeLimit(1);
    x.place({true, 0, kAnna, QString(), {}});
    // Started at once, during place().
    QCOMPARE(x.actions->Runner().Running(), 1);
    x.settle(1);
    QCOMPARE(x.records().size(), 1); // it did start
    // The text ends with the time-limit message, so the error text the hanging program never wrote
    // does not appear.
    QVERIFY2(x.finished.first().endsWith(QStringLiteral("\"%1\" ran longer than 1 s and was ended").arg(kRecorder)),
             qPrintable(x.finished.first()));
    // The log line is the same text as the finished signal, and it appears once.
    QCOMPARE(x.logLines(QStringLiteral("Call action for the offered call ")), x.finished);
}

// Each row: the program, the recorder's error output, its exit code, and the text the log line
// must hold.
void TestCallActions::exitCodeAndErrorsLogged_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("ending");

    QTest::newRow("exit code and the first line")
        << kRecorder << QByteArray("first problem\nsecond problem\n") << 3 << "ended with exit code 3: first problem";
    QTest::newRow("errors on success") << kRecorder << QByteArray("just a warning") << 0
                                       << "ended with exit code 0: just a warning";
    // The carriage return before the line feed is not kept.
    QTest::newRow("CR LF") << kRecorder << QByteArray("a\r\nb") << 1 << "ended with exit code 1: a";
    // Escape characters are logged as the text \x1b, not as raw bytes.
    QTest::newRow("escape sequences") << kRecorder << QByteArray("\x1b[31mred\x1b[0m\n") << 2
                                      << "ended with exit code 2: \\x1b[31mred\\x1b[0m";
    // The program never runs, so the error output and exit code here go unused.
    QTest::newRow("no such program") << QStringLiteral("/nonexistent/program") << QByteArray() << 0
                                     << "\"/nonexistent/program\" could not be started";
}

void TestCallActions::exitCodeAndErrorsLogged()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, errors);
    QFETCH(int, exitCode);
    QFETCH(QString, ending);

    QJsonObject rule = recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {QStringLiteral("x")});
    // Replaces the recorder with the row's program.
    rule.insert(QStringLiteral("program"), program);
    Fixture x(rulesFile({rule}));
    qputenv("ARGV_RECORDER_STDERR", errors);
    qputenv("ARGV_RECORDER_EXIT", QByteArray::number(exitCode));
    x.start();
    x.place({true, 0, kAnna, QString(), {}});
    x.settle(1);
    const QStringList lines = x.logLines(QStringLiteral("Call action for the offered call "));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(ending), qPrintable(lines.first()));
    // For the recorder the expected text is the line's tail; for a program that could not start
    // only its presence is checked.
    if (program == kRecorder)
        QVERIFY2(lines.first().endsWith(ending), qPrintable(lines.first()));
}

// Seven rules fire on one event with two slots: two run, five wait, and the count at once never
// goes above two.
void TestCallActions::atMostSoManyAtOnce()
{
    constexpr int kActions = 7;
    constexpr int kSlots = 2;
    QList<QJsonObject> rules;
    for (int i = 0; i < kActions; ++i)
        rules << recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {QString::number(i)});
    Fixture x(rulesFile(rules));
    QDir().mkpath(x.path(QStringLiteral("running")));
    // Each running recorder is counted in this folder; its record's "atOnce" holds what it saw
    // there.
    qputenv("ARGV_RECORDER_RUNNING", QFile::encodeName(x.path(QStringLiteral("running"))));
    // The recorders wait until this "go" file exists.
    qputenv("ARGV_RECORDER_HOLD", QFile::encodeName(x.path(QStringLiteral("go"))));
    // Records go into a subfolder apart from "running" and "go", and are read from there below.
    qputenv("ARGV_RECORDER_OUT", QFile::encodeName(x.path(QStringLiteral("out"))));
    QDir().mkpath(x.path(QStringLiteral("out")));
    x.start();
    // Set after start, and still used by the runs that follow.
    modGlobals::Settings()->SetActionsAtOnce(kSlots);

    x.place({true, 0, kAnna, QString(), {}});
    // 7 actions with 2 slots: 2 run and 7 − 2 = 5 wait.
    QCOMPARE(x.actions->Runner().Running(), kSlots);
    QCOMPARE(x.actions->Runner().Waiting(), qsizetype(kActions - kSlots));
    // The first ones wait for the word; the others wait for them.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(x.path(QStringLiteral("out"))).entryList({"*.json"}, QDir::Files).size(),
                              qsizetype(kSlots), kPatience);
    // Still 5 waiting while the first two hold: no slot has been freed.
    QCOMPARE(x.actions->Runner().Waiting(), qsizetype(kActions - kSlots));
    // Releases the held runs; each one that finishes frees a slot for a waiting one, until all 7
    // have finished.
    writeFile(x.path(QStringLiteral("go")), "go");
    QTRY_COMPARE_WITH_TIMEOUT(x.finished.size(), qsizetype(kActions), kPatience);

    QStringList ran;
    const QDir out(x.path(QStringLiteral("out")));
    for (const QString& name : out.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(out.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject run = QJsonDocument::fromJson(file.readAll()).object();
        ran << Fixture::arguments(run).join(u'|');
        // What each saw beside itself while it ran.
        QVERIFY(run.value(QStringLiteral("atOnce")).toInt() >= 1);
        QVERIFY2(run.value(QStringLiteral("atOnce")).toInt() <= kSlots, qPrintable(ran.last()));
    }
    std::sort(ran.begin(), ran.end());
    // Each rule ran exactly once.
    QCOMPARE(ran, (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    // The peak reached the limit and never went over it.
    QCOMPARE(x.actions->Runner().MostAtOnce(), kSlots);
}

// The rule names no direction and still fires for this incoming call.
void TestCallActions::addressPercentEncoded()
{
    const QString name = QStringLiteral("Müller & Söhne #1 ä+ü=%/?");
    Fixture x(rulesFile({QJsonObject{
        {QStringLiteral("event"), QStringLiteral("offered")},
        {QStringLiteral("url"),
         QStringLiteral("https://crm.example.com/calls/{direction}?name={name}&number={number}&line={line}#top")}}}));
    x.start();
    // A number with a plus sign and blanks, and a name full of characters that mean something in
    // an address.
    x.place({true, 0, QStringLiteral("+49 30 1234"), name, {}});
    // No wait is needed: the opener is called during place().
    QCOMPARE(x.opened.size(), 1);
    const QUrl url = x.opened.first();
    QCOMPARE(url.host(), QStringLiteral("crm.example.com"));
    QCOMPARE(url.path(), QStringLiteral("/calls/incoming"));
    QCOMPARE(url.fragment(), QStringLiteral("top"));
    const QUrlQuery query(url);
    // Each filled value decodes back to the original, so the name's "&", "#", "=", "?" and "/"
    // stay inside its own item, while the template's own "?", "&" and "#" keep their meaning: the
    // fragment is still "top".
    QCOMPARE(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), name);
    QCOMPARE(query.queryItemValue(QStringLiteral("number"), QUrl::FullyDecoded), QStringLiteral("+49 30 1234"));
    QCOMPARE(query.queryItemValue(QStringLiteral("line"), QUrl::FullyDecoded), QStringLiteral("Simulated line 1"));
    // Values are encoded as UTF-8 bytes: "ü" becomes %C3%BC, a blank %20, "+" %2B and "&" %26.
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://crm.example.com/calls/incoming?name=M%C3%BCller%20%26%20S%C3%B6hne%20%231%20"
                            "%C3%A4%2B%C3%BC%3D%25%2F%3F&number=%2B49%2030%201234&line=Simulated%20line%201#top"));
    QCOMPARE(x.logLines(QStringLiteral("Call action for the offered call ")).size(), 1);
}

// After filling, "no address 0301234" is not a valid address: it is logged once and never handed
// to the opener.
void TestCallActions::invalidAddressNotOpened()
{
    Fixture x(rulesFile({QJsonObject{{QStringLiteral("event"), QStringLiteral("offered")},
                                     {QStringLiteral("url"), QStringLiteral("no address {number}")}}}));
    x.start();
    x.place({true, 0, kAnna, QString(), {}});
    QVERIFY(x.opened.isEmpty());
    const QStringList lines = x.logLines(QStringLiteral("Call action for the offered call "));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QLatin1String("\"no address 0301234\" is no valid address; it is not opened")),
             qPrintable(lines.first()));
}

void TestCallActions::rulesReadAgainWhenChanged()
{
    Fixture x(rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {QStringLiteral("a")})}));
    const QString file = CallActionRules::DefaultFile();
    x.start();
    QCOMPARE(x.actions->Rules().size(), 1);
    // Counts each rereading of the rules; every step below waits for one before checking.
    QSignalSpy read(x.actions.get(), &CallActions::rulesRead);

    // An editor's save: a new file in its place.
    replaceFile(file, rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {"b"}),
                                 recorderRule(QStringLiteral("ended"), QStringLiteral("both"), {"c"})}));
    QVERIFY(read.wait(kPatience));
    QCOMPARE(x.actions->Rules().size(), 2);
    // Disconnected straight from offered runs "b" on offered and "c" on ended; the file has no
    // missed rule.
    x.place({true, 0, kAnna, QString(), {ls_Disconnected}});
    x.settle(2);
    QCOMPARE(x.runs(), (QStringList{"b", "c"}));

    // Written over in place, and again after that (the watch on the new file holds).
    read.clear();
    // Written in place, not replaced: the same file changes under the watch.
    writeFile(file, rulesFile({recorderRule(QStringLiteral("missed"), QStringLiteral("both"), {"d"})}));
    QVERIFY(read.wait(kPatience));
    QCOMPARE(x.actions->Rules().size(), 1);
    QCOMPARE(x.actions->Rules().first().event, CallActionRule::Event::Missed);
    read.clear();
    // An empty rule list is read as no rules.
    replaceFile(file, rulesFile({}));
    QVERIFY(read.wait(kPatience));
    QVERIFY(x.actions->Rules().isEmpty());
    read.clear();
    // A second replace shows the watch still follows the file now at the path.
    replaceFile(file, rulesFile({recorderRule(QStringLiteral("missed"), QStringLiteral("both"), {"e"})}));
    QVERIFY(read.wait(kPatience));
    QCOMPARE(x.actions->Rules().size(), 1);

    // Gone: no rules, said once; back: read again.
    read.clear();
    // Removal counts as a reading: the rules become empty, and the "is gone" line is logged once.
    QVERIFY(QFile::remove(file));
    QVERIFY(read.wait(kPatience));
    QVERIFY(x.actions->Rules().isEmpty());
    QCOMPARE(x.logLines(QStringLiteral("Call actions: the rules file \"")).filter(QStringLiteral("is gone")).size(), 1);
    read.clear();
    // A new file at the path is read again.
    writeFile(file, rulesFile({recorderRule(QStringLiteral("missed"), QStringLiteral("both"), {"f"})}));
    QVERIFY(read.wait(kPatience));
    QCOMPARE(x.actions->Rules().size(), 1);
}

// Each row: the file content, and a fragment of the reason logged. "fifo" and "folder" are markers
// for rows whose file is replaced below.
void TestCallActions::damagedRulesFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");

    QTest::newRow("not JSON") << QByteArray("rules: offered -> notify-send") << "illegal value at byte";
    QTest::newRow("cut short")
        << rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {})}).left(40) << "at byte";
    QTest::newRow("a list at the top") << QByteArray("[]") << "it holds no list \"rules\"";
    QTest::newRow("rules that are no list") << QByteArray("{\"rules\": {}}") << "it holds no list \"rules\"";
    // Seven bytes including a zero byte and an escape sequence; the log must not carry the escape.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x1b[2J", 7) << "at byte";
    // One byte over kMostBytes; the message names 1048576 as the limit.
    QTest::newRow("too large") << QByteArray(CallActionRules::kMostBytes + 1, ' ') << "it is larger than 1048576 bytes";
    QTest::newRow("a named pipe") << QByteArray("fifo") << "it is no regular file";
    QTest::newRow("a folder") << QByteArray("folder") << "it is no regular file";
}

void TestCallActions::damagedRulesFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);

    Fixture x(content);
    const QString file = CallActionRules::DefaultFile();
    // The marker rows replace the written file with a named pipe or a folder of the same name.
    if (content == "fifo" || content == "folder") {
        QVERIFY(QFile::remove(file));
        if (content == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(file));
    }
    x.start();
    // A damaged file leaves no rules, and exactly one line says why.
    QVERIFY(x.actions->Rules().isEmpty());
    const QStringList lines = x.logLines(QStringLiteral("Call actions: the rules file \""));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(why), qPrintable(lines.first()));
    QVERIFY(lines.first().endsWith(QLatin1String("; no rules are used until it does")));
    // The escape byte from the binary row must not reach the log.
    QVERIFY(!lines.first().contains(QLatin1Char('\x1b')));

    // Said once: another file of the folder changing reads nothing anew.
    QSignalSpy read(x.actions.get(), &CallActions::rulesRead);
    // A settings change plus an unrelated file in the same folder, then an explicit ReadRules: on
    // the same damaged file this neither emits rulesRead nor logs again.
    modGlobals::Settings()->SetActionsAtOnce(3);
    writeFile(QFileInfo(CallActionRules::DefaultFile()).absolutePath() + QStringLiteral("/other.txt"), "x");
    x.actions->ReadRules();
    QCOMPARE(read.size(), 0);
    QCOMPARE(x.logLines(QStringLiteral("Call actions: the rules file \"")).size(), 1);

    // The calls go on as ever.
    x.place({true, 0, kAnna, QString(), {ls_Connected, ls_Disconnected}});
    // Calls are still recorded with no action started and no error report or message shown.
    QCOMPARE(x.actions->Runner().Running(), 0);
    QVERIFY(!x.f.table.records.isEmpty());
    QVERIFY(x.f.process.presenter.errorReports.isEmpty());
    QVERIFY(x.f.process.presenter.messages.isEmpty());

    // Corrected: read.
    if (!QFileInfo(file).isFile()) {
        // QFile::remove works for the pipe; the folder needs removeRecursively.
        QVERIFY(QFile::remove(file) || QDir(file).removeRecursively());
        QVERIFY(read.wait(kPatience)); // gone
    }
    writeFile(CallActionRules::DefaultFile(),
              rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {})}));
    // The corrected file is read, and its one rule is used.
    QVERIFY(read.wait(kPatience));
    QCOMPARE(x.actions->Rules().size(), 1);
}

// Rules are numbered from 1 in file order; only rule 2 is valid, and each of the others is logged
// with its reason.
void TestCallActions::skippedRules()
{
    QJsonObject both = recorderRule(QStringLiteral("ended"), QStringLiteral("both"), {});
    both.insert(QStringLiteral("url"), QStringLiteral("https://example.com/"));
    QJsonObject badArgument = recorderRule(QStringLiteral("ended"), QStringLiteral("both"), {});
    badArgument.insert(QStringLiteral("arguments"), QJsonArray{1});
    const QByteArray content =
        QJsonDocument(QJsonObject{
                          {QStringLiteral("rules"),
                           QJsonArray{
                               recorderRule(QStringLiteral("rang"), QStringLiteral("both"), {}),
                               recorderRule(QStringLiteral("ended"), QStringLiteral("both"), {QStringLiteral("kept")}),
                               recorderRule(QStringLiteral("ended"), QStringLiteral("sideways"), {}),
                               both,
                               badArgument,
                               QJsonObject{{QStringLiteral("event"), QStringLiteral("ended")}},
                               QStringLiteral("a text"),
                               QJsonObject{{QStringLiteral("direction"), QStringLiteral("both")},
                                           {QStringLiteral("program"), kRecorder}},
                           }},
                      })
            .toJson();
    Fixture x(content);
    x.start();
    QCOMPARE(x.actions->Rules().size(), 1);
    const QStringList skipped = x.logLines(QStringLiteral("Call actions: in the rules file \""));
    const QStringList reasons{"rule 1: it names an unknown event \"rang\"; it is skipped",
                              "rule 3: it names an unknown direction \"sideways\"; it is skipped",
                              "rule 4: it names both a program and an address; it is skipped",
                              "rule 5: an argument is no text; it is skipped",
                              "rule 6: it names neither a program nor an address; it is skipped",
                              "rule 7: it is no object; it is skipped",
                              "rule 8: it names no event; it is skipped"};
    QCOMPARE(skipped.size(), reasons.size());
    for (qsizetype i = 0; i < reasons.size(); ++i)
        QVERIFY2(skipped[i].endsWith(reasons[i]), qPrintable(skipped[i]));
    QVERIFY(
        x.logLines(QStringLiteral("Call actions: the rules file \"")).first().endsWith(QLatin1String("read: 1 rules")));
    x.place({true, 0, kAnna, QString(), {ls_Disconnected}});
    x.settle(1);
    // Only the kept rule runs on the ended call.
    QCOMPARE(x.runs(), QStringList{QStringLiteral("kept")});
}

// Parses directly, with no monitor: 1005 rules keep the first 1000, and one message covers 1001 to
// 1005.
void TestCallActions::tooManyRules()
{
    QList<QJsonObject> rules;
    for (qsizetype i = 0; i < CallActionRules::kMostRules + 5; ++i)
        rules << recorderRule(QStringLiteral("ended"), QStringLiteral("both"), {QString::number(i)});
    const CallActionRules::Reading reading = CallActionRules::Parse(rulesFile(rules));
    QCOMPARE(reading.rules.size(), CallActionRules::kMostRules);
    QCOMPARE(reading.skipped,
             QStringList{QStringLiteral("rules 1001 to 1005: no more than 1000 rules are read; they are skipped")});
}

void TestCallActions::settingOff()
{
    Fixture x(rulesFile({recorderRule(QStringLiteral("offered"), QStringLiteral("both"), {QStringLiteral("x")})}));
    // Turned off in the stored settings before start: no rules are read, nothing runs, and not a
    // single "Call action" line is logged.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("CallActions"), QStringLiteral("0"));
    x.start();
    QVERIFY(x.actions->Rules().isEmpty());
    x.place({true, 0, kAnna, QString(), {ls_Connected, ls_Disconnected}});
    QCOMPARE(x.actions->Runner().Running(), 0);
    QVERIFY(x.records().isEmpty());
    QVERIFY(x.logLines(QStringLiteral("Call action")).isEmpty());
}

// No Fixture and no CallActions are made here: the monitor put together without windows must add
// the call actions itself.
void TestCallActions::headlessProgramRunsThem()
{
    // As the program without windows puts the monitor together.
    QTemporaryDir out;
    // Set before the monitor starts; cleared at the end, as no Fixture destructor does it here.
    qputenv("ARGV_RECORDER_OUT", QFile::encodeName(out.path()));
    MonitorFixture f;
    writeFile(CallActionRules::DefaultFile(),
              rulesFile({recorderRule(QStringLiteral("missed"), QStringLiteral("incoming"), {"{number}", "{state}"})}));
    f.desktop = Composition::Desktop::Headless;
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, kAnna, QString());
    f.exchange().State(handle, ls_Disconnected);
    // Waits for the log line, since no runner is reachable here to count finished actions.
    QTRY_VERIFY_WITH_TIMEOUT(!f.log().filter(QStringLiteral("Call action for the missed call")).isEmpty(), kPatience);
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.json")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(QDir(out.path()).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(Fixture::arguments(QJsonDocument::fromJson(file.readAll()).object()),
             (QStringList{kAnna, QStringLiteral("missed")}));
    qunsetenv("ARGV_RECORDER_OUT");
}

// Serialize then Parse must give back an equal list. The rules cover a blank in the program path,
// an empty argument, a quoted argument, an address rule and non-default events and directions.
void TestCallActions::rulesRoundTrip()
{
    QList<CallActionRule> rules(3);
    rules[0].event = CallActionRule::Event::Missed;
    rules[0].direction = CallActionRule::Direction::Incoming;
    rules[0].line = QStringLiteral("Desk 2");
    rules[0].program = QStringLiteral("~/bin/missed call.sh");
    rules[0].arguments = QStringList{QStringLiteral("{number}"), QString(), QStringLiteral("a \"quoted\" one")};
    rules[1].kind = CallActionRule::Kind::Url;
    rules[1].url = QStringLiteral("https://crm.example.com/?q={number}");
    rules[2].event = CallActionRule::Event::Connected;
    rules[2].direction = CallActionRule::Direction::Outgoing;
    rules[2].program = QStringLiteral("true");
    const CallActionRules::Reading reading = CallActionRules::Parse(CallActionRules::Serialize(rules));
    // A clean round trip reports no damage and skips nothing.
    QVERIFY(reading.damaged.isEmpty());
    QVERIFY(reading.skipped.isEmpty());
    QCOMPARE(reading.rules, rules);
}

// Runs every test slot with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestCallActions)
#include "TestCallActions.moc"
