#pragma once

#include "clsCallInfo.h"

#include <QHash>

// The records of the calls in progress on this instance's lines, found by the call handle that
// the line control reports. The first event of a handle makes its record; every later event of
// that call changes the same record.
class clsCallInfos
{
public:
    // The record of the handle, made on first use; nullptr (after a report) when it cannot be made.
    CallInfoPtr GetCallInfo(qint32 pLngHdl);
    void Remove(qint32 pLngHdl);
    // Removes the handle only while it stands for this very record: a record built from a call
    // message carries a handle of another instance, which may equal one of ours.
    void Remove(const clsCallInfo& record);
    qint32 Count() const { return static_cast<qint32>(m_calls.size()); }
    QList<qint32> Handles() const { return m_calls.keys(); }
    // The open call whose record has this ID, or nullptr.
    CallInfoPtr FindById(const QString& id) const;
    // Every open call with this calling or called number takes the name.
    void TakeName(const QString& number, const QString& name);

private:
    QHash<qint32, CallInfoPtr> m_calls;
};
