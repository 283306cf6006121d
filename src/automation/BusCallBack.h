#pragma once

#include "iCallTable.h"

#include <QString>
#include <QVariantList>

#include <functional>

class AutomationService;
class QDBusMessage;

// An application's callback object, reached on the application's own connection. Each call goes
// out at once and its answer is handed on when it comes: the monitor goes on meanwhile, and the
// application may call the monitor back (set Promoted on the record it was handed).
class BusCallBack : public iCallBack
{
public:
    BusCallBack(AutomationService& service, QString caller, QString path);

    void CallArrive(QString pStrPhoneNo, QString pStrName, Done done) override;
    void TAPIMessageArrived(CallInfoPtr pCallInfo, Done done) override;
    QString Owner() const override { return m_caller; }

    QString id;

private:
    void call(const QString& member, const QVariantList& arguments,
              std::function<void(CallBackAnswer, const QDBusMessage&)> handle);

    AutomationService& m_service;
    QString m_caller;
    QString m_path;
};
