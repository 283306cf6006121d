#pragma once

#include "clsLineInfo.h"

#include <QString>

class VERazad;

// Where the dialler finds its line: the line table with each line's outgoing mark, and the
// control that dials. The monitor offers it while it runs.
class iOutgoingLines
{
public:
    virtual ~iOutgoingLines() = default;
    virtual const LineTable& OutgoingLines() const = 0;
    // nullptr while the monitor has no lines.
    virtual VERazad* OutControl() const = 0;
};

// One dialling on the line marked for outgoing calls: made, used once, dropped. Failures are
// shown to the user; the caller learns nothing.
class clsMakeCall
{
public:
    QString PhoneNumber() const { return m_phoneNumber; }
    void SetPhoneNumber(const QString& value) { m_phoneNumber = value; }
    void MakeCall();

    // The lines every dialling uses (the running monitor's); nullptr: nothing can be dialled.
    static void SetLines(iOutgoingLines* lines);
    static iOutgoingLines* Lines();

private:
    QString m_phoneNumber;
};
