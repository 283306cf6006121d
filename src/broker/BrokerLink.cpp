/*
 * Keeps an MQTT connection to a broker with libmosquitto, driven from the Qt event loop: socket
 * notifiers run the library's read and write steps, and a one-second timer runs its housekeeping.
 * The library's callbacks only record what happened in members (the connect answer,
 * acknowledgements, arrivals, a disconnect), and afterCallbacks acts on them once the library call
 * has returned. Events to publish live in the BrokerQueue. pump sends those after m_sentUpTo at
 * QoS 1 while fewer than kWindow are unacknowledged, and each acknowledgement is passed back to
 * the queue. A failure closes the client and starts m_retry with a pause that doubles up to the
 * longest; Start and Stop turn this on and off.
 */
#include "BrokerLink.h"

#include "BrokerQueue.h"

#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Sent and not yet acknowledged at most: enough to keep a distant broker busy, few enough that
// libmosquitto, which walks its list of them at every acknowledgement, never holds many.
constexpr qsizetype kWindow = 256;
// A connection that has not been answered by then is given up and tried again.
constexpr int kConnectTimeout = 15000;

// mosquitto_lib_init runs once per process, on the first BrokerLink: the static's initialiser runs
// only once.
void initLibrary()
{
    static const bool initialised = [] {
        mosquitto_lib_init();
        return true;
    }();
    Q_UNUSED(initialised)
}

QString errorText(int rc, int savedErrno)
{
    // MOSQ_ERR_ERRNO means the cause is in errno, so callers save errno right after the library
    // call.
    return QString::fromUtf8(rc == MOSQ_ERR_ERRNO ? strerror(savedErrno) : mosquitto_strerror(rc));
}

} // namespace

BrokerLink::BrokerLink(BrokerQueue& queue, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
{
    initLibrary();
    m_misc.setInterval(1000);
    // Housekeeping (keepalive, resends) runs once a second. A no-connection answer before the
    // session is up counts as success, so a connection still being made is left to the m_retry
    // timeout.
    connect(&m_misc, &QTimer::timeout, this, [this] {
        if (!m_client)
            return;
        errno = 0;
        const int rc = mosquitto_loop_misc(m_client);
        afterIo(rc == MOSQ_ERR_NO_CONN && !m_sessionUp ? MOSQ_ERR_SUCCESS : rc);
    });
    m_flush.setSingleShot(true);
    // Acknowledged events are flushed by the queue 200 ms after the first acknowledgement of a
    // batch.
    m_flush.setInterval(200);
    connect(&m_flush, &QTimer::timeout, this, [this] { m_queue.Flush(); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // Firing with the session up or with no client is a scheduled retry. Firing with a client
        // still waiting for its answer is the connect timeout, treated as a lost connection, which
        // schedules the next try.
        if (m_sessionUp || !m_client)
            connectNow();
        else
            lost(QStringLiteral("no answer from the broker"));
    });
}

BrokerLink::~BrokerLink()
{
    Stop();
}

void BrokerLink::SetRetryPauses(int first, int longest)
{
    // Pauses are at least 1 ms, the longest is never below the first, and the current pause
    // restarts at the first. Example: first 500 and longest 300 give 500 every time.
    m_firstPause = std::max(1, first);
    m_longestPause = std::max(m_firstPause, longest);
    m_pause = m_firstPause;
}

int BrokerLink::Port() const
{
    if (m_options.port > 0)
        return m_options.port;
    // 1883 and 8883 are the standard MQTT ports without and with TLS; any configured port above 0
    // wins.
    return m_options.tls ? 8883 : 1883;
}

void BrokerLink::Start(const Options& options)
{
    // Stop first, so that a running connection is closed and the queue flushed before the new
    // options apply.
    Stop();
    m_options = options;
    m_started = true;
    m_pause = m_firstPause;
    connectNow();
}

void BrokerLink::Stop()
{
    m_started = false;
    m_retry.stop();
    // A session that is up is ended with a DISCONNECT written at once, because the client is
    // destroyed right after.
    if (m_client && m_sessionUp) {
        mosquitto_disconnect(m_client);
        mosquitto_loop_write(m_client, 1);
    }
    closeClient();
    m_flush.stop();
    // Called directly, since m_flush was just stopped, so that acknowledgements received so far
    // are kept.
    m_queue.Flush();
    setState(State::Off);
}

void BrokerLink::Publish(const QByteArray& topic, const QByteArray& payload, bool retain)
{
    // The event is always queued. While no session is up it waits, and pump sends it after the
    // next connection.
    m_queue.Append(topic, payload, retain);
    Q_EMIT queueChanged();
    if (m_sessionUp) {
        pump();
        watchWrites();
    }
}

void BrokerLink::connectNow()
{
    closeClient();
    if (!m_started)
        return;
    // Refused is kept while retrying, so the state shows that the broker said no until a session
    // comes up.
    setState(m_state == State::Refused ? State::Refused : State::Connecting);
    const QByteArray id = m_options.clientId.toUtf8();
    // A clean session is asked for unless a persistent one is wanted and an id is given; an empty
    // id lets libmosquitto choose one. this is the user data handed to every callback.
    m_client =
        mosquitto_new(id.isEmpty() ? nullptr : id.constData(), !m_options.persistentSession || id.isEmpty(), this);
    if (!m_client) {
        lost(QStringLiteral("cannot make a broker client"));
        return;
    }
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // A call event goes out at once, not after the acknowledgement of the one before.
    mosquitto_int_option(m_client, MOSQ_OPT_TCP_NODELAY, 1);
    // The window is ours (kWindow): libmosquitto sends at once what it is given.
    mosquitto_max_inflight_messages_set(m_client, 0);
    mosquitto_connect_callback_set(m_client, &BrokerLink::onConnect);
    mosquitto_disconnect_callback_set(m_client, &BrokerLink::onDisconnect);
    mosquitto_publish_callback_set(m_client, &BrokerLink::onPublish);
    mosquitto_message_callback_set(m_client, &BrokerLink::onMessage);
    if (!m_options.user.isEmpty())
        mosquitto_username_pw_set(m_client, m_options.user.toUtf8().constData(),
                                  m_options.password.isEmpty() ? nullptr : m_options.password.toUtf8().constData());
    if (m_options.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        // Without a CA file, the system's certificates are used.
        if (m_options.caFile.isEmpty())
            rc = mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        else
            rc = mosquitto_tls_set(m_client, QFile::encodeName(m_options.caFile).constData(), nullptr, nullptr, nullptr,
                                   nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            // A TLS setup failure counts as Refused, and the retries keep that state.
            lost(
                QStringLiteral("TLS with the certificate authority %1: %2").arg(m_options.caFile, errorText(rc, errno)),
                State::Refused);
            return;
        }
    }
    errno = 0;
    // The keepalive is at least 5 seconds. The connect is started without waiting: CONN_PENDING
    // means it is still under way, and the socket can already be watched.
    const int rc = mosquitto_connect_async(m_client, m_options.host.toUtf8().constData(), Port(),
                                           std::max(5, m_options.keepAliveSeconds));
    const int savedErrno = errno;
    const int fd = mosquitto_socket(m_client);
    if ((rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING) || fd < 0) {
        lost(errorText(rc, savedErrno));
        return;
    }
    // Both notifiers are children of this and are deleted by closeClient.
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_read, &QSocketNotifier::activated, this, &BrokerLink::readable);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_write, &QSocketNotifier::activated, this, &BrokerLink::writable);
    m_misc.start();
    // Until the broker answers, m_retry serves as the connect timeout.
    m_retry.start(kConnectTimeout);
    watchWrites();
}

// Resets every per-connection record. With m_sentUpTo back at 0, the next session sends again
// everything the queue still holds unacknowledged, which QoS 1 allows. The disconnect callback is
// cleared before mosquitto_destroy, so destroying the client records no disconnect.
void BrokerLink::closeClient()
{
    m_misc.stop();
    delete m_read.data();
    delete m_write.data();
    m_sessionUp = false;
    m_inFlight.clear();
    m_sentUpTo = 0;
    m_acknowledged.clear();
    m_arrived.clear();
    m_connack = -1;
    m_disconnected = false;
    if (m_client) {
        mosquitto_disconnect_callback_set(m_client, nullptr);
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
}

void BrokerLink::readable()
{
    if (!m_client)
        return;
    errno = 0;
    afterIo(mosquitto_loop_read(m_client, 1000));
}

void BrokerLink::writable()
{
    if (!m_client)
        return;
    errno = 0;
    afterIo(mosquitto_loop_write(m_client, 1000));
}

void BrokerLink::afterIo(int rc)
{
    // errno is saved before afterCallbacks, whose signals may change it. The return code is
    // checked only afterwards, so a refusal or disconnect recorded during the same call is handled
    // first. self covers a slot that deletes the link.
    const int savedErrno = errno;
    const QPointer<BrokerLink> self(this);
    afterCallbacks();
    if (!self || !m_client)
        return;
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(errorText(rc, savedErrno));
        return;
    }
    pump();
    watchWrites();
}

void BrokerLink::afterCallbacks()
{
    // m_connack is -1 while no answer is pending, 0 when the connection is accepted and above 0
    // when it is refused.
    if (m_connack > 0) {
        lost(QString::fromUtf8(mosquitto_connack_string(m_connack)), State::Refused);
        return;
    }
    if (m_connack == 0) {
        m_connack = -1;
        m_sessionUp = true;
        m_retry.stop();
        m_pause = m_firstPause;
        m_reason.clear();
        // Every new session subscribes again to each configured topic at QoS 1.
        for (const QString& topic : std::as_const(m_options.subscriptions))
            mosquitto_subscribe(m_client, nullptr, topic.toUtf8().constData(), 1);
        setState(State::Connected);
    }
    if (!m_acknowledged.empty()) {
        bool left = false;
        for (const int mid : m_acknowledged) {
            const auto found = m_inFlight.constFind(mid);
            // An id not in flight, such as one from before a reconnect, is ignored.
            if (found == m_inFlight.cend())
                continue;
            m_queue.Acknowledge(found.value());
            m_inFlight.erase(found);
            left = true;
        }
        m_acknowledged.clear();
        // Written a moment later, many at once: a stop before leaves them to be sent again,
        // which QoS 1 allows.
        if (left && !m_flush.isActive())
            m_flush.start();
        if (left)
            Q_EMIT queueChanged();
    }
    if (!m_arrived.empty()) {
        // The list is taken out before emitting, so that slots cannot change the list being
        // walked. If a slot deletes the link, the remaining arrivals are dropped.
        const auto arrived = std::exchange(m_arrived, {});
        const QPointer<BrokerLink> self(this);
        for (const auto& [topic, payload] : arrived) {
            Q_EMIT messageArrived(topic, payload);
            if (!self)
                return;
        }
    }
    // m_client is checked because an earlier step here may already have called lost.
    if (m_disconnected && m_client)
        lost(QStringLiteral("the connection ended (%1)").arg(m_disconnectCode));
}

// Always closes the client and keeps the reason. Only while started does it set the state,
// schedule connectNow after the current pause and double the pause. Example with first 1000 and
// longest 8000: tries after 1000, 2000, 4000, 8000, 8000 ms until a session resets it.
void BrokerLink::lost(const QString& reason, State state)
{
    closeClient();
    m_reason = reason;
    if (!m_started)
        return;
    setState(state);
    m_retry.start(m_pause);
    m_pause = std::min(m_pause * 2, m_longestPause);
}

void BrokerLink::setState(State state)
{
    // stateChanged is emitted only on a real change.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void BrokerLink::pump()
{
    if (!m_sessionUp || !m_client)
        return;
    // Sends in queue order, starting after m_sentUpTo. Each message id is kept in m_inFlight with
    // its event's seq, and m_sentUpTo moves to that seq.
    qsizetype index = m_queue.IndexAfter(m_sentUpTo);
    // A burst leaves in full segments (the last one when the burst is over), a single event at once.
    const int fd = mosquitto_socket(m_client);
    // TCP_CORK holds back partial segments while more than one event waits and the window has
    // room. The scope guard uncorks on every exit, so the last partial segment goes out.
    const bool burst = m_queue.Size() - index > 1 && m_inFlight.size() + 1 < kWindow;
    int on = 1;
    if (burst)
        ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
    const auto uncork = qScopeGuard([&] {
        if (!burst)
            return;
        int off = 0;
        ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
    });
    while (m_inFlight.size() < kWindow && index < m_queue.Size()) {
        const BrokerQueue::Event& event = m_queue.At(index++);
        int mid = 0;
        errno = 0;
        const int rc = mosquitto_publish(m_client, &mid, event.topic.constData(), int(event.payload.size()),
                                         event.payload.constData(), 1, event.retain);
        if (rc != MOSQ_ERR_SUCCESS) {
            // A failed publish ends the connection; unacknowledged events go out again after the
            // next connect.
            lost(errorText(rc, errno));
            return;
        }
        m_inFlight.insert(mid, event.seq);
        m_sentUpTo = event.seq;
    }
}

void BrokerLink::watchWrites()
{
    // The write notifier is on only while libmosquitto has outgoing data buffered, so an idle
    // socket does not wake the loop.
    if (m_write && m_client)
        m_write->setEnabled(mosquitto_want_write(m_client));
}

// Called by libmosquitto inside its loop functions, with the link as user data. These callbacks
// only record what happened; afterCallbacks acts on it afterwards.
void BrokerLink::onConnect(mosquitto*, void* self, int rc)
{
    static_cast<BrokerLink*>(self)->m_connack = rc;
}

void BrokerLink::onDisconnect(mosquitto*, void* self, int rc)
{
    auto* link = static_cast<BrokerLink*>(self);
    link->m_disconnected = true;
    link->m_disconnectCode = rc;
}

void BrokerLink::onPublish(mosquitto*, void* self, int mid)
{
    // At QoS 1 this comes with the broker's acknowledgement of the message id that
    // mosquitto_publish returned.
    static_cast<BrokerLink*>(self)->m_acknowledged.push_back(mid);
}

void BrokerLink::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    // Topic and payload are copied, since the message belongs to libmosquitto only for the
    // duration of the callback.
    static_cast<BrokerLink*>(self)->m_arrived.emplace_back(
        QByteArray(message->topic), QByteArray(static_cast<const char*>(message->payload), message->payloadlen));
}
