/*
 * Keeps the open call records in a hash keyed by call handle, creating a record on the first
 * lookup of a handle. Records are handed out as shared pointers, so a caller may keep one after it
 * is removed. Lookups by ID and name updates scan every record.
 */
#include "clsCallInfos.h"

#include "modLog.h"

CallInfoPtr clsCallInfos::GetCallInfo(qint32 pLngHdl)
{
    const auto found = m_calls.constFind(pLngHdl);
    if (found != m_calls.constEnd())
        return found.value();
    try {
        // A new record starts as an incoming TAPI call with a fresh ID; only its handle is set
        // here.
        auto record = std::make_shared<clsCallInfo>();
        record->SetHandle(pLngHdl);
        m_calls.insert(pLngHdl, record);
        return record;
    } catch (...) {
        modLog::ReportError(QStringLiteral("CallInfos:GetCallInfo"));
        return nullptr;
    }
}

void clsCallInfos::Remove(qint32 pLngHdl)
{
    m_calls.remove(pLngHdl);
}

void clsCallInfos::Remove(const clsCallInfo& record)
{
    const auto found = m_calls.constFind(record.Handle());
    if (found != m_calls.constEnd() && found.value().get() == &record)
        m_calls.erase(found);
}

void clsCallInfos::TakeName(const QString& number, const QString& name)
{
    for (const CallInfoPtr& record : std::as_const(m_calls)) {
        if (record->CallingID() == number)
            record->SetCallingName(name);
        if (record->CalledId() == number)
            record->SetCalledName(name);
    }
}

CallInfoPtr clsCallInfos::FindById(const QString& id) const
{
    for (const CallInfoPtr& record : m_calls) {
        if (record->ID() == id)
            return record;
    }
    return nullptr;
}
