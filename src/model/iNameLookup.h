#pragma once

#include <QString>

// The phone book's lookup as the call record sees it: a number's name, or empty text when the
// number is unknown. The phone book installs itself; until then every number is unknown.
class iNameLookup
{
public:
    virtual ~iNameLookup() = default;
    virtual QString Info(const QString& pStrPhoneNo) = 0;
};

namespace NameLookup {

QString Info(const QString& pStrPhoneNo);
// Installs the lookup (not owned); nullptr removes it.
void Install(iNameLookup* lookup);

} // namespace NameLookup
