#pragma once

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "clsLineInfo.h"
#include "clsMakeCall.h"
#include "iCallTable.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class clsCaller;
class clsCallInfos;
class clsIdentification;
class clsSettings;
class frmOCX;
class iCallBack;
class iCallTable;
class iMonitorNetwork;

// The monitor: made once per process by the program entry (or by the automation layer), it runs
// the start sequence, receives every change of a call (CallChanged), tells attached applications,
// passes calls on to the network and the call table, writes finished calls to the calls file,
// and stops everything again (Shutdown).
class TapiMonitor : public QObject, public iMonitorForNetwork, public iOutgoingLines
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapiMonitor)

public:
    enum class StartKind
    {
        User,
        Automation
    };
    // Makes the network side when the settings ask for one.
    using NetworkFactory = std::function<std::unique_ptr<iMonitorNetwork>(iMonitorForNetwork&)>;
    // What the program gives the monitor: the call table (not owned; none: no rows are shown) and
    // the maker of its network side (none: no network).
    struct Parts
    {
        iCallTable* table = nullptr;
        NetworkFactory network;
    };

    // The start sequence.
    TapiMonitor(StartKind kind, Parts parts, QObject* parent = nullptr);
    // Without a call table or a network side.
    explicit TapiMonitor(StartKind kind = StartKind::User);
    // Terminating; after an automation start also HideCallTable and Shutdown.
    ~TapiMonitor() override;

    void ShowCallTable();
    void HideCallTable();
    void Shutdown();
    void Free();

    void CallChanged(const CallInfoPtr& record) override;
    void CallerInfoChanged(const clsCaller& caller) override;

    QString AttachCallBack(const std::shared_ptr<iCallBack>& cCallBack);
    void FreeCallBack(const QString& pStrCallBackID);
    bool CallTableVisible() const;
    void SetCallTableVisible(bool pBolIsVisible);
    void MakeCall(const QString& pStrPhoneNo);
    void RaiseTestEvent();

    StartKind Kind() const { return m_kind; }
    bool Terminating() const { return m_terminating; }
    LineTable& Lines() { return m_lines; }
    frmOCX* Host() const { return m_host.get(); }
    clsCallInfos* OpenCalls() const { return m_calls.get(); }
    clsIdentification* PhoneBook() const override { return m_phoneBook.get(); }
    iCallTable* Table() const override { return m_table; }
    const LineTable& OutgoingLines() const override { return m_lines; }
    VERazad* OutControl() const override;
    iMonitorNetwork* Network() const { return m_network.get(); }
    // How long an application may take to answer before it counts as failed: a little more than
    // the bus's own timeout, for a callback that never answers at all.
    static constexpr int kApplicationAnswerTime = 3000; // ms
    int CallBackCount() const { return m_callBacks ? static_cast<int>(m_callBacks->size()) : 0; }

Q_SIGNALS:
    void TapiMsg(const CallInfoPtr& pTapiMessage);
    // Connect directly: a handler may change the name, which is stored in the phone book.
    void CallArrive(const QString& pStrPhoneNo, QString& pStrName);
    // An application's callback failed too often in a row and was detached.
    void CallBackDetached(const QString& pStrCallBackID);

private:
    void EnumerateLines();
    void LoadInstances();
    void StartNetWorking();
    void PromoteToCallBacks(const CallInfoPtr& record);
    // Tells the applications of the waiting changes, one change and one application at a time,
    // going on whenever an application has answered (or failed): never in a nested loop.
    void runNotifications();
    void askApplication(const QPair<QString, std::shared_ptr<iCallBack>>& entry);
    void applicationAnswered(const QString& owner, const CallBackAnswer& answer);
    static QString ownerOf(const QPair<QString, std::shared_ptr<iCallBack>>& entry);
    void AddRecentCalls();
    bool firstTimeWritten(const clsCallInfo& record);
    // False (or a MorvekError at the first failure of an outage) when the line must wait.
    bool writeCall(const QByteArray& line);
    bool writeWaitingCalls();
    void storeNameIfChanged(const QString& number, const QString& name, QString& stored);

    StartKind m_kind;
    iCallTable* m_table;
    NetworkFactory m_networkFactory;
    bool m_terminating = false;
    LineTable m_lines;
    clsMakeCall m_dialler{*this};
    std::unique_ptr<frmOCX> m_host;
    std::unique_ptr<clsCallInfos> m_calls;
    std::unique_ptr<clsIdentification> m_phoneBook;
    std::unique_ptr<iMonitorNetwork> m_network;
    std::unique_ptr<QList<QPair<QString, std::shared_ptr<iCallBack>>>> m_callBacks;
    QSet<QString> m_networkCallsWritten; // IDs of client calls in the calls file, the newest few
    QQueue<QString> m_networkCallOrder;
    QByteArrayList m_unwrittenCalls; // finished calls the calls file could not take yet
    MorvekError m_callsError{0, {}, {}};
    QTimer m_callsRetry;

    // The change being told to the applications, and the ones waiting for their turn.
    struct Notification
    {
        CallInfoPtr record;
        QList<QPair<QString, std::shared_ptr<iCallBack>>> callBacks;
        qsizetype next = 0;
        bool arriving = false; // told as a new call (CallArrive), after the change itself
        // The caller as the change left the record (a later change may already have moved it on):
        // an incoming call with a number arrives once, with this number.
        QString number;
        QString name;
        QString stored;
        QSet<QString> failed; // applications that failed this change
    };
    std::optional<Notification> m_notification;
    QQueue<Notification> m_waitingNotifications;
    QHash<QString, int> m_callBackFailures; // failures in a row, by application
    QTimer m_answerTimer;                   // an application's answer that never comes
    quint64 m_question = 0;                 // the answer awaited; a later one is stale
    bool m_awaitingAnswer = false;
    bool m_notifying = false;
};
