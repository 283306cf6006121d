/*
 * Declares the bus object for one call record: each property and slot reads or writes the
 * clsCallInfo held through CallInfoPtr, so what an application changes is the same record the
 * monitor and its other holders see. Integers and date texts are converted here; a few setters
 * check or enrich the value in the .cpp.
 */
#pragma once

#include "clsCallInfo.h"
#include "modHelper.h"

#include <QObject>

class iNameLookup;

// A call record on the bus (interface _clsCallInfo): the monitor's own live record.
class AutomationRecord : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationRecord)
    Q_PROPERTY(bool Promoted READ Promoted WRITE SetPromoted)
    Q_PROPERTY(QString Owner READ Owner WRITE SetOwner)
    Q_PROPERTY(int source READ source WRITE Setsource)
    Q_PROPERTY(QString LastMsg READ LastMsg WRITE SetLastMsg)
    Q_PROPERTY(int LineState READ LineState WRITE SetLineState)
    Q_PROPERTY(QString StartTime READ StartTime WRITE SetStartTime)
    Q_PROPERTY(QString FinishTime READ FinishTime WRITE SetFinishTime)
    Q_PROPERTY(QString CalledId READ CalledId WRITE SetCalledId)
    Q_PROPERTY(QString CallingID READ CallingID WRITE SetCallingID)
    Q_PROPERTY(bool Incoming READ Incoming WRITE SetIncoming)
    Q_PROPERTY(int Handle READ Handle WRITE SetHandle)
    Q_PROPERTY(QString CalledName READ CalledName WRITE SetCalledName)
    Q_PROPERTY(QString CallingName READ CallingName WRITE SetCallingName)
    Q_PROPERTY(int LineIx READ LineIx WRITE SetLineIx)

public:
    // A number set by an application takes the names of the book (not owned, may be null).
    AutomationRecord(CallInfoPtr record, iNameLookup* book, QObject* parent);

    bool Promoted() const { return m_record->Promoted(); }
    void SetPromoted(bool value) { m_record->SetPromoted(value); }
    QString Owner() const { return m_record->Owner(); }
    void SetOwner(const QString& value) { m_record->SetOwner(value); }
    // source and LineState go out as plain integers; their setters drop values outside the enum's
    // range and keep the record's own.
    int source() const { return static_cast<int>(m_record->source()); }
    void Setsource(int value);
    QString LastMsg() const { return m_record->LastMsg(); }
    void SetLastMsg(const QString& value) { m_record->SetLastMsg(value); }
    int LineState() const { return static_cast<int>(m_record->LineState()); }
    void SetLineState(int value);
    // Dates on the bus: "YYYYMMDDHHNNSS" in local time, empty for none.
    QString StartTime() const { return modHelper::DateToStamp(m_record->StartTime()); }
    // An empty text clears the date; a text that is not a stamp leaves the date as it is.
    void SetStartTime(const QString& value);
    QString FinishTime() const { return modHelper::DateToStamp(m_record->FinishTime()); }
    void SetFinishTime(const QString& value);
    QString CalledId() const { return m_record->CalledId(); }
    // Besides the number, the called name is taken from the book; a throw from either is only
    // logged quietly.
    void SetCalledId(const QString& value);
    QString CallingID() const { return m_record->CallingID(); }
    // Works as SetCalledId does, for the calling number and name.
    void SetCallingID(const QString& value);
    bool Incoming() const { return m_record->Incoming(); }
    void SetIncoming(bool value) { m_record->SetIncoming(value); }
    int Handle() const { return m_record->Handle(); }
    void SetHandle(int value) { m_record->SetHandle(value); }
    QString CalledName() const { return m_record->CalledName(); }
    // The name is set as given, without the book.
    void SetCalledName(const QString& value) { m_record->SetCalledName(value); }
    QString CallingName() const { return m_record->CallingName(); }
    void SetCallingName(const QString& value) { m_record->SetCallingName(value); }
    int LineIx() const { return m_record->LineIx(); }
    void SetLineIx(int value) { m_record->SetLineIx(value); }

public Q_SLOTS:
    // Slots, not properties, so they are bus methods; each answers from the record at the moment
    // of the call.
    bool NoInfo() { return m_record->NoInfo(); }
    QString ID() { return m_record->ID(); }
    bool Done() { return m_record->Done(); }
    QString Serialize(bool pBolWithID) { return m_record->Serialize(pBolWithID); }

private:
    // Held for as long as this object exists, so the record stays alive while it is on the bus.
    CallInfoPtr m_record;
    // Not owned and may be null; only the two number setters pass it on.
    iNameLookup* m_book = nullptr;
};
