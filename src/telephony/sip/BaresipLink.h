#pragma once

#include "clsStringConcat.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QTcpSocket;

// The control connection to a baresip softphone (its ctrl_tcp module): netstrings of JSON,
// "<length>:<json>,". Commands carry a token; replies and events come back as signals. A
// malformed message is logged and skipped; a buffer never grows past one message of 1 MiB.
class BaresipLink : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaresipLink)

public:
    static constexpr qsizetype kMaxMessage = 1024 * 1024;

    explicit BaresipLink(QObject* parent = nullptr);
    ~BaresipLink() override;

    void Connect(const QString& host, quint16 port);
    void Disconnect();
    bool IsConnected() const;
    // Sends a command; its token.
    QString Send(const QString& command, const QString& params = {});

    // Feeds received bytes (the socket does; tests may too).
    void Feed(const QByteArray& bytes);
    // One command as a netstring.
    static QByteArray Encode(const QString& command, const QString& params, const QString& token);

Q_SIGNALS:
    void Connected();
    void Disconnected(const QString& reason);
    void Event(const QJsonObject& event);
    void Response(const QJsonObject& response);

private:
    void handle(const QByteArray& json);

    QPointer<QTcpSocket> m_socket;
    clsStringConcat m_buffer;
    quint64 m_nextToken = 1;
};
