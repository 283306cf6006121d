/*
 * Carries commands to a baresip that the user runs over TCP, and turns its byte stream back into
 * JSON messages. Open discards any earlier socket, wires the new one to Connected, Disconnected
 * and Feed, then connects to the address last given to SetAddress. Send frames each command as a
 * netstring. Feed collects bytes in m_buffer and cuts out whole netstrings, passing each JSON body
 * to the shared handle.
 */
#include "BaresipLink.h"

#include "modLog.h"

#include <QTcpSocket>

namespace {} // namespace

BaresipLink::BaresipLink(QObject* parent)
    : BaresipChannel(parent)
{}

BaresipLink::~BaresipLink()
{
    if (m_socket)
        m_socket->abort();
}

void BaresipLink::SetAddress(const QString& host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void BaresipLink::Open()
{
    if (m_socket) {
        // Cutting the old socket's signals first keeps its abort from emitting a Disconnected for
        // a connection being replaced.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_buffer.Clear();
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, &BaresipLink::Connected);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        while (socket->bytesAvailable() > 0)
            Feed(socket->read(64 * 1024));
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Q_EMIT Disconnected(socket->errorString()); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        // RemoteHostClosedError is left to the disconnected signal, which already reports it;
        // other errors count only once the socket has given up, so one failure signals once.
        if (error != QAbstractSocket::RemoteHostClosedError && socket->state() == QAbstractSocket::UnconnectedState)
            Q_EMIT Disconnected(socket->errorString());
    });
    socket->connectToHost(m_host, m_port);
}

void BaresipLink::Close()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
}

bool BaresipLink::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray BaresipLink::Encode(const QString& command, const QString& params, const QString& token)
{
    const QByteArray json = commandJson(command, params, token);
    // Example: a 12-byte JSON body becomes "12:" followed by the body and a comma.
    return QByteArray::number(json.size()) + ':' + json + ',';
}

QString BaresipLink::Send(const QString& command, const QString& params)
{
    const QString token = nextToken();
    if (IsConnected())
        m_socket->write(Encode(command, params, token));
    return token;
}

void BaresipLink::Feed(const QByteArray& bytes)
{
    m_buffer.Concat(bytes);
    for (;;) {
        const QByteArrayView data = m_buffer.View();
        const qsizetype colon = data.indexOf(':');
        if (colon < 0) {
            // A length prefix fits well within 20 digits, so this many bytes without a colon can
            // never become a message and are dropped.
            if (data.size() > 20) { // no length prefix is that long
                modLog::WriteLogQuietly(QStringLiteral("SIP: malformed control message skipped"));
                m_buffer.Clear();
            }
            return;
        }
        bool ok = false;
        const qsizetype length = data.first(colon).toByteArray().toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxMessage) {
            modLog::WriteLogQuietly(QStringLiteral("SIP: malformed control message skipped"));
            m_buffer.Clear();
            return;
        }
        // Example: "5:hello," has its colon at 1 and length 5, so it needs 1+1+5+1 = 8 bytes, with
        // the comma at index 7.
        if (data.size() < colon + 1 + length + 1)
            return; // the rest is on its way
        if (data[colon + 1 + length] != ',') {
            modLog::WriteLogQuietly(QStringLiteral("SIP: malformed control message skipped"));
            m_buffer.Clear();
            return;
        }
        const QByteArray json = data.sliced(colon + 1, length).toByteArray();
        // Removes prefix, colon, body and comma together: colon+2+length, which is 8 in the
        // example above.
        m_buffer.RemoveFront(static_cast<qint32>(colon + 2 + length));
        handle(json, false, false);
    }
}
