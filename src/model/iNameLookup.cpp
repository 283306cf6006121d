/*
 * Applies phone book lookups to a call record's calling and called names; a null book yields no
 * name.
 */
#include "iNameLookup.h"

#include "clsCallInfo.h"

namespace NameLookup {

void TakeCallingName(clsCallInfo& record, iNameLookup* book)
{
    record.SetCallingName(book ? book->Info(record.CallingID()) : QString());
}

void TakeCalledName(clsCallInfo& record, iNameLookup* book)
{
    const QString name = book ? book->Info(record.CalledId()) : QString();
    if (!name.isEmpty())
        record.SetCalledName(name);
}

void TakeNames(clsCallInfo& record, iNameLookup* book)
{
    if (!book || record.source() == eS_FromServer)
        return;
    TakeCalledName(record, book);
    // Unlike TakeCallingName, an unknown calling number here keeps the name the record already
    // has.
    const QString name = book->Info(record.CallingID());
    if (!name.isEmpty())
        record.SetCallingName(name);
}

} // namespace NameLookup
