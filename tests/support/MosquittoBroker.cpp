/*
 * Runs a real mosquitto broker and its command-line clients for MQTT tests. MosquittoBroker writes
 * mosquitto.conf into its temporary folder at Start(), so RequirePassword() and AddTls() must come
 * before Start() to take effect, and the port picked at construction is reused across Stop() and
 * Start(). MqttSubscriber runs mosquitto_sub and parses its "topic payload" output lines into
 * messages. WaitReady() publishes probe messages through MqttPublish until one comes back, which
 * shows that the subscription is live, and Messages() later filters those probes out.
 */
#include "MosquittoBroker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

#include <unistd.h>

namespace {

// Port 0 makes the system pick a free port, which is released when the server is destroyed on
// return.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Falls back to the sbin folders, which may be missing from PATH; returns empty when neither
// search finds the program.
QString program(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// Fails when the program does not finish within 30 s or exits non-zero; the merged output goes
// into the warning.
bool run(const QString& name, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(name), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(name), process.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

// Channels are merged and the config sends the broker's log to stderr, so m_log collects the
// broker's whole log for the start failure warning.
MosquittoBroker::MosquittoBroker()
    : m_port(freePort())
{
    QObject::connect(&m_process, &QProcess::readyRead, &m_process,
                     [this] { m_log += QString::fromLocal8Bit(m_process.readAll()); });
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

MosquittoBroker::~MosquittoBroker()
{
    Stop();
}

bool MosquittoBroker::Available()
{
    return !program(QStringLiteral("mosquitto")).isEmpty() && !program(QStringLiteral("mosquitto_sub")).isEmpty() &&
           !program(QStringLiteral("mosquitto_pub")).isEmpty();
}

// -c creates the password file anew, so a later call replaces the earlier user; m_password then
// makes Start() turn anonymous access off.
bool MosquittoBroker::RequirePassword(const QString& user, const QString& password)
{
    m_password =
        run(QStringLiteral("mosquitto_passwd"),
            {QStringLiteral("-b"), QStringLiteral("-c"), Path(QStringLiteral("passwd")), user, password}, m_dir.path());
    return m_password;
}

bool MosquittoBroker::AddTls()
{
    const QString folder = m_dir.path();
    QFile extensions(Path(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    const bool made =
        run(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
             QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Morvek Test CA")},
            folder) &&
        run(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
             QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
            folder) &&
        run(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
             QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
            folder);
    // Start() adds the TLS listener only when m_tlsPort is nonzero, so a failed setup leaves the
    // plain listener only.
    if (made)
        m_tlsPort = freePort();
    return made;
}

bool MosquittoBroker::Start()
{
    if (Running())
        return true;
    // per_listener_settings false makes the password rules below apply to both listeners;
    // persistence in the temporary folder keeps sessions and queued messages across Stop() and
    // Start(); max_queued_messages 0 lifts the queue limit.
    QByteArray config = "per_listener_settings false\n"
                        "persistence true\n"
                        "persistence_location " +
                        QFile::encodeName(m_dir.path()) +
                        "/\n"
                        "log_dest stderr\n"
                        "max_queued_messages 0\n"
                        "listener " +
                        QByteArray::number(m_port) + " 127.0.0.1\n";
    if (m_tlsPort != 0)
        config += "listener " + QByteArray::number(m_tlsPort) + " 127.0.0.1\ncafile " + QFile::encodeName(CaFile()) +
                  "\ncertfile " + QFile::encodeName(Path(QStringLiteral("server.crt"))) + "\nkeyfile " +
                  QFile::encodeName(Path(QStringLiteral("server.key"))) + "\n";
    if (m_password)
        config += "allow_anonymous false\npassword_file " + QFile::encodeName(Path(QStringLiteral("passwd"))) + "\n";
    else
        config += "allow_anonymous true\n";
    // Started as root it would become the user mosquitto, who cannot read this folder.
    if (::geteuid() == 0)
        config += "user root\n";
    QFile file(Path(QStringLiteral("mosquitto.conf")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(config);
    file.close();
    m_process.start(program(QStringLiteral("mosquitto")), {QStringLiteral("-c"), file.fileName()});
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Polls the plain port until it accepts a connection, for at most 10 s; the loop ends early if
    // mosquitto exits, for example on a bad config, and its log is then printed.
    while (timer.elapsed() < 10000 && Running()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(1000))
            return true;
        QTest::qWait(50);
    }
    qWarning("mosquitto did not start: %s", qPrintable(m_log));
    return false;
}

void MosquittoBroker::Stop()
{
    if (!Running())
        return;
    // terminate() gives the broker a chance to exit by itself before kill() is used after 10 s.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

MqttSubscriber::MqttSubscriber(const MosquittoBroker& broker, const QStringList& topics, const QString& user,
                               const QString& password)
    : m_broker(broker)
    , m_topics(topics)
    , m_user(user)
    , m_password(password)
{
    // The probe goes under the first topic's first level, e.g. "morvek/calls/#" gives
    // "morvek/probe"; with no topics it is "/probe".
    m_probeTopic = topics.value(0).section(u'/', 0, 0).toUtf8() + "/probe";
    // -c keeps the session when the client disconnects, and the random -i id gives each subscriber
    // a session of its own; -v prints each message as "topic payload".
    QStringList arguments{
        QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
        QStringLiteral("-p"), QString::number(broker.Port()),
        QStringLiteral("-v"), QStringLiteral("-q"),
        QStringLiteral("1"),  QStringLiteral("-c"),
        QStringLiteral("-i"), QStringLiteral("sub-") + QUuid::createUuid().toString(QUuid::Id128).left(12)};
    if (!user.isEmpty())
        arguments << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    for (const QString& topic : topics)
        arguments << QStringLiteral("-t") << topic;
    arguments << QStringLiteral("-t") << QString::fromUtf8(m_probeTopic);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { read(); });
    m_process.start(program(QStringLiteral("mosquitto_sub")), arguments);
}

MqttSubscriber::~MqttSubscriber()
{
    m_process.terminate();
    // The second wait lets a killed process finish before m_process is destroyed.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool MqttSubscriber::WaitReady()
{
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    qsizetype seen = 0;
    // Subscriptions may not be active yet when the process starts and probes are not retained, so
    // a probe is published again each round and watched for 500 ms, for up to 15 s in total.
    while (timer.elapsed() < 15000) {
        MqttPublish(m_broker, QString::fromUtf8(m_probeTopic), "probe", false, m_user, m_password);
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 500) {
            QTest::qWait(20);
            seen = 0;
            for (const Message& message : std::as_const(m_messages))
                seen += message.topic == m_probeTopic ? 1 : 0;
            if (seen > 0)
                return true;
        }
    }
    return false;
}

bool MqttSubscriber::WaitFor(qsizetype count, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Counts through Messages(), so probes that arrive late never satisfy the count.
    while (Messages().size() < count && timer.elapsed() < milliseconds)
        QTest::qWait(20);
    return Messages().size() >= count;
}

QList<MqttSubscriber::Message> MqttSubscriber::Messages() const
{
    QList<Message> messages;
    for (const Message& message : m_messages) {
        if (message.topic != m_probeTopic)
            messages << message;
    }
    return messages;
}

QList<MqttSubscriber::Message> MqttSubscriber::Messages(const QByteArray& prefix) const
{
    QList<Message> messages;
    for (const Message& message : m_messages) {
        // Unlike the overload without a prefix, this keeps probe messages whose topic matches the
        // prefix.
        if (message.topic.startsWith(prefix))
            messages << message;
    }
    return messages;
}

void MqttSubscriber::read()
{
    // Output can end mid-line, so incomplete text stays in m_pending until its newline arrives.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // Splits at the first space, so "a/b hello world" gives topic "a/b" and payload "hello
        // world"; lines without a space after a nonempty topic are dropped.
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            m_messages << Message{line.left(space), line.mid(space + 1)};
    }
}

bool MqttPublish(const MosquittoBroker& broker, const QString& topic, const QByteArray& payload, bool retain,
                 const QString& user, const QString& password)
{
    // The payload passes through QString::fromUtf8, so bytes that are not valid UTF-8 are not sent
    // unchanged.
    QStringList arguments{
        QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.Port()),
        QStringLiteral("-q"), QStringLiteral("1"),         QStringLiteral("-t"), topic,
        QStringLiteral("-m"), QString::fromUtf8(payload)};
    if (retain)
        arguments << QStringLiteral("-r");
    if (!user.isEmpty())
        arguments << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    QProcess process;
    process.start(program(QStringLiteral("mosquitto_pub")), arguments);
    // True only when mosquitto_pub exits with 0 within 10 s.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}
