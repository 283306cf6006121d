#include "iNameLookup.h"

namespace NameLookup {

namespace {
iNameLookup* g_lookup = nullptr;
}

QString Info(const QString& pStrPhoneNo)
{
    return g_lookup ? g_lookup->Info(pStrPhoneNo) : QString();
}

void Install(iNameLookup* lookup)
{
    g_lookup = lookup;
}

} // namespace NameLookup
