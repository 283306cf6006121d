// A stand-in for a desktop's notification service (org.freedesktop.Notifications) on the session
// bus. It prints "ready" once it owns the name, then one JSON line for every call it is asked
// (GetCapabilities, Notify, CloseNotification), and takes commands on standard input, one a line:
//   invoke ID KEY    the user chose an action (ActionInvoked)
//   dismiss ID       the user closed the bubble (NotificationClosed, reason 2)
// Options: --capabilities a,b,c (default: actions,body,body-markup,persistence); --hang: answers
// nothing at all, as a service that hangs.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

// Exported at /org/freedesktop/Notifications with every slot and signal; QDBusContext lets a slot
// reach the message it is answering, which hang() needs to hold back the reply.
class NotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // capabilities is what GetCapabilities returns, empty entries already dropped by main; hang
    // holds back the replies of GetCapabilities, Notify and CloseNotification, while
    // GetServerInformation still answers.
    NotificationServer(QStringList capabilities, bool hang)
        : m_capabilities(std::move(capabilities))
        , m_hang(hang)
    {}

    // Lines of any other shape are ignored without output, and an ID that is not a number becomes
    // 0 through toUInt; invoke does not check that the ID is open.
    void command(const QString& line)
    {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 3 && words[0] == QLatin1String("invoke")) {
            const uint id = words[1].toUInt();
            Q_EMIT ActionInvoked(id, words[2]);
        } else if (words.size() == 2 && words[0] == QLatin1String("dismiss")) {
            const uint id = words[1].toUInt();
            // Removed first so that a later CloseNotification of this ID is still recorded but
            // sends no second NotificationClosed.
            m_open.remove(id);
            Q_EMIT NotificationClosed(id, 2);
        }
    }

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        record({{QStringLiteral("call"), QStringLiteral("GetCapabilities")}});
        hang();
        return m_capabilities;
    }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        // Each hint becomes a JSON bool or string, and any other type its toInt value, so numeric
        // hints print as numbers and types with no number print as 0.
        QJsonObject shownHints;
        for (auto it = hints.cbegin(); it != hints.cend(); ++it) {
            const QVariant& value = it.value();
            if (value.typeId() == QMetaType::Bool)
                shownHints.insert(it.key(), value.toBool());
            else if (value.typeId() == QMetaType::QString)
                shownHints.insert(it.key(), value.toString());
            else
                shownHints.insert(it.key(), value.toInt());
        }
        // A nonzero replacesId is returned as it is, open or not; otherwise IDs count up from 1,
        // so the first new bubble gets 1 and the next 2.
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        m_open.insert(id);
        // Printed before hang(), so a test sees the call even when its reply never comes.
        record({{QStringLiteral("call"), QStringLiteral("Notify")},
                {QStringLiteral("id"), qint64(id)},
                {QStringLiteral("app_name"), appName},
                {QStringLiteral("replaces_id"), qint64(replacesId)},
                {QStringLiteral("app_icon"), appIcon},
                {QStringLiteral("summary"), summary},
                {QStringLiteral("body"), body},
                {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                {QStringLiteral("hints"), shownHints},
                {QStringLiteral("expire_timeout"), expireTimeout}});
        hang();
        return id;
    }

    void CloseNotification(uint id)
    {
        record({{QStringLiteral("call"), QStringLiteral("CloseNotification")}, {QStringLiteral("id"), qint64(id)}});
        hang();
        // Reason 3 goes out only for an ID still open, so closing an unknown or dismissed ID
        // signals nothing; with --hang the signal is still sent although the reply is held.
        if (m_open.remove(id))
            Q_EMIT NotificationClosed(id, 3);
    }

    // Neither recorded nor held back; the three non-const reference parameters become extra output
    // arguments of the D-Bus reply.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("Morvek tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification double");
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    void record(const QJsonObject& call)
    {
        // Compact keeps each call on one line, and Qt::endl flushes so a reading test gets it at
        // once.
        QTextStream(stdout) << QJsonDocument(call).toJson(QJsonDocument::Compact) << Qt::endl;
    }
    void hang()
    {
        // Taken as answered later, which never comes.
        if (m_hang)
            setDelayedReply(true);
    }

    QStringList m_capabilities;
    bool m_hang;
    // Last ID handed out; 0 means none yet, so the first is 1.
    uint m_lastId = 0;
    // IDs shown and not yet dismissed or closed; it decides whether CloseNotification signals.
    QSet<uint> m_open;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
                             QStringLiteral("persistence")};
    bool hang = false;
    const QStringList arguments = QCoreApplication::arguments();
    // Unknown arguments are skipped, a trailing --capabilities with no list after it is ignored,
    // and a later --capabilities replaces an earlier one.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--hang"))
            hang = true;
        else if (arguments[i] == QLatin1String("--capabilities") && i + 1 < arguments.size())
            capabilities = arguments[++i].split(u',', Qt::SkipEmptyParts);
    }
    NotificationServer server(capabilities, hang);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is claimed, so a client that sees the name can call
    // it at once.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        QTextStream(stderr) << "cannot own org.freedesktop.Notifications\n";
        return 1;
    }
    // Standard input is watched through the event loop so D-Bus calls keep being answered while
    // commands are awaited.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &server, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // 0 is end of input and a negative count a read error; both end the server, and the
        // notifier is disabled first so it stops firing on the spent descriptor.
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit(); // the test has gone
            return;
        }
        pending.append(buffer, got);
        // Each complete line is handled and removed with its newline, and a partial tail waits for
        // the next read: "dismiss 4\ninv" runs dismiss 4 and keeps "inv".
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            server.command(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    // Printed only once the name is owned, so a test that waits for it can call the service.
    QTextStream(stdout) << "ready" << Qt::endl;
    return QCoreApplication::exec();
}

#include "NotificationServer.moc"
