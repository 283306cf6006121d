#pragma once

#include "SipAccount.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>

// Each account's registration as the softphone's REGISTER* events last reported it, in words:
// "Yes", "No", "Registering", "Failed: <reason>", "Not asked" (regint=0). Each change is logged
// once; the retries after a refusal are logged once and change nothing.
class SipRegistrations : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipRegistrations)

public:
    explicit SipRegistrations(QObject* parent = nullptr);
    ~SipRegistrations() override;

    static bool IsRegistrationEvent(const QString& type);

    void SetAccounts(const QList<SipAccount>& accounts) { m_accounts = accounts; }
    // The device's account was handed to the softphone, asking it to register or not.
    void Expect(qint32 device, bool registers);
    void OnEvent(const QJsonObject& event);
    // The device's registration, or absent when nothing is known of it.
    QString Value(qint32 device, const QString& absent) const;

Q_SIGNALS:
    void Changed(qint32 device, const QString& registration);

private:
    void note(qint32 device, const QString& type, const QString& reason);

    QList<SipAccount> m_accounts;
    QHash<qint32, QString> m_registration; // by device
    QSet<qint32> m_retryReported;          // devices whose retry after a refusal was logged
};
