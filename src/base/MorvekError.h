#pragma once

#include <QString>

#include <exception>

// The error that a failing procedure throws: the runtime's classic number, where it came from and
// what went wrong. The procedure that traps it reports it under its own name (ReportError, LogError).
class MorvekError : public std::exception
{
public:
    enum Number : int
    {
        InvalidArgument = 5,
        Overflow = 6,
        OutOfMemory = 7,
        SubscriptOutOfRange = 9,
        TypeMismatch = 13,
        FileNotFound = 53,
        DiskFull = 61,
        PermissionDenied = 70,
        PathFileAccessError = 75,
    };

    MorvekError(int number, QString source, QString description);

    int number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// Number, source and description of the error being handled; usable in any catch block, whatever was thrown.
struct ErrorInfo
{
    int number = 0;
    QString source;
    QString description;
};

ErrorInfo CurrentError();
