/*
 * Helpers shared by the network logging: socket errors mapped to classic numbers, the current
 * exception logged with a prefix, and detail lines of sent bytes.
 */
#include "NetLog.h"

#include "MorvekError.h"
#include "modLog.h"

namespace NetLog {

int ErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    default:
        // Unlisted errors become 10000 plus Qt's enum value; an enum value of 3 would give 10003.
        return 10000 + static_cast<int>(error);
    }
}

void CurrentError(const QString& prefix)
{
    const ErrorInfo error = ::CurrentError();
    // An error numbered 0 is logged as 51.
    modLog::LogErrorQuietly(error.number == 0 ? 51 : error.number, prefix + error.description);
}

void Sent(qint64 written, qint64 waiting)
{
    // The line is built only when detail logging is on.
    if (modLog::WantsDetail())
        modLog::WriteDetail(QStringLiteral("Send-Data=%1/%2").arg(written).arg(waiting));
}

} // namespace NetLog
