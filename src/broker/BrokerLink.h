#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>
#include <vector>

class BrokerQueue;
class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

// The connection to a site's message broker (MQTT), a different one from the line device's
// private broker. It sends what waits in its queue, in order and at QoS 1, and lets an event leave
// the queue only when the broker acknowledged it; after a lost connection it connects again with
// a growing pause and sends again from the oldest event that waits. It subscribes to the topics
// it is given and hands on what arrives. libmosquitto runs on the event loop: its socket is
// watched, nothing blocks on the network and no thread is started.
class BrokerLink : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrokerLink)

public:
    enum class State
    {
        Off,
        Connecting,
        Connected,
        Refused
    };
    struct Options
    {
        QString host;
        int port = 0; // 0: 1883, or 8883 with TLS
        bool tls = false;
        QString caFile; // empty: the system's certificate authorities
        QString user;
        QString password;
        QString clientId;
        // Kept by the broker while the monitor is away (subscriptions and what arrives for them).
        bool persistentSession = false;
        QStringList subscriptions;
        int keepAliveSeconds = 30;
    };

    explicit BrokerLink(BrokerQueue& queue, QObject* parent = nullptr);
    ~BrokerLink() override;

    void Start(const Options& options);
    void Stop();
    // Appends the event to the queue and sends it when the broker is there.
    void Publish(const QByteArray& topic, const QByteArray& payload, bool retain);

    State CurrentState() const { return m_state; }
    // Why the last connection failed or was refused (for the log).
    QString Reason() const { return m_reason; }
    int Port() const;
    // Sent and not yet acknowledged.
    qsizetype InFlight() const { return m_inFlight.size(); }

    // The first pause before connecting again and the longest one, in milliseconds.
    void SetRetryPauses(int first, int longest);

Q_SIGNALS:
    void stateChanged(BrokerLink::State state);
    // The queue's size changed (an event was added or acknowledged).
    void queueChanged();
    void messageArrived(const QByteArray& topic, const QByteArray& payload);

private:
    static void onConnect(mosquitto* client, void* self, int rc);
    static void onDisconnect(mosquitto* client, void* self, int rc);
    static void onPublish(mosquitto* client, void* self, int mid);
    static void onMessage(mosquitto* client, void* self, const mosquitto_message* message);

    void connectNow();
    void closeClient();
    void readable();
    void writable();
    void afterIo(int rc);
    void afterCallbacks();
    void lost(const QString& reason, State state = State::Connecting);
    void setState(State state);
    void pump();
    void watchWrites();

    BrokerQueue& m_queue;
    Options m_options;
    mosquitto* m_client = nullptr;
    QPointer<QSocketNotifier> m_read;
    QPointer<QSocketNotifier> m_write;
    QTimer m_misc;
    QTimer m_retry;
    QTimer m_flush;
    int m_firstPause = 1000;
    int m_longestPause = 16000;
    int m_pause = 1000;
    State m_state = State::Off;
    QString m_reason;
    bool m_started = false;
    bool m_sessionUp = false;
    quint64 m_sentUpTo = 0;         // the highest sequence number published on this connection
    QHash<int, quint64> m_inFlight; // message id -> sequence number
    // What the callbacks saw during one call into libmosquitto, handled once it returned.
    std::vector<int> m_acknowledged;
    std::vector<std::pair<QByteArray, QByteArray>> m_arrived;
    int m_connack = -1;
    bool m_disconnected = false;
    int m_disconnectCode = 0;
};
