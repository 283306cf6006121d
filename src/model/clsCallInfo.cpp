/*
 * Holds one call's state and converts it to and from its TAB-separated text form. A single table
 * of fields drives both directions: Serialize walks it writing each field, while Deserialize and
 * ReadText walk it reading each field into the record through a Target of references to its
 * members. The first ten entries make the short form, and all thirteen make the long form with ID,
 * owner and NoInfo. SetLineState is the state machine that live events drive; it fills in message,
 * times, direction and the done and no-info flags. Deserialize tolerates bad fields one by one,
 * while ReadText accepts all or nothing.
 */
#include "clsCallInfo.h"

#include "Clock.h"
#include "MorvekError.h"
#include "TextConvert.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// The name under which Serialize and Deserialize report a failed field.
const QString kReportName = QStringLiteral("CallInfo:Serialize");

// Where reading puts a field. The setters serve where they store the text as it is; the other
// fields are set directly, since their setters would run the state machine, drop the external-line
// prefix or clear the name, and some have none.
struct Target
{
    // Fields read through a setter go through record; each reference below stands for one member
    // that is set without its setter.
    clsCallInfo& record;
    QString& calledId;
    QString& callingId;
    eLineStates& lineState;
    bool& wasConnected;
    QString& id;
    bool& noInfo;
};

// One field of the text form: its name (in reading errors and cut fields), the length beyond
// which reading names it as cut (a number's or a text's; a date or a flag that long is named too),
// how it is written and how it is read (throwing when it does not convert).
struct Field
{
    const char* name;
    qsizetype cutAt;
    QString (*write)(const clsCallInfo& record);
    void (*read)(const Target& to, const QString& text);
};

// For the number and text fields, the cut limit equals what reading keeps, so ReadText names a
// field in pCut exactly when reading shortened it.
constexpr qsizetype kText = clsCallInfo::kMaxTextLength;
constexpr qsizetype kNumber = clsCallInfo::kMaxNumberLength;

// The fields in the order of the text form.
constexpr Field kFields[] = {
    {"StartTime", kText, [](const clsCallInfo& r) { return modHelper::DateToStamp(r.StartTime()); },
     [](const Target& to, const QString& text) { to.record.SetStartTime(modHelper::StampToDate(text)); }},
    {"FinishTime", kText, [](const clsCallInfo& r) { return modHelper::DateToStamp(r.FinishTime()); },
     [](const Target& to, const QString& text) { to.record.SetFinishTime(modHelper::StampToDate(text)); }},
    {"Incoming", kText, [](const clsCallInfo& r) { return TextConvert::fromBool(r.Incoming()); },
     [](const Target& to, const QString& text) { to.record.SetIncoming(TextConvert::toBool(text)); }},
    {"CalledId", kNumber, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.CalledId()); },
     [](const Target& to, const QString& text) { to.calledId = clsCallInfo::Bounded(text, kNumber); }},
    {"CalledName", kText, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.CalledName()); },
     [](const Target& to, const QString& text) { to.record.SetCalledName(text); }},
    {"CallingID", kNumber, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.CallingID()); },
     [](const Target& to, const QString& text) { to.callingId = clsCallInfo::Bounded(text, kNumber); }},
    {"CallingName", kText, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.CallingName()); },
     [](const Target& to, const QString& text) { to.record.SetCallingName(text); }},
    {"LineState", kText, [](const clsCallInfo& r) { return QString::number(static_cast<qint32>(r.LineState())); },
     [](const Target& to, const QString& text) {
         // Stored directly, so reading does not run SetLineState and leaves message, times and
         // flags as the other fields give them.
         to.lineState = static_cast<eLineStates>(TextConvert::toInt32(text));
     }},
    {"LastMsg", kText, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.LastMsg()); },
     [](const Target& to, const QString& text) { to.record.SetLastMsg(text); }},
    {"WasConnected", kText, [](const clsCallInfo& r) { return TextConvert::fromBool(r.WasConnected()); },
     [](const Target& to, const QString& text) { to.wasConnected = TextConvert::toBool(text); }},
    // The long form only, from here on.
    {"ID", kText, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.ID()); },
     [](const Target& to, const QString& text) { to.id = clsCallInfo::Bounded(text, kText); }},
    {"Owner", kText, [](const clsCallInfo& r) { return clsCallInfo::FieldText(r.Owner()); },
     [](const Target& to, const QString& text) { to.record.SetOwner(text); }},
    // Written as words, unlike the other flags.
    {"NoInfo", kText,
     [](const clsCallInfo& r) { return r.NoInfo() ? QStringLiteral("True") : QStringLiteral("False"); },
     [](const Target& to, const QString& text) { to.noInfo = TextConvert::toBool(text); }},
};

constexpr int kLongFields = int(std::size(kFields));
// The short form is the first ten entries. The assertion keeps this count in step with the table:
// adding a field before ID stops the build.
constexpr int kShortFields = 10;
static_assert(std::string_view(kFields[kShortFields].name) == "ID");

int fieldCount(bool withId)
{
    return withId ? kLongFields : kShortFields;
}

} // namespace

clsCallInfo::clsCallInfo()
{
    // Clear marks the record outgoing and leaves ID and source alone, so both are set after it: a
    // new record is an incoming TAPI call with a fresh GUID.
    Clear();
    m_lineIx = -1;
    m_id = modHelper::NewGuidString();
    m_source = eS_TAPI;
    m_incoming = true;
}

// Resets the call data but not the ID or source; Deserialize and ReadText decide the ID themselves
// after calling this.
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

bool clsCallInfo::Missed() const
{
    // A record read from the calls file has ended; a live one has ended once it is done.
    return m_incoming && !m_wasConnected && (m_done || m_finishTime.isValid());
}

// The raw value is stored before the switch, so an unknown state is kept as given and only gets an
// "Unexpected event" message. Disconnected, DialTone and unknown values return early and never
// count as activity; every other state sets m_hadActivity. Example: Dialing then Disconnected
// leaves NoInfo false, while DialTone then Disconnected sets it, since nothing but the dial tone
// happened.
void clsCallInfo::SetLineState(qint32 value)
{
    m_lineState = static_cast<eLineStates>(value);
    const QDateTime now = Clock::Now();
    // Dialing, Busy, NoDialTone, DialTone and RingBack mark the call outgoing; Offering and Ring
    // mark it incoming; every other state keeps the direction.
    switch (value) {
    case ls_Disconnected:
        m_finishTime = now;
        m_lastMsg = m_wasConnected ? QStringLiteral("Call finished ") : QStringLiteral("Disconnected");
        // The direction stays as the call had it: an answered incoming call is still incoming
        // in the calls file, and its row keeps the caller as the remote party.
        if (!m_wasConnected && !m_hadActivity)
            m_noInfo = true;
        // Only Disconnected, Error and OfferedCallDropped set done; NoDialTone sets a finish time
        // but leaves the call not done.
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
    // Example: with limit 4, a text whose fourth character is the first half of a pair gives its
    // first three characters, instead of keeping that half alone. A limit of 0 gives an empty
    // text.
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
    // The prefix is dropped only for an outgoing record, so the direction must be set, by
    // SetIncoming or the state machine, before the number. Example: FirstDigit "0" turns an
    // outgoing "0301234" into "301234", while an incoming "0301234" is kept. Bounding comes after
    // the removal, so the limit applies to the number without its prefix.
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
    // Control means below 0x20 or the range 0x7F to 0x9F; a text with none is returned as it is.
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString clean = text;
    // The pair is replaced first so that CR LF gives one space, not two: "a", CR, LF, "b" becomes
    // "a b".
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : clean) {
        if (isControl(c))
            c = u' ';
    }
    return clean;
}

QString clsCallInfo::Serialize(bool pBolWithID) const
{
    // Writes 13 fields with ID or 10 without, joined by TAB. A field whose writer throws is
    // written empty, so every later field keeps its position.
    const int count = fieldCount(pBolWithID);
    QStringList fields;
    fields.reserve(count);
    for (int field = 0; field < count; ++field) {
        QString text;
        // One bad field costs only that field.
        try {
            text = kFields[field].write(*this);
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
    // The Target refers to this record's own members, letting the table's plain function pointers
    // set fields that have no setter or whose setter has side effects.
    kFields[field].read({*this, m_calledId, m_callingId, m_lineState, m_wasConnected, m_id, m_noInfo}, text);
}

void clsCallInfo::finishReading(bool pBolWithID)
{
    // The short form carries no ID, so the record gets a fresh one; the long form keeps the ID it
    // read.
    if (!pBolWithID)
        m_id = modHelper::NewGuidString();
}

void clsCallInfo::Deserialize(const QString& p, bool pBolWithID)
{
    Clear();
    // An empty text leaves the record cleared with its previous ID, gets no new one and reports
    // nothing.
    if (p.isEmpty())
        return;
    const QStringList fields = modHelper::SplitFields(p, QStringLiteral("\t"));
    const int count = fieldCount(pBolWithID);
    // Every field is tried: a missing or unconvertible one is reported and skipped, keeping what
    // Clear left there, and reading goes on with the next.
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
    // The ID is saved because the long form may already have stored the read ID when a later field
    // fails; fail clears the record and then restores it.
    const QString previousId = m_id;
    Clear();
    const int count = fieldCount(pBolWithID);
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
    // Too few fields fail before any is read, and fields beyond the count are ignored. Example: a
    // short-form line with 9 fields fails with "9 of 10 fields".
    if (fields.size() < count)
        return fail(MorvekError::SubscriptOutOfRange, QStringLiteral("%1 of %2 fields").arg(fields.size()).arg(count));
    if (pCut)
        pCut->clear();
    for (int field = 0; field < count; ++field) {
        try {
            readField(field, fields[field]);
            // The raw field is compared with the limit, not the stored value, so a 130-character
            // CallingID is stored as 128 characters and its name is added to pCut.
            if (pCut && fields[field].size() > kFields[field].cutAt)
                *pCut << QLatin1String(kFields[field].name);
        } catch (...) {
            const ErrorInfo error = CurrentError();
            // The reason names the index and the field, such as "field 7 (LineState): " followed
            // by the error's own description.
            return fail(error.number, QStringLiteral("field %1 (%2): %3")
                                          .arg(field)
                                          .arg(QLatin1String(kFields[field].name), error.description));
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
