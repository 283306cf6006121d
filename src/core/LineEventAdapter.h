#pragma once

#include "VERazad.h"
#include "clsCallInfo.h"
#include "clsCallInfos.h"
#include "iLineProvider.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class TapiMonitor;
class clsCallInfo;

// The host of the line controls: the member array VERazad(0..m), one member per monitored line,
// and VERazadOut for dialling. It is also the telephony adapter: it keeps the open calls of these
// lines, every event of a member becomes a change of a call record (named from the phone book),
// goes to the monitor as a changed call and is logged; an ended call is forgotten. Destroying the
// host closes every control with it.
class LineEventAdapter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineEventAdapter)

public:
    explicit LineEventAdapter(TapiMonitor& monitor);
    ~LineEventAdapter() override;

    // Member k of the control array, made on first use (member 0 always exists).
    VERazad* Control(qint16 k);
    qsizetype ControlCount() const { return m_controls.size(); }
    VERazad* OutControl();
    iLineProvider* Provider() const { return m_provider.get(); }
    clsCallInfos* OpenCalls() { return &m_calls; }

    // Answering and hanging up from the call table: the open call with this record ID, on the
    // control of its line, when that line's device can do it.
    bool CanControlCall(const QString& id) const;
    qint32 ControlCall(const QString& id, bool answer);

    // The event handlers.
    void VERazad_OnLineState(qint16 k, qint32 state, qint32 code);
    void VERazad_OnCallerId(qint16 k, qint32 result, const QString& number, const QString& name, qint32 handle);
    void VERazad_OnHookState(qint16 k, bool onHook);
    void VERazad_OnConsultState(qint16 k, qint32 state, qint32 code, qint32 value1, qint32 value2);
    void VERazad_OnCalledId(qint16 k, qint32 result, const QString& number, const QString& name, qint32 handle);
    void VERazad_OnCallState(qint16 k, qint32 state, qint32 code, qint32 value, qint32 handle);

private:
    qint32 lineOf(qint16 k) const;
    VERazad* controlOfLine(qint32 j) const;
    // The record of the handle (made on its first event), marked as this line's.
    CallInfoPtr recordOf(qint32 handle, qint16 k);
    QString lineName(qint32 j) const;
    void LogLineEvent(qint16 k, const QString& text);
    void LogCallEvent(const clsCallInfo& record);
    // The monitor hears of the change (unless its screen holds it back); an ended call is then
    // forgotten. callerKnown: the change brought the calling number. False when the adapter was
    // freed meanwhile (the monitor stopped).
    bool changed(const CallInfoPtr& record, bool callerKnown = false);
    void partyEvent(bool calling, qint16 k, qint32 result, const QString& number, const QString& name, qint32 handle);

    TapiMonitor& m_monitor;
    clsCallInfos m_calls;
    std::unique_ptr<iLineProvider> m_provider;
    QList<QPointer<VERazad>> m_controls;
    QPointer<VERazad> m_out;
};
