/*
 * Converts a phone book entry to and from its text form, number TAB name. Deserialize is lenient:
 * it keeps the number and reports a missing name. ReadText insists on the TAB and bounds both
 * parts to the limits of a call record.
 */
#include "clsCaller.h"

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "modHelper.h"
#include "modLog.h"

clsCaller::clsCaller(QString phoneNo, QString name)
    : m_phoneNo(std::move(phoneNo))
    , m_name(std::move(name))
{}

void clsCaller::Clear()
{
    m_phoneNo.clear();
    m_name.clear();
}

QString clsCaller::Serialize() const
{
    // A TAB or line break inside would shift or split the entry on the wire.
    return clsCallInfo::FieldText(m_phoneNo) + QLatin1Char('\t') + clsCallInfo::FieldText(m_name);
}

void clsCaller::Deserialize(const QString& text)
{
    Clear();
    if (text.isEmpty())
        return;
    const QStringList pieces = modHelper::SplitFields(text, QStringLiteral("\t"));
    m_phoneNo = pieces[0];
    try {
        if (pieces.size() < 2)
            throw MorvekError(MorvekError::SubscriptOutOfRange, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("Subscript out of range"));
        m_name = pieces[1];
    } catch (...) {
        modLog::ReportError(QStringLiteral("Caller:Serialize"));
    }
}

bool clsCaller::ReadText(const QString& text, ErrorInfo* pWhy, bool* pCut)
{
    // pCut is reset first, so a failure leaves it false.
    if (pCut)
        *pCut = false;
    Clear();
    const QStringList pieces = modHelper::SplitFields(text, QStringLiteral("\t"));
    if (pieces.size() < 2) {
        if (pWhy)
            *pWhy = ErrorInfo{MorvekError::SubscriptOutOfRange, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("no TAB between number and name")};
        return false;
    }
    // Only the first two pieces count; anything after a second TAB is ignored. pCut is true when
    // either part was shortened, such as a 130-character number kept as 128 characters.
    m_phoneNo = clsCallInfo::Bounded(pieces[0], clsCallInfo::kMaxNumberLength);
    m_name = clsCallInfo::Bounded(pieces[1], clsCallInfo::kMaxTextLength);
    if (pCut)
        *pCut = m_phoneNo.size() < pieces[0].size() || m_name.size() < pieces[1].size();
    return true;
}
