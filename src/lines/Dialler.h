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

// The dialler: dials a number on the line marked for outgoing calls of the lines it is given.
// Failures are shown to the user; the caller learns nothing.
class Dialler
{
public:
    explicit Dialler(const iOutgoingLines& lines)
        : m_lines(lines)
    {}
    void MakeCall(const QString& phoneNumber) const;

private:
    const iOutgoingLines& m_lines;
};
