#pragma once

#include <QString>

// One dialling on the line marked for outgoing calls: made, used once, dropped. Failures are
// shown to the user; the caller learns nothing.
class clsMakeCall
{
public:
    QString PhoneNumber() const { return m_phoneNumber; }
    void SetPhoneNumber(const QString& value) { m_phoneNumber = value; }
    void MakeCall();

private:
    QString m_phoneNumber;
};
