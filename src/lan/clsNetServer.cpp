/*
 * Runs the server end of the LAN protocol: the transport calls the private Handler methods when a
 * peer connects, closes or sends a frame, and each frame goes through Dispatch, which parses it,
 * routes it by command number and builds any reply frame. Calls and names sent by clients are
 * read, logged when they do not parse, and handed to the monitor and the phone book. The server's
 * own calls and names leave through broadcast to every client. Dispatch records the sender in
 * m_peer so the readers can name it in the log, and the recent-calls answer is cached under a key
 * built from the calls file. StopNetwork does nothing until Start has run, and it acts only once.
 */
#include "clsNetServer.h"

#include "TextConvert.h"
#include "clsCallInfo.h"
#include "clsCaller.h"
#include "clsIdentification.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "clsStringConcat.h"
#include "iCallTable.h"
#include "iNameLookup.h"
#include "modCallsFile.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <QDateTime>
#include <QFileInfo>

clsNetServer::clsNetServer(iMonitorForNetwork& monitor)
    : m_monitor(monitor)
    , m_transport(std::make_unique<ServerTransport>(static_cast<ServerTransport::Handler&>(*this)))
{}

clsNetServer::~clsNetServer()
{
    // StopNetwork's flags make this a no-op when Start never ran or the network was already
    // stopped.
    StopNetwork();
}

void clsNetServer::Start()
{
    // Set before listening, so StopNetwork still stops a transport whose Listen threw.
    m_started = true;
    try {
        m_transport->Listen();
    } catch (...) {
        modLog::ReportError(QStringLiteral("OCX_StartNetWorking"));
    }
}

void clsNetServer::StopNetwork()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    modLog::WriteLogQuietly(QStringLiteral("OCX: shutting down network services"));
    m_transport->Stop();
}

bool clsNetServer::PeerConnected(const QString& address)
{
    // Accepting a peer only records its address; a repeated address is accepted without a second
    // entry.
    return AddClient(address);
}

void clsNetServer::PeerClosed(const QString& address)
{
    RemoveClient(address);
}

bool clsNetServer::PeerFrame(const QByteArray& frame, QByteArray& reply, const QString& peer)
{
    return Dispatch(frame, reply, peer);
}

void clsNetServer::LastPeerFrame(const QByteArray& frame, const QString& peer)
{
    // Calls and names count; a question whose asker is gone needs no answer.
    clsNetworkMsg message;
    // A frame that does not parse leaves command number 0, which matches neither accepted command
    // and is dropped here.
    message.SetMessage(frame);
    const qint32 command = message.CommandNumber();
    if (command != clsNetworkMsg::cmdCallingInfo && command != clsNetworkMsg::cmdCallerInfo)
        return;
    QByteArray reply;
    // The reply is thrown away; Dispatch still logs the message and hands its data to the monitor.
    Dispatch(frame, reply, peer);
}

bool clsNetServer::Dispatch(const QByteArray& pStrMsg, QByteArray& pStrResult, const QString& pStrPeer)
{
    pStrResult.clear();
    // Kept so that sender() can name the peer while CallingInfo or CallerInfo log; it stays set
    // after Dispatch returns.
    m_peer = pStrPeer;
    try {
        clsNetworkMsg request;
        request.SetMessage(pStrMsg);
        // Only a frame that does not parse returns false; the message type is not checked, so a
        // result or broadcast frame is routed like a request.
        if (request.MsgError() != clsNetworkMsg::meNone)
            return false;
        clsNetworkMsg answer;
        // The answer carries the request's command number with the result type, so the client can
        // match it to its request.
        answer.SetMsgType(clsNetworkMsg::mtResult);
        answer.SetCommandNumber(request.CommandNumber());
        switch (request.CommandNumber()) {
        case clsNetworkMsg::cmdRecentCalls:
            modLog::WriteLog(QStringLiteral("NetServer: retreiving recent calls for client"));
            answer.SetVarData(GetRecentCalls(request.VarData()));
            // GetRecentCalls trims the history to the payload limit, so Message does not refuse it
            // here and the frame is never empty for size.
            pStrResult = answer.Message();
            break;
        case clsNetworkMsg::cmdCallingInfo:
            modLog::WriteLog(QStringLiteral("Netserver: receiving calling info"));
            // Calls and names from a client get no reply: pStrResult stays empty.
            CallingInfo(request.VarData());
            break;
        case clsNetworkMsg::cmdCallerInfo:
            modLog::WriteLog(QStringLiteral("Netserver: receiving caller info"));
            CallerInfo(request.VarData());
            break;
        case clsNetworkMsg::cmdRequestCallerInfo: {
            modLog::WriteLog(QStringLiteral("Netserver: client requests caller info"));
            const QString number = TextConvert::fromExternal(request.VarData());
            clsIdentification* book = m_monitor.PhoneBook();
            // With no phone book, or no name stored for the number, no reply is sent at all.
            const QString name = book ? book->Info(number) : QString();
            if (!name.isEmpty()) {
                answer.SetVarData(clsCaller(number, name).Serialize().toLocal8Bit());
                pStrResult = answer.Message();
            }
            break;
        }
        // An unknown command still counts as a readable frame: it is logged and answered with an
        // empty result frame carrying the same number.
        default:
            modLog::LogError(
                static_cast<int>(0x80040001),
                modHelper::FillTemplate(QStringLiteral("Dispatch '%s' : Unknow command!"), {request.CommandNumber()}));
            pStrResult = answer.Message();
            break;
        }
        return true;
    } catch (...) {
        // A thrown error is reported, but the frame still counts as good and gets no reply.
        modLog::ReportError(QStringLiteral("NetWorker:DispatchMsg"));
        pStrResult.clear();
        return true;
    }
}

QByteArray clsNetServer::GetRecentCalls(const QByteArray& pStrData)
{
    clsStringConcat history;
    try {
        const clsSettings& settings = *modGlobals::Settings();
        const QString wanted = QString::fromLatin1(pStrData);
        // The request payload is the count as decimal text; a missing calls file, or a count that
        // is not a number or not above zero, gives an empty history.
        if (!FileExists(settings.FileSaveCalls()) || !TextConvert::isNumber(wanted) ||
            TextConvert::toInt32(wanted) <= 0)
            return {};
        // Clients ask at every connection: the answer is kept until the calls file changes.
        const QFileInfo file(settings.FileSaveCalls());
        // Path, size, modification time in milliseconds and the read-old-calls setting; a change
        // in any of them rebuilds the history. Appending one call changes the size, so the next
        // request rereads the file.
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(file.absoluteFilePath())
                                .arg(file.size())
                                .arg(file.lastModified().toMSecsSinceEpoch())
                                .arg(settings.ReadOldCalls());
        if (key == m_historyKey)
            return m_history;
        QList<QByteArray> lines;
        // Lines that do not read are logged here, naming the file, and never sent. No more is
        // read than one frame can carry.
        modCallsFile::ReadRecent(
            settings.FileSaveCalls(), settings.ReadOldCalls(),
            [&lines](const QByteArray& line, clsCallInfo&) { lines << line; }, clsNetworkMsg::kMaxPayloadLength);
        // A frame carries at most 999,984 bytes: a history that would not fit loses its oldest lines.
        qint64 size = 0;
        // Walks back from the newest (last) line, adding each line plus its CRLF, and stops at the
        // first line that would pass the limit. With a limit of 10 and lines of 3, 4 and 5 bytes:
        // 5+2=7 fits, then 7+4+2=13 does not, so only the last line is sent.
        qsizetype first = lines.size();
        while (first > 0 && size + lines[first - 1].size() + 2 <= clsNetworkMsg::kMaxPayloadLength) {
            --first;
            size += lines[first].size() + 2;
        }
        // Lines go out oldest first, each ended by CRLF.
        for (qsizetype i = first; i < lines.size(); ++i) {
            history.Concat(lines[i]);
            history.Concat("\r\n", 2);
        }
        // The cache is stored only after a complete read; an exception leaves the previous key and
        // history in place.
        m_historyKey = key;
        m_history = history.Value();
        return m_history;
    } catch (...) {
        // Asked for by a peer: the server's admin reads it in the log, no box waits for a click.
        const ErrorInfo error = CurrentError();
        modLog::LogErrorQuietly(error.number, QStringLiteral("NetServer:GetRecentCalls ") + error.description);
        // Whatever was concatenated before the failure is returned, possibly empty.
        return history.Value();
    }
}

QString clsNetServer::sender() const
{
    // An empty peer, when Dispatch was called without one, reads as "a client" in the log.
    return m_peer.isEmpty() ? QStringLiteral("a client") : m_peer;
}

void clsNetServer::CallingInfo(const QByteArray& pStrData)
{
    try {
        auto record = std::make_shared<clsCallInfo>();
        ErrorInfo why;
        QStringList cut;
        // True selects the same long form that BroadcastCallingInfo writes with Serialize(true);
        // why receives the reason for a refusal and cut the names of the fields shortened.
        if (!record->ReadText(TextConvert::fromExternal(pStrData), true, &why, &cut)) {
            modLog::LogSkipped(QStringLiteral("NetServer:CallingInfo"),
                               QStringLiteral("a call message from ") + sender(), why);
            return;
        }
        // The phone book passed here may be null, as the other PhoneBook() callers in this file
        // allow.
        NameLookup::TakeNames(*record, m_monitor.PhoneBook());
        // Fields cut to length do not refuse the call: the call is kept and the cut fields are
        // logged.
        if (!cut.isEmpty())
            modLog::WriteLogQuietly(QStringLiteral("NetServer:CallingInfo a call message from %1 had fields longer "
                                                   "than a call keeps; cut: %2")
                                        .arg(sender(), cut.join(QLatin1String(", "))));
        // The source is set after the read, so no text in the message can give the record another
        // source.
        record->Setsource(eS_Network);
        // Its final state finishes it here too: the server writes it to the calls file.
        record->SetDoneByState();
        m_monitor.CallChanged(record);
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetServer:CallingInfo"));
    }
}

void clsNetServer::CallerInfo(const QByteArray& pStrData)
{
    try {
        clsCaller caller;
        ErrorInfo why;
        bool cut = false;
        if (!caller.ReadText(TextConvert::fromExternal(pStrData), &why, &cut)) {
            // A name message without its name would erase the stored one.
            modLog::LogSkipped(QStringLiteral("NetServer:CallerInfo"),
                               QStringLiteral("a name message from ") + sender(), why);
            return;
        }
        // A name that is too long is cut, not refused; the log gives the payload size and the name
        // as stored.
        if (cut)
            modLog::WriteLogQuietly(QStringLiteral("NetServer:CallerInfo a name message from %1 was longer than a "
                                                   "name may be (%2 bytes); the name of %3 was cut to \"%4\"")
                                        .arg(sender())
                                        .arg(pStrData.size())
                                        .arg(caller.PhoneNo(), caller.Name()));
        // The monitor hears the change first, then the phone book stores it when there is one.
        m_monitor.CallerInfoChanged(caller);
        if (clsIdentification* book = m_monitor.PhoneBook())
            book->SetInfo(caller.PhoneNo(), caller.Name());
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetServer:CallerInfo"));
    }
}

void clsNetServer::broadcast(qint32 command, const QByteArray& payload)
{
    clsNetworkMsg message;
    message.SetCommandNumber(command);
    message.SetMsgType(clsNetworkMsg::mtBroadcast);
    message.SetVarData(payload);
    const QByteArray frame = message.Message();
    // An empty frame means Message refused the fields, so nothing is sent.
    if (!frame.isEmpty())
        m_transport->Broadcast(frame);
}

void clsNetServer::BroadcastCallingInfo(const clsCallInfo& pClsCallinfo)
{
    try {
        broadcast(clsNetworkMsg::cmdCallingInfo, pClsCallinfo.Serialize(true).toLocal8Bit());
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetServer:BroadcastCallingInfo"));
    }
}

void clsNetServer::BroadcastCallerInformation(const clsCaller& pClsCaller)
{
    try {
        broadcast(clsNetworkMsg::cmdCallerInfo, pClsCaller.Serialize().toLocal8Bit());
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetServer:BroadcastCallingInfo"));
    }
}

bool clsNetServer::AddClient(const QString& pStrIP)
{
    try {
        // A second connection from the same address is accepted but listed once.
        if (m_clients.contains(pStrIP))
            return true;
        m_clients.append(pStrIP);
        modLog::WriteLog(modHelper::FillTemplate(QStringLiteral("NetServer: Client %s accepted"), {pStrIP}));
        return true;
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetServer:AddClient"));
        return false;
    }
}

void clsNetServer::RemoveClient(const QString& pStrIP)
{
    modLog::WriteLogQuietly(QStringLiteral("Before ") + QString::number(m_clients.size()));
    // Removes every entry of the address; an address that is not listed leaves the list unchanged.
    m_clients.removeAll(pStrIP);
    modLog::WriteLogQuietly(modHelper::FillTemplate(
        QStringLiteral("NetServer: Client %s removed, %s clients remaining"), {pStrIP, m_clients.size()}));
}
