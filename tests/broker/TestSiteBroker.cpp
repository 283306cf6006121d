// The monitor at a site's broker, against a real mosquitto on 127.0.0.1: what a call publishes,
// byte for byte; nothing lost while the broker is away or the monitor restarts; a refused login;
// TLS.
#include "MonitorFixture.h"
#include "MosquittoBroker.h"
#include "MqttPayloads.h"
#include "SimExchange.h"
#include "Workstation.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

// The site every brokerSettings call uses by default and the second segment of each topic the
// tests expect, as in "morvek/branch1/calls/".
const QString kSite = QStringLiteral("branch1");

clsSettings& brokerSettings(MonitorFixture& f, quint16 port, const QString& site = kSite)
{
    clsSettings& settings = f.process.makeSettings();
    settings.SetUseMqtt(true);
    settings.SetMqttHost(QStringLiteral("127.0.0.1"));
    settings.SetMqttPort(port);
    settings.SetMqttSite(site);
    return settings;
}

QJsonObject json(const QByteArray& payload)
{
    // An invalid payload gives an empty object, so later value() lookups yield an empty string or
    // 0 instead of failing here.
    return QJsonDocument::fromJson(payload).object();
}

// "ID state" of every call message, in the order they arrived.
QStringList callEvents(const QList<MqttSubscriber::Message>& messages)
{
    QStringList events;
    for (const MqttSubscriber::Message& message : messages) {
        // Only call messages count; line states, names and discovery messages are ignored.
        if (message.topic.contains("/calls/")) {
            const QJsonObject o = json(message.payload);
            events << o.value(QStringLiteral("ID")).toString() + QLatin1Char(' ') +
                          QString::number(o.value(QStringLiteral("LineState")).toInt());
        }
    }
    return events;
}

// The same of every change the call table was given.
QStringList tableEvents(const QStringList& records)
{
    QStringList events;
    for (const QString& record : records) {
        const QStringList fields = record.split(QLatin1Char('\t'));
        // Field 10 and field 7 of a tab-separated record; QStringList::value gives an empty string
        // for a short record, so it shows up as a mismatch rather than an out-of-range access.
        events << fields.value(10) + QLatin1Char(' ') + fields.value(7);
    }
    return events;
}

void playCall(MonitorFixture& f, qint32 line, const QString& number)
{
    // Drives one incoming call on the fixture's simulated clock: offered, caller ID, connected 3 s
    // later, disconnected 60 s after that, which makes four call messages and three line states.
    const qint32 handle = f.exchange().Offer(line);
    f.exchange().CallerId(handle, number, QString());
    f.process.clock.Advance(3);
    f.exchange().State(handle, ls_Connected);
    f.process.clock.Advance(60);
    f.exchange().State(handle, ls_Disconnected);
}

bool waitQueueEmpty(MonitorFixture& f, int milliseconds = 60000)
{
    // Polls every 50 ms; qWait keeps the event loop running so the monitor can connect and send
    // meanwhile, and only Connected with nothing queued counts as done.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        const BrokerStatus& status = f.monitor().Broker();
        if (status.state == BrokerStatus::State::Connected && status.queued == 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The keys that docs/mqtt-schema.json requires of a kind of message.
QStringList schemaKeys(const char* kind)
{
    // Read from the source tree, so a missing schema file yields an empty list and the key
    // comparisons fail instead of being skipped.
    QFile file(QStringLiteral(MORVEK_TEST_SOURCE "/docs/mqtt-schema.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject schema = QJsonDocument::fromJson(file.readAll()).object();
    QStringList keys;
    // Walks $defs, then the kind, then its "required" array; QJsonObject::keys() is sorted, so the
    // schema must list required keys alphabetically for the comparisons to pass.
    for (const QJsonValue& key : schema.value(QStringLiteral("$defs"))
                                     .toObject()
                                     .value(QLatin1String(kind))
                                     .toObject()
                                     .value(QStringLiteral("required"))
                                     .toArray())
        keys << key.toString();
    return keys;
}

QString offset(const QDateTime& when)
{
    // The offset as ±HH:MM: 3600 s gives 60 minutes and "+01:00", -16200 s gives 270 minutes and
    // "-04:30".
    const int seconds = when.offsetFromUtc();
    const int minutes = std::abs(seconds) / 60;
    return QString(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+')) + QStringLiteral("%1:%2")
                                                                            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                                            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Each slot builds its own MosquittoBroker and MonitorFixture rather than sharing them.
class TestSiteBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullIncomingCall();
    void homeAssistantDiscovery();
    void brokerAway_data();
    void brokerAway();
    void restartSendsTheQueue();
    void fullQueueDropsTheOldest();
    void refused_data();
    void refused();
    void tls();
    void twoSitesFollowEachOther();
};

void TestSiteBroker::initTestCase()
{
    // A QSKIP in initTestCase skips every test of the class, so a machine without the mosquitto
    // tools reports skips instead of failures.
    if (!MosquittoBroker::Available())
        QSKIP("mosquitto, mosquitto_sub and mosquitto_pub are needed (packages mosquitto, mosquitto-clients)");
}

void TestSiteBroker::fullIncomingCall()
{
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    // Subscribed and ready before the monitor starts, so the idle states it publishes at once are
    // not missed.
    MqttSubscriber subscriber(broker, {QStringLiteral("morvek/#")});
    QVERIFY(subscriber.WaitReady());
    MonitorFixture f;
    brokerSettings(f, broker.Port());
    f.start();
    const QString line0 = f.monitor().Lines()[0].LineName();
    const qsizetype lines = f.monitor().Lines().size();
    QVERIFY(lines >= 1);
    QVERIFY(subscriber.WaitFor(lines)); // every line idle

    // The quotes in the name check JSON escaping in the call and name payloads.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234"), QStringLiteral("Anna \"Berg\""));
    // The clock is simulated, so every timestamp expected below follows from this value and the
    // Advance steps alone.
    const QDateTime start = f.process.clock.Now();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    f.process.clock.Advance(3);
    f.exchange().State(handle, ls_Connected);
    f.process.clock.Advance(60);
    f.exchange().State(handle, ls_Disconnected);
    QVERIFY(waitQueueEmpty(f));
    // lines, the name, four call changes and three states of line 0
    QVERIFY(subscriber.WaitFor(lines + 1 + 4 + 3));

    const QList<MqttSubscriber::Message> calls = subscriber.Messages("morvek/branch1/calls/");
    QCOMPARE(calls.size(), 4);
    // The call ID is known only from the first message; it also ends the call topic.
    const QString id = json(calls[0].payload).value(QStringLiteral("ID")).toString();
    QVERIFY(id.startsWith(u'{'));
    QCOMPARE(calls[0].topic, "morvek/branch1/calls/" + id.toUtf8());
    // Formatted to the second in the QDateTime's own zone, followed by its UTC offset from
    // offset().
    const QString at = start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offset(start);
    const QDateTime connectedAt = start.addSecs(3);
    const QDateTime endAt = start.addSecs(63);
    const QString connected = connectedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offset(connectedAt);
    const QString ended = endAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offset(endAt);
    const QString owner = modGlobals::InstanceId();
    // The four '|'-separated groups slot between the fixed keys so that all keys stay in
    // alphabetical order, since payloads are compared byte for byte.
    const auto expected = [&](const QString& fields) {
        return QStringLiteral(
                   "{\"CalledId\":\"\",\"CalledName\":\"\",%1,\"Handle\":%2,\"ID\":\"%3\",%4,\"Line\":\"%5\","
                   "\"LineIx\":0,%6,\"Owner\":\"%7\",\"Site\":\"branch1\",%8}")
            .arg(fields.section(u'|', 0, 0), QString::number(handle), id, fields.section(u'|', 1, 1), line0,
                 fields.section(u'|', 2, 2), owner, fields.section(u'|', 3, 3))
            .toUtf8();
    };
    QCOMPARE(calls[0].payload,
             expected(QStringLiteral("\"CallingID\":\"\",\"CallingName\":\"\",\"Done\":false,\"FinishTime\":null"
                                     "|\"Incoming\":true,\"LastMsg\":\"A new call arrives\""
                                     "|\"LineState\":6,\"LineStateName\":\"ls_Offering\",\"Missed\":false,"
                                     "\"NoInfo\":false"
                                     "|\"StartTime\":\"%1\",\"WasConnected\":false")
                          .arg(at)));
    QCOMPARE(calls[1].payload,
             expected(QStringLiteral("\"CallingID\":\"0301234\",\"CallingName\":\"Anna \\\"Berg\\\"\",\"Done\":false,"
                                     "\"FinishTime\":null"
                                     "|\"Incoming\":true,\"LastMsg\":\"Caller ID Number: 0301234 Caller ÌD Name: \""
                                     "|\"LineState\":6,\"LineStateName\":\"ls_Offering\",\"Missed\":false,"
                                     "\"NoInfo\":false"
                                     "|\"StartTime\":\"%1\",\"WasConnected\":false")
                          .arg(at)));
    // From the connection on, StartTime holds the connected time, start + 3 s, not the offer time.
    QCOMPARE(calls[2].payload,
             expected(QStringLiteral("\"CallingID\":\"0301234\",\"CallingName\":\"Anna \\\"Berg\\\"\",\"Done\":false,"
                                     "\"FinishTime\":null"
                                     "|\"Incoming\":true,\"LastMsg\":\"Connected\""
                                     "|\"LineState\":1,\"LineStateName\":\"ls_Connected\",\"Missed\":false,"
                                     "\"NoInfo\":false"
                                     "|\"StartTime\":\"%1\",\"WasConnected\":true")
                          .arg(connected)));
    // One arg call fills %1 and %2: StartTime stays start + 3 s and FinishTime is start + 63 s.
    QCOMPARE(calls[3].payload,
             expected(QStringLiteral("\"CallingID\":\"0301234\",\"CallingName\":\"Anna \\\"Berg\\\"\",\"Done\":true,"
                                     "\"FinishTime\":\"%2\""
                                     "|\"Incoming\":true,\"LastMsg\":\"Call finished \""
                                     "|\"LineState\":0,\"LineStateName\":\"ls_Disconnected\",\"Missed\":false,"
                                     "\"NoInfo\":false"
                                     "|\"StartTime\":\"%1\",\"WasConnected\":true")
                          .arg(connected, ended)));

    const QList<MqttSubscriber::Message> line = subscriber.Messages("morvek/branch1/lines/0");
    QCOMPARE(line.size(), 4);
    const QByteArray idle = QStringLiteral("{\"CallID\":null,\"Line\":\"%1\",\"LineIx\":0,\"LineState\":null,"
                                           "\"LineStateName\":null,\"Site\":\"branch1\",\"State\":\"idle\"}")
                                .arg(line0)
                                .toUtf8();
    QCOMPARE(line[0].payload, idle);
    QCOMPARE(line[1].payload, QStringLiteral("{\"CallID\":\"%1\",\"Line\":\"%2\",\"LineIx\":0,\"LineState\":6,"
                                             "\"LineStateName\":\"ls_Offering\",\"Site\":\"branch1\","
                                             "\"State\":\"ringing\"}")
                                  .arg(id, line0)
                                  .toUtf8());
    QCOMPARE(line[2].payload, QStringLiteral("{\"CallID\":\"%1\",\"Line\":\"%2\",\"LineIx\":0,\"LineState\":1,"
                                             "\"LineStateName\":\"ls_Connected\",\"Site\":\"branch1\","
                                             "\"State\":\"connected\"}")
                                  .arg(id, line0)
                                  .toUtf8());
    QCOMPARE(line[3].payload, idle);

    const QList<MqttSubscriber::Message> names = subscriber.Messages("morvek/branch1/names");
    // One name message for the single caller the phone book knew.
    QCOMPARE(names.size(), 1);
    QCOMPARE(names[0].payload,
             QByteArray("{\"Name\":\"Anna \\\"Berg\\\"\",\"Number\":\"0301234\",\"Site\":\"branch1\"}"));
    // As the schema in the documentation says.
    QCOMPARE(json(calls[0].payload).keys(), schemaKeys("call"));
    QCOMPARE(json(line[1].payload).keys(), schemaKeys("line"));
    QCOMPARE(json(names[0].payload).keys(), schemaKeys("name"));
    // Said once, on the change.
    QCOMPARE(f.log().filter(QStringLiteral("MQTT broker 127.0.0.1:%1: connected, ").arg(broker.Port())).size(), 1);
}

void TestSiteBroker::homeAssistantDiscovery()
{
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MonitorFixture f;
    brokerSettings(f, broker.Port()).SetMqttHomeAssistant(true);
    f.start();
    playCall(f, 1, QStringLiteral("0409876"));
    // The call is sent in full before the subscriber exists, so what it receives below can only be
    // retained messages.
    QVERIFY(waitQueueEmpty(f));
    // Retained: a subscriber that comes later still learns of the sensors and their states.
    MqttSubscriber subscriber(broker,
                              {QStringLiteral("homeassistant/#"), QStringLiteral("morvek/branch1/last_caller")});
    QVERIFY(subscriber.WaitReady());
    const qsizetype lines = f.monitor().Lines().size();
    // One config per line, the last-caller config and the last caller's state make lines + 2.
    QVERIFY(subscriber.WaitFor(lines + 2));
    const QList<MqttSubscriber::Message> sensor =
        subscriber.Messages("homeassistant/sensor/morvek_branch1_last_caller/config");
    QCOMPARE(sensor.size(), 1);
    // Compared byte for byte, so the key order and every field of the discovery config are fixed
    // here.
    QCOMPARE(
        sensor[0].payload,
        QByteArray("{\"device\":{\"identifiers\":[\"morvek_branch1\"],\"manufacturer\":\"Morvek\",\"model\":\"TAPI "
                   "Monitor\",\"name\":\"Morvek TAPI Monitor branch1\"},\"icon\":\"mdi:phone-incoming\","
                   "\"json_attributes_topic\":\"morvek/branch1/last_caller\",\"name\":\"Last caller\","
                   "\"object_id\":\"morvek_branch1_last_caller\",\"state_topic\":\"morvek/branch1/last_caller\","
                   "\"unique_id\":\"morvek_branch1_last_caller\",\"value_template\":\"{{ value_json.Name if "
                   "value_json.Name else value_json.Number }}\"}"));
    const QList<MqttSubscriber::Message> line1 =
        subscriber.Messages("homeassistant/sensor/morvek_branch1_line_1/config");
    QCOMPARE(line1.size(), 1);
    const QJsonObject config = json(line1[0].payload);
    QCOMPARE(config.value(QStringLiteral("state_topic")).toString(), QStringLiteral("morvek/branch1/lines/1"));
    // The sensor takes the line's own name, and its state_topic follows the line index.
    QCOMPARE(config.value(QStringLiteral("name")).toString(), f.monitor().Lines()[1].LineName());
    QCOMPARE(config.value(QStringLiteral("value_template")).toString(), QStringLiteral("{{ value_json.State }}"));
    const QList<MqttSubscriber::Message> caller = subscriber.Messages("morvek/branch1/last_caller");
    QCOMPARE(caller.size(), 1);
    QCOMPARE(json(caller[0].payload).value(QStringLiteral("Number")).toString(), QStringLiteral("0409876"));
    QCOMPARE(json(caller[0].payload).keys(), schemaKeys("lastCaller"));
}

void TestSiteBroker::brokerAway_data()
{
    QTest::addColumn<int>("gap");
    // Three seconds and thirty seconds away, a short and a long outage.
    QTest::newRow("3 s") << 3000;
    QTest::newRow("30 s") << 30000;
}

void TestSiteBroker::brokerAway()
{
    QFETCH(int, gap);
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MqttSubscriber subscriber(broker, {QStringLiteral("morvek/#")});
    QVERIFY(subscriber.WaitReady());
    MonitorFixture f;
    brokerSettings(f, broker.Port());
    f.start();
    playCall(f, 0, QStringLiteral("0301"));
    QVERIFY(waitQueueEmpty(f));

    broker.Stop();
    // The monitor must notice the broker has gone and fall back to Connecting before the next
    // calls are made.
    QTRY_COMPARE_WITH_TIMEOUT(int(f.monitor().Broker().state), int(BrokerStatus::State::Connecting), 20000);
    playCall(f, 1, QStringLiteral("0302"));
    // Half the gap before the next two calls and half after them, so events queue across the whole
    // outage.
    QTest::qWait(gap / 2);
    playCall(f, 0, QStringLiteral("0303"));
    playCall(f, 2, QStringLiteral("0304"));
    QTest::qWait(gap / 2);
    // At least the four call messages of each of the three calls made while the broker was away.
    QVERIFY(f.monitor().Broker().queued >= 12);
    QVERIFY(broker.Start());
    QVERIFY(waitQueueEmpty(f));
    const QStringList expected = tableEvents(f.table.records);
    // Four calls of four table changes each.
    QCOMPARE(expected.size(), 16);
    QVERIFY(subscriber.WaitFor(16 + 3, 30000));
    // Call messages must arrive in the table's order, with nothing missing or repeated, across the
    // outage.
    QTRY_COMPARE_WITH_TIMEOUT(callEvents(subscriber.Messages()), expected, 20000);
    // Logged on change: one loss and one return, however many events went meanwhile.
    QCOMPARE(f.log().filter(QStringLiteral(": not reached (")).size(), 1);
    QCOMPARE(f.log().filter(QStringLiteral(": connected, ")).size(), 2);
}

void TestSiteBroker::restartSendsTheQueue()
{
    // Port() is known before Start, so the monitor is pointed at a port where nothing listens yet.
    MosquittoBroker broker; // not started yet
    MonitorFixture f;
    brokerSettings(f, broker.Port());
    f.start();
    playCall(f, 0, QStringLiteral("0501"));
    playCall(f, 1, QStringLiteral("0502"));
    const QStringList expected = tableEvents(f.table.records);
    // Two calls of four changes each, all queued since no broker was reached.
    QCOMPARE(expected.size(), 8);
    f.stop();
    // The queue was kept on disk in the private folder when the monitor stopped.
    QVERIFY(QFileInfo(QDir(modHelper::PrivateFolder()).filePath(QStringLiteral("MqttQueue.journal"))).size() > 0);

    QVERIFY(broker.Start());
    MqttSubscriber subscriber(broker, {QStringLiteral("morvek/#")});
    QVERIFY(subscriber.WaitReady());
    // Cleared before the same fixture is started a second time.
    modGlobals::SetShuttingDown(false);
    f.start();
    QVERIFY(waitQueueEmpty(f));
    // The first run's events reach the broker after the restart, in order.
    QTRY_COMPARE_WITH_TIMEOUT(callEvents(subscriber.Messages()), expected, 20000);
}

void TestSiteBroker::fullQueueDropsTheOldest()
{
    MosquittoBroker broker; // away the whole time
    MonitorFixture f;
    // The broker is never started, so every event stays queued under a limit of 5.
    brokerSettings(f, broker.Port()).SetMqttQueueLimit(5);
    f.start();
    const qsizetype lines = f.monitor().Lines().size();
    playCall(f, 0, QStringLiteral("0801"));
    playCall(f, 1, QStringLiteral("0802"));
    // The lines' first states, four changes and three line states a call: all but five dropped,
    // said in one line once the dropping pauses.
    const qsizetype dropped = lines + 2 * (4 + 3) - 5;
    QTRY_COMPARE_WITH_TIMEOUT(f.log().filter(QStringLiteral("the queue held its limit")).size(), 1, 10000);
    QCOMPARE(
        f.log().filter(QStringLiteral("the queue held its limit")).first(),
        QStringLiteral("MQTT broker 127.0.0.1:%1: the queue held its limit of 5 events; the %2 oldest were dropped")
            .arg(broker.Port())
            .arg(dropped));
    // After the summary the queue settles at its limit of 5.
    QTRY_COMPARE(f.monitor().Broker().queued, 5);
}

void TestSiteBroker::refused_data()
{
    QTest::addColumn<QString>("password");
    // mode is octal: 0600 leaves the file to its owner, 0644 lets others read it, and then the
    // monitor does not use it, so the broker refuses the login either way.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("logged");
    QTest::newRow("wrong password") << QStringLiteral("wrong") << 0600
                                    << QStringLiteral("refused the monitor: Connection Refused: not authorised. (check "
                                                      "MqttUser and MqttPasswordFile)");
    QTest::newRow("file open to others") << QStringLiteral("secret") << 0644
                                         << QStringLiteral("is open to other users (mode 644) and is not used");
}

void TestSiteBroker::refused()
{
    QFETCH(QString, password);
    QFETCH(int, mode);
    QFETCH(QString, logged);
    MosquittoBroker broker;
    // The broker accepts only the user and password given here.
    QVERIFY(broker.RequirePassword(QStringLiteral("monitor"), QStringLiteral("secret")));
    QVERIFY(broker.Start());
    MonitorFixture f;
    clsSettings& settings = brokerSettings(f, broker.Port());
    const QString file = f.process.path(QStringLiteral("mqtt-password"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(password.toUtf8() + '\n');
    out.close();
    // chmod sets the mode exactly, whatever umask applied when the file was created.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    settings.SetMqttUser(QStringLiteral("monitor"));
    settings.SetMqttPasswordFile(file);
    f.start();
    // The reason reaches the log within 20 s; the state stays Refused even after more events
    // queue.
    QTRY_VERIFY_WITH_TIMEOUT(!f.log().filter(logged).isEmpty(), 20000);
    QCOMPARE(int(f.monitor().Broker().state), int(BrokerStatus::State::Refused));
    // The monitor goes on recording.
    playCall(f, 0, QStringLiteral("0601"));
    QVERIFY(f.callsFileContent().contains("0601"));
    // The call's events queue up although the broker refuses the login.
    QTRY_VERIFY(f.monitor().Broker().queued >= 4);
    QCOMPARE(int(f.monitor().Broker().state), int(BrokerStatus::State::Refused));
}

void TestSiteBroker::tls()
{
    MosquittoBroker broker;
    // TLS is added before the broker starts; the monitor gets the TLS port and the broker's CA
    // file to check it.
    QVERIFY(broker.AddTls());
    QVERIFY(broker.Start());
    MqttSubscriber subscriber(broker, {QStringLiteral("morvek/#")});
    QVERIFY(subscriber.WaitReady());
    MonitorFixture f;
    clsSettings& settings = brokerSettings(f, broker.TlsPort());
    settings.SetMqttTls(true);
    settings.SetMqttCaFile(broker.CaFile());
    f.start();
    playCall(f, 0, QStringLiteral("0701"));
    // Reaching an empty queue also shows the monitor connected over TLS.
    QVERIFY(waitQueueEmpty(f));
    const QStringList expected = tableEvents(f.table.records);
    QTRY_COMPARE_WITH_TIMEOUT(callEvents(subscriber.Messages()), expected, 20000);
    // The reported broker address carries the TLS port, not the plain one.
    QCOMPARE(f.monitor().Broker().broker, QStringLiteral("127.0.0.1:%1").arg(broker.TlsPort()));
}

void TestSiteBroker::twoSitesFollowEachOther()
{
    MosquittoBroker broker;
    QVERIFY(broker.Start());
    MqttSubscriber subscriber(broker, {QStringLiteral("morvek/#")});
    QVERIFY(subscriber.WaitReady());
    Workstation alpha;
    Workstation beta;
    const QString port = QString::number(broker.Port());
    // Both stations share the broker and follow both sites; each pass copies a station pointer and
    // two site names.
    for (auto [station, site, other] : {std::tuple(&alpha, QStringLiteral("alpha"), QStringLiteral("beta")),
                                        std::tuple(&beta, QStringLiteral("beta"), QStringLiteral("alpha"))}) {
        QVERIFY(station->set(QStringLiteral("UseMqtt=1")));
        QVERIFY(station->set(QStringLiteral("MqttHost=127.0.0.1")));
        QVERIFY(station->set(QStringLiteral("MqttPort=") + port));
        QVERIFY(station->set(QStringLiteral("MqttSite=") + site));
        // The own site among those followed is left out.
        QVERIFY(station->set(QStringLiteral("MqttFollowSites=") + other + QStringLiteral(", ") + site));
        // Each station writes its own calls file, read below by callsOf.
        QVERIFY(station->set(QStringLiteral("FileSaveCalls=") + station->home(QStringLiteral("calls.txt"))));
        station->start();
    }
    // The prefix of the log line each station writes on connecting.
    const QString connected = QStringLiteral("MQTT broker 127.0.0.1:%1: connected").arg(port);
    QVERIFY2(alpha.waitFor(connected), qPrintable(alpha.log()));
    QVERIFY2(beta.waitFor(connected), qPrintable(beta.log()));

    for (auto [station, number] :
         {std::pair(&alpha, QStringLiteral("0301111")), std::pair(&beta, QStringLiteral("0402222"))}) {
        const QString handle = station->line({QStringLiteral("offer"), QStringLiteral("0")});
        QVERIFY(!handle.isEmpty());
        station->line({QStringLiteral("callerid"), handle, number});
        station->line({QStringLiteral("state"), handle, QStringLiteral("connected")});
        station->line({QStringLiteral("state"), handle, QStringLiteral("disconnected")});
    }
    const auto callsOf = [](Workstation& station) {
        QFile file(station.home(QStringLiteral("calls.txt")));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                   : QStringList();
    };
    // Each calls file gets two lines: its own call and the other site's.
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(alpha).size(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(beta).size(), 2, 20000);
    // Each shows the other's call once, marked with its site.
    QCOMPARE(callsOf(alpha).filter(QStringLiteral("0402222")).size(), 1);
    QVERIFY(callsOf(alpha).filter(QStringLiteral("0402222")).first().contains(QStringLiteral("\tbeta")));
    QCOMPARE(callsOf(beta).filter(QStringLiteral("0301111")).size(), 1);
    QVERIFY(callsOf(beta).filter(QStringLiteral("0301111")).first().contains(QStringLiteral("\talpha")));

    // Nothing echoed: every call message is on its own site's topic and says so, four of each.
    QVERIFY(subscriber.WaitFor(8, 20000));
    // Stopping also writes the "stopped" line looked for below.
    alpha.stop();
    beta.stop();
    QStringList sites;
    for (const MqttSubscriber::Message& message : subscriber.Messages()) {
        if (!message.topic.contains("/calls/"))
            continue;
        const QString site = json(message.payload).value(QStringLiteral("Site")).toString();
        QVERIFY(message.topic.startsWith("morvek/" + site.toUtf8() + "/calls/"));
        sites << site;
    }
    // Four messages per site for a single call each show neither site republished the other's
    // call.
    QCOMPARE(sites.count(QStringLiteral("alpha")), 4);
    QCOMPARE(sites.count(QStringLiteral("beta")), 4);
    // The headless log says how the broker is reached when that changes, not for every event.
    QCOMPARE(alpha.log().count(connected), 1);
    QCOMPARE(alpha.log().count(QStringLiteral("MQTT broker 127.0.0.1:%1: ").arg(port)), 4);
    QVERIFY2(alpha.log().contains(QStringLiteral("MQTT broker 127.0.0.1:%1: stopped, 0 events queued").arg(port)),
             qPrintable(alpha.log()));
}

QTEST_GUILESS_MAIN(TestSiteBroker)
#include "TestSiteBroker.moc"
