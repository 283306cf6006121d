#pragma once

#include "clsStringConcat.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class QTcpSocket;

// The client's TCP side: one connection to the server, made on demand. Connecting is a state, not
// a wait: what asks for the connection meanwhile (a frame to send, a step to take once connected)
// waits in order, and goes on when the connection is made, or is dropped when it fails or 10 s
// have passed. Frames from the server are cut and handed on one by one.
class ClientTransport : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientTransport)

public:
    using OnFrame = std::function<void(const QByteArray& frame)>;
    // Told whether the connection is there.
    using Then = std::function<void(bool connected)>;

    static constexpr int kConnectWait = 10000;
    static constexpr qint64 kReadChunk = 64 * 1024;

    explicit ClientTransport(OnFrame onFrame);
    ~ClientTransport() override;

    bool IsConnected() const;
    // Runs then at once when connected; otherwise connects (or joins the attempt under way) and
    // runs it with the outcome.
    void Connect(Then then);
    // Sends a frame, connecting first when needed; a frame is lost when the connection fails. No
    // more than MaxUnsentBytes and a frame wait for a connection being made.
    void Send(const QByteArray& frame);
    // Closes the connection; whatever waits for it is dropped.
    void Stop();

private:
    void begin();
    void finish(bool connected);
    void onConnected();
    void onError();
    void onData();
    void cut();
    void write(const QByteArray& frame);

    OnFrame m_onFrame;
    QPointer<QTcpSocket> m_socket;
    QTimer m_deadline;
    bool m_connecting = false;
    bool m_stopped = false;
    std::deque<Then> m_waiting; // in the order they were asked
    qint64 m_waitingBytes = 0;
    bool m_waitingFullLogged = false;
    clsStringConcat m_buffer;
    bool m_cutting = false;
};
