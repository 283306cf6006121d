#pragma once

#include <QAbstractSocket>
#include <QString>

// The log lines that the server's and the client's transports share.
namespace NetLog {

// Socket errors as the classic socket layer numbered them, so that the error lines read the same.
int ErrorNumber(QAbstractSocket::SocketError error);
// Logs the error being handled, its description after prefix.
void CurrentError(const QString& prefix);
// The detail line of bytes handed to the kernel: how many went, how many still wait.
void Sent(qint64 written, qint64 waiting);

} // namespace NetLog
