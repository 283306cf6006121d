#pragma once

#include <QJsonObject>
#include <QObject>

// How the monitor talks to baresip: commands out (each with a token), replies and events in as
// JSON objects. Two channels carry the same messages: the TCP control port of a baresip that the
// user runs (BaresipLink), and a private message broker for the baresip that the monitor owns
// (BaresipMqttLink).
class BaresipChannel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaresipChannel)

public:
    using QObject::QObject;
    ~BaresipChannel() override = default;

    // Connects; Connected or Disconnected follows.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;
    // Sends a command; its token. Nothing is sent while not connected.
    virtual QString Send(const QString& command, const QString& params = {}) = 0;

Q_SIGNALS:
    void Connected();
    void Disconnected(const QString& reason);
    void Event(const QJsonObject& event);
    void Response(const QJsonObject& response);

protected:
    QString nextToken() { return QStringLiteral("m%1").arg(m_nextToken++); }
    // A command as both channels carry it: {"command":…,"params":…,"token":…}.
    static QByteArray commandJson(const QString& command, const QString& params, const QString& token);
    // Parses one message and signals it as an event or a reply; a malformed one is logged and skipped.
    void handle(const QByteArray& json, bool isEvent, bool isResponse);

private:
    quint64 m_nextToken = 1;
};
