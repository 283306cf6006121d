/*
 * Carries out the bus methods of a TapiMonitor object by handing each to the shared
 * AutomationService and, through it, the process's TapiMonitor. Most methods run their work inside
 * answer(), so a throw becomes an error reply instead of leaving the slot. MakeCall checks the
 * number and queues the dial on the event loop. Answer and HangUp go through controlCallNow, which
 * checks the call and its line before asking the line.
 */
#include "AutomationMonitor.h"

#include "AutomationService.h"
#include "DialableNumber.h"
#include "LineEventAdapter.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "modLog.h"

#include <QTimer>

AutomationMonitor::AutomationMonitor(AutomationService& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
{}

bool AutomationMonitor::CallTableVisible() const
{
    return m_service.Monitor().CallTableVisible();
}

void AutomationMonitor::SetCallTableVisible(bool value)
{
    answer([&] { m_service.Monitor().SetCallTableVisible(value); });
}

void AutomationMonitor::Free()
{
    answer([&] { m_service.Free(); });
}

QString AutomationMonitor::AttachCallBack(const QDBusObjectPath& cCallBack)
{
    const QString caller = m_service.CallerOf(*this);
    // The count is read from the service's owner table: with 256 already held, the next attach is
    // refused and nothing is attached.
    if (const int held = m_service.CallBacksOf(caller); held >= AutomationService::kMostPerCaller) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("%1 has %2 callbacks attached already; free some first").arg(caller).arg(held));
        return {};
    }
    // Attach throws for an empty caller, as a direct call has, or an empty path; answer turns that
    // into an error reply and an empty ID.
    return answer([&] { return m_service.Attach(caller, cCallBack); });
}

void AutomationMonitor::FreeCallBack(const QString& pStrCallBackID)
{
    answer([&] { m_service.FreeCallBack(m_service.CallerOf(*this), pStrCallBackID); });
}

void AutomationMonitor::MakeCall(const QString& pStrPhoneNo)
{
    // Only a telephone number reaches the line: the caller learns at once why another text does not.
    QString why;
    const std::optional<QString> dialable = DialableNumber::Normalise(pStrPhoneNo, &why);
    // The refusal is logged even for a direct call, but an error reply goes only to a bus caller.
    if (!dialable) {
        modLog::WriteLog(QStringLiteral("Automation:MakeCall refused: ") + why);
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("The number cannot be dialled: ") + why);
        return;
    }
    // The caller gets nothing back, and failures are shown to the user in a box: the answer goes
    // out first, so that the caller does not wait for the user to close it.
    AutomationService* service = &m_service;
    // The number is copied into the lambda and the service is the context object, so the queued
    // dial never touches this object and is dropped if the service goes first.
    QTimer::singleShot(0, service, [service, number = *dialable] {
        modLog::Guarded(QStringLiteral("Automation:MakeCall"), [&] { service->Monitor().MakeCall(number); });
    });
}

void AutomationMonitor::Answer(const QString& pStrCallID)
{
    controlCall(pStrCallID, true);
}

void AutomationMonitor::HangUp(const QString& pStrCallID)
{
    controlCall(pStrCallID, false);
}

void AutomationMonitor::controlCall(const QString& id, bool answerIt)
{
    // controlCallNow sends its own replies for the cases it checks; answer only covers what
    // throws.
    answer([&] { controlCallNow(id, answerIt); });
}

void AutomationMonitor::controlCallNow(const QString& id, bool answer)
{
    LineEventAdapter* host = m_service.Monitor().Host();
    const clsCallInfos* calls = m_service.Monitor().OpenCalls();
    // In the reply the ID is cut to 64 characters, so a long ID cannot make a long error text.
    if (!host || !calls || !calls->FindById(id)) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("There is no open call with the ID %1").arg(id.left(64)));
        return;
    }
    if (!host->CanControlCall(id)) {
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("The line of this call cannot answer or end calls from here"));
        return;
    }
    // Zero is taken as success; any other number is passed back to the caller in the error text.
    const qint32 result = host->ControlCall(id, answer);
    if (result != 0)
        sendErrorReply(QDBusError::Failed, QStringLiteral("The line refused: error %1").arg(result));
}

void AutomationMonitor::RaiseTestEvent()
{
    answer([&] { m_service.Monitor().RaiseTestEvent(); });
}
