#pragma once

#include "iLineProvider.h"

#include <QPointer>

class SipPhone;

// The "sip" line provider: one softphone (SipPhone), started with the provider, whose accounts
// are the line devices of every control it makes.
class SipLineProvider : public iLineProvider
{
public:
    explicit SipLineProvider(QObject* owner);
    ~SipLineProvider() override;
    QString Name() const override { return QStringLiteral("sip"); }
    VERazad* CreateControl(QObject* parent) override;
    SipPhone* Phone() const;

private:
    QPointer<SipPhone> m_phone;
};
