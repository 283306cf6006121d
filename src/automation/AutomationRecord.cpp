/*
 * Holds the setters of AutomationRecord that do more than pass a value on to the record. Integers
 * outside their enum's range, and date texts that are neither empty nor a stamp, are ignored.
 * Setting a number also takes the matching name from the book; a throw from either step is only
 * logged quietly and never reaches the bus caller.
 */
#include "AutomationRecord.h"

#include "iNameLookup.h"
#include "modLog.h"

namespace {

// Empty text clears a date; text that is no stamp leaves it as it is.
template <typename Set> void setStamp(const QString& value, Set set)
{
    const QDateTime date = modHelper::StampToDate(value);
    // Example: "" gives an invalid date that is still set, clearing it; "bad" gives an invalid
    // date and nothing changes.
    if (value.isEmpty() || date.isValid())
        set(date);
}

} // namespace

AutomationRecord::AutomationRecord(CallInfoPtr record, iNameLookup* book, QObject* parent)
    : QObject(parent)
    , m_record(std::move(record))
    , m_book(book)
{}

void AutomationRecord::Setsource(int value)
{
    if (value < eS_TAPI || value > eS_FromServer)
        return; // not a source: the record keeps its own
    m_record->Setsource(static_cast<eSource>(value));
}

void AutomationRecord::SetLineState(int value)
{
    if (value < ls_Disconnected || value > ls_RemovedFromConference)
        return;
    m_record->SetLineState(value);
}

void AutomationRecord::SetStartTime(const QString& value)
{
    setStamp(value, [this](const QDateTime& date) { m_record->SetStartTime(date); });
}

void AutomationRecord::SetFinishTime(const QString& value)
{
    setStamp(value, [this](const QDateTime& date) { m_record->SetFinishTime(date); });
}

void AutomationRecord::SetCalledId(const QString& value)
{
    try {
        m_record->SetCalledId(value);
        NameLookup::TakeCalledName(*m_record, m_book);
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("clsCallInfo:CalledId"));
    }
}

void AutomationRecord::SetCallingID(const QString& value)
{
    try {
        m_record->SetCallingID(value);
        NameLookup::TakeCallingName(*m_record, m_book);
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("clsCallInfo:CallingID"));
    }
}
