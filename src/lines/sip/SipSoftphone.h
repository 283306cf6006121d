#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

// The softphone that the monitor runs itself: baresip, and the message broker (mosquitto) that is
// its only control channel, listening on a unix socket in a folder of the user's alone and
// admitting only the monitor and baresip, by passwords made anew at each start. It writes their
// configuration, starts the broker and baresip after it, and restarts whichever has gone. What
// becomes of them it reports through signals; talking to baresip is the link's part.
class SipSoftphone : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipSoftphone)

public:
    // How long a stop waits for the softphone to quit when asked, and for the broker to end.
    static constexpr int kQuitGraceMs = 1500;

    explicit SipSoftphone(QObject* parent = nullptr);
    ~SipSoftphone() override;

    // Writes both configurations into "<private folder>baresip/" with new broker passwords;
    // throws a MorvekError when the broker's folder is not private or its passwords cannot be set.
    void Prepare();
    // Starts the broker; baresip follows once the broker listens.
    void Start();
    // Starts whichever of the two is not running (the broker first); false when both run.
    bool Restart();
    // Ends baresip, after graceMs for it to quit by itself, and then the broker.
    void StopSoftphone(int graceMs);
    void StopBroker();

    bool IsRunning() const;
    QString Folder() const { return m_folder; }
    QString BrokerSocket() const { return m_brokerSocket; }
    // The monitor's own password at the broker, for this run.
    QString MonitorPassword() const { return m_monitorPassword; }
    qint64 ProcessId() const { return m_process ? m_process->processId() : 0; }
    qint64 BrokerProcessId() const { return m_broker ? m_broker->processId() : 0; }

Q_SIGNALS:
    // A new baresip process is started: it knows no account yet.
    void Starting();
    // baresip listens for commands at the broker.
    void Ready();
    // One of the two did not start or has gone (code: SipFaults).
    void Fault(qint32 code, const QString& reason);

private:
    void writeBrokerConfiguration();
    void startBroker();
    void startProcess();
    void endProcess(QPointer<QProcess>& process, int graceMs, const QString& name);

    QPointer<QProcess> m_process;
    QPointer<QProcess> m_broker;
    QString m_folder;
    QString m_brokerFolder;
    QString m_brokerSocket;
    QString m_monitorPassword;
    QString m_baresipPassword;
    bool m_stopping = false;
};
