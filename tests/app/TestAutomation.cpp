// Other programs attached to the monitor over D-Bus, on a private session bus of this test whose
// first call to com.morvek.TapiMonitor starts the real monitor from the build tree by activation
// (--automation, simulated lines). The test's connections play the applications; programs of
// their own process play a hung application and one that is killed.
#include "TestSupport.h"
#include "clsCallInfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kService = QStringLiteral("com.morvek.TapiMonitor");
const QString kMonitorInterface = QStringLiteral("com.morvek.TapiMonitor._TapiMonitor");
const QString kRecordInterface = QStringLiteral("com.morvek.TapiMonitor._clsCallInfo");

QString privateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/MORVEK/");
}

QString monitorLogFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/monitor.log");
}

// Asynchronous, with the events running: the monitor may call this process's callbacks before it
// answers (a blocking call would not serve them).
QDBusMessage sendAndWait(QDBusConnection& bus, const QDBusMessage& message)
{
    QDBusPendingCall pending = bus.asyncCall(message, 30000);
    while (!pending.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.reply();
}

QDBusMessage call(QDBusConnection& bus, const QString& path, const QString& interface, const QString& member,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, member);
    message.setArguments(arguments);
    return sendAndWait(bus, message);
}

// An application's callback object on its own connection.
class TestCallBack : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.morvek.TapiMonitor._iCallBack")

public:
    std::function<QString(const QString& number, const QString& name)> onCallArrive;
    std::function<void(const QString& record)> onMessage;
    QStringList arrivals; // "number|name" as received
    QStringList records;

public Q_SLOTS:
    QString CallArrive(const QString& number, const QString& name)
    {
        arrivals << number + u'|' + name;
        return onCallArrive ? onCallArrive(number, name) : name;
    }
    void TAPIMessageArrived(const QDBusObjectPath& record)
    {
        records << record.path();
        if (onMessage)
            onMessage(record.path());
    }
};

// One application: its connection, its monitor object, its callback.
struct Client
{
    explicit Client(const QString& address, const QString& name)
        : bus(QDBusConnection::connectToBus(address, name))
    {}
    ~Client() { QDBusConnection::disconnectFromBus(bus.name()); }
    bool create()
    {
        const QDBusMessage reply = call(bus, QStringLiteral("/"), QStringLiteral("com.morvek.TapiMonitor.Factory"),
                                        QStringLiteral("CreateTapiMonitor"));
        monitor = reply.arguments().value(0).value<QDBusObjectPath>().path();
        bus.connect(kService, monitor, kMonitorInterface, QStringLiteral("CallArrive"), &signalSink,
                    SLOT(CallArrive(QString, QString)));
        return reply.type() == QDBusMessage::ReplyMessage && !monitor.isEmpty();
    }
    QString attach()
    {
        bus.registerObject(QStringLiteral("/CallBack"), &callBack, QDBusConnection::ExportAllSlots);
        const QDBusMessage reply = call(bus, monitor, kMonitorInterface, QStringLiteral("AttachCallBack"),
                                        {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/CallBack")))});
        return reply.arguments().value(0).toString();
    }
    QVariant property(const QString& path, const QString& interface, const QString& name)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({interface, name});
        return sendAndWait(bus, message).arguments().value(0).value<QDBusVariant>().variant();
    }
    QDBusMessage setProperty(const QString& path, const QString& interface, const QString& name, const QVariant& value)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        message.setArguments({interface, name, QVariant::fromValue(QDBusVariant(value))});
        return sendAndWait(bus, message);
    }

    QDBusConnection bus;
    QString monitor;
    TestCallBack callBack;
    TestCallBack signalSink; // receives the CallArrive signal
};

// A session bus of the test's own, that starts the monitor of the build tree on demand.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><servicedir>%2</servicedir>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path(), QStringLiteral(MORVEK_SERVICE_DIR))
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        m_daemon.waitForReadyRead(10000);
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // What the monitor that the bus starts must know: where its bus is. It starts as on a
        // Wayland desktop without XWayland (its windows on the offscreen platform): it has windows,
        // and its keyboard has no X server to type into.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("setup"));
        QDBusMessage update = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        QMap<QString, QString> environment{{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address},
                                           {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("morvek-test-none")},
                                           {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}};
        update.setArguments({QVariant::fromValue(environment)});
        bus.call(update);
    }
    ~PrivateBus()
    {
        // A monitor still running is ended with its bus.
        if (qint64 pid = monitorPid())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        QDBusConnection::disconnectFromBus(QStringLiteral("setup"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    qint64 monitorPid()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("setup"));
        const QDBusReply<uint> pid = bus.interface()->servicePid(kService);
        return pid.isValid() ? pid.value() : 0;
    }
    bool served()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("setup"));
        return bus.interface()->isServiceRegistered(kService);
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

// A simulated call on line 1 from number (named as the exchange reports it), answered and ended.
struct SimCall
{
    SimCall(QDBusConnection& bus, const QString& number, const QString& name)
        : m_bus(bus)
    {
        handle = call(bus, QStringLiteral("/SimLines"), QStringLiteral("com.morvek.TapiMonitor.SimLines"),
                      QStringLiteral("Offer"), {1})
                     .arguments()
                     .value(0)
                     .toInt();
        call(bus, QStringLiteral("/SimLines"), QStringLiteral("com.morvek.TapiMonitor.SimLines"),
             QStringLiteral("CallerId"), {handle, number, name, 0});
    }
    void end()
    {
        for (const int state : {int(ls_Connected), int(ls_Disconnected)})
            call(m_bus, QStringLiteral("/SimLines"), QStringLiteral("com.morvek.TapiMonitor.SimLines"),
                 QStringLiteral("State"), {handle, state, 0});
    }
    QDBusConnection& m_bus;
    int handle = 0;
};

} // namespace

class TestAutomation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void callbacksNameTheCallerInTurn();
    void aClientPromotesTheLiveRecord();
    void testEventAndFreeCallBack();
    void hungAndKilledApplicationsDoNotHoldTheMonitor();
    void freeEndsOnlyAnAutomationStart();
    void objectsAnswerTheCommittedInterfaces();
    void pythonExampleNamesCallers();
    void oneApplicationCannotExhaustTheMonitor();
    void answerAndHangUpByTheCallsID();
};

void TestAutomation::initTestCase()
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // The monitors that the buses start keep their log in a file the test reads.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Morvek");
    QDir().mkpath(folder);
    QFile store(folder + QStringLiteral("/registry.ini"));
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write("[Software]\nMorvek\\RaruDozeruv\\Settings\\TraceFile=1\n"
                "Morvek\\RaruDozeruv\\Settings\\TraceFileName=" +
                monitorLogFile().toUtf8() + "\n");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed (./test.sh installs it)");
}

void TestAutomation::callbacksNameTheCallerInTurn()
{
    PrivateBus bus;
    Client first(bus.address, QStringLiteral("first"));
    Client second(bus.address, QStringLiteral("second"));
    QVERIFY(first.create()); // starts the monitor
    QVERIFY(second.create());
    QVERIFY(first.monitor != second.monitor);
    QVERIFY(!first.attach().isEmpty());
    QVERIFY(!second.attach().isEmpty());
    // The first names the caller from its database; the second sees that name and improves it.
    first.callBack.onCallArrive = [](const QString&, const QString&) { return QStringLiteral("Anna Berg"); };
    second.callBack.onCallArrive = [](const QString&, const QString& name) { return name + QStringLiteral(", Sales"); };

    SimCall simCall(first.bus, QStringLiteral("0301234567"), QStringLiteral("Anna"));
    QTRY_COMPARE(second.callBack.arrivals, QStringList{QStringLiteral("0301234567|Anna Berg")});
    // Nobody named the number yet: the first is told the name the line delivered.
    QCOMPARE(first.callBack.arrivals, QStringList{QStringLiteral("0301234567|Anna")});
    // The signal came first, to every TapiMonitor object.
    QTRY_COMPARE(first.signalSink.arrivals, QStringList{QStringLiteral("0301234567|Anna")});
    QTRY_COMPARE(second.signalSink.arrivals, QStringList{QStringLiteral("0301234567|Anna")});
    QVERIFY(!first.callBack.records.isEmpty());
    QTRY_VERIFY(
        ReadFileOrEmpty(privateFolder() + QStringLiteral("LMPhone.TXT")).contains("0301234567\tAnna Berg, Sales"));
    simCall.end();
    QTRY_VERIFY(ReadFileOrEmpty(privateFolder() + QStringLiteral("Calls.TXT")).contains("0301234567"));
}

void TestAutomation::aClientPromotesTheLiveRecord()
{
    PrivateBus bus;
    Client client(bus.address, QStringLiteral("client"));
    QVERIFY(client.create());
    client.attach();
    // The first change of the call is promoted by the application, inside its callback.
    client.callBack.onMessage = [&](const QString& record) {
        if (client.callBack.records.size() == 1)
            client.setProperty(record, kRecordInterface, QStringLiteral("Promoted"), true);
    };
    SimCall simCall(client.bus, QStringLiteral("0899"), QStringLiteral("Bert"));
    QTRY_VERIFY(!client.callBack.records.isEmpty());
    const QString record = client.callBack.records.first();
    QTRY_VERIFY(client.property(record, kRecordInterface, QStringLiteral("Promoted")).toBool());
    QCOMPARE(client.property(record, kRecordInterface, QStringLiteral("CallingID")).toString(), QStringLiteral("0899"));
    QCOMPARE(client.property(record, kRecordInterface, QStringLiteral("StartTime")).toString().size(), 14);
    QCOMPARE(client.property(record, kRecordInterface, QStringLiteral("FinishTime")).toString(), QString());
    const QDBusMessage id = call(client.bus, record, kRecordInterface, QStringLiteral("ID"));
    QCOMPARE(id.arguments().value(0).toString().size(), 38);
    simCall.end();
    QTRY_VERIFY(ReadFileOrEmpty(privateFolder() + QStringLiteral("Calls.TXT")).contains("0899"));
    // Promoted by the application: the monitor told it nothing more of the call, and never as new.
    QCOMPARE(client.callBack.records.size(), 1);
    QCOMPARE(client.callBack.arrivals, QStringList());
}

void TestAutomation::testEventAndFreeCallBack()
{
    PrivateBus bus;
    Client client(bus.address, QStringLiteral("client"));
    QVERIFY(client.create());
    // First in line, a callback object that does not exist: it fails once and is detached, so it
    // does not keep the next application from being told.
    QVERIFY(!call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("AttachCallBack"),
                  {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/nothing/here")))})
                 .arguments()
                 .isEmpty());
    const QString id = client.attach();
    QCOMPARE(id.size(), 38);
    call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("RaiseTestEvent"));
    QTRY_COMPARE(client.signalSink.arrivals, QStringList{QStringLiteral("Phone|Caller")});
    QCOMPARE(client.callBack.arrivals, QStringList()); // the test event calls no callback
    for (const QString& unknown : {QString(), QStringLiteral("{00000000-0000-0000-0000-000000000000}")})
        QCOMPARE(call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("FreeCallBack"), {unknown}).type(),
                 QDBusMessage::ReplyMessage);
    SimCall first(client.bus, QStringLiteral("0301"), QStringLiteral("A"));
    // Told after the missing object has failed (the bus's answer, or the monitor's own 3 s wait):
    // more than the default 5 s on a machine loaded by sanitizer runs beside it.
    QTRY_COMPARE_WITH_TIMEOUT(client.callBack.arrivals.size(), 1, 20000); // still attached
    QVERIFY(ReadFileOrEmpty(monitorLogFile())
                .contains("of " + client.bus.baseService().toUtf8() + " does not exist; it is detached"));
    // MakeCall answers at once; what goes wrong is the user's to see (here no outgoing line).
    QCOMPARE(call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("MakeCall"), {QStringLiteral("0301")})
                 .type(),
             QDBusMessage::ReplyMessage);
    // A text that is no telephone number is refused at once and never reaches a line.
    for (const QString& hostile : {QStringLiteral("201\r\nX-Injected: yes"), QStringLiteral("evil@127.0.0.1:5180"),
                                   QString(10 * 1024 * 1024, u'1')}) {
        const QDBusMessage refused =
            call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("MakeCall"), {hostile});
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QVERIFY2(refused.errorMessage().startsWith(QStringLiteral("The number cannot be dialled: ")),
                 qPrintable(refused.errorMessage()));
    }
    call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("FreeCallBack"), {id});
    SimCall second(client.bus, QStringLiteral("0302"), QStringLiteral("B"));
    QTRY_COMPARE(client.signalSink.arrivals.size(), 3);
    QCOMPARE(client.callBack.arrivals.size(), 1);
    QVERIFY(client.property(client.monitor, kMonitorInterface, QStringLiteral("CallTableVisible")).isValid());
}

void TestAutomation::hungAndKilledApplicationsDoNotHoldTheMonitor()
{
    PrivateBus bus;
    Client client(bus.address, QStringLiteral("client"));
    QVERIFY(client.create());
    client.attach(); // first in line: told of every change
    QProcess hung;
    QProcess killed;
    for (auto [process, mode] : {std::pair{&killed, "attach"}, std::pair{&hung, "hang"}}) {
        process->start(QStringLiteral(MORVEK_AUTOMATION_CLIENT_PATH), {bus.address, QLatin1String(mode)});
        QVERIFY(process->waitForReadyRead(20000));
        QVERIFY(process->readAll().startsWith("attached {"));
    }
    // Attached after the hung one: it must be told all the same.
    Client after(bus.address, QStringLiteral("after"));
    QVERIFY(after.create());
    after.attach();
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    killed.waitForFinished();
    QTRY_VERIFY(ReadFileOrEmpty(monitorLogFile()).contains("has left the bus; its objects and callbacks are released"));

    // The hung program sleeps a minute in its callback; the monitor gives up on it at each change
    // and goes on.
    SimCall first(client.bus, QStringLiteral("0301"), QStringLiteral("A"));
    first.end();
    SimCall second(client.bus, QStringLiteral("0302"), QStringLiteral("B"));
    second.end();
    QTRY_VERIFY_WITH_TIMEOUT(ReadFileOrEmpty(privateFolder() + QStringLiteral("Calls.TXT")).contains("0302"), 40000);
    QVERIFY(ReadFileOrEmpty(privateFolder() + QStringLiteral("Calls.TXT")).contains("0301"));
    // The applications before and after the hung one were told of both calls and asked to name
    // both callers; the hung one failed its changes (one error line each) until it was detached.
    for (Client* told : {&client, &after}) {
        QTRY_COMPARE_WITH_TIMEOUT(told->callBack.arrivals.size(), 2, 20000);
        QStringList records = told->callBack.records;
        records.removeDuplicates();
        QCOMPARE(records.size(), 2);
    }
    QVERIFY(ReadFileOrEmpty(monitorLogFile()).count("ERR 0005 TapiMonitor:PromoteToCallBacks the callback /CallBack") >=
            3);
    QVERIFY(ReadFileOrEmpty(monitorLogFile()).contains("failed 3 times in a row; it is detached"));
    QCOMPARE(hung.state(), QProcess::Running); // still asleep: the monitor did not wait for it
    hung.kill();
    hung.waitForFinished();
}

void TestAutomation::freeEndsOnlyAnAutomationStart()
{
    {
        PrivateBus bus;
        Client client(bus.address, QStringLiteral("client"));
        QVERIFY(client.create());
        QVERIFY(bus.served());
        QCOMPARE(call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("Free")).type(),
                 QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(!bus.served(), 10000);
    }
    {
        // Started by the user on the same kind of bus: Free leaves it running.
        PrivateBus bus;
        QProcess user;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        user.setProcessEnvironment(environment);
        user.start(QStringLiteral(MORVEK_MONITOR_PATH), {QStringLiteral("--headless")});
        QTRY_VERIFY_WITH_TIMEOUT(bus.served(), 10000);
        Client client(bus.address, QStringLiteral("client"));
        QVERIFY(client.create());
        call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("Free"));
        // Released too, its last reference: still the user's monitor.
        call(client.bus, QStringLiteral("/"), QStringLiteral("com.morvek.TapiMonitor.Factory"),
             QStringLiteral("Release"), {QVariant::fromValue(QDBusObjectPath(client.monitor))});
        QVERIFY(client.create());
        QCOMPARE(user.state(), QProcess::Running);
        user.terminate();
        QVERIFY(user.waitForFinished(10000));
    }
}

void TestAutomation::objectsAnswerTheCommittedInterfaces()
{
    PrivateBus bus;
    Client client(bus.address, QStringLiteral("client"));
    QVERIFY(client.create());
    client.attach();
    SimCall simCall(client.bus, QStringLiteral("0301"), QStringLiteral("A"));
    QTRY_VERIFY(!client.callBack.records.isEmpty());
    QMap<QString, QString> objects{{QStringLiteral("com.morvek.TapiMonitor.Factory"), QStringLiteral("/")},
                                   {kMonitorInterface, client.monitor},
                                   {QStringLiteral("com.morvek.TapiMonitor._iTapiMonitor"), client.monitor},
                                   {kRecordInterface, client.callBack.records.first()}};
#ifdef MORVEK_MONITOR_HAS_WINDOWS
    objects.insert(QStringLiteral("com.morvek.TapiMonitor.clsKeyboard"), client.monitor);
#endif
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        QDomDocument committed;
        QVERIFY(committed.setContent(
            ReadFileOrEmpty(QStringLiteral(MORVEK_DBUS_DIR "/") + it.key() + QStringLiteral(".xml"))));
        const QDBusMessage reply = call(client.bus, it.value(), QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                        QStringLiteral("Introspect"));
        QDomDocument answered;
        QVERIFY(answered.setContent(reply.arguments().value(0).toString()));
        // The interface element as the object answers it, against the committed one: the same
        // members, arguments and annotations (attribute order and the implied direction aside).
        const std::function<QString(const QDomElement&)> canonical = [&](const QDomElement& element) {
            QStringList attributes;
            const QDomNamedNodeMap map = element.attributes();
            for (int i = 0; i < map.size(); ++i) {
                const QDomAttr attribute = map.item(i).toAttr();
                if (attribute.name() != QLatin1String("direction") || attribute.value() != QLatin1String("in"))
                    attributes << attribute.name() + u'=' + attribute.value();
            }
            attributes.sort();
            QString text = element.tagName() + u'[' + attributes.join(u',') + QStringLiteral("]{");
            for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
                text += canonical(child);
            return text + u'}';
        };
        const auto interfaceOf = [&](const QDomDocument& document) {
            const QDomNodeList interfaces = document.elementsByTagName(QStringLiteral("interface"));
            for (int i = 0; i < interfaces.size(); ++i) {
                if (interfaces.at(i).toElement().attribute(QStringLiteral("name")) == it.key())
                    return canonical(interfaces.at(i).toElement());
            }
            return QString();
        };
        const QString expected = interfaceOf(committed);
        QVERIFY2(!expected.isEmpty(), qPrintable(it.key()));
        QCOMPARE(interfaceOf(answered), expected);
    }

#ifdef MORVEK_MONITOR_HAS_WINDOWS
    // The keyboard where no X server takes keys says why it cannot type.
    const QDBusMessage typed = call(client.bus, client.monitor, QStringLiteral("com.morvek.TapiMonitor.clsKeyboard"),
                                    QStringLiteral("SendKeys"), {QStringLiteral("abc")});
    QCOMPARE(typed.type(), QDBusMessage::ErrorMessage);
    QVERIFY2(typed.errorMessage().startsWith(QLatin1String("Keys cannot be typed here: there is no X display")),
             qPrintable(typed.errorMessage()));
#endif
}

void TestAutomation::pythonExampleNamesCallers()
{
    // Debian's Python, which Debian's python3-dbus and python3-gi serve.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbus, gi")});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QSKIP("python3-dbus and python3-gi are not installed (./test.sh installs them)");
    PrivateBus bus;
    QProcess example;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    example.setProcessEnvironment(environment);
    example.setProcessChannelMode(QProcess::MergedChannels);
    example.start(python, {QStringLiteral(MORVEK_SOURCE_DIR "/examples/python/name_callers.py"),
                           QStringLiteral("0555=Carla Diaz")});
    QByteArray output;
    QTRY_VERIFY2_WITH_TIMEOUT((output += example.readAll()).startsWith("attached {"), output.constData(), 20000);

    Client driver(bus.address, QStringLiteral("driver"));
    SimCall simCall(driver.bus, QStringLiteral("0555"), QString());
    simCall.end();
    // Every change until the call is named (the monitor tells nothing more of a promoted call).
    QTRY_VERIFY2_WITH_TIMEOUT((output += example.readAll()).contains("call from 0555: Carla Diaz\n"),
                              output.constData(), 20000);
    // Told of both changes before the call was named: the new call and its caller's number. The
    // application reads the live record when it is told, so it sees the call as it is by then.
    QVERIFY2(output.count("change: line 1 state ") == 2, output.constData());
    QTRY_VERIFY(ReadFileOrEmpty(privateFolder() + QStringLiteral("LMPhone.TXT")).contains("0555\tCarla Diaz"));

    // The monitor goes (a restart, an admin's SIGTERM) and comes back: the example attaches to
    // the new one and names its callers too.
    ::kill(static_cast<pid_t>(bus.monitorPid()), SIGTERM);
    QTRY_VERIFY2_WITH_TIMEOUT((output += example.readAll()).contains("the monitor has gone"), output.constData(),
                              20000);
    QTRY_VERIFY_WITH_TIMEOUT(!bus.served(), 10000);
    Client driverAgain(bus.address, QStringLiteral("driverAgain"));
    QVERIFY(driverAgain.create()); // the bus starts a new monitor
    QTRY_VERIFY2_WITH_TIMEOUT((output += example.readAll()).count("attached {") == 2, output.constData(), 20000);
    SimCall again(driverAgain.bus, QStringLiteral("0301234567"), QString());
    again.end();
    QTRY_VERIFY2_WITH_TIMEOUT((output += example.readAll()).contains("call from 0301234567: Anna Berg\n"),
                              output.constData(), 20000);

    // Stopped while the monitor is gone, it still ends cleanly.
    ::kill(static_cast<pid_t>(bus.monitorPid()), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!bus.served(), 10000);
    example.terminate();
    QVERIFY(example.waitForFinished(10000));
    QVERIFY2(!(output += example.readAll()).contains("Traceback"), output.constData());
    QCOMPARE(example.exitCode(), 0);
}

// Objects and callbacks are bounded per application; past the bound the application is told why,
// and when it leaves, the monitor releases what it held and answers the others at once.
void TestAutomation::oneApplicationCannotExhaustTheMonitor()
{
    PrivateBus bus;
    auto greedy = std::make_unique<Client>(bus.address, QStringLiteral("greedy"));
    QVERIFY(greedy->create());
    // In batches: the bus bounds the replies a connection may wait for.
    const auto sendAll = [&](const QDBusMessage& message, int count) {
        for (int sent = 0; sent < count;) {
            QList<QDBusPendingCall> pending;
            for (; sent < count && pending.size() < 64; ++sent)
                pending << greedy->bus.asyncCall(message);
            for (QDBusPendingCall& reply : pending) {
                reply.waitForFinished();
                if (reply.isError())
                    return reply.error().message();
            }
        }
        return QString();
    };
    QCOMPARE(sendAll(QDBusMessage::createMethodCall(kService, QStringLiteral("/"),
                                                    QStringLiteral("com.morvek.TapiMonitor.Factory"),
                                                    QStringLiteral("CreateTapiMonitor")),
                     255),
             QString());
    const QDBusMessage refused =
        call(greedy->bus, QStringLiteral("/"), QStringLiteral("com.morvek.TapiMonitor.Factory"),
             QStringLiteral("CreateTapiMonitor"));
    QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));

    greedy->bus.registerObject(QStringLiteral("/CallBack"), &greedy->callBack, QDBusConnection::ExportAllSlots);
    const QVariantList callBack{QVariant::fromValue(QDBusObjectPath(QStringLiteral("/CallBack")))};
    QDBusMessage attach =
        QDBusMessage::createMethodCall(kService, greedy->monitor, kMonitorInterface, QStringLiteral("AttachCallBack"));
    attach.setArguments(callBack);
    QCOMPARE(sendAll(attach, 256), QString());
    const QDBusMessage tooMany =
        call(greedy->bus, greedy->monitor, kMonitorInterface, QStringLiteral("AttachCallBack"), callBack);
    QCOMPARE(tooMany.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(tooMany.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
    QVERIFY2(tooMany.errorMessage().contains(QStringLiteral("256 callbacks attached already")),
             qPrintable(tooMany.errorMessage()));

    // It leaves; another application is served at once.
    Client other(bus.address, QStringLiteral("other"));
    QVERIFY(other.create()); // holds the monitor that the bus started
    greedy.reset();
    QTRY_VERIFY(ReadFileOrEmpty(monitorLogFile()).contains("has left the bus; its objects and callbacks are released"));

    // An application that attaches and frees again and again is never refused: what it freed is
    // no longer counted.
    other.bus.registerObject(QStringLiteral("/CallBack"), &other.callBack, QDBusConnection::ExportAllSlots);
    for (int round = 0; round < 300; ++round) {
        const QDBusMessage attached =
            call(other.bus, other.monitor, kMonitorInterface, QStringLiteral("AttachCallBack"), callBack);
        QVERIFY2(attached.type() == QDBusMessage::ReplyMessage, qPrintable(attached.errorMessage()));
        call(other.bus, other.monitor, kMonitorInterface, QStringLiteral("FreeCallBack"),
             {attached.arguments().value(0)});
    }
}

// A CRM script answers and ends calls by the ID of the record it was handed.
void TestAutomation::answerAndHangUpByTheCallsID()
{
    PrivateBus bus;
    Client client(bus.address, QStringLiteral("client"));
    QVERIFY(client.create());
    client.attach();
    SimCall simCall(client.bus, QStringLiteral("0301"), QStringLiteral("A"));
    QTRY_VERIFY(!client.callBack.records.isEmpty());
    const QString record = client.callBack.records.first();
    const QString id = call(client.bus, record, kRecordInterface, QStringLiteral("ID")).arguments().value(0).toString();
    QCOMPARE(id.size(), 38);

    QCOMPARE(call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("Answer"), {id}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(client.property(record, kRecordInterface, QStringLiteral("LastMsg")).toString(),
                 QStringLiteral("Connected"));
    QCOMPARE(call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("HangUp"), {id}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY(ReadFileOrEmpty(privateFolder() + QStringLiteral("Calls.TXT")).contains("0301"));
    // The call is over: its ID is no open call any more; nor is a made-up one.
    for (const QString& unknown : {id, QStringLiteral("{00000000-0000-0000-0000-000000000000}")}) {
        const QDBusMessage refused =
            call(client.bus, client.monitor, kMonitorInterface, QStringLiteral("Answer"), {unknown});
        QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
}

QTEST_MAIN(TestAutomation)
#include "TestAutomation.moc"
