#pragma once

#include <QByteArray>

// One message between server and clients as fields, and its self-delimiting frame: four digits
// of command, one type digit, six digits of total length, the payload unchanged, and the four
// command digits again. Positions and lengths count bytes. A bad frame is never an exception:
// MsgError says what was wrong.
class clsNetworkMsg
{
public:
    enum MsgTypes : qint32
    {
        mtRequest = 1,
        mtResult = 2,
        mtBroadcast = 3
    };
    // The commands: a request, its result and a broadcast carry the same number.
    enum Commands : qint32
    {
        cmdRecentCalls = 100,      // the server's history: request with the count, result with the lines
        cmdCallingInfo = 200,      // a call record's long text form
        cmdCallerInfo = 300,       // a number and its name
        cmdRequestCallerInfo = 310 // the name of a number: request with the number, result with number and name
    };
    enum MsgErrors : qint32
    {
        meNone = 0,
        meTooShort = 1,
        meInvalidType = 2,
        meInvalidHeader = 3,
        meTrailer = 4
    };

    static constexpr qsizetype kHeaderLength = 11;
    static constexpr qsizetype kOverhead = 15;
    static constexpr qsizetype kMaxFrameLength = 999999;
    static constexpr qsizetype kMaxPayloadLength = kMaxFrameLength - kOverhead;

    qint32 CommandNumber() const { return m_commandNumber; }
    void SetCommandNumber(qint32 value) { m_commandNumber = value; }
    qint32 MsgType() const { return m_msgType; }
    void SetMsgType(qint32 value) { m_msgType = value; }
    QByteArray VarData() const { return m_varData; }
    void SetVarData(const QByteArray& value) { m_varData = value; }
    qint32 MsgError() const { return m_msgError; }

    // Builds the frame; empty text with MsgError 2 for a bad MsgType, or MsgError 3 when the
    // command or the payload does not fit the header (the receiver could not cut such a frame).
    QByteArray Message();
    // Parses a frame into the fields.
    void SetMessage(QByteArrayView frame);

    // The total length that a frame header announces, or -1 when the first 11 bytes hold none.
    static qsizetype AnnouncedLength(QByteArrayView header);

private:
    qint32 m_commandNumber = 0;
    qint32 m_msgType = 0;
    QByteArray m_varData;
    qint32 m_msgError = meNone;
};
