#pragma once

#include "SipAccount.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

// Follows the softphone's calls from its call events and tells each step as the line control's
// call events, by line device (the event's account) and call handle. It knows no process and no
// link: the events come in as the softphone words them, the steps go out as signals.
//
//   baresip event                       signals                                  (call)
//   CALL_INCOMING                       ls_Offering, ls_Ring,                    new handle
//                                       CallerId (user part of peeruri,
//                                          peerdisplayname as the name),
//                                       CalledId (the account's user)
//   any other first event of a call     as CALL_INCOMING without ls_Ring (an     new handle
//     (auto-answered, or begun while      account that answers by itself), or
//     we could not listen)                as a dialled call
//   a call the monitor dials            ls_Dialing, CallerId (the account's      new handle
//                                          user), CalledId (the number)
//   CALL_PROGRESS (183)                 ls_Proceeding
//   CALL_RINGING (180)                  ls_RingBack
//   CALL_ESTABLISHED                    ls_Connected
//   CALL_CLOSED, incoming, never        ls_OfferedCallDropped                    handle ends
//     established (cancelled or rejected)
//   CALL_CLOSED, outgoing, "486 ..."    ls_Busy, ls_Disconnected                 handle ends
//   CALL_CLOSED, otherwise              ls_Disconnected                          handle ends
//   the softphone lost (EndAll)         ls_Disconnected for each live call       handles end
//
// A call is known by its SIP Call-ID; an outgoing call has none until its first progress event,
// so it is found by its line meanwhile (one outgoing call per line). Handles are never reused.
class SipCallTracker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipCallTracker)

public:
    static constexpr qint32 kFirstHandle = 0x20001;
    // Calls that the softphone reports and never closes are not followed without end.
    static constexpr qsizetype kMaxCallsPerLine = 16;

    explicit SipCallTracker(QObject* parent = nullptr);
    ~SipCallTracker() override;

    void SetAccounts(const QList<SipAccount>& accounts) { m_accounts = accounts; }

    // A softphone event; other than CALL_* events are not the tracker's.
    void OnEvent(const QJsonObject& event);
    // The answer to "listcalls": when nothing is active any more, the calls still followed ended
    // while nobody listened.
    void OnCallList(const QString& answer);
    // Ends every live call (the softphone took them with it).
    void EndAll();

    // A call that the monitor dials on the device: false while the line has one being dialled.
    bool CanDial(qint32 device) const;
    qint32 BeginDial(qint32 device);
    // Tells the dialled call's first steps, unless it has ended meanwhile.
    void AnnounceDial(qint32 handle, const QString& number);

    bool IsLive(qint32 handle) const;
    // The device of a live call, or -1.
    qint32 DeviceOf(qint32 handle) const;

Q_SIGNALS:
    void CallState(qint32 device, qint32 handle, qint32 state);
    void CallerId(qint32 device, qint32 handle, const QString& number, const QString& name);
    void CalledId(qint32 device, qint32 handle, const QString& number, const QString& name);

private:
    struct Call
    {
        qint32 handle = 0;
        qint32 device = 0;
        QString id;
        bool incoming = true;
        bool established = false;
    };

    Call& startCall(qint32 device, const QString& id, bool incoming, const QJsonObject& event, bool ringing);
    Call* findCall(const QString& id, qint32 device, bool incoming);
    void endCall(qint32 handle);

    QList<SipAccount> m_accounts;
    QHash<qint32, Call> m_calls; // by handle
    qint32 m_nextHandle = kFirstHandle;
    QStringList m_closedIds; // Call-IDs of the latest ended calls: late events start none
};
