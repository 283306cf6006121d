// An application of its own process for the automation tests: it attaches a callback to the
// monitor on the bus at the given address, says "attached <id>" on standard output, and then
// serves it. In "hang" mode its callback never answers in time (it sleeps a minute), as a hung
// program would.
//   morvek-test-automation-client ADDRESS attach|hang
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>

#include <cstdio>

class CallBack : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.morvek.TapiMonitor._iCallBack")

public:
    explicit CallBack(bool hang)
        : m_hang(hang)
    {}

public Q_SLOTS:
    QString CallArrive(const QString&, const QString& name)
    {
        if (m_hang)
            QThread::sleep(60);
        return name;
    }
    void TAPIMessageArrived(const QDBusObjectPath&)
    {
        if (m_hang)
            QThread::sleep(60);
    }

private:
    bool m_hang;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("client"));
    CallBack callBack(arguments[2] == QLatin1String("hang"));
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/CallBack"), &callBack, QDBusConnection::ExportAllSlots))
        return 1;
    const QDBusMessage created = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("com.morvek.TapiMonitor"), QStringLiteral("/"), QStringLiteral("com.morvek.TapiMonitor.Factory"),
        QStringLiteral("CreateTapiMonitor")));
    if (created.type() != QDBusMessage::ReplyMessage)
        return 1;
    const QString monitor = created.arguments().value(0).value<QDBusObjectPath>().path();
    QDBusMessage attach = QDBusMessage::createMethodCall(QStringLiteral("com.morvek.TapiMonitor"), monitor,
                                                         QStringLiteral("com.morvek.TapiMonitor._TapiMonitor"),
                                                         QStringLiteral("AttachCallBack"));
    attach.setArguments({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/CallBack")))});
    const QDBusMessage attached = bus.call(attach);
    if (attached.type() != QDBusMessage::ReplyMessage)
        return 1;
    std::printf("attached %s\n", qPrintable(attached.arguments().value(0).toString()));
    std::fflush(stdout);
    return app.exec();
}

#include "AutomationClient.moc"
