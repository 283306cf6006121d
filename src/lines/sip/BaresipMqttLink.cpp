/*
 * Drives libmosquitto from the Qt event loop to reach the baresip that the monitor owns through
 * its private broker. Open makes a client, connects over the unix socket and watches its
 * descriptor with two notifiers, plus a one-second timer for the library's periodic work. The
 * result of every loop call goes through afterIo, which drops the link on error and watches for
 * writability only while the library has output waiting. Callbacks run inside those loop calls, so
 * they only update counters and queue work through later. Every Close bumps m_generation, so work
 * queued for a closed connection does nothing.
 */
#include "BaresipMqttLink.h"

#include "modLog.h"

#include <QFile>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace {

void initLibrary()
{
    // The static initialiser runs mosquitto_lib_init once per process, however many links are
    // made.
    static const bool initialised = [] {
        mosquitto_lib_init();
        return true;
    }();
    Q_UNUSED(initialised)
}

QString errorText(int rc)
{
    // MOSQ_ERR_ERRNO means the cause is in errno, so the system's text is used instead of the
    // library's.
    return QString::fromUtf8(rc == MOSQ_ERR_ERRNO ? strerror(errno) : mosquitto_strerror(rc));
}

} // namespace

BaresipMqttLink::BaresipMqttLink(QObject* parent)
    : BaresipChannel(parent)
{
    initLibrary();
    // mosquitto_loop_misc handles the library's timed work, such as keepalive pings.
    m_misc.setInterval(1000);
    connect(&m_misc, &QTimer::timeout, this, [this] {
        if (m_client)
            afterIo(mosquitto_loop_misc(m_client));
    });
}

BaresipMqttLink::~BaresipMqttLink()
{
    Close();
}

void BaresipMqttLink::SetBroker(const QString& socketPath, const QString& user, const QString& password,
                                const QString& baseTopic)
{
    m_socketPath = socketPath;
    m_user = user;
    m_password = password;
    m_base = QLatin1Char('/') + baseTopic;
}

void BaresipMqttLink::Open()
{
    if (m_connected) {
        // Already with the broker: a restarted baresip is reached through it as it is.
        later([this] { Q_EMIT Connected(); });
        return;
    }
    Close();
    // The null client id with a clean session lets the library choose an id; this link is the
    // userdata that every callback receives as self.
    m_client = mosquitto_new(nullptr, true, this);
    if (!m_client) {
        lost(QStringLiteral("cannot make a broker client"));
        return;
    }
    mosquitto_connect_callback_set(m_client, &BaresipMqttLink::onConnect);
    mosquitto_disconnect_callback_set(m_client, &BaresipMqttLink::onDisconnect);
    mosquitto_subscribe_callback_set(m_client, &BaresipMqttLink::onSubscribe);
    mosquitto_message_callback_set(m_client, &BaresipMqttLink::onMessage);
    mosquitto_username_pw_set(m_client, m_user.toUtf8().constData(), m_password.toUtf8().constData());
    // Port 0: the host is the path of the broker's unix socket.
    const int rc = mosquitto_connect(m_client, QFile::encodeName(m_socketPath).constData(), 0, 30);
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(QStringLiteral("the message broker at %1: %2").arg(m_socketPath, errorText(rc)));
        return;
    }
    // The connect above opened the socket; both notifiers watch that one descriptor.
    const int fd = mosquitto_socket(m_client);
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_read, &QSocketNotifier::activated, this, &BaresipMqttLink::readable);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_write, &QSocketNotifier::activated, this, [this] {
        if (m_client)
            afterIo(mosquitto_loop_write(m_client, 1));
    });
    m_misc.start();
    // Turns write watching on if the library already has output queued.
    watchWrites();
}

void BaresipMqttLink::Close()
{
    ++m_generation; // what the old connection left queued is stale now
    m_misc.stop();
    // Deleting through the QPointers leaves them null, and deleting a null pointer does nothing.
    delete m_read.data();
    delete m_write.data();
    m_connected = false;
    m_subscriptions = 0;
    if (m_client) {
        // Cleared so the deliberate disconnect below is not reported as a loss.
        mosquitto_disconnect_callback_set(m_client, nullptr);
        mosquitto_disconnect(m_client);
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
}

QString BaresipMqttLink::Send(const QString& command, const QString& params)
{
    const QString token = nextToken();
    // A token is still returned, so a caller waiting for a reply simply gets none.
    if (!m_connected)
        return token;
    const QByteArray json = commandJson(command, params, token);
    // Example: base "/baresip/01" and token "m7" give "/baresip/01/command/m7".
    const QByteArray topic = (m_base + QStringLiteral("/command/") + token).toUtf8();
    afterIo(mosquitto_publish(m_client, nullptr, topic.constData(), static_cast<int>(json.size()), json.constData(), 0,
                              false));
    return token;
}

void BaresipMqttLink::readable()
{
    if (m_client)
        afterIo(mosquitto_loop_read(m_client, 1));
}

void BaresipMqttLink::afterIo(int rc)
{
    if (!m_client)
        return;
    // MOSQ_ERR_NO_CONN does not end the link; any other failure closes it and reports why.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
        lost(QStringLiteral("the message broker connection: %1").arg(errorText(rc)));
        return;
    }
    watchWrites();
}

void BaresipMqttLink::watchWrites()
{
    if (m_write && m_client)
        m_write->setEnabled(mosquitto_want_write(m_client));
}

void BaresipMqttLink::lost(const QString& reason)
{
    // Closing before the signal lets the receiver find the link closed and call Open again.
    Close();
    Q_EMIT Disconnected(reason);
}

void BaresipMqttLink::later(std::function<void()> step)
{
    // The generation is captured now and compared when the step runs; any Close in between voids
    // the step.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, step = std::move(step)] {
            if (generation == m_generation)
                step();
        },
        Qt::QueuedConnection);
}

void BaresipMqttLink::onConnect(mosquitto* client, void* self, int rc)
{
    auto* link = static_cast<BaresipMqttLink*>(self);
    // A refused connection is closed later, not here, because Close would destroy the client
    // inside its own callback.
    if (rc != 0) {
        link->later([link, rc] {
            link->lost(QStringLiteral("the message broker refused the monitor: %1")
                           .arg(QString::fromUtf8(mosquitto_connack_string(rc))));
        });
        return;
    }
    // Reset so a reconnection counts only its own acknowledgements.
    link->m_subscriptions = 0;
    // Subscribes to the event topic and, through the single-level wildcard, to the replies for
    // every token.
    for (const QString& topic :
         {link->m_base + QStringLiteral("/event"), link->m_base + QStringLiteral("/command_resp/+")})
        mosquitto_subscribe(client, nullptr, topic.toUtf8().constData(), 0);
}

void BaresipMqttLink::onSubscribe(mosquitto*, void* self, int, int, const int*)
{
    auto* link = static_cast<BaresipMqttLink*>(self);
    // Two acknowledgements mean both subscriptions stand; the m_connected check keeps Connected
    // from being emitted twice.
    if (++link->m_subscriptions == 2 && !link->m_connected) {
        link->m_connected = true;
        link->later([link] { Q_EMIT link->Connected(); });
    }
}

void BaresipMqttLink::onDisconnect(mosquitto*, void* self, int rc)
{
    auto* link = static_cast<BaresipMqttLink*>(self);
    link->later([link, rc] { link->lost(QStringLiteral("the message broker connection ended (%1)").arg(rc)); });
}

void BaresipMqttLink::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* link = static_cast<BaresipMqttLink*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    // The payload is copied because the library's message lives only for the duration of the
    // callback.
    const QByteArray json(static_cast<const char*>(message->payload), message->payloadlen);
    // The topic sets the flags that handle uses to signal an Event or a Response without needing
    // the JSON's own markers.
    const bool isEvent = topic == link->m_base + QStringLiteral("/event");
    const bool isResponse = topic.startsWith(link->m_base + QStringLiteral("/command_resp/"));
    // Handled after libmosquitto's read returns: a handler may send, close or delete the link.
    link->later([link, json, isEvent, isResponse] { link->handle(json, isEvent, isResponse); });
}
