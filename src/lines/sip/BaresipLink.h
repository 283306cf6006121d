#pragma once

#include "BaresipChannel.h"
#include "clsStringConcat.h"

#include <QPointer>

class QTcpSocket;

// The control connection to a baresip softphone (its ctrl_tcp module): netstrings of JSON,
// "<length>:<json>,". Commands carry a token; replies and events come back as signals. A
// malformed message is logged and skipped; a buffer never grows past one message of 1 MiB.
// The port takes anyone on the machine: it serves a baresip that the user runs (attach mode).
class BaresipLink : public BaresipChannel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaresipLink)

public:
    static constexpr qsizetype kMaxMessage = 1024 * 1024;

    explicit BaresipLink(QObject* parent = nullptr);
    ~BaresipLink() override;

    void SetAddress(const QString& host, quint16 port);
    void Open() override;
    void Close() override;
    bool IsConnected() const override;
    QString Send(const QString& command, const QString& params = {}) override;

    // Feeds received bytes (the socket does; tests may too).
    void Feed(const QByteArray& bytes);
    // One command as a netstring.
    static QByteArray Encode(const QString& command, const QString& params, const QString& token);

private:
    QPointer<QTcpSocket> m_socket;
    clsStringConcat m_buffer;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = 4444;
};
