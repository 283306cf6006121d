#pragma once

#include <QString>

class clsCallInfo;

// The phone book's lookup as the call record sees it: a number's name, or empty text when the
// number is unknown.
class iNameLookup
{
public:
    virtual ~iNameLookup() = default;
    virtual QString Info(const QString& pStrPhoneNo) = 0;
};

// How a record takes the phone book's names; whoever makes or reads a record applies them, the
// record's own setters never ask the book. A null book knows no name.
namespace NameLookup {

// A new calling number: the book's name for it, or none.
void TakeCallingName(clsCallInfo& record, iNameLookup* book);
// A new called number: the book's name for it where it knows one; the earlier name otherwise.
void TakeCalledName(clsCallInfo& record, iNameLookup* book);
// A record read from a file or a peer: the book's names where it knows them (called number
// first), except in a record that came from the server, whose names are the server's.
void TakeNames(clsCallInfo& record, iNameLookup* book);

} // namespace NameLookup
