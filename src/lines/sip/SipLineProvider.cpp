/*
 * Owns one SipPhone, started as the provider is made; every control it creates shares that phone.
 */
#include "SipLineProvider.h"

#include "SipLineControl.h"
#include "SipPhone.h"

SipLineProvider::SipLineProvider(QObject* owner)
    : m_phone(new SipPhone(owner))
{
    m_phone->Start();
}

SipLineProvider::~SipLineProvider()
{
    // Null once the owner has deleted the phone, and deleting null does nothing.
    delete m_phone.data();
}

VERazad* SipLineProvider::CreateControl(QObject* parent)
{
    return new SipLineControl(m_phone, parent);
}

SipPhone* SipLineProvider::Phone() const
{
    return m_phone;
}
