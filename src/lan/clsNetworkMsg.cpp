/*
 * Builds and parses the wire frame described in the header. Message writes the fields out as
 * zero-padded digits; SetMessage checks a received frame step by step and fills the fields or sets
 * MsgError; AnnouncedLength reads the length from the first eleven bytes, so a receiver can tell
 * where a frame ends. On the wire the type digits are 0, 1 and 2, one less than the enum values.
 */
#include "clsNetworkMsg.h"

#include "modLog.h"

namespace {

// Plain decimal digits only: the frames we build carry nothing else in their number fields.
qsizetype digitsValue(QByteArrayView text)
{
    if (text.isEmpty())
        return -1;
    qsizetype value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // Callers pass at most six digits, so the value stays below a million.
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray padded(qsizetype value, int width)
{
    // padded(42, 4) gives "0042"; a longer number is kept whole, which the range check in Message
    // prevents.
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace

QByteArray clsNetworkMsg::Message()
{
    char typeDigit = 0;
    switch (m_msgType) {
    case mtRequest:
        typeDigit = '0';
        break;
    case mtResult:
        typeDigit = '1';
        break;
    case mtBroadcast:
        typeDigit = '2';
        break;
    default:
        m_msgError = meInvalidType;
        return {};
    }
    if (m_commandNumber < 0 || m_commandNumber > 9999 || m_varData.size() > kMaxPayloadLength) {
        m_msgError = meInvalidHeader;
        return {};
    }
    const QByteArray command = padded(m_commandNumber, 4);
    QByteArray frame;
    frame.reserve(m_varData.size() + kOverhead);
    frame += command;
    frame += typeDigit;
    // The length counts the whole frame: a payload of 10 bytes gives "000025".
    frame += padded(m_varData.size() + kOverhead, 6);
    frame += m_varData;
    frame += command;
    return frame;
}

void clsNetworkMsg::SetMessage(QByteArrayView frame)
{
    // The fields are reset first, so a bad frame leaves command 0, an empty payload and type 0.
    m_msgError = meNone;
    m_commandNumber = 0;
    m_varData.clear();
    m_msgType = 0;

    if (frame.size() < kOverhead) {
        m_msgError = meTooShort;
        return;
    }
    if (frame.first(4) != frame.last(4)) {
        m_msgError = meTrailer;
        return;
    }
    // The announced length must equal the real size exactly: a 25-byte frame needs "000025", and a
    // non-digit gives -1, which fails too.
    if (digitsValue(frame.sliced(5, 6)) != frame.size()) {
        m_msgError = meInvalidHeader;
        return;
    }
    switch (frame[4]) {
    case '0':
        m_msgType = mtRequest;
        break;
    case '1':
        m_msgType = mtResult;
        break;
    case '2':
        m_msgType = mtBroadcast;
        break;
    default:
        modLog::WriteLogQuietly(QStringLiteral("Messag: Invalid Type"));
        m_msgError = meInvalidType;
        return;
    }
    const qsizetype command = digitsValue(frame.first(4));
    if (command < 0) {
        modLog::WriteLogQuietly(QStringLiteral("Message: Invalid Header"));
        m_msgError = meInvalidHeader;
        return;
    }
    m_commandNumber = static_cast<qint32>(command);
    // The payload is everything between the 11-byte header and the 4-byte trailer.
    m_varData = frame.sliced(kHeaderLength, frame.size() - kOverhead).toByteArray();
}

qsizetype clsNetworkMsg::AnnouncedLength(QByteArrayView header)
{
    if (header.size() < kHeaderLength)
        return -1;
    return digitsValue(header.sliced(5, 6));
}
