#pragma once

#include "MorvekError.h"

#include <QString>

// One phone book entry: a number exactly as call records hold it, and its name. Its text form,
// number TAB name, is how names travel between server and clients.
class clsCaller
{
public:
    clsCaller() = default;
    clsCaller(QString phoneNo, QString name);

    QString PhoneNo() const { return m_phoneNo; }
    void SetPhoneNo(const QString& value) { m_phoneNo = value; }
    QString Name() const { return m_name; }
    void SetName(const QString& value) { m_name = value; }

    void Clear();
    QString Serialize() const;
    // A text without a TAB gives the number alone and a report for the missing name.
    void Deserialize(const QString& text);
    // For a name message from a peer: the text must hold the number, a TAB and the name; false,
    // with the reason in pWhy and the entry cleared, when it does not. Reports nothing. A number or
    // name longer than a call record keeps is cut to that length; pCut then says so.
    bool ReadText(const QString& text, ErrorInfo* pWhy = nullptr, bool* pCut = nullptr);

private:
    QString m_phoneNo;
    QString m_name;
};
