#include "clsCallInfo.h"

#include "Clock.h"
#include "MorvekError.h"
#include "TextConvert.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <algorithm>

namespace {

const QString kReportName = QStringLiteral("CallInfo:Serialize");

enum Field
{
    fStartTime,
    fFinishTime,
    fIncoming,
    fCalledId,
    fCalledName,
    fCallingId,
    fCallingName,
    fLineState,
    fLastMsg,
    fWasConnected,
    fId,
    fOwner,
    fNoInfo,
    kShortFields = fId,
    kLongFields = fNoInfo + 1
};

} // namespace

clsCallInfo::clsCallInfo()
{
    Clear();
    m_lineIx = -1;
    m_id = modHelper::NewGuidString();
    m_source = eS_TAPI;
    m_incoming = true;
}

void clsCallInfo::Clear()
{
    m_startTime = QDateTime();
    m_finishTime = QDateTime();
    m_calledId.clear();
    m_callingId.clear();
    m_calledName.clear();
    m_callingName.clear();
    m_lastMsg.clear();
    m_incoming = false;
    m_handle = 0;
    m_wasConnected = false;
    m_lineIx = -1;
    m_lineState = ls_Disconnected;
    m_owner = modGlobals::InstanceId();
    m_promoted = false;
}

void clsCallInfo::SetLineState(qint32 value)
{
    m_lineState = static_cast<eLineStates>(value);
    const QDateTime now = Clock::Now();
    switch (value) {
    case ls_Disconnected:
        m_finishTime = now;
        m_lastMsg = m_wasConnected ? QStringLiteral("Call finished ") : QStringLiteral("Disconnected");
        // The direction stays as the call had it: an answered incoming call is still incoming
        // in the calls file, and its row keeps the caller as the remote party.
        if (!m_wasConnected && !m_hadActivity)
            m_noInfo = true;
        m_done = true;
        return;
    case ls_Connected:
        m_lastMsg = QStringLiteral("Connected");
        m_startTime = now;
        m_wasConnected = true;
        break;
    case ls_Proceeding:
        m_lastMsg = QStringLiteral("Proceeding...");
        break;
    case ls_Dialing:
        m_lastMsg = QStringLiteral("Dialing...");
        m_startTime = now;
        m_incoming = false;
        break;
    case ls_RemotePartyDisconnectd:
        m_lastMsg = QStringLiteral("The remote party has disconnected");
        break;
    case ls_Busy:
        m_lastMsg = QStringLiteral("Busy");
        m_incoming = false;
        break;
    case ls_Offering:
        m_lastMsg = QStringLiteral("A new call arrives");
        m_startTime = now;
        m_incoming = true;
        break;
    case ls_Ring:
        m_lastMsg = QStringLiteral("Ring");
        m_incoming = true;
        break;
    case ls_Error:
        m_lastMsg = QStringLiteral("error");
        m_finishTime = now;
        m_done = true;
        break;
    case ls_OfferedCallDropped:
        m_lastMsg = QStringLiteral("Offered Call Dropped");
        m_finishTime = now;
        m_done = true;
        break;
    case ls_WaitingDisconnection:
        m_lastMsg = QStringLiteral("Waiting for disconnection");
        break;
    case ls_NoDialTone:
        m_lastMsg = QStringLiteral("No dial tone detected");
        m_finishTime = now;
        m_incoming = false;
        break;
    case ls_DialTone:
        // A dial tone alone is no call worth keeping.
        m_lastMsg = QStringLiteral("Dial tone detected");
        m_startTime = now;
        m_incoming = false;
        return;
    case ls_RingBack:
        m_lastMsg = QStringLiteral("Ringback tone detected");
        m_incoming = false;
        break;
    case ls_OnHold:
        m_lastMsg = QStringLiteral("Call is on-hold");
        break;
    case ls_UnHold:
        m_lastMsg = QStringLiteral("Call is back from on-hold");
        break;
    case ls_InConference:
        m_lastMsg = QStringLiteral("Conference started");
        break;
    case ls_RemovedFromConference:
        m_lastMsg = QStringLiteral("Removed form conference");
        break;
    default:
        m_lastMsg = QStringLiteral("Unexpected event: ") + QString::number(value);
        return;
    }
    m_hadActivity = true;
}

QString clsCallInfo::Bounded(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype length = limit;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void clsCallInfo::SetLastMsg(const QString& value)
{
    m_lastMsg = Bounded(value, kMaxTextLength);
}

void clsCallInfo::SetCallingName(const QString& value)
{
    m_callingName = Bounded(value, kMaxTextLength);
}

void clsCallInfo::SetCalledName(const QString& value)
{
    m_calledName = Bounded(value, kMaxTextLength);
}

void clsCallInfo::SetOwner(const QString& value)
{
    m_owner = Bounded(value, kMaxTextLength);
}

void clsCallInfo::SetCallingID(const QString& value)
{
    m_callingId = Bounded(value, kMaxNumberLength);
    m_callingName.clear(); // the earlier number's name is not this one's
}

void clsCallInfo::SetCalledId(const QString& value)
{
    QString number = value;
    const clsSettings* settings = modGlobals::Settings();
    const QString firstDigit = settings ? settings->FirstDigit() : QString();
    // FirstDigit of more than one character never matches one character, as the rule compares exactly.
    if (!m_incoming && !firstDigit.isEmpty() && number.left(1) == firstDigit)
        number.remove(0, 1);
    m_calledId = Bounded(number, kMaxNumberLength);
}

QString clsCallInfo::FieldText(const QString& text)
{
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString clean = text;
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : clean) {
        if (isControl(c))
            c = u' ';
    }
    return clean;
}

QString clsCallInfo::Serialize(bool pBolWithID) const
{
    const int count = pBolWithID ? kLongFields : kShortFields;
    QStringList fields;
    fields.reserve(count);
    for (int field = 0; field < count; ++field) {
        QString text;
        // One bad field costs only that field.
        try {
            switch (field) {
            case fStartTime:
                text = modHelper::DateToStamp(m_startTime);
                break;
            case fFinishTime:
                text = modHelper::DateToStamp(m_finishTime);
                break;
            case fIncoming:
                text = TextConvert::fromBool(m_incoming);
                break;
            case fCalledId:
                text = FieldText(m_calledId);
                break;
            case fCalledName:
                text = FieldText(m_calledName);
                break;
            case fCallingId:
                text = FieldText(m_callingId);
                break;
            case fCallingName:
                text = FieldText(m_callingName);
                break;
            case fLineState:
                text = QString::number(static_cast<qint32>(m_lineState));
                break;
            case fLastMsg:
                text = FieldText(m_lastMsg);
                break;
            case fWasConnected:
                text = TextConvert::fromBool(m_wasConnected);
                break;
            case fId:
                text = FieldText(m_id);
                break;
            case fOwner:
                text = FieldText(m_owner);
                break;
            case fNoInfo:
                text = m_noInfo ? QStringLiteral("True") : QStringLiteral("False");
                break;
            default:
                break;
            }
        } catch (...) {
            modLog::ReportError(kReportName);
            text.clear();
        }
        fields << text;
    }
    return fields.join(QLatin1Char('\t'));
}

void clsCallInfo::readField(int field, const QString& text)
{
    switch (field) {
    case fStartTime:
        m_startTime = modHelper::StampToDate(text);
        break;
    case fFinishTime:
        m_finishTime = modHelper::StampToDate(text);
        break;
    case fIncoming:
        m_incoming = TextConvert::toBool(text);
        break;
    case fCalledId:
        m_calledId = Bounded(text, kMaxNumberLength);
        break;
    case fCalledName:
        m_calledName = Bounded(text, kMaxTextLength);
        break;
    case fCallingId:
        m_callingId = Bounded(text, kMaxNumberLength);
        break;
    case fCallingName:
        m_callingName = Bounded(text, kMaxTextLength);
        break;
    case fLineState:
        m_lineState = static_cast<eLineStates>(TextConvert::toInt32(text));
        break;
    case fLastMsg:
        m_lastMsg = Bounded(text, kMaxTextLength);
        break;
    case fWasConnected:
        m_wasConnected = TextConvert::toBool(text);
        break;
    case fId:
        m_id = Bounded(text, kMaxTextLength);
        break;
    case fOwner:
        m_owner = Bounded(text, kMaxTextLength);
        break;
    case fNoInfo:
        m_noInfo = TextConvert::toBool(text);
        break;
    default:
        break;
    }
}

void clsCallInfo::finishReading(bool pBolWithID)
{
    if (!pBolWithID)
        m_id = modHelper::NewGuidString();
}

void clsCallInfo::Deserialize(const QString& p, bool pBolWithID)
{
    Clear();
    if (p.isEmpty())
        return;
    const QStringList fields = modHelper::SplitFields(p, QStringLiteral("\t"));
    const int count = pBolWithID ? kLongFields : kShortFields;
    for (int field = 0; field < count; ++field) {
        try {
            if (field >= fields.size())
                throw MorvekError(MorvekError::SubscriptOutOfRange, QStringLiteral("MorvekTapiMonitor"),
                                  QStringLiteral("Subscript out of range"));
            readField(field, fields[field]);
        } catch (...) {
            modLog::ReportError(kReportName);
        }
    }
    finishReading(pBolWithID);
}

bool clsCallInfo::ReadText(const QString& p, bool pBolWithID, ErrorInfo* pWhy, QStringList* pCut)
{
    static const char* const names[] = {"StartTime", "FinishTime",  "Incoming",  "CalledId", "CalledName",
                                        "CallingID", "CallingName", "LineState", "LastMsg",  "WasConnected",
                                        "ID",        "Owner",       "NoInfo"};
    const QString previousId = m_id;
    Clear();
    const int count = pBolWithID ? kLongFields : kShortFields;
    const QStringList fields = modHelper::SplitFields(p, QStringLiteral("\t"));
    const auto fail = [&](int number, const QString& description) {
        Clear();
        m_id = previousId;
        if (pWhy)
            *pWhy = ErrorInfo{number, QStringLiteral("MorvekTapiMonitor"), description};
        return false;
    };
    if (p.isEmpty())
        return fail(MorvekError::SubscriptOutOfRange, QStringLiteral("the record is empty"));
    if (fields.size() < count)
        return fail(MorvekError::SubscriptOutOfRange, QStringLiteral("%1 of %2 fields").arg(fields.size()).arg(count));
    if (pCut)
        pCut->clear();
    for (int field = 0; field < count; ++field) {
        try {
            readField(field, fields[field]);
            if (pCut && fields[field].size() > kMaxNumberLength &&
                (fields[field].size() > kMaxTextLength || field == fCalledId || field == fCallingId))
                *pCut << QLatin1String(names[field]);
        } catch (...) {
            const ErrorInfo error = CurrentError();
            return fail(
                error.number,
                QStringLiteral("field %1 (%2): %3").arg(field).arg(QLatin1String(names[field]), error.description));
        }
    }
    finishReading(pBolWithID);
    return true;
}

void clsCallInfo::SetDoneByState()
{
    if (m_lineState == ls_Disconnected || m_lineState == ls_Error || m_lineState == ls_OfferedCallDropped)
        m_done = true;
}
