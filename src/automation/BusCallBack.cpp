/*
 * Delivers the monitor's two notifications to an application's callback object as asynchronous bus
 * calls on its _iCallBack interface, and hands each outcome to done as a CallBackAnswer.
 * CallArrive lets the application return a replacement name; TAPIMessageArrived sends the path of
 * the exported record. call waits through a watcher parented to the service, so the answer is
 * handled later on the event loop, never in a nested loop. An error reply becomes a text naming
 * the callback; one whose object, interface, method or service does not exist is detached at once
 * through the service.
 */
#include "BusCallBack.h"

#include "AutomationService.h"
#include "MorvekError.h"
#include "modLog.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QTimer>

namespace {

const QString kCallBackInterface = QStringLiteral("com.morvek.TapiMonitor._iCallBack");

} // namespace

BusCallBack::BusCallBack(AutomationService& service, QString caller, QString path)
    : m_service(service)
    , m_caller(std::move(caller))
    , m_path(std::move(path))
{}

void BusCallBack::CallArrive(QString pStrPhoneNo, QString pStrName, Done done)
{
    call(QStringLiteral("CallArrive"), {pStrPhoneNo, pStrName},
         [done, pStrName](CallBackAnswer answer, const QDBusMessage& reply) {
             // The name sent is the default: it stands when the call failed or the reply has no
             // argument; otherwise the reply's first argument, as text, replaces it.
             answer.name = pStrName;
             if (answer.ok && !reply.arguments().isEmpty())
                 answer.name = reply.arguments().constFirst().toString();
             done(answer);
         });
}

void BusCallBack::TAPIMessageArrived(CallInfoPtr pCallInfo, Done done)
{
    // ExportRecord gives the record a /calls path, made on first use, that the application can
    // then read.
    call(QStringLiteral("TAPIMessageArrived"),
         {QVariant::fromValue(QDBusObjectPath(m_service.ExportRecord(pCallInfo)))},
         [done](const CallBackAnswer& answer, const QDBusMessage&) { done(answer); });
}

void BusCallBack::call(const QString& member, const QVariantList& arguments,
                       std::function<void(CallBackAnswer, const QDBusMessage&)> handle)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_caller, m_path, kCallBackInterface, member);
    message.setArguments(arguments);
    // The bus answers for an application that does not: an error after the timeout.
    QDBusPendingCall pending = m_service.Bus().asyncCall(message, AutomationService::kCallbackTimeout);
    if (!m_service.Bus().isConnected()) {
        handle({false, {}, MorvekError::InvalidArgument, QStringLiteral("the session bus is gone")}, {});
        return;
    }
    // The watcher is parented to the service, and the lambda captures copies of the caller, path
    // and ID with a pointer to the service, so the answer is handled without reaching into this
    // object.
    auto* watcher = new QDBusPendingCallWatcher(pending, &m_service);
    AutomationService* service = &m_service;
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, service,
        [service, watcher, member, caller = m_caller, path = m_path, callBack = id, handle = std::move(handle)] {
            // deleteLater, not delete, because the watcher is still emitting finished.
            watcher->deleteLater();
            modLog::Guarded(QStringLiteral("Automation:CallBack"), [&] {
                const QDBusMessage reply = watcher->reply();
                CallBackAnswer answer;
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    answer.ok = false;
                    answer.errorNumber = MorvekError::InvalidArgument;
                    answer.error =
                        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                            ? QStringLiteral("the callback %1 %2 of %3 did not answer").arg(path, member, caller)
                            : QStringLiteral("the callback %1 %2 of %3 failed: %4")
                                  .arg(path, member, caller, reply.errorMessage());
                    // A callback that does not exist at all will never answer: it goes at once.
                    static const QStringList missing{QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                     QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                                     QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")};
                    // Detached before the answer is taken, so that no later change asks it again.
                    if (missing.contains(reply.errorName()) && !callBack.isEmpty()) {
                        answer.gone = true;
                        service->DetachMissing(callBack);
                    }
                }
                handle(answer, reply);
            });
        });
}
