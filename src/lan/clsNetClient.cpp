/*
 * The client side of the monitor's network link: requests are wrapped as request messages and
 * handed to a ClientTransport, and each frame it receives comes back through Dispatch. Dispatch
 * sorts frames by message type and command into the history, call and caller handlers, which read
 * the text and pass records to the monitor. Start makes the first connection test and starts the
 * timer; each tick tests again and asks for the history until one has arrived. The connected state
 * changes only through SetConnected, and StopNetwork acts once, and only after Start.
 */
#include "clsNetClient.h"

#include "NetLog.h"
#include "TextConvert.h"
#include "clsCallInfo.h"
#include "clsCaller.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "iNameLookup.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

namespace {

// The test variable wins only when it parses as an integer above zero: "250" gives a 250 ms timer,
// while "0" or "abc" leaves kTimerInterval.
int timerInterval()
{
    bool ok = false;
    const int fromTest = qEnvironmentVariableIntValue(clsNetClient::kTimerVariable, &ok);
    return ok && fromTest > 0 ? fromTest : clsNetClient::kTimerInterval;
}

} // namespace

// Every frame the transport receives goes straight to Dispatch; the timer only gets its interval
// here and is started by Start.
clsNetClient::clsNetClient(iMonitorForNetwork& monitor)
    : m_monitor(monitor)
    , m_transport(std::make_unique<ClientTransport>([this](const QByteArray& frame) { Dispatch(frame); }))
{
    m_timer.setInterval(timerInterval());
    connect(&m_timer, &QTimer::timeout, this, &clsNetClient::onTimer);
}

clsNetClient::~clsNetClient()
{
    // StopNetwork does nothing to the transport if Start never ran or it already stopped, so
    // destruction is fine in any state.
    StopNetwork();
}

void clsNetClient::Start()
{
    // Set before anything that can throw, so a later StopNetwork still stops the transport after a
    // failed Start.
    m_started = true;
    try {
        // The first connection test: the status line shows its outcome from the start, not only
        // after the history was asked for or the timer tested again.
        m_transport->Connect([this](bool connected) {
            SetConnected(connected);
            if (connected)
                return;
            const clsSettings& settings = *modGlobals::Settings();
            modLog::LogMsgBox(modHelper::FillTemplate(QStringLiteral("Cannot connect to server %s at port %s"),
                                                      {settings.Server(), settings.NetworkPort()}),
                              vbCritical, modGlobals::kMsgBoxTitle);
        });
        m_timer.start();
    } catch (...) {
        modLog::ReportError(QStringLiteral("OCX_StartNetWorking"));
    }
}

void clsNetClient::StopNetwork()
{
    // The timer stops on every call, even before Start; the transport and the log line happen only
    // on the first call after Start.
    m_timer.stop();
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    modLog::WriteLogQuietly(QStringLiteral("OCX: shutting down network services"));
    m_transport->Stop();
}

void clsNetClient::SetConnected(bool connected)
{
    // Every connection test reports its outcome, but the signal and the monitor's
    // NetworkStatusChanged fire only when the state actually flips.
    if (connected == m_connected)
        return;
    m_connected = connected;
    Q_EMIT connectedChanged(connected);
    m_monitor.NetworkStatusChanged();
}

void clsNetClient::onTimer()
{
    try {
        // Checked on each tick, so a settings change stops the tests while the timer keeps
        // running.
        if (modGlobals::Settings()->IsNetClient())
            TestConnection();
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("OCX:Timer "));
    }
}

void clsNetClient::send(qint32 command, const QByteArray& payload)
{
    clsNetworkMsg message;
    message.SetMsgType(clsNetworkMsg::mtRequest);
    message.SetCommandNumber(command);
    message.SetVarData(payload);
    // A message that yields no bytes is dropped without sending or reporting anything.
    const QByteArray frame = message.Message();
    if (!frame.isEmpty())
        m_transport->Send(frame);
}

void clsNetClient::GetRecentCalls()
{
    // Cleared at once, so until a history arrives every timer test that finds the server connected
    // asks for it again.
    m_historyReceived = false;
    // The request is made once connected, so that it carries the count of that moment.
    m_transport->Connect([this](bool connected) {
        SetConnected(connected);
        if (!connected)
            return;
        m_request.SetMsgType(clsNetworkMsg::mtRequest);
        m_request.SetCommandNumber(clsNetworkMsg::cmdRecentCalls);
        m_request.SetVarData(QByteArray::number(modGlobals::Settings()->ReadOldCalls()));
        m_transport->Send(m_request.Message());
    });
}

void clsNetClient::TestConnection()
{
    m_transport->Connect([this](bool connected) {
        SetConnected(connected);
        // This is what retries the history: a connected test with no history yet calls
        // GetRecentCalls, which clears the flag again until RecRecentCalls sets it.
        if (connected && !m_historyReceived)
            GetRecentCalls();
    });
}

void clsNetClient::CallInfoChanged(const clsCallInfo& pClsCallinfo)
{
    try {
        // The server sends this back as a broadcast to every client, this one included;
        // CallingInfo drops that echo by its owner.
        send(clsNetworkMsg::cmdCallingInfo, pClsCallinfo.Serialize(true).toLocal8Bit());
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:CallInfoChanged"));
    }
}

void clsNetClient::RequestCallerInfo(const QString& pStrPhoneNo)
{
    try {
        send(clsNetworkMsg::cmdRequestCallerInfo, pStrPhoneNo.toLocal8Bit());
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:RequestCallerInfo"));
    }
}

void clsNetClient::NewCallerInfo(const clsCaller& pClsCaller)
{
    try {
        send(clsNetworkMsg::cmdCallerInfo, pClsCaller.Serialize().toLocal8Bit());
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:RequestCallerInfo"));
    }
}

// Returns true only for a result or broadcast whose command is known. Both a caller-info result
// and a caller-info broadcast end in CallerInfo. Any other frame is logged with its whole text and
// gives false, as does an exception.
bool clsNetClient::Dispatch(const QByteArray& pStrMsg)
{
    try {
        clsNetworkMsg message;
        message.SetMessage(pStrMsg);
        // The text form is used only in the log lines below.
        const QString frame = TextConvert::fromExternal(pStrMsg);
        switch (message.MsgType()) {
        case clsNetworkMsg::mtResult:
            if (message.CommandNumber() == clsNetworkMsg::cmdRecentCalls) {
                modLog::WriteLog(QStringLiteral("NetClient: receiving recent calls"));
                RecRecentCalls(message.VarData());
            } else if (message.CommandNumber() == clsNetworkMsg::cmdRequestCallerInfo) {
                modLog::WriteLog(QStringLiteral("NetClient: receiving caller info"));
                CallerInfo(message.VarData());
            } else {
                modLog::WriteLog(QStringLiteral("NetClient: Message type result, received unexpected data: ") + frame);
                return false;
            }
            return true;
        case clsNetworkMsg::mtBroadcast:
            if (message.CommandNumber() == clsNetworkMsg::cmdCallingInfo) {
                CallingInfo(message.VarData());
            } else if (message.CommandNumber() == clsNetworkMsg::cmdCallerInfo) {
                CallerInfo(message.VarData());
            } else {
                modLog::WriteLog(QStringLiteral("NetClient: Message type broadcast, received unexpected data: ") +
                                 frame);
                return false;
            }
            return true;
        case clsNetworkMsg::mtRequest:
            modLog::WriteLog(QStringLiteral("NetClient: Message type request, unexpected data: ") + frame);
            return false;
        default:
            modLog::WriteLog(QStringLiteral("NetClient: Message type unknown: ") + frame);
            return false;
        }
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:Dispatch"));
        return false;
    }
}

namespace {

// The server as the log names it.
QString serverName()
{
    const clsSettings* settings = modGlobals::Settings();
    // Without settings the log still has a name for the server.
    return settings ? QStringLiteral("the server %1:%2").arg(settings->Server()).arg(settings->NetworkPort())
                    : QStringLiteral("the server");
}

void logUnreadable(const QString& name, const QString& what, const ErrorInfo& why)
{
    modLog::LogSkipped(name, what + QStringLiteral(" from ") + serverName(), why);
}

} // namespace

void clsNetClient::RecRecentCalls(const QByteArray& payload)
{
    try {
        clsCallInfo record;
        iCallTable* table = m_monitor.Table();
        // Lines end with CR LF; a server of another build may pass on LF lines of its file as they stand.
        const QList<QByteArray> lines = SplitLines(payload);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            ErrorInfo why;
            // An unreadable line is logged and skipped; the lines after it are still read.
            if (!record.ReadText(TextConvert::fromExternal(lines[i]), false, &why)) {
                logUnreadable(QStringLiteral("CallInfo:Serialize"), QStringLiteral("history line %1").arg(i + 1), why);
                continue;
            }
            NameLookup::TakeNames(record, m_monitor.PhoneBook());
            // Without an existing table, lines are still read and their names looked up, but
            // nothing is stored.
            if (table && table->Exists())
                table->AddRecord(record);
        }
        // Set even when every line was bad or nothing was stored, which ends the timer's repeated
        // requests; it stays unset only when an exception left the loop.
        m_historyReceived = true;
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:RecRecentCalls"));
    }
}

void clsNetClient::CallingInfo(const QByteArray& payload)
{
    try {
        auto record = std::make_shared<clsCallInfo>();
        ErrorInfo why;
        if (!record->ReadText(TextConvert::fromExternal(payload), true, &why)) {
            logUnreadable(QStringLiteral("NetClient:CallingInfo"), QStringLiteral("a call message"), why);
            return;
        }
        // Names are taken before the owner check, so this lookup also runs for the echo of this
        // instance's own call.
        NameLookup::TakeNames(*record, m_monitor.PhoneBook());
        if (record->Owner() == modGlobals::InstanceId())
            return; // our own call, echoed by the server
        // Marked as coming from the server before the monitor sees it.
        record->Setsource(eS_FromServer);
        m_monitor.CallChanged(record);
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:CallingInfo"));
    }
}

void clsNetClient::CallerInfo(const QByteArray& payload)
{
    try {
        clsCaller caller;
        ErrorInfo why;
        // A bad caller text is logged and the monitor is not told.
        if (!caller.ReadText(TextConvert::fromExternal(payload), &why)) {
            logUnreadable(QStringLiteral("NetClient:CallerInfo"), QStringLiteral("a name message"), why);
            return;
        }
        m_monitor.CallerInfoChanged(caller);
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetClient:CallerInfo"));
    }
}
