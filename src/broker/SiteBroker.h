#pragma once

#include "BrokerLink.h"
#include "BrokerQueue.h"
#include "iCallConsumer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class TapiMonitor;
class clsCaller;
class clsSettings;

// The monitor at a site's message broker: every change of a call of this site, each line's state
// and every new or changed phone-book name go out through the queue on disk; the calls of the
// sites it follows come in and reach the monitor like the LAN's, marked with their site, and are
// never published again (a call carries the site where it happened). With Home Assistant on, the
// sensors of the last caller and of each line announce themselves. The link's state goes to the
// log when it changes and to the monitor for the call table's status bar.
class SiteBroker : public QObject, public iCallConsumer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteBroker)

public:
    struct Config
    {
        QString prefix = QStringLiteral("morvek");
        QString site;
        QStringList follow;
        bool homeAssistant = false;
        qsizetype queueLimit = 100000;
        QString queueFile;
        BrokerLink::Options broker;
        // Why the link must not start (a password file that others can read); empty: it starts.
        QString refusal;
    };

    // The configuration the settings give; the password is read from its file.
    static Config ConfigFromSettings(const clsSettings& settings);
    // Starts the link when the settings switch it on; nullptr otherwise.
    static std::unique_ptr<SiteBroker> FromSettings(TapiMonitor& monitor);

    SiteBroker(TapiMonitor& monitor, Config config, QObject* parent = nullptr);
    ~SiteBroker() override;

    void TakeChange(const CallInfoPtr& record) override;

    BrokerLink& Link() { return m_link; }
    const BrokerQueue& Queue() const { return m_queue; }
    const Config& Configuration() const { return m_config; }
    // The broker as the log names it: "host:port".
    QString BrokerName() const;

private:
    void publish(const QByteArray& topic, const QByteArray& payload, bool retain = false);
    void publishLine(qint32 line);
    void nameChanged(const clsCaller& caller);
    void arrived(const QByteArray& topic, const QByteArray& payload);
    void stateChanged(BrokerLink::State state);
    void reportStatus();
    void reportDropped();
    QString lineName(qint32 line) const;

    TapiMonitor& m_monitor;
    Config m_config;
    BrokerQueue m_queue;
    BrokerLink m_link;
    QHash<qint32, QList<CallInfoPtr>> m_openCalls; // per line, the latest change last
    QHash<qint32, QByteArray> m_lineStates;        // what was published last per line
    QSet<QString> m_foreign;                       // IDs of the followed sites' calls, the newest few
    QQueue<QString> m_foreignOrder;
    QString m_lastCaller;
    QTimer m_statusTimer;
    QTimer m_dropTimer;
    qint64 m_dropped = 0;
    QString m_journalError;
};
