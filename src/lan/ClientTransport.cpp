/*
 * Keeps one TCP connection to the server named in the settings, opened only when asked for. While
 * an attempt runs, Connect and Send queue callbacks in m_waiting. begin starts the attempt and
 * arms a single-shot deadline. finish settles the attempt once, on success, error, the socket
 * falling back to unconnected, or the deadline, and then runs the queued callbacks in order.
 * Incoming bytes go into m_buffer and are cut into frames for the OnFrame callback. m_cutting
 * prevents a nested cut when a frame handler re-enters the event loop.
 */
#include "ClientTransport.h"

#include "FrameCutter.h"
#include "NetLog.h"
#include "TextConvert.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QPointer>
#include <QTcpSocket>

ClientTransport::ClientTransport(OnFrame onFrame)
    : m_onFrame(std::move(onFrame))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kConnectWait);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // The deadline acts only while an attempt is under way; finish stops it when the attempt
        // ends.
        if (m_connecting)
            finish(false);
    });
}

ClientTransport::~ClientTransport()
{
    Stop();
}

bool ClientTransport::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ClientTransport::Connect(Then then)
{
    if (m_stopped)
        return;
    // During an attempt, even a socket that already reports connected is not used directly, so
    // callbacks keep their queue order.
    if (!m_connecting && IsConnected()) {
        if (then)
            then(true);
        return;
    }
    // A null then is queued as well; finish skips it.
    m_waiting.push_back(std::move(then));
    if (!m_connecting)
        begin();
}

void ClientTransport::Send(const QByteArray& frame)
{
    if (m_stopped)
        return;
    try {
        if (!m_connecting && IsConnected()) {
            write(frame);
            return;
        }
        const qint64 limit = modGlobals::Settings()->MaxUnsentBytes();
        // The queue may exceed MaxUnsentBytes by up to one largest frame. For example, with a
        // limit of 1000 and 900 bytes queued, a frame is refused only if 900 plus its size exceeds
        // 1000 plus kMaxFrameLength.
        if (m_waitingBytes + frame.size() > limit + clsNetworkMsg::kMaxFrameLength) {
            if (!m_waitingFullLogged)
                modLog::WriteLogQuietly(QStringLiteral("Client: %1 bytes wait for the connection to the server, more "
                                                       "than MaxUnsentBytes (%2) and a frame: a message is not sent")
                                            .arg(m_waitingBytes + frame.size())
                                            .arg(limit));
            // Only the first overflow of an attempt is logged; finish clears the flag.
            m_waitingFullLogged = true;
            return;
        }
        m_waitingBytes += frame.size();
        // The frame is captured by value for the write after connecting; if the connection fails,
        // it is dropped.
        Connect([this, frame](bool connected) {
            if (connected)
                write(frame);
        });
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("OCX:ClientSendData "));
    }
}

void ClientTransport::write(const QByteArray& frame)
{
    try {
        if (m_socket)
            m_socket->write(frame);
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("OCX:ClientSendData "));
    }
}

void ClientTransport::begin()
{
    try {
        if (!m_socket) {
            m_socket = new QTcpSocket(this);
            connect(m_socket, &QTcpSocket::readyRead, this, &ClientTransport::onData);
            connect(m_socket, &QTcpSocket::errorOccurred, this, &ClientTransport::onError);
            connect(m_socket, &QTcpSocket::connected, this, &ClientTransport::onConnected);
            connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
                // Its error, if any, follows at once and is logged first.
                if (state == QAbstractSocket::UnconnectedState && m_connecting)
                    QTimer::singleShot(0, this, [this] {
                        // The recheck one event-loop turn later finishes the attempt only if it is
                        // still running and the socket is still unconnected, so onError and this
                        // path cannot both finish it.
                        if (m_connecting && m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
                            finish(false);
                    });
            });
        }
        const clsSettings& settings = *modGlobals::Settings();
        // abort drops any old connection first, and clearing the buffer keeps half a frame from
        // the old connection out of the new data.
        m_socket->abort();
        m_buffer.Clear();
        m_connecting = true;
        m_deadline.start();
        m_socket->connectToHost(settings.Server(), static_cast<quint16>(settings.NetworkPort()));
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("OCX:IsConnectedToServer "));
        // Waiters still hear false when the attempt fails before connectToHost.
        if (m_connecting)
            finish(false);
    }
}

void ClientTransport::finish(bool connected)
{
    m_connecting = false;
    m_deadline.stop();
    if (!connected) {
        if (m_socket)
            m_socket->abort();
        modLog::WriteLogQuietly(QStringLiteral("Error connecting to server!"));
    }
    std::deque<Then> waiting;
    // The queue is swapped out first, so a continuation that calls Connect or Send builds a fresh
    // queue instead of changing the one being walked.
    waiting.swap(m_waiting);
    m_waitingBytes = 0;
    m_waitingFullLogged = false;
    // A continuation may show a box, whose event loop may stop the network and free this transport
    // and the client behind the next continuations.
    const QPointer<ClientTransport> self(this);
    for (const Then& then : waiting) {
        // After Stop, the remaining continuations are dropped without being called.
        if (!self || m_stopped)
            return;
        if (then)
            then(connected);
    }
}

void ClientTransport::onConnected()
{
    if (m_connecting)
        finish(true);
}

void ClientTransport::onError()
{
    if (!m_socket)
        return;
    // The Qt error is logged under the classic number from NetLog::ErrorNumber.
    modLog::LogErrorQuietly(NetLog::ErrorNumber(m_socket->error()),
                            QStringLiteral("SocketClient ") + m_socket->errorString());
    if (m_connecting && m_socket->state() == QAbstractSocket::UnconnectedState)
        finish(false);
}

void ClientTransport::Stop()
{
    // m_stopped is never reset here, so a stopped transport ignores later Connect and Send calls.
    m_stopped = true;
    m_connecting = false;
    m_deadline.stop();
    m_waiting.clear();
    m_waitingBytes = 0;
    if (m_socket) {
        // Disconnecting first keeps abort from calling back into this transport.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_buffer.Clear();
}

void ClientTransport::onData()
{
    try {
        while (m_socket && m_socket->bytesAvailable() > 0) {
            // Reads at most kReadChunk per pass and cuts after each, so frames are handed on as
            // they complete rather than after the whole burst is read.
            m_buffer.Concat(m_socket->read(kReadChunk));
            if (m_cutting)
                return; // a frame is being handled further up: that loop cuts on
            cut();
        }
    } catch (...) {
        // Cleared so that a thrown frame handler does not leave later data ignored.
        m_cutting = false;
        modLog::ReportError(QStringLiteral("SocketClient:DataArrival"));
    }
}

void ClientTransport::cut()
{
    m_cutting = true;
    QByteArray flushed;
    const auto outcome = FrameCutter::Cut(m_buffer, m_onFrame, &flushed);
    m_cutting = false;
    // Flushed means a header had no usable length and the whole buffer was dropped; its bytes are
    // logged as text.
    if (outcome == FrameCutter::Outcome::Flushed) {
        modLog::WriteLogQuietly(QStringLiteral("Client: Communication Error! Flushing buffers."));
        modLog::WriteLogQuietly(QStringLiteral("Client received:") + TextConvert::fromExternal(flushed));
    }
}
