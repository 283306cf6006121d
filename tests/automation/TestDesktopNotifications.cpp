/*
 * Drives the monitor's desktop notifications end to end against a separate process that plays the
 * session-bus notification service, and checks what that service was asked. Each test starts a
 * NotificationDouble and waits until it owns the bus name, then builds a MonitorFixture, starts it
 * on the desktop and plays calls through the simulated exchange. The double's output is parsed
 * into one JSON object per D-Bus call. story() turns those into short lines, so a test can record
 * a count and compare only what came after it. Clicks and dismissals go the other way, as commands
 * written to the double's input.
 */
#include "BlockList.h"
#include "Composition.h"
#include "DesktopNotifications.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfo.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// The caller number most tests use; the expected bodies in the data rows spell it out as
// "0301234", so changing it means changing them too.
const QString kAnna = QStringLiteral("0301234");

// The notification service double, a process of its own on the test's private session bus: what
// it was asked arrives as one JSON object per call, and it plays the user's clicks.
class NotificationDouble
{
public:
    // Output is read as it arrives through the readyRead connection, so m_calls grows while the
    // test's event loop runs, for example inside QTRY_COMPARE. The arguments choose how the double
    // behaves, such as its capability list or --hang.
    explicit NotificationDouble(const QStringList& arguments = {})
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        // The double's error output goes straight to the test's own, so its messages show beside a
        // failing test.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(MORVEK_NOTIFICATION_SERVER_PATH), arguments);
    }
    ~NotificationDouble()
    {
        // Closing the input is the double's sign to end; the bus name is then free for the next
        // test.
        m_process.closeWriteChannel(); // it ends when its input does
        // A double that has not ended within 10 s is killed, and the second wait makes sure no
        // process outlives the test.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    // Owns the name on the bus.
    bool ready()
    {
        // Blocks until the "ready" line is read, or until 10 s pass with no output; tests verify
        // the result before building the fixture, so the service is already on the bus when the
        // monitor starts.
        while (!m_ready && m_process.waitForReadyRead(10000))
            read();
        return m_ready;
    }
    // The calls of one kind (Notify, CloseNotification, GetCapabilities).
    QList<QJsonObject> calls(const QString& kind) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& call : m_calls) {
            if (call.value(QStringLiteral("call")).toString() == kind)
                found << call;
        }
        return found;
    }
    QList<QJsonObject> notifications() const { return calls(QStringLiteral("Notify")); }
    // The calls after GetCapabilities, each as "Notify <replaces_id> <summary>" or "Close <id>".
    QStringList story() const
    {
        // GetCapabilities and any other kind are skipped. For example, a Notify with replaces_id 1
        // and summary "X" becomes "Notify 1 X", and a CloseNotification of id 1 becomes "Close 1".
        QStringList lines;
        for (const QJsonObject& call : m_calls) {
            const QString kind = call.value(QStringLiteral("call")).toString();
            if (kind == QLatin1String("Notify"))
                lines << QStringLiteral("Notify %1 %2")
                             .arg(call.value(QStringLiteral("replaces_id")).toInteger())
                             .arg(call.value(QStringLiteral("summary")).toString());
            else if (kind == QLatin1String("CloseNotification"))
                lines << QStringLiteral("Close %1").arg(call.value(QStringLiteral("id")).toInteger());
        }
        return lines;
    }
    QString lastSummary() const
    {
        const QList<QJsonObject> shown = notifications();
        // An empty string while nothing has been notified, so a QTRY_COMPARE keeps polling until
        // the first Notify arrives.
        return shown.isEmpty() ? QString() : shown.last().value(QStringLiteral("summary")).toString();
    }
    qint64 lastId() const
    {
        const QList<QJsonObject> shown = notifications();
        // The id recorded for the last Notify, or 0 when there is none; tests hand it to invoke
        // and dismiss, and expect 1 for the first notification of a run.
        return shown.isEmpty() ? 0 : shown.last().value(QStringLiteral("id")).toInteger();
    }
    void invoke(qint64 id, const QString& key)
    {
        // One command per line on the double's input; the double plays it as the user clicking the
        // action with that key.
        m_process.write(QStringLiteral("invoke %1 %2\n").arg(id).arg(key).toUtf8());
    }
    void dismiss(qint64 id) { m_process.write(QStringLiteral("dismiss %1\n").arg(id).toUtf8()); }

private:
    void read()
    {
        // Output can arrive cut in the middle of a line, so it is gathered in m_buffer and only
        // complete lines are taken. For example, with "ready\n{\"call\"" buffered, "ready" is
        // handled and the start of the JSON waits for the next read.
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (line == "ready")
                m_ready = true;
            else if (!line.isEmpty())
                m_calls << QJsonDocument::fromJson(line).object();
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    bool m_ready = false;
    QList<QJsonObject> m_calls;
};

// The actions array alternates key and label, as the notification spec lays it out, so the result
// reads like kRingingActions.
QStringList actionsOf(const QJsonObject& notification)
{
    QStringList actions;
    for (const QJsonValue& value : notification.value(QStringLiteral("actions")).toArray())
        actions << value.toString();
    return actions;
}

// The log lines that say why nothing is shown.
int notShownLines(const MonitorFixture& f)
{
    // Tests use this count to check that a reason is logged exactly once, not once per call.
    int count = 0;
    for (const QString& line : f.log()) {
        if (line.startsWith(QLatin1String("Desktop notifications are not shown: ")))
            ++count;
    }
    return count;
}

// A monitor whose notifications go to the session bus, as the program with windows makes it.
void startOnTheDesktop(MonitorFixture& f)
{
    // The desktop kind is set before start(), the same way nothingShown sets Headless.
    f.desktop = Composition::Desktop::Windows;
    f.start();
}

// A call from Anna Berg (in the phone book) offered on the first line, her number known.
qint32 annaCalls(MonitorFixture& f)
{
    // The phone-book entry is set before the offer. Offer(0) puts the call on the first simulated
    // line, and an empty name in CallerId leaves the naming to the phone book.
    f.monitor().PhoneBook()->SetInfo(kAnna, QStringLiteral("Anna Berg"));
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, kAnna, QString());
    return handle;
}

// Whether the dialler put a call to the number on a line.
bool dialled(const MonitorFixture& f, const QString& number)
{
    // Records are tab-separated; the fourth field holds the number compared here. Records with
    // fewer than four fields are skipped.
    for (const QString& record : f.table.records) {
        const QStringList fields = record.split(u'\t');
        if (fields.size() > 3 && fields[3] == number)
            return true;
    }
    return false;
}

// Counts the service's NotificationClosed signals as any client hears them.
class ClosedWatch : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // The notification id and close reason of the signal are ignored; only the count matters.
    void closed(uint, uint) { ++count; }

public:
    int count = 0;
};

// Key and label pairs. The first six pairs cover default, answer and reject, so mid(0, 6) is the
// list without call back that a withheld number gets.
const QStringList kRingingActions{QStringLiteral("default"),  QStringLiteral("Show calls"), QStringLiteral("answer"),
                                  QStringLiteral("Answer"),   QStringLiteral("reject"),     QStringLiteral("Reject"),
                                  QStringLiteral("callback"), QStringLiteral("Call back")};

} // namespace

// Each test spawns its own double and fixture, so no notification ids or bus state carry over
// between tests or data rows.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void incomingCall_data();
    void incomingCall();
    void howTheCallGoesOn_data();
    void howTheCallGoesOn();
    void answerOrReject_data();
    void answerOrReject();
    void callBack_data();
    void callBack();
    void clickShowsTheCallTable();
    void callFromTheLanCannotBeAnswered();
    void dismissedWhileRinging_data();
    void dismissedWhileRinging();
    void settingOff();
    void blockedCallIsNotShown_data();
    void blockedCallIsNotShown();
    void nothingShown_data();
    void nothingShown();
    void hangingServiceHoldsNothing();
};

void TestDesktopNotifications::incomingCall_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("bookName");
    QTest::addColumn<QString>("lineCallerName");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("actions");

    // With body-markup the line name in the body is expected with HTML entities for <, >, & and ".
    const QString all = QStringLiteral("actions,body,body-markup");
    QTest::newRow("named by the phone book") << kAnna << "Anna Berg"
                                             << ""
                                             << "" << all << "Incoming call from Anna Berg"
                                             << "0301234\nLine: Simulated line 1" << kRingingActions;
    QTest::newRow("unknown number") << kAnna << ""
                                    << ""
                                    << "" << all << "Incoming call from 0301234"
                                    << "Line: Simulated line 1" << kRingingActions;
    QTest::newRow("named by the line") << kAnna << ""
                                       << "Berg GmbH"
                                       << "" << all << "Incoming call from Berg GmbH"
                                       << "0301234\nLine: Simulated line 1" << kRingingActions;
    // Without a number there is nothing to call back, so only the first three action pairs are
    // expected, and the body has no number line.
    QTest::newRow("number withheld") << ""
                                     << ""
                                     << ""
                                     << "" << all << "Incoming call"
                                     << "Line: Simulated line 1" << kRingingActions.mid(0, 6);
    // The expected summary shows the escape byte dropped, and the tab and the line break each
    // turned into one space. The bracket text after the escape byte stays.
    QTest::newRow("control characters and markup")
        << kAnna << ""
        << "Berg\x1b[31m\tGmbH\r\nX"
        << "Desk <1> & \"2\"" << all << "Incoming call from Berg [31m GmbH X"
        << "0301234\nLine: Desk &lt;1&gt; &amp; &quot;2&quot;" << kRingingActions;
    // Without body-markup the same kind of line name is expected unescaped.
    QTest::newRow("service without markup")
        << kAnna << ""
        << ""
        << "Desk <1> & 2" << QStringLiteral("actions,body") << "Incoming call from 0301234"
        << "Line: Desk <1> & 2" << kRingingActions;
    // A service without the actions capability gets no actions at all.
    QTest::newRow("service without actions") << kAnna << "Anna Berg"
                                             << ""
                                             << "" << QStringLiteral("body") << "Incoming call from Anna Berg"
                                             << "0301234\nLine: Simulated line 1" << QStringList();
}

void TestDesktopNotifications::incomingCall()
{
    QFETCH(QString, number);
    QFETCH(QString, bookName);
    QFETCH(QString, lineCallerName);
    QFETCH(QString, device);
    QFETCH(QString, capabilities);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QStringList, actions);

    NotificationDouble service({QStringLiteral("--capabilities"), capabilities});
    QVERIFY(service.ready());
    MonitorFixture f;
    // Saved under the exchange's key before start, so the first line carries the row's name
    // instead of the default one.
    if (!device.isEmpty())
        reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line0Name"), device);
    startOnTheDesktop(f);
    if (!bookName.isEmpty())
        f.monitor().PhoneBook()->SetInfo(number, bookName);

    const qint32 handle = f.exchange().Offer(0);
    // Sent only when there is a number or a name; the withheld row sends nothing after the offer.
    if (!number.isEmpty() || !lineCallerName.isEmpty())
        f.exchange().CallerId(handle, number, lineCallerName);
    // The summary can change as the caller's details arrive, so the test waits for the row's final
    // one.
    QTRY_COMPARE(service.lastSummary(), summary);

    // One notification: the first is new, each later one replaces it in place.
    const QList<QJsonObject> shown = service.notifications();
    // Per the notification spec, replaces_id 0 asks for a new notification; each later Notify must
    // name the first one's id so that it is updated in place.
    const qint64 id = shown.first().value(QStringLiteral("id")).toInteger();
    QCOMPARE(shown.first().value(QStringLiteral("replaces_id")).toInteger(), 0);
    for (const QJsonObject& notification : shown.mid(1))
        QCOMPARE(notification.value(QStringLiteral("replaces_id")).toInteger(), id);
    const QJsonObject last = shown.last();
    QCOMPARE(last.value(QStringLiteral("app_name")).toString(), QStringLiteral("Morvek TAPI Monitor"));
    QCOMPARE(last.value(QStringLiteral("app_icon")).toString(), QStringLiteral("morvek-tapi-monitor"));
    QCOMPARE(last.value(QStringLiteral("body")).toString(), body);
    QCOMPARE(actionsOf(last), actions);
    // In the spec, 0 means the notification never expires on its own.
    QCOMPARE(last.value(QStringLiteral("expire_timeout")).toInt(), 0); // while it rings
    const QJsonObject hints = last.value(QStringLiteral("hints")).toObject();
    // In the spec, urgency 2 is critical, and 1, used for a missed call below, is normal.
    QCOMPARE(hints.value(QStringLiteral("urgency")).toInt(), 2);
    QCOMPARE(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.morvek.TapiMonitor"));
    QVERIFY(service.calls(QStringLiteral("CloseNotification")).isEmpty());
    // Beside the call table's own rows, not instead of them.
    QVERIFY(!f.table.records.isEmpty());
    QCOMPARE(notShownLines(f), 0);
}

void TestDesktopNotifications::howTheCallGoesOn_data()
{
    // The ls_ line states, sent in order to the exchange for the ringing call.
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("story"); // after the ringing one, whose ID is 1

    QTest::newRow("answered, then ended")
        << QList<int>{ls_Connected, ls_Disconnected}
        << QStringList{QStringLiteral("Notify 1 Call from Anna Berg answered"), QStringLiteral("Close 1")};
    QTest::newRow("answered, on hold, then ended")
        << QList<int>{ls_Connected, ls_OnHold, ls_UnHold, ls_Disconnected}
        << QStringList{QStringLiteral("Notify 1 Call from Anna Berg answered"), QStringLiteral("Close 1")};
    QTest::newRow("missed") << QList<int>{ls_Disconnected}
                            << QStringList{QStringLiteral("Notify 1 Missed call from Anna Berg")};
    // A drop while offered ends as a missed call, just like a plain disconnect.
    QTest::newRow("dropped while offered") << QList<int>{ls_Ring, ls_OfferedCallDropped}
                                           << QStringList{QStringLiteral("Notify 1 Missed call from Anna Berg")};
}

void TestDesktopNotifications::howTheCallGoesOn()
{
    QFETCH(QList<int>, states);
    QFETCH(QStringList, story);

    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    startOnTheDesktop(f);
    const qint32 handle = annaCalls(f);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from Anna Berg"));
    // Only calls after this count are compared, so the ringing notification itself is left out.
    const qsizetype before = service.story().size();
    // The double hands out ids from 1, which is why the data rows expect "Notify 1" and "Close 1".
    QCOMPARE(service.lastId(), 1);

    for (const int state : states) {
        f.exchange().State(handle, state);
        // A person talks for a while: the answered bubble is shown before the call ends. (An end
        // that comes while the ringing one is still on its way closes it without an answered one.)
        if (state == ls_Connected)
            QTRY_COMPARE(service.lastSummary(), QStringLiteral("Call from Anna Berg answered"));
    }
    QTRY_COMPARE(service.story().mid(before), story);

    const QJsonObject last = service.notifications().last();
    // The last notification decides which set of checks applies: missed or answered.
    if (last.value(QStringLiteral("summary")).toString().startsWith(QLatin1String("Missed"))) {
        // Stays until the user has seen it, and can call her back.
        QCOMPARE(last.value(QStringLiteral("expire_timeout")).toInt(), 0);
        const QJsonObject hints = last.value(QStringLiteral("hints")).toObject();
        QCOMPARE(hints.value(QStringLiteral("urgency")).toInt(), 1);
        // The resident hint keeps the notification after one of its actions is used.
        QCOMPARE(hints.value(QStringLiteral("resident")).toBool(), true);
        QCOMPARE(actionsOf(last), (QStringList{QStringLiteral("default"), QStringLiteral("Show calls"),
                                               QStringLiteral("callback"), QStringLiteral("Call back")}));
        // Only the start of the body is checked, because the time that follows varies.
        QVERIFY(last.value(QStringLiteral("body"))
                    .toString()
                    .startsWith(QLatin1String("0301234\nLine: Simulated line 1\nTime: ")));
    } else {
        // Answered: a short one that goes by itself, with nothing left to answer.
        QCOMPARE(last.value(QStringLiteral("hints")).toObject().value(QStringLiteral("transient")).toBool(), true);
        // In the spec, -1 lets the service choose how long the notification stays.
        QCOMPARE(last.value(QStringLiteral("expire_timeout")).toInt(), -1);
        QCOMPARE(actionsOf(last), (QStringList{QStringLiteral("default"), QStringLiteral("Show calls")}));
    }
    // Another call has a notification of its own.
    const qint32 next = f.exchange().Offer(1);
    f.exchange().CallerId(next, QStringLiteral("0409876"), QString());
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from 0409876"));
    QVERIFY(service.lastId() != 1);

    // The user looks at the missed calls in the program: a missed call's notification is read and
    // goes; the ringing one stays.
    const qsizetype seen = service.story().size();
    // A missed notification is closed when the user has seen the missed calls; an answered one was
    // already closed when the call ended.
    f.monitor().MissedCallsSeen();
    if (last.value(QStringLiteral("summary")).toString().startsWith(QLatin1String("Missed")))
        QTRY_COMPARE(service.story().mid(seen), QStringList{QStringLiteral("Close 1")});
    else
        QTest::qWait(100);
    // The second call's ringing notification must never be closed by this.
    QVERIFY(!service.story().mid(seen).contains(QStringLiteral("Close %1").arg(service.lastId())));
}

void TestDesktopNotifications::answerOrReject_data()
{
    QTest::addColumn<QString>("action");
    // Whether the exchange still holds the call live after the click.
    QTest::addColumn<bool>("live");
    QTest::addColumn<QStringList>("story"); // after the ringing one, whose ID is 1

    QTest::newRow("answer") << "answer" << true << QStringList{QStringLiteral("Notify 1 Call from Anna Berg answered")};
    // Rejected by the user, not missed: the bubble just goes.
    QTest::newRow("reject") << "reject" << false << QStringList{QStringLiteral("Close 1")};
}

void TestDesktopNotifications::answerOrReject()
{
    QFETCH(QString, action);
    QFETCH(bool, live);
    QFETCH(QStringList, story);

    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    startOnTheDesktop(f);
    const qint32 handle = annaCalls(f);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from Anna Berg"));
    const qsizetype before = service.story().size();

    // The key is the action key, not its label.
    service.invoke(service.lastId(), action);
    QTRY_COMPARE(service.story().mid(before), story);
    QCOMPARE(f.exchange().IsLive(handle), live);
    // The table's last row must show the state that the click led to.
    QVERIFY(f.table.records.last().contains(live ? QStringLiteral("Connected") : QStringLiteral("Disconnected")));
}

void TestDesktopNotifications::callBack_data()
{
    QTest::addColumn<bool>("missed");
    QTest::addColumn<QStringList>("story"); // after the ringing or missed one, whose ID is 1

    QTest::newRow("while it rings") << false << QStringList();
    // Dealt with: the missed call's notification goes.
    QTest::newRow("after it was missed") << true << QStringList{QStringLiteral("Close 1")};
}

void TestDesktopNotifications::callBack()
{
    QFETCH(bool, missed);
    QFETCH(QStringList, story);

    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line 2"), QStringLiteral("1"));
    startOnTheDesktop(f);
    const qint32 handle = annaCalls(f);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from Anna Berg"));
    if (missed) {
        f.exchange().State(handle, ls_Disconnected);
        QTRY_COMPARE(service.lastSummary(), QStringLiteral("Missed call from Anna Berg"));
    }
    const qsizetype before = service.story().size();
    // Not dialled before the click, so the wait below proves the click did it.
    QVERIFY(!dialled(f, kAnna));

    service.invoke(service.lastId(), QStringLiteral("callback"));
    QTRY_VERIFY(dialled(f, kAnna));
    // While the call rings the story stays empty: the ringing notification is neither replaced nor
    // closed.
    QTRY_COMPARE(service.story().mid(before), story);
}

void TestDesktopNotifications::clickShowsTheCallTable()
{
    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    startOnTheDesktop(f);
    const qint32 handle = annaCalls(f);
    f.exchange().State(handle, ls_Disconnected);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Missed call from Anna Berg"));
    // The table's raise count is recorded first, so exactly one raise can be checked.
    const int raised = f.table.raised;
    const qsizetype before = service.story().size();

    service.invoke(service.lastId(), QStringLiteral("default"));
    QTRY_COMPARE(f.table.raised, raised + 1);
    // Seen: the missed call's notification goes.
    QTRY_COMPARE(service.story().mid(before), QStringList{QStringLiteral("Close 1")});
}

void TestDesktopNotifications::callFromTheLanCannotBeAnswered()
{
    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    startOnTheDesktop(f);
    // A call on the server's lines: this monitor can call back, but not answer it.
    auto record = std::make_shared<clsCallInfo>();
    record->Setsource(eS_FromServer);
    record->SetLineIx(0);
    record->SetLineState(ls_Offering);
    record->SetCallingID(kAnna);
    record->SetCallingName(QStringLiteral("Anna Berg"));
    f.monitor().CallChanged(record);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from Anna Berg"));
    const QJsonObject shown = service.notifications().last();
    // The body holds only the number, with no "Line:" part.
    QCOMPARE(shown.value(QStringLiteral("body")).toString(), kAnna); // the server's line has no name here
    QCOMPARE(actionsOf(shown), (QStringList{QStringLiteral("default"), QStringLiteral("Show calls"),
                                            QStringLiteral("callback"), QStringLiteral("Call back")}));
    // Asked anyway, it answers nothing.
    service.invoke(service.lastId(), QStringLiteral("answer"));
    // The same record object is changed and passed again, so the monitor sees the same call end.
    record->SetLineState(ls_Disconnected);
    f.monitor().CallChanged(record);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Missed call from Anna Berg"));
    // A late copy of the ringing state brings nothing back.
    const qsizetype count = service.story().size();
    auto late = std::make_shared<clsCallInfo>();
    // A copy made through Serialize and ReadText keeps the call's ID, so the monitor takes it as
    // the same call, now claiming to ring after it was missed.
    QVERIFY(late->ReadText(record->Serialize(true), true));
    QCOMPARE(late->ID(), record->ID());
    late->SetLineState(ls_Ring);
    f.monitor().CallChanged(late);
    // This call is a barrier: once its notification arrives, every change sent before it has been
    // handled.
    const qint32 next = f.exchange().Offer(0); // a later call is shown: everything before it was sent
    f.exchange().CallerId(next, QStringLiteral("0409876"), QString());
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from 0409876"));
    // No line after the count may mention the first caller's name; the late ringing copy must
    // bring back neither a ringing nor a missed notification.
    QVERIFY(service.story().mid(count).filter(QStringLiteral("Anna")).isEmpty());
}

void TestDesktopNotifications::dismissedWhileRinging_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("story");

    // The user closed it: a call that goes on behind it stays quiet.
    QTest::newRow("then answered") << QList<int>{ls_Connected, ls_Disconnected} << QStringList();
    // Missed after all: shown anew, as a notification of its own.
    QTest::newRow("then missed") << QList<int>{ls_Disconnected}
                                 << QStringList{QStringLiteral("Notify 0 Missed call from Anna Berg")};
}

void TestDesktopNotifications::dismissedWhileRinging()
{
    QFETCH(QList<int>, states);
    QFETCH(QStringList, story);

    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    startOnTheDesktop(f);
    ClosedWatch closed;
    // Subscribes on the session bus to the same signal the monitor hears; the QVERIFY checks that
    // the subscription was made.
    QVERIFY(QDBusConnection::sessionBus().connect(
        DesktopNotifications::kService, DesktopNotifications::kPath, DesktopNotifications::kInterface,
        QStringLiteral("NotificationClosed"), &closed, SLOT(closed(uint, uint))));
    const qint32 handle = annaCalls(f);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from Anna Berg"));
    const qsizetype before = service.story().size();
    service.dismiss(service.lastId());
    // The wait ensures the close has reached the bus before the call moves on.
    QTRY_COMPARE(closed.count, 1); // the monitor has heard it too

    // The states are sent without waiting; the later call below acts as the barrier.
    for (const int state : states)
        f.exchange().State(handle, state);
    // A later call is shown: everything before it was sent.
    const qint32 other = f.exchange().Offer(1);
    f.exchange().CallerId(other, QStringLiteral("0409876"), QString());
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from 0409876"));
    // Only lines naming the first caller are kept, so the new call's own notification is left out.
    QCOMPARE(service.story().mid(before).filter(QStringLiteral("Anna")), story);
}

void TestDesktopNotifications::settingOff()
{
    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    // Notifications are switched off in the settings before start.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("ShowNotifications"), QStringLiteral("0"));
    startOnTheDesktop(f);
    const qint32 handle = annaCalls(f);
    // This whole call happens while notifications are off, so it must leave no trace at the
    // service.
    f.exchange().State(handle, ls_Disconnected);
    // Switched on in the settings window: the next call is shown, the service asked only then.
    modGlobals::Settings()->SetShowNotifications(true);
    const qint32 next = f.exchange().Offer(1);
    f.exchange().CallerId(next, QStringLiteral("0409876"), QString());
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from 0409876"));
    QCOMPARE(service.story(), QStringList{QStringLiteral("Notify 0 Incoming call from 0409876")});
    // Capabilities are asked exactly once, so nothing was asked while the setting was off.
    QCOMPARE(service.calls(QStringLiteral("GetCapabilities")).size(), 1);
    // Off by setting is not a reason that gets logged.
    QCOMPARE(notShownLines(f), 0);
}

void TestDesktopNotifications::blockedCallIsNotShown_data()
{
    QTest::addColumn<bool>("reject");
    QTest::newRow("rejected") << true;
    QTest::newRow("ringing on") << false;
}

void TestDesktopNotifications::blockedCallIsNotShown()
{
    QFETCH(bool, reject);
    NotificationDouble service;
    QVERIFY(service.ready());
    MonitorFixture f;
    // Chooses whether a blocked call is rejected or left to ring.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("RejectBlockedCalls"), reject ? "1" : "0");
    BlockList list;
    // A prefix pattern. The caller number below, with a space after its first four digits, is
    // expected to match it.
    QVERIFY(list.Add(QStringLiteral("0900*")));
    startOnTheDesktop(f);
    const qint32 blocked = f.exchange().Offer(1);
    f.exchange().CallerId(blocked, QStringLiteral("0900 1234"), QString());
    if (!reject) {
        f.exchange().State(blocked, ls_Ring);
        // Even when it rings and ends unanswered, a blocked call is not turned into a missed-call
        // notification.
        f.exchange().State(blocked, ls_Disconnected); // unanswered: still no missed call to show
    }
    // A call after it is shown: the service heard of nothing before it.
    annaCalls(f);
    QTRY_COMPARE(service.lastSummary(), QStringLiteral("Incoming call from Anna Berg"));
    // A story holding only this call's new notification shows that the blocked call was never
    // sent.
    QCOMPARE(service.story(), QStringList{QStringLiteral("Notify 0 Incoming call from Anna Berg")});
}

void TestDesktopNotifications::nothingShown_data()
{
    // Chooses the failure: no service on the bus, no bus at all, or no windows.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("line");

    QTest::newRow("no service on the bus") << "bus"
                                           << "Desktop notifications are not shown: no notification service "
                                              "(org.freedesktop.Notifications) is on the session bus";
    QTest::newRow("no session bus") << "nobus"
                                    << "Desktop notifications are not shown: there is no session bus";
    QTest::newRow("without windows") << "headless"
                                     << "Desktop notifications are not shown: the monitor runs without windows";
}

void TestDesktopNotifications::nothingShown()
{
    QFETCH(QString, where);
    QFETCH(QString, line);

    // Left empty for the "bus" row, where no service may be on the bus.
    std::unique_ptr<NotificationDouble> service;
    if (where == QLatin1String("bus")) {
        // A service the bus can start on demand would be activated by the monitor's first call, so
        // that row cannot be tested here.
        const QStringList activatable = QDBusConnection::sessionBus().interface()->activatableServiceNames().value();
        if (activatable.contains(DesktopNotifications::kService))
            QSKIP("a notification service is installed here, and the session bus would start it");
    } else {
        // Whatever runs on the bus is never asked.
        service = std::make_unique<NotificationDouble>();
        QVERIFY(service->ready());
    }
    MonitorFixture f;
    if (where == QLatin1String("headless")) {
        f.desktop = Composition::Desktop::Headless;
        f.start();
    } else if (where == QLatin1String("nobus")) {
        f.start();
        // The named connection is never opened, so this consumer gets a connection to no bus.
        f.monitor().AddConsumer(
            std::make_unique<DesktopNotifications>(f.monitor(), QDBusConnection(QStringLiteral("morvek-no-bus"))));
    } else {
        startOnTheDesktop(f);
    }
    const qint32 first = annaCalls(f);
    f.exchange().State(first, ls_Disconnected);
    // The reason is logged once the first call has been handled.
    QTRY_COMPARE(notShownLines(f), 1);
    QVERIFY(f.log().contains(line));
    const qint32 second = f.exchange().Offer(1);
    f.exchange().CallerId(second, QStringLiteral("0409876"), QString());
    f.exchange().State(second, ls_Disconnected);
    // A second call logs no second reason.
    QCOMPARE(notShownLines(f), 1);
    if (service)
        QVERIFY(service->story().isEmpty());

    if (where == QLatin1String("bus")) {
        // The desktop's service comes later (its shell started after the monitor): a new call
        // asks again once a minute has passed, and is shown.
        NotificationDouble late;
        QVERIFY(late.ready());
        // A call within the minute: the monitor does not ask the service again yet.
        const qint32 early = f.exchange().Offer(2);
        f.exchange().CallerId(early, QStringLiteral("0405555"), QString());
        QTest::qWait(200);
        QVERIFY(late.story().isEmpty()); // not within the minute
        // Moves the fixture's clock, not real time, by the ask-again interval.
        f.process.clock.Advance(DesktopNotifications::kAskAgainAfter);
        const qint32 later = f.exchange().Offer(0);
        f.exchange().CallerId(later, QStringLiteral("0407777"), QString());
        QTRY_COMPARE(late.lastSummary(), QStringLiteral("Incoming call from 0407777"));
        // Once the service answers again, kShownAgain is logged, and the not-shown count stays at
        // one.
        QVERIFY(f.log().contains(DesktopNotifications::kShownAgain));
        QCOMPARE(notShownLines(f), 1);
    }
}

void TestDesktopNotifications::hangingServiceHoldsNothing()
{
    // A double that takes calls but never answers them.
    NotificationDouble service({QStringLiteral("--hang")});
    QVERIFY(service.ready());
    MonitorFixture f;
    startOnTheDesktop(f);
    // The monitor asks capabilities as soon as it starts; this waits until that unanswered call
    // has been seen.
    QTRY_COMPARE(service.calls(QStringLiteral("GetCapabilities")).size(), 1);
    // The calls go on while the service is silent: rows, log and calls file at once.
    const qint32 handle = annaCalls(f);
    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    // Checked without waiting: a silent service must not delay the table's rows.
    QVERIFY(f.table.records.last().contains(QStringLiteral("Call finished")));
    // Its silence is said once, and nothing more is sent.
    QTRY_COMPARE_WITH_TIMEOUT(notShownLines(f), 1, DesktopNotifications::kAnswerTime * 3);
    QVERIFY(f.log().contains(
        QStringLiteral("Desktop notifications are not shown: the notification service did not answer")));
    const qint32 next = f.exchange().Offer(1);
    // After the timeout, further calls send nothing and log nothing more.
    f.exchange().State(next, ls_Disconnected);
    QCOMPARE(notShownLines(f), 1);
    QVERIFY(service.notifications().isEmpty());
}

// Runs without a GUI application. The .moc include is needed because ClosedWatch and the test
// class both declare Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "TestDesktopNotifications.moc"
