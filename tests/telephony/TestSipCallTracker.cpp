// The softphone's call events as line events, without a softphone: each row is a sequence of
// events (and of what the monitor does) and the steps that the tracker tells for it, in order.
#include "SipCallTracker.h"
#include "clsCallInfo.h"

#include <QTest>

// Each row of sequence_data runs once through sequence, which gives the row's events to a new
// tracker and compares every signal it emits, in order, with the row's steps.
class TestSipCallTracker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequence_data();
    void sequence();
};

namespace {

// Unknown states come back as their number, so an unexpected state still shows in the compared
// list instead of failing silently.
QString stateName(qint32 state)
{
    switch (state) {
    case ls_Disconnected:
        return QStringLiteral("Disconnected");
    case ls_Connected:
        return QStringLiteral("Connected");
    case ls_Proceeding:
        return QStringLiteral("Proceeding");
    case ls_Dialing:
        return QStringLiteral("Dialing");
    case ls_Busy:
        return QStringLiteral("Busy");
    case ls_Offering:
        return QStringLiteral("Offering");
    case ls_Ring:
        return QStringLiteral("Ring");
    case ls_OfferedCallDropped:
        return QStringLiteral("OfferedCallDropped");
    case ls_RingBack:
        return QStringLiteral("RingBack");
    default:
        return QString::number(state);
    }
}

// "#<n>": the n-th handle that the tracker gives out.
QString handleName(qint32 handle)
{
    // The tracker's first handle gives "#1" and the one after it "#2", so the rows do not depend
    // on the value of kFirstHandle.
    return QStringLiteral("#%1").arg(handle - SipCallTracker::kFirstHandle + 1);
}

} // namespace

void TestSipCallTracker::sequence_data()
{
    // An event: "<type> <device> in|out <Call-ID or -> [<param>...]", always from sip:301@peer
    // called "Eve"; the monitor's part: "dial <device> <number>", "lost" (the softphone is gone),
    // "listcalls <answer>".
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("steps");
    // "called 201 " ends in a space because the account gives a number but no name, and the step's
    // last field is that empty name.
    QTest::newRow("incoming, answered, closed")
        << QStringList{"CALL_INCOMING 0 in a", "CALL_ESTABLISHED 0 in a", "CALL_CLOSED 0 in a Connection reset by user"}
        << QStringList{"0 #1 Offering",    "0 #1 Ring",      "0 #1 caller 301 Eve",
                       "0 #1 called 201 ", "0 #1 Connected", "0 #1 Disconnected"};
    // Device 1 is the second account, 202. The repeated CALL_INCOMING adds nothing. Closing before
    // an answer gives OfferedCallDropped, not Disconnected, and the later events for Call-ID a
    // start no new call.
    QTest::newRow("incoming, cancelled; late events start nothing")
        << QStringList{"CALL_INCOMING 1 in a", "CALL_INCOMING 1 in a", "CALL_CLOSED 1 in a Request terminated",
                       "CALL_ESTABLISHED 1 in a", "CALL_CLOSED 1 in a"}
        << QStringList{"1 #1 Offering", "1 #1 Ring", "1 #1 caller 301 Eve", "1 #1 called 202 ",
                       "1 #1 OfferedCallDropped"};
    // Without CALL_INCOMING there is no Ring: Offering is followed by the identities and then
    // Connected.
    QTest::newRow("answered by the account itself")
        << QStringList{"CALL_ESTABLISHED 0 in a", "CALL_CLOSED 0 in a"}
        << QStringList{"0 #1 Offering", "0 #1 caller 301 Eve", "0 #1 called 201 ", "0 #1 Connected",
                       "0 #1 Disconnected"};
    // A dialled call takes its caller from the device's account and its called number from the
    // dial, with no name. The 486 close reports Busy before Disconnected.
    QTest::newRow("dialled, busy") << QStringList{"dial 0 301", "CALL_PROGRESS 0 out b",
                                                  "CALL_CLOSED 0 out b 486 Busy Here"}
                                   << QStringList{"0 #1 Dialing",    "0 #1 caller 201 ", "0 #1 called 301 ",
                                                  "0 #1 Proceeding", "0 #1 Busy",        "0 #1 Disconnected"};
    // CALL_OUTGOING with "-" has an empty Call-ID. The later events with Call-ID b still reach
    // handle #1, and no second call starts.
    QTest::newRow("dialled, found by its line until it has a Call-ID")
        << QStringList{"dial 1 301", "CALL_OUTGOING 1 out -", "CALL_RINGING 1 out b", "CALL_ESTABLISHED 1 out b",
                       "CALL_CLOSED 1 out b"}
        << QStringList{"1 #1 Dialing",  "1 #1 caller 202 ", "1 #1 called 301 ",
                       "1 #1 RingBack", "1 #1 Connected",   "1 #1 Disconnected"};
    // Unlike a dialled call, the called name here comes from the event's peer display name.
    QTest::newRow("dialled elsewhere, first heard ringing")
        << QStringList{"CALL_RINGING 0 out b", "CALL_CLOSED 0 out b 486 Busy Here"}
        << QStringList{"0 #1 Dialing",  "0 #1 caller 201 ", "0 #1 called 301 Eve",
                       "0 #1 RingBack", "0 #1 Busy",        "0 #1 Disconnected"};
    // Device 7 maps to sip:207, which is not a configured account. An empty Call-ID and event
    // types the tracker does not handle also emit nothing.
    QTest::newRow("an unknown account, a call without Call-ID, other events")
        << QStringList{"CALL_INCOMING 7 in a", "CALL_ESTABLISHED 0 in -", "REGISTER_OK 0 in -", "SHUTDOWN 0 in -"}
        << QStringList{};
    // EndAll disconnects the open call. The late close for a is then ignored, and call c gets the
    // next handle, #2.
    QTest::newRow("the softphone lost; handles are not reused")
        << QStringList{"CALL_INCOMING 0 in a", "lost", "CALL_CLOSED 0 in a", "CALL_INCOMING 0 in c"}
        << QStringList{"0 #1 Offering", "0 #1 Ring", "0 #1 caller 301 Eve", "0 #1 called 201 ", "0 #1 Disconnected",
                       "0 #2 Offering", "0 #2 Ring", "0 #2 caller 301 Eve", "0 #2 called 201 "};
    // A list that reports one active call leaves the call open; only the count of zero ends it.
    QTest::newRow("listcalls: calls end only when none is active")
        << QStringList{"CALL_INCOMING 0 in a", "listcalls Active calls (1):", "listcalls Active calls (0):"}
        << QStringList{"0 #1 Offering", "0 #1 Ring", "0 #1 caller 301 Eve", "0 #1 called 201 ", "0 #1 Disconnected"};
}

void TestSipCallTracker::sequence()
{
    QFETCH(const QStringList, events);
    QFETCH(const QStringList, steps);

    SipCallTracker tracker;
    // The list order fixes the devices: device 0 is 201 and device 1 is 202, as the caller and
    // called steps show.
    tracker.SetAccounts({SipAccount::Parse(QStringLiteral("<sip:201@pbx.test>;regint=0")),
                         SipAccount::Parse(QStringLiteral("<sip:202@pbx.test>"))});
    QStringList told;
    connect(&tracker, &SipCallTracker::CallState, this, [&](qint32 device, qint32 handle, qint32 state) {
        told << QStringLiteral("%1 %2 %3").arg(device).arg(handleName(handle), stateName(state));
    });
    // The label is captured by value, so each connection keeps its own "caller" or "called"; the
    // output list is captured by reference.
    const auto id = [&](const QString& what) {
        return [&told, what](qint32 device, qint32 handle, const QString& number, const QString& name) {
            told << QStringLiteral("%1 %2 %3 %4 %5").arg(device).arg(handleName(handle), what, number, name);
        };
    };
    connect(&tracker, &SipCallTracker::CallerId, this, id(QStringLiteral("caller")));
    connect(&tracker, &SipCallTracker::CalledId, this, id(QStringLiteral("called")));

    for (const QString& event : events) {
        const QStringList word = event.split(u' ');
        // Once BeginDial has run, the same device can no longer dial, and the handle must map back
        // to that device.
        if (word[0] == QLatin1String("dial")) {
            const qint32 device = word[1].toInt();
            QVERIFY(tracker.CanDial(device));
            const qint32 handle = tracker.BeginDial(device);
            QVERIFY(!tracker.CanDial(device));
            QCOMPARE(tracker.DeviceOf(handle), device);
            tracker.AnnounceDial(handle, word[2]);
        } else if (word[0] == QLatin1String("lost")) {
            tracker.EndAll();
        } else if (word[0] == QLatin1String("listcalls")) {
            // Everything after the first word, for example "Active calls (0):".
            tracker.OnCallList(event.section(u' ', 1));
        } else {
            // Other devices use the host "PBX.test" while the accounts use "pbx.test"; because the
            // rows expect steps for them, the tracker has to match the host without regard to
            // case.
            const QString aor = word[1] == QLatin1String("7")
                                    ? QStringLiteral("sip:207@pbx.test")
                                    : QStringLiteral("sip:20%1@PBX.test").arg(word[1].toInt() + 1);
            // A Call-ID of "-" becomes an empty string. The parameter is the rest of the row after
            // the fourth word, for example "486 Busy Here", or empty when there is none.
            tracker.OnEvent(
                QJsonObject{{QStringLiteral("type"), word[0]},
                            {QStringLiteral("accountaor"), aor},
                            {QStringLiteral("direction"),
                             word[2] == QLatin1String("in") ? QStringLiteral("incoming") : QStringLiteral("outgoing")},
                            {QStringLiteral("id"), word[3] == QLatin1String("-") ? QString() : word[3]},
                            {QStringLiteral("peeruri"), QStringLiteral("sip:301@peer.test")},
                            {QStringLiteral("peerdisplayname"), QStringLiteral("Eve")},
                            {QStringLiteral("param"), event.section(u' ', 4)}});
        }
    }
    // The whole list is compared, so both missing steps and extra steps fail the row.
    QCOMPARE(told, steps);
}

QTEST_GUILESS_MAIN(TestSipCallTracker)
#include "TestSipCallTracker.moc"
