#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A mosquitto broker that a test starts on 127.0.0.1 on a free port (kept across its restarts),
// in a folder of its own, with persistence, so that a subscriber's session and what waits for it
// survive a stop. Optionally with a password file (mosquitto_passwd) and a TLS listener whose
// certificate authority and server certificate the test makes with openssl.
class MosquittoBroker
{
public:
    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Whether mosquitto, mosquitto_sub and mosquitto_pub are there (tests skip otherwise).
    static bool Available();

    // Only these users may connect (before Start).
    bool RequirePassword(const QString& user, const QString& password);
    // A second listener with TLS, its certificate made for 127.0.0.1 (before Start).
    bool AddTls();

    bool Start();
    void Stop();
    bool Running() const { return m_process.state() == QProcess::Running; }
    quint16 Port() const { return m_port; }
    quint16 TlsPort() const { return m_tlsPort; }
    QString CaFile() const { return m_dir.filePath(QStringLiteral("ca.crt")); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Log() const { return m_log; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    bool m_password = false;
    QString m_log;
};

// mosquitto_sub as the site's other clients would run it: a persistent session at QoS 1, every
// message as "topic payload".
class MqttSubscriber
{
public:
    MqttSubscriber(const MosquittoBroker& broker, const QStringList& topics, const QString& user = {},
                   const QString& password = {});
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    // Started and subscribed (a probe published on the first topic's tree has arrived).
    bool WaitReady();
    // Waits until at least count messages have arrived (false on the timeout).
    bool WaitFor(qsizetype count, int milliseconds = 20000);
    struct Message
    {
        QByteArray topic;
        QByteArray payload;
    };
    // The messages so far, the probes left out.
    QList<Message> Messages() const;
    // Only those on topics that start with prefix.
    QList<Message> Messages(const QByteArray& prefix) const;

private:
    void read();

    const MosquittoBroker& m_broker;
    QStringList m_topics;
    QString m_user;
    QString m_password;
    QProcess m_process;
    QByteArray m_pending;
    QList<Message> m_messages;
    QByteArray m_probeTopic;
};

// mosquitto_pub, once, at QoS 1.
bool MqttPublish(const MosquittoBroker& broker, const QString& topic, const QByteArray& payload, bool retain = false,
                 const QString& user = {}, const QString& password = {});
