// morvek-line: drives the simulated lines of a running monitor over the session bus, as the
// telephone and the exchange behind them would.
#include "SimScenario.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QTextStream>

namespace {

// The service, object path and interface a running monitor registers; call() checks that the
// service has an owner before sending.
const QString kService = QStringLiteral("com.morvek.TapiMonitor");
const QString kPath = QStringLiteral("/SimLines");
const QString kInterface = QStringLiteral("com.morvek.TapiMonitor.SimLines");

// Printed to stderr after a problem, or to stdout for --help.
const char* const kUsage =
    "Usage: morvek-line COMMAND [ARGUMENTS]\n"
    "Drives the simulated lines of the running monitor.\n"
    "\n"
    "  list                               the lines: index, name, caller ID, open\n"
    "  offer LINE                         a call arrives on LINE; prints its handle\n"
    "  seize LINE                         the handset on LINE is lifted (a dial tone); prints the handle\n"
    "  dialout LINE NUMBER                the handset on LINE dials NUMBER; prints the handle\n"
    "  callerid HANDLE NUMBER [NAME] [RESULT]  reports the calling party\n"
    "  calledid HANDLE NUMBER [NAME] [RESULT]  reports the called party\n"
    "  state HANDLE STATE [CODE]          the call changes state (ring, connected, disconnected, ...)\n"
    "  linestate LINE STATE [CODE]        activated, deactivated or error\n"
    "  hook LINE on|off                   the handset is put down or lifted\n"
    "  fail caps|open|dial LINE CODE      makes an operation fail with CODE (0: works again)\n"
    "  play FILE                          plays a scenario file\n";

// The function-local static streams are made on first use and shared by every later write.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Usage errors exit with 2, the same status call() returns when the monitor answers InvalidArgs.
int usage(const QString& problem)
{
    err() << problem << "\n\n" << kUsage;
    return 2;
}

// value receives QString::toInt's result even on failure, where it is 0, so callers must test the
// returned bool.
bool toInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Returns main's exit status: 0 on success, 2 for an InvalidArgs reply, and 1 for no bus, no
// monitor or any other error reply. result is set only when the reply carries at least one
// argument, otherwise it stays invalid.
int call(const QString& method, const QVariantList& arguments, QVariant* result = nullptr)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err() << "There is no session bus: " << bus.lastError().message() << '\n';
        return 1;
    }
    if (!bus.interface()->isServiceRegistered(kService)) {
        err() << "No monitor is running on this session bus (nobody owns " << kService << ").\n";
        return 1;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // This blocks for at most 10000 ms. A timeout comes back as an error message and so exits with
    // 1.
    const QDBusMessage reply = bus.call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        err() << reply.errorMessage() << '\n';
        return reply.errorName() == QDBusError::errorString(QDBusError::InvalidArgs) ? 2 : 1;
    }
    if (result && !reply.arguments().isEmpty())
        *result = reply.arguments().constFirst();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so args[0] is the command.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err() << kUsage;
        return 2;
    }
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        out() << kUsage;
        return 0;
    }
    // Only the command is matched without case; the arguments keep theirs.
    const QString command = args[0].toLower();
    // Each branch demands its own argument count. A known command with the wrong count falls
    // through to the final usage message.
    const qsizetype count = args.size() - 1;
    // a holds the line or handle and b the optional code, which stays 0 when omitted.
    int a = 0;
    int b = 0;

    if (command == QLatin1String("list") && count == 0) {
        QVariant lines;
        // If the call fails, lines stays invalid and toStringList gives an empty list, so only the
        // error on stderr is printed.
        const int result = call(QStringLiteral("List"), {}, &lines);
        for (const QString& line : lines.toStringList())
            out() << line << '\n';
        return result;
    }
    if (command == QLatin1String("offer") && count == 1) {
        if (!toInt(args[1], a))
            return usage(QStringLiteral("\"%1\" is no line number").arg(args[1]));
        QVariant handle;
        // The handle is printed only on success; on failure call() has already written the error.
        const int result = call(QStringLiteral("Offer"), {a}, &handle);
        if (result == 0)
            out() << handle.toInt() << '\n';
        return result;
    }
    if (command == QLatin1String("seize") && count == 1) {
        if (!toInt(args[1], a))
            return usage(QStringLiteral("\"%1\" is no line number").arg(args[1]));
        QVariant handle;
        const int result = call(QStringLiteral("Seize"), {a}, &handle);
        if (result == 0)
            out() << handle.toInt() << '\n';
        return result;
    }
    if (command == QLatin1String("dialout") && count == 2) {
        if (!toInt(args[1], a))
            return usage(QStringLiteral("\"%1\" is no line number").arg(args[1]));
        QVariant handle;
        const int result = call(QStringLiteral("DialOut"), {a, args[2]}, &handle);
        if (result == 0)
            out() << handle.toInt() << '\n';
        return result;
    }
    // Both commands share one layout. For example, "callerid 7 555" sends {7, "555", "", 0},
    // because args.value(3) is empty without NAME and code stays 0 without RESULT.
    if ((command == QLatin1String("callerid") || command == QLatin1String("calledid")) && count >= 2 && count <= 4) {
        if (!toInt(args[1], a))
            return usage(QStringLiteral("\"%1\" is no call handle").arg(args[1]));
        int code = 0;
        if (count == 4 && !toInt(args[4], code))
            return usage(QStringLiteral("\"%1\" is no result code").arg(args[4]));
        const QString method =
            command == QLatin1String("callerid") ? QStringLiteral("CallerId") : QStringLiteral("CalledId");
        return call(method, {a, args[2], args.value(3), code});
    }
    if (command == QLatin1String("state") && (count == 2 || count == 3)) {
        if (!toInt(args[1], a))
            return usage(QStringLiteral("\"%1\" is no call handle").arg(args[1]));
        // StateFromText accepts a number or a state name, and a negative result means it was
        // neither.
        const int state = SimScenario::StateFromText(args[2]);
        if (state < 0)
            return usage(QStringLiteral("\"%1\" is no call state; use a number or one of: %2")
                             .arg(args[2], SimScenario::StateNames().join(QLatin1String(", "))));
        if (count == 3 && !toInt(args[3], b))
            return usage(QStringLiteral("\"%1\" is no code").arg(args[3]));
        return call(QStringLiteral("State"), {a, state, b});
    }
    if (command == QLatin1String("linestate") && (count == 2 || count == 3)) {
        if (!toInt(args[1], a))
            return usage(QStringLiteral("\"%1\" is no line number").arg(args[1]));
        // The three names map to 0, 1 and 2; any other integer is passed on unchecked.
        const QString name = args[2].toLower();
        int state = 0;
        if (name == QLatin1String("activated"))
            state = 0;
        else if (name == QLatin1String("deactivated"))
            state = 1;
        else if (name == QLatin1String("error"))
            state = 2;
        else if (!toInt(name, state))
            return usage(QStringLiteral("\"%1\" is no line state (activated, deactivated, error)").arg(args[2]));
        if (count == 3 && !toInt(args[3], b))
            return usage(QStringLiteral("\"%1\" is no code").arg(args[3]));
        return call(QStringLiteral("LineState"), {a, state, b});
    }
    if (command == QLatin1String("hook") && count == 2) {
        const QString position = args[2].toLower();
        // A bad line and a bad position give the same message.
        if (!toInt(args[1], a) || (position != QLatin1String("on") && position != QLatin1String("off")))
            return usage(QStringLiteral("use: hook LINE on|off"));
        // "on" sends true and "off" sends false.
        return call(QStringLiteral("Hook"), {a, position == QLatin1String("on")});
    }
    if (command == QLatin1String("fail") && count == 3) {
        // The operation name is sent as text and not checked here; only LINE and CODE must be
        // integers.
        if (!toInt(args[2], a) || !toInt(args[3], b))
            return usage(QStringLiteral("use: fail caps|open|dial LINE CODE"));
        return call(QStringLiteral("Fail"), {args[1], a, b});
    }
    if (command == QLatin1String("play") && count == 1) {
        QFile file(args[1]);
        if (!file.open(QIODevice::ReadOnly)) {
            err() << "Cannot read " << args[1] << ": " << file.errorString() << '\n';
            return 1;
        }
        // The whole file is sent as one UTF-8 string, and this tool does no parsing of the
        // scenario.
        return call(QStringLiteral("Play"), {QString::fromUtf8(file.readAll())});
    }
    // Both unknown commands and wrong argument counts end here, and the message echoes every
    // argument.
    return usage(QStringLiteral("Unknown command or wrong number of arguments: %1").arg(args.join(u' ')));
}
