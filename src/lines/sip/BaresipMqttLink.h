#pragma once

#include "BaresipChannel.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

// The control channel to the baresip that the monitor owns: baresip's mqtt module and the
// monitor meet at a message broker that listens only on a unix socket in a folder of the user's
// alone, and that admits only the two of them by password. Commands go to
// "/<base>/command/<token>", replies come on "/<base>/command_resp/<token>", events on
// "/<base>/event", one JSON object a message. libmosquitto runs on the event loop: its socket is
// watched, nothing blocks and no thread is started.
class BaresipMqttLink : public BaresipChannel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaresipMqttLink)

public:
    explicit BaresipMqttLink(QObject* parent = nullptr);
    ~BaresipMqttLink() override;

    void SetBroker(const QString& socketPath, const QString& user, const QString& password, const QString& baseTopic);
    void Open() override;
    void Close() override;
    bool IsConnected() const override { return m_connected; }
    QString Send(const QString& command, const QString& params = {}) override;

private:
    static void onConnect(mosquitto* client, void* self, int rc);
    static void onDisconnect(mosquitto* client, void* self, int rc);
    static void onSubscribe(mosquitto* client, void* self, int mid, int count, const int* granted);
    static void onMessage(mosquitto* client, void* self, const mosquitto_message* message);

    void readable();
    void afterIo(int rc);
    void lost(const QString& reason);
    void watchWrites();
    // Runs a step on the event loop, unless the connection it belongs to has been closed since.
    void later(std::function<void()> step);

    mosquitto* m_client = nullptr;
    QPointer<QSocketNotifier> m_read;
    QPointer<QSocketNotifier> m_write;
    QTimer m_misc;
    QString m_socketPath;
    QString m_user;
    QString m_password;
    QString m_base;
    int m_subscriptions = 0;
    bool m_connected = false;
    quint64 m_generation = 0;
};
