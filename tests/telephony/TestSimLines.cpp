/*
 * Exercises SimExchange directly, through SimLineControl objects opened on its lines, and through
 * SimScenario scripts, checking the signals and error codes they produce. SimExchange holds the
 * lines and calls, and controls opened on the same line all receive that line's events. Fail sets
 * an error code that one operation on one line returns until a later Fail with 0. A SimScenario
 * checks its whole script when it is constructed, throwing MorvekError with the script line
 * number, and plays it only after Start.
 */
#include "MorvekError.h"
#include "SimExchange.h"
#include "SimLineControl.h"
#include "SimScenario.h"
#include "TestSupport.h"
#include "clsCallInfo.h"
#include "mvkghlp.h"

#include <QSignalSpy>
#include <QTest>

class TestSimLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configurationFromTheStore();
    void operations();
    void eventsReachEveryControlOnTheDevice();
    void handlesAreNeverReused();
    void badInputIsRefused();
    void dialledCallProgresses();
    void scenarioErrors_data();
    void scenarioErrors();
    void scenarioPlays();
    void stateNames_data();
    void stateNames();
};

void TestSimLines::configurationFromTheStore()
{
    // Keeps the settings written to the store local to this test.
    IsolatedProcess process;
    SimExchange defaults;
    defaults.LoadConfiguration();
    // With nothing stored, there are three lines named "Simulated line N", counting from 1.
    QCOMPARE(defaults.LineCount(), 3);
    QCOMPARE(defaults.LineName(0), QStringLiteral("Simulated line 1"));

    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Lines"), QStringLiteral("2"));
    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line1Name"), QStringLiteral("Reception"));
    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line1CallerId"), QStringLiteral("0"));
    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line0OpenError"), QStringLiteral("2"));
    SimExchange configured;
    configured.LoadConfiguration();
    QCOMPARE(configured.LineCount(), 2);
    QCOMPARE(configured.LineName(1), QStringLiteral("Reception"));
    // Starting from -1 shows that LineCaps does write the flags.
    qint32 flags = -1;
    QCOMPARE(configured.LineCaps(1, flags), 0);
    QCOMPARE(flags, 0);
    SimLineControl control(&configured, nullptr);
    QCOMPARE(control.OpenLine(0, true), 2);
    QCOMPARE(control.OpenLine(1, true), 0);
}

void TestSimLines::operations()
{
    SimExchange exchange;
    SimLineControl control(&exchange, nullptr);
    QCOMPARE(control.LineCount(), 3);
    QString name;
    control.LineName(2, name);
    QCOMPARE(name, QStringLiteral("Simulated line 3"));
    qint32 flags = 0;
    QCOMPARE(control.LineCaps(0, flags), 0);
    QCOMPARE(flags & VERazad::kCapsCallerId, VERazad::kCapsCallerId);
    QVERIFY(control.LineCaps(7, flags) != 0);

    // Fail(operation, line, code) makes that operation on that line return the code; error 2 reads
    // "out of service", and an unknown code still gets some text.
    exchange.Fail(QStringLiteral("caps"), 1, 2);
    QCOMPARE(control.LineCaps(1, flags), 2);
    QCOMPARE(control.ErrorText(2), QStringLiteral("The line device is out of service"));
    QVERIFY(!control.ErrorText(4711).isEmpty());
    exchange.Fail(QStringLiteral("open"), 0, 1);
    QCOMPARE(control.OpenLine(0, true), 1);
    exchange.Fail(QStringLiteral("open"), 0, 0);
    QCOMPARE(control.OpenLine(0, true), 0);
    QCOMPARE(control.Dial(QStringLiteral("123"), 0), 0);
    exchange.Fail(QStringLiteral("dial"), 0, 17);
    QCOMPARE(control.Dial(QStringLiteral("123"), 0), 17);
    // This control opened no line, so its Dial fails even though no failure is set any more.
    SimLineControl closed(&exchange, nullptr);
    exchange.Fail(QStringLiteral("dial"), 0, 0);
    QVERIFY(closed.Dial(QStringLiteral("123"), 0) != 0); // no device opened
}

void TestSimLines::eventsReachEveryControlOnTheDevice()
{
    SimExchange exchange;
    SimLineControl first(&exchange, nullptr);
    SimLineControl second(&exchange, nullptr);
    SimLineControl other(&exchange, nullptr);
    // SetIndex sets the member index each control reports as the first argument of its signals.
    first.SetIndex(0);
    second.SetIndex(4);
    QCOMPARE(first.OpenLine(1, true), 0);
    QCOMPARE(second.OpenLine(1, true), 0);
    QCOMPARE(other.OpenLine(2, true), 0);
    QSignalSpy firstStates(&first, &VERazad::OnCallState);
    QSignalSpy secondStates(&second, &VERazad::OnCallState);
    QSignalSpy otherStates(&other, &VERazad::OnCallState);
    QSignalSpy callerIds(&second, &VERazad::OnCallerId);

    const qint32 handle = exchange.Offer(1);
    // In OnCallState the index is argument 0, the state argument 1 and the handle argument 4. In
    // OnCallerId the number is argument 2, and the last CallerId argument comes back as argument
    // 1.
    exchange.CallerId(handle, QStringLiteral("0301234"), QStringLiteral("Anna"), 153);
    QCOMPARE(firstStates.size(), 1);
    QCOMPARE(secondStates.size(), 1);
    QCOMPARE(otherStates.size(), 0);
    QCOMPARE(firstStates[0][0].value<qint16>(), qint16(0));
    QCOMPARE(secondStates[0][0].value<qint16>(), qint16(4)); // each control reports its own member index
    QCOMPARE(secondStates[0][1].toInt(), int(ls_Offering));
    QCOMPARE(secondStates[0][4].toInt(), handle);
    QCOMPARE(callerIds[0][1].toInt(), 153);
    QCOMPARE(callerIds[0][2].toString(), QStringLiteral("0301234"));
}

void TestSimLines::handlesAreNeverReused()
{
    SimExchange exchange;
    const qint32 first = exchange.Offer(0);
    // A disconnected call is no longer live, a new offer gets a new handle, and changing the state
    // of the ended call throws.
    exchange.State(first, ls_Disconnected);
    QVERIFY(!exchange.IsLive(first));
    const qint32 second = exchange.Offer(0);
    QVERIFY(second != first);
    QVERIFY_THROWS_EXCEPTION(MorvekError, exchange.State(first, ls_Ring)); // ended
}

void TestSimLines::badInputIsRefused()
{
    SimExchange exchange;
    QVERIFY_THROWS_EXCEPTION(MorvekError, exchange.Offer(3));
    QVERIFY_THROWS_EXCEPTION(MorvekError, exchange.Offer(-1));
    QVERIFY_THROWS_EXCEPTION(MorvekError, exchange.CallerId(12345, QString(), QString()));
    QVERIFY_THROWS_EXCEPTION(MorvekError, exchange.Hook(9, true));
    QVERIFY_THROWS_EXCEPTION(MorvekError, exchange.Fail(QStringLiteral("explode"), 0, 1));
}

void TestSimLines::dialledCallProgresses()
{
    SimExchange exchange;
    // The dialled call is answered after the delay set here, and it ends by itself later.
    exchange.SetAnswerDialledAfter(1);
    SimLineControl watcher(&exchange, nullptr);
    SimLineControl out(&exchange, nullptr);
    QCOMPARE(watcher.OpenLine(2, true), 0);
    QCOMPARE(out.OpenLine(2, true), 0);
    QSignalSpy states(&watcher, &VERazad::OnCallState);
    QSignalSpy called(&watcher, &VERazad::OnCalledId);
    QCOMPARE(out.Dial(QStringLiteral("0401112223"), 0), 0);
    QCOMPARE(states.size(), 0); // the progress comes after the operation returned
    // QTRY runs the event loop until the five progress states have arrived.
    QTRY_COMPARE(states.size(), 5);
    QList<int> seen;
    for (const QList<QVariant>& event : states)
        seen << event[1].toInt();
    QCOMPARE(seen, (QList<int>{ls_DialTone, ls_Dialing, ls_Proceeding, ls_RingBack, ls_Connected}));
    QCOMPARE(called[0][2].toString(), QStringLiteral("0401112223"));
    // The call later disconnects on its own, checked with a 10000 ms timeout.
    QTRY_COMPARE_WITH_TIMEOUT(states.last()[1].toInt(), int(ls_Disconnected), 10000);
}

void TestSimLines::scenarioErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << "offer a 0\nexplode a"
                                     << "Line 2 of the scenario: unknown command \"explode\"";
    QTest::newRow("call not started") << "state b ring"
                                      << "Line 1 of the scenario: the call \"b\" is not offered or dialled before";
    QTest::newRow("bad state") << "offer a 0\n\n# x\nstate a rnig"
                               << "Line 4 of the scenario: \"rnig\" is no call state";
    QTest::newRow("bad line") << "offer a x"
                              << "Line 1 of the scenario: \"x\" is no line number";
    QTest::newRow("open quote") << "offer a 0\ncallerid a 1 \"Anna"
                                << "Line 2 of the scenario: a quote is not closed";
    QTest::newRow("bad wait") << "wait soon"
                              << "Line 1 of the scenario: \"soon\" is no number of seconds";
    QTest::newRow("too many words") << "hook 0 on now"
                                    << "Line 1 of the scenario: use: hook LINE on|off";
}

void TestSimLines::scenarioErrors()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    SimExchange exchange;
    // The constructor checks the whole script, so a bad line throws before Start is ever called.
    try {
        SimScenario scenario(&exchange, script);
        QFAIL("the script must be refused");
    } catch (const MorvekError& error) {
        QVERIFY2(error.description().startsWith(message), qPrintable(error.description()));
    }
}

void TestSimLines::scenarioPlays()
{
    IsolatedProcess process;
    SimExchange exchange;
    SimLineControl control(&exchange, nullptr);
    QCOMPARE(control.OpenLine(0, true), 0);
    QSignalSpy states(&control, &VERazad::OnCallState);
    QSignalSpy callerIds(&control, &VERazad::OnCallerId);
    QSignalSpy hooks(&control, &VERazad::OnHookState);
    // State names are accepted in any case and with the ls_ prefix, a quoted name may contain
    // escaped quotes, and wait takes fractions of a second.
    SimScenario scenario(&exchange, QStringLiteral("# a call\n"
                                                   "hook 0 off\n"
                                                   "offer a 0\n"
                                                   "callerid a 0301234 \"Anna \\\"AB\\\" Berg\"\n"
                                                   "wait 0.05\n"
                                                   "state a ls_Connected\n"
                                                   "state a disconnected\n"
                                                   "state a ring\n"));
    QSignalSpy finished(&scenario, &SimScenario::Finished);
    scenario.Start();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(hooks.size(), 1);
    QCOMPARE(callerIds[0][3].toString(), QStringLiteral("Anna \"AB\" Berg"));
    // The last line acts on a call that has ended: it is logged and skipped, the script ends normally.
    QCOMPARE(states.size(), 3);
    // The third and last state change recorded is the disconnect; the later "ring" added nothing.
    QCOMPARE(states[2][1].toInt(), int(ls_Disconnected));
    QVERIFY(!scenario.IsPlaying());
}

void TestSimLines::stateNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // StateFromText accepts names in any case and with the ls_ prefix, returns a number as
    // written, and gives -1 for unknown text.
    QTest::newRow("name") << "ring" << 7;
    QTest::newRow("any case") << "RingBack" << 13;
    QTest::newRow("enumeration name") << "ls_OfferedCallDropped" << 9;
    QTest::newRow("number") << "42" << 42;
    QTest::newRow("unknown") << "ringing" << -1;
}

void TestSimLines::stateNames()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QCOMPARE(SimScenario::StateFromText(text), state);
}

QTEST_GUILESS_MAIN(TestSimLines)
#include "TestSimLines.moc"
