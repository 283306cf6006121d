#pragma once

#include "MorvekError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// The call states that the line control reports.
enum eLineStates : qint32
{
    ls_Disconnected = 0,
    ls_Connected = 1,
    ls_Proceeding = 2,
    ls_Dialing = 3,
    ls_RemotePartyDisconnectd = 4,
    ls_Busy = 5,
    ls_Offering = 6,
    ls_Ring = 7,
    ls_Error = 8,
    ls_OfferedCallDropped = 9,
    ls_WaitingDisconnection = 10,
    ls_NoDialTone = 11,
    ls_DialTone = 12,
    ls_RingBack = 13,
    ls_OnHold = 14,
    ls_UnHold = 15,
    ls_InConference = 16,
    ls_RemovedFromConference = 17,
};

// Where a record came from.
enum eSource : qint32
{
    eS_TAPI = 0,
    eS_File = 1,
    eS_Network = 2,
    eS_FromServer = 3,
};

// One telephone call: handle and line, both parties with their names, times, the last state with
// a readable message, and how the call went. Setting the state runs the state machine that fills
// in message, times and flags; setting a number names it through the phone book. Its text form
// (TAB-separated fields) is both a line of the calls file and the payload of a call message.
//
// TAB, CR and LF cannot travel in the text form: Serialize writes each CR LF, CR, LF or TAB inside
// a text as one space, so a name can never split a line of the calls file or shift its fields.
// The record itself keeps the text as it was given.
class clsCallInfo
{
public:
    clsCallInfo();
    clsCallInfo(const clsCallInfo&) = delete;
    clsCallInfo& operator=(const clsCallInfo&) = delete;

    qint32 Handle() const { return m_handle; }
    void SetHandle(qint32 value) { m_handle = value; }
    qint32 LineIx() const { return m_lineIx; }
    void SetLineIx(qint32 value) { m_lineIx = value; }
    eLineStates LineState() const { return m_lineState; }
    // The state machine.
    void SetLineState(qint32 value);
    QString LastMsg() const { return m_lastMsg; }
    void SetLastMsg(const QString& value);
    QDateTime StartTime() const { return m_startTime; }
    void SetStartTime(const QDateTime& value) { m_startTime = value; }
    QDateTime FinishTime() const { return m_finishTime; }
    void SetFinishTime(const QDateTime& value) { m_finishTime = value; }
    QString CallingID() const { return m_callingId; }
    // Stores the number and names it; an unknown number clears the name.
    void SetCallingID(const QString& value);
    QString CallingName() const { return m_callingName; }
    void SetCallingName(const QString& value);
    QString CalledId() const { return m_calledId; }
    // Drops the external-line prefix of an outgoing number, stores it and names it when known.
    void SetCalledId(const QString& value);
    QString CalledName() const { return m_calledName; }
    void SetCalledName(const QString& value);
    bool Incoming() const { return m_incoming; }
    void SetIncoming(bool value) { m_incoming = value; }
    QString Owner() const { return m_owner; }
    void SetOwner(const QString& value);
    eSource source() const { return m_source; }
    void Setsource(eSource value) { m_source = value; }
    bool Promoted() const { return m_promoted; }
    void SetPromoted(bool value) { m_promoted = value; }
    QString ID() const { return m_id; }
    bool NoInfo() const { return m_noInfo; }
    bool Done() const { return m_done; }
    bool WasConnected() const { return m_wasConnected; }
    // An incoming call that ended without ever being connected: nobody took it.
    bool Missed() const;

    QString Serialize(bool pBolWithID = false) const;
    // Reports every field that is missing or does not convert, and goes on with the next.
    void Deserialize(const QString& p, bool pBolWithID = false);
    // For lines of a file and messages of a peer: the whole text reads, or nothing does. False,
    // with the reason in pWhy, when a field is missing or does not convert; the record is then
    // cleared and keeps its ID. Reports nothing: the caller logs where the text came from.
    // pCut, when given, gets the names of the fields that were longer than they may be (and were cut).
    bool ReadText(const QString& p, bool pBolWithID, ErrorInfo* pWhy = nullptr, QStringList* pCut = nullptr);
    // A record that arrived over the network in a final state (disconnected, error, dropped) is
    // finished, like one that reached that state here.
    void SetDoneByState();

    // The text as the text form writes it: each CR LF, CR, LF and TAB becomes one space, and so
    // does every other control character (a NUL or an ESC must not reach a file or a terminal).
    static QString FieldText(const QString& text);

    // The most characters a text field (a name, a message) and a number keep: whatever a peer, a
    // line or an application hands in beyond that is cut, so that no one call or name can fill the
    // memory, the calls file or the phone book.
    static constexpr qsizetype kMaxTextLength = 256;
    static constexpr qsizetype kMaxNumberLength = 128;
    // The text cut to at most limit characters, never inside a character of two halves.
    static QString Bounded(const QString& text, qsizetype limit);

private:
    void Clear();
    void readField(int field, const QString& text);
    void finishReading(bool pBolWithID);

    qint32 m_handle = 0;
    qint32 m_lineIx = -1;
    eLineStates m_lineState = ls_Disconnected;
    QString m_lastMsg;
    QDateTime m_startTime;
    QDateTime m_finishTime;
    QString m_callingId;
    QString m_callingName;
    QString m_calledId;
    QString m_calledName;
    bool m_incoming = true;
    QString m_owner;
    eSource m_source = eS_TAPI;
    bool m_promoted = false;
    QString m_id;
    bool m_noInfo = false;
    bool m_done = false;
    bool m_wasConnected = false;
    bool m_hadActivity = false;
};

using CallInfoPtr = std::shared_ptr<clsCallInfo>;
