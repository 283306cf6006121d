// The program in German, as a user with a German desktop meets it: the real program, started with
// LANG=de_DE.UTF-8 on the demo calls under Xvfb, read through the accessibility tree on the
// session bus (AT-SPI), as a screen reader reads it: the call table's menus, the settings
// window's pages, and Qt's own buttons.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <optional>

namespace {

// An accessible object: the bus name of its program and its path.
struct Node
{
    // The bus name of the program that owns the object.
    QString service;
    // The object's path within that program.
    QDBusObjectPath path;
};

// Written as a D-Bus structure of string and object path, the (so) reference AT-SPI uses; the
// field order must not change.
QDBusArgument& operator<<(QDBusArgument& argument, const Node& node)
{
    argument.beginStructure();
    argument << node.service << node.path;
    argument.endStructure();
    return argument;
}

// Mirror of the writer; it must read the fields in the same order.
const QDBusArgument& operator>>(const QDBusArgument& argument, Node& node)
{
    argument.beginStructure();
    argument >> node.service >> node.path;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro has to stand at global scope, which is why the anonymous namespace is closed around
// it.
Q_DECLARE_METATYPE(Node)

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
// Bit index in the first 32-bit word of the state set that GetState returns.
constexpr int kStateShowing = 25; // ATSPI_STATE_SHOWING

// The accessibility bus, asked as an assistive program asks it.
class Accessibility
{
public:
    explicit Accessibility(QDBusConnection bus)
        : m_bus(std::move(bus))
    {}

    // Blocks until the reply or the timeout arrives; -1 means the D-Bus default. An error reply or
    // one without arguments yields an empty QVariant, so every caller treats "no answer" as an
    // empty result.
    QVariant call(const Node& node, const QString& interface, const QString& method, const QVariantList& args = {},
                  int timeout = -1)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
        message.setArguments(args);
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst();
    }

    QString name(const Node& node, int timeout = -1)
    {
        // The name is a D-Bus property, read through Properties.Get; the reply wraps it in a
        // variant.
        const QVariant value = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {kAccessible, QStringLiteral("Name")}, timeout);
        // On no answer the cast gives an empty QDBusVariant, so the name comes back empty.
        return qvariant_cast<QDBusVariant>(value).variant().toString();
    }

    QString role(const Node& node) { return call(node, kAccessible, QStringLiteral("GetRoleName")).toString(); }

    QList<Node> children(const Node& node)
    {
        QList<Node> list;
        // GetChildren answers with an array of (so) structures, read through the operator>> above;
        // this needs the registration made in initTestCase.
        const QVariant value = call(node, kAccessible, QStringLiteral("GetChildren"));
        if (value.canConvert<QDBusArgument>())
            qvariant_cast<QDBusArgument>(value) >> list;
        return list;
    }

    // The state set is an array of uint32 words, and bit 25 lies in the first one; an empty or
    // missing reply counts as not showing.
    bool showing(const Node& node)
    {
        QList<uint> states;
        const QVariant value = call(node, kAccessible, QStringLiteral("GetState"));
        if (value.canConvert<QDBusArgument>())
            qvariant_cast<QDBusArgument>(value) >> states;
        return !states.isEmpty() && (states.constFirst() & (1u << kStateShowing)) != 0;
    }

    QString keyBinding(const Node& node)
    {
        // Asks for the key binding of action 0; the tests below expect mnemonics in the form
        // "Alt+" and one character.
        return call(node, kAction, QStringLiteral("GetKeyBinding"), {0}).toString();
    }

    // Runs action 0, the object's default action; the reply is not read.
    void press(const Node& node) { call(node, kAction, QStringLiteral("DoAction"), {0}); }

    // The first object below the given one (itself included) with that role and name.
    std::optional<Node> find(const Node& from, const QString& role, const QString& name, int depth = 12)
    {
        // Depth-first, pre-order: the given object is tested before its children, and the first
        // match wins.
        const QString own = this->role(from);
        // The name is asked only when the role already matches, which saves one bus call per
        // object.
        if (own == role && this->name(from) == name)
            return from;
        // The walk stops at tables, so the call table's rows and cells are never crossed, and at
        // the depth limit.
        if (depth == 0 || own == QLatin1String("table"))
            return std::nullopt;
        for (const Node& child : children(from)) {
            if (auto found = find(child, role, name, depth - 1))
                return found;
        }
        return std::nullopt;
    }

    // Every object below the given one, with its role; a table gives its column headers only.
    void collect(const Node& from, QList<QPair<QString, Node>>& into, bool showingOnly = false, int depth = 14)
    {
        // Pre-order: each child is appended before its own subtree.
        for (const Node& child : children(from)) {
            const QString role = this->role(child);
            // Cells and row headers are skipped together with their subtrees, so a table
            // contributes only its column headers.
            if (role == QLatin1String("cell") || role == QLatin1String("row header"))
                continue;
            // With showingOnly, a hidden object is skipped together with everything below it.
            if (showingOnly && !showing(child))
                continue;
            into.append({role, child});
            // At depth 0 children are still appended but not descended into.
            if (depth > 0)
                collect(child, into, showingOnly, depth - 1);
        }
    }

    QStringList names(const Node& from, const QString& role)
    {
        // Collected without the showing filter, so texts on hidden tab pages are returned as well.
        QList<QPair<QString, Node>> all;
        collect(from, all);
        QStringList list;
        for (const auto& [own, node] : std::as_const(all)) {
            if (own == role)
                list << name(node);
        }
        return list;
    }

private:
    QDBusConnection m_bus;
};

QDBusConnection accessibilityBus()
{
    // The accessibility bus is separate from the session bus; its address is asked of the session
    // bus's org.a11y.Bus service.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QDBusConnection(QString());
    // The connection is registered under the name "a11y"; Accessibility keeps a copy of it.
    return QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), QStringLiteral("a11y"));
}

// The letters that Alt with a key reaches ("Alt+w" → "W").
QStringList duplicatesAmong(const QStringList& bindings)
{
    QSet<QString> seen;
    QStringList twice;
    // Only bindings that are exactly "Alt+" and one character count; the static expression is
    // compiled once.
    static const QRegularExpression alt(QStringLiteral("^Alt\\+(.)$"));
    for (const QString& binding : bindings) {
        const QRegularExpressionMatch match = alt.match(binding);
        if (!match.hasMatch())
            continue;
        // Upper-cased so "Alt+w" and "Alt+W" clash. Each repeat is listed again: {"Alt+d",
        // "Alt+D", "Ctrl+S"} gives ["D"], three uses of one letter give it twice.
        const QString key = match.captured(1).toUpper();
        if (seen.contains(key))
            twice << key;
        seen.insert(key);
    }
    return twice;
}

} // namespace

class TestGermanUnderX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void menusReadGerman();
    void settingsReadGermanWithoutClashingKeys();
    void qtsOwnButtonsReadGerman();
    void cleanupTestCase();

private:
    Node window(const QString& name);

    // The program under test, started in initTestCase and stopped in cleanupTestCase.
    QProcess m_monitor;
    std::unique_ptr<Accessibility> m_a11y;
    // The program's accessible root, found on the bus; window() looks among its children.
    Node m_app;
};

void TestGermanUnderX::initTestCase()
{
    // A missing DISPLAY fails the test outright, while a missing accessibility bus only skips it.
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "this test runs under Xvfb");
    if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        QSKIP("the accessibility bus (at-spi2-core) is not installed");
    // Registered before any GetChildren reply is read into QList<Node>.
    qDBusRegisterMetaType<Node>();
    qDBusRegisterMetaType<QList<Node>>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    // LC_ALL takes precedence over LANG, and LANGUAGE sets the order of message languages, so all
    // three point at German.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Makes Qt put its accessibility tree on the bus even when no assistive program has asked for
    // it.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_monitor.setProcessEnvironment(environment);
    // The program's error output goes to the test's own, so its warnings show up in the test log.
    m_monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program's path comes from a build definition; "--demo" starts it on the demo calls.
    m_monitor.start(QStringLiteral(MORVEK_MONITOR_PATH), {QStringLiteral("--demo")});
    QVERIFY(m_monitor.waitForStarted());

    const QDBusConnection bus = accessibilityBus();
    QVERIFY2(bus.isConnected(), "the session bus offers no accessibility bus");
    m_a11y = std::make_unique<Accessibility>(bus);
    // The program registers once its first window is up. Each is asked briefly: the bus's own
    // services (the registry) may not answer at all.
    QSet<QString> asked;
    // Run again and again by QTRY: unique bus names start with ':', and each is asked for its
    // root's name with a two-second limit, so a service that never answers cannot stall the
    // search.
    const auto findProgram = [&] {
        if (!m_app.service.isEmpty())
            return true;
        for (const QString& service : bus.interface()->registeredServiceNames().value()) {
            if (!service.startsWith(u':') || asked.contains(service))
                continue;
            const Node root{service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
            const QString name = m_a11y->name(root, 2000);
            // Only services that gave a name are remembered; silent ones are asked again in the
            // next round, since a program may register before its root can answer.
            if (!name.isEmpty())
                asked.insert(service); // a program that has said who it is
            // The root object's name is the application name, which does not depend on the
            // language.
            if (name == QLatin1String("MorvekTapiMonitor")) {
                m_app = root;
                return true;
            }
        }
        return false;
    };
    // Up to 60 seconds for the program to start and show its first window.
    QTRY_VERIFY_WITH_TIMEOUT(findProgram(), 60000);
}

// A top-level window of the program by its title (a frame or a dialog).
Node TestGermanUnderX::window(const QString& name)
{
    std::optional<Node> found;
    // Only the root's direct children are searched, the top-level windows, by exact title.
    const auto look = [&] {
        for (const Node& child : m_a11y->children(m_app)) {
            if (m_a11y->name(child) == name) {
                found = child;
                return true;
            }
        }
        return false;
    };
    // Up to 30 seconds for the window to appear; on timeout only a warning is printed, and the
    // empty Node returned makes the caller's service check fail.
    if (!QTest::qWaitFor(look, 30000))
        qWarning("no window named %s", qPrintable(name));
    return found.value_or(Node{});
}

void TestGermanUnderX::menusReadGerman()
{
    // The call table's title is the program's name, in every language.
    const Node table = window(QStringLiteral("Morvek TAPI Monitor"));
    QVERIFY(!table.service.isEmpty());
    // The menu bar has an empty name, so the search matches it by role alone.
    const std::optional<Node> bar = m_a11y->find(table, QStringLiteral("menu bar"), QString());
    QVERIFY(bar);
    QStringList titles;
    QStringList keys;
    QHash<QString, QStringList> entries;
    for (const Node& menu : m_a11y->children(*bar)) {
        const QString title = m_a11y->name(menu);
        titles << title;
        keys << m_a11y->keyBinding(menu);
        // Each menu title has one child, its popup, whose children are the entries; both levels
        // are read.
        for (const Node& popup : m_a11y->children(menu)) {
            for (const Node& item : m_a11y->children(popup))
                entries[title] << m_a11y->name(item);
        }
    }
    // The order is compared as well as the titles, since expected below is indexed by position.
    QCOMPARE(titles, (QStringList{QStringLiteral("Datei"), QStringLiteral("Layout"), QStringLiteral("Aktionen"),
                                  QStringLiteral("Ansicht"), QStringLiteral("Extras"), QStringLiteral("Hilfe")}));
    // Alt with one letter each: D, L, A, N, E, H.
    QCOMPARE(keys.size(), 6);
    for (const QString& key : std::as_const(keys))
        QVERIFY2(key.startsWith(QLatin1String("Alt+")), qPrintable(key));
    QVERIFY2(duplicatesAmong(keys).isEmpty(), qPrintable(keys.join(u' ')));

    // Accessible names come without ampersands. Entries are tested with contains, so a menu may
    // hold further entries.
    const QStringList expected[] = {
        {QStringLiteral("Drucken"), QStringLiteral("Exportieren"), QStringLiteral("Beenden")},
        {QStringLiteral("Spaltenreihenfolge"), QStringLiteral("Layout bearbeiten"), QStringLiteral("Layout speichern")},
        {QStringLiteral("Gegenstelle anrufen"), QStringLiteral("Anruf annehmen"), QStringLiteral("Auflegen"),
         QStringLiteral("Name der Gegenstelle bearbeiten"), QStringLiteral("Name der Nebenstelle bearbeiten")},
        {QStringLiteral("Anrufliste"), QStringLiteral("Anrufstatistik")},
        {QStringLiteral("TAPI-Geräte festlegen"), QStringLiteral("Allgemeine Einstellungen"),
         QStringLiteral("Protokollfenster anzeigen")},
        {QStringLiteral("Über"), QStringLiteral("Morvek-Website"), QStringLiteral("E-Mail an Morvek"),
         QStringLiteral("Hilfe anzeigen")},
    };
    // titles.size() was pinned to six by the comparison above, matching the six lists in expected.
    for (int menu = 0; menu < titles.size(); ++menu) {
        for (const QString& entry : expected[menu])
            QVERIFY2(entries.value(titles[menu]).contains(entry),
                     qPrintable(titles[menu] + QStringLiteral(": ") + entries.value(titles[menu]).join(u'|')));
    }

    // The toolbar's buttons and the call table's column headers.
    const QStringList buttons = m_a11y->names(table, QStringLiteral("push button"));
    for (const QString& tip : {QStringLiteral("Fenster schließen und beenden"), QStringLiteral("Tabelle drucken"),
                               QStringLiteral("Rückruf an die Gegenstelle")})
        QVERIFY2(buttons.contains(tip), qPrintable(buttons.join(u'|')));
    // names() reaches the column headers because collect skips the cells and row headers.
    const QStringList headers = m_a11y->names(table, QStringLiteral("column header"));
    for (const QString& header : {QStringLiteral("Ein/Aus"), QStringLiteral("Beginn"), QStringLiteral("Ende"),
                                  QStringLiteral("Nummer der Gegenstelle"), QStringLiteral("Name der Gegenstelle")})
        QVERIFY2(headers.contains(header), qPrintable(headers.join(u'|')));
    const QStringList labels = m_a11y->names(table, QStringLiteral("label"));
    // Any label containing "Leitung" will do; the rest of that label's text is left open.
    QVERIFY2(std::any_of(labels.cbegin(), labels.cend(),
                         [](const QString& label) { return label.contains(QLatin1String("Leitung")); }),
             qPrintable(labels.join(u'|')));
}

void TestGermanUnderX::settingsReadGermanWithoutClashingKeys()
{
    const Node table = window(QStringLiteral("Morvek TAPI Monitor"));
    const std::optional<Node> entry =
        m_a11y->find(table, QStringLiteral("menu item"), QStringLiteral("Allgemeine Einstellungen"));
    QVERIFY(entry);
    // Pressing the menu entry opens the dialog; window() then polls until it is registered.
    m_a11y->press(*entry);
    const Node dialog = window(QStringLiteral("Allgemeine Einstellungen"));
    QVERIFY(!dialog.service.isEmpty());

    // These lists span all pages, including hidden ones, because names() does not filter on
    // showing.
    const QStringList checks = m_a11y->names(dialog, QStringLiteral("check box"));
    const QStringList labels = m_a11y->names(dialog, QStringLiteral("label"));
    const QStringList tabs = m_a11y->names(dialog, QStringLiteral("page tab"));
    QCOMPARE(tabs, (QStringList{QStringLiteral("Allgemein"), QStringLiteral("Leitungen und Server"),
                                QStringLiteral("Desktop"), QStringLiteral("MQTT-Broker")}));
    for (const QString& check :
         {QStringLiteral("Netzwerkmodus verwenden"), QStringLiteral("Anrufe in Datei speichern"),
          QStringLiteral("In den Infobereich minimieren"), QStringLiteral("Verpasste Anrufe markieren"),
          QStringLiteral("Anrufliste anbieten"), QStringLiteral("Die Anrufaktionen der Regeln ausführen"),
          QStringLiteral("Anrufe von Nummern der Sperrliste nicht melden")})
        QVERIFY2(checks.contains(check), qPrintable(checks.join(u'|')));
    for (const QString& label :
         {QStringLiteral("Ziffer für die Amtsholung"), QStringLiteral("Höchste Stellenzahl einer Nebenstelle"),
          QStringLiteral("Leitungsanbieter"), QStringLiteral("Passwort")})
        QVERIFY2(labels.contains(label), qPrintable(labels.join(u'|')));
    const QStringList buttons = m_a11y->names(dialog, QStringLiteral("push button"));
    QVERIFY(buttons.contains(QStringLiteral("OK")));
    QVERIFY(buttons.contains(QStringLiteral("Abbrechen")));

    // Page by page: the keys that Alt reaches on what is shown (the page, the tabs, OK and
    // Cancel) are each taken once.
    for (const QString& tab : tabs) {
        const std::optional<Node> page = m_a11y->find(dialog, QStringLiteral("page tab"), tab);
        QVERIFY(page);
        // Pressing a page tab makes its page current; the objects that show change only after Qt
        // has handled the action.
        m_a11y->press(*page);
        QList<QPair<QString, Node>> shown;
        // Each try collects the showing objects afresh, so shown holds the latest snapshot once
        // the pressed tab reports showing.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     shown.clear();
                                     m_a11y->collect(dialog, shown, true);
                                     for (const auto& [role, node] : std::as_const(shown)) {
                                         if (role == QLatin1String("page tab") && m_a11y->name(node) == tab)
                                             return m_a11y->showing(node);
                                     }
                                     return false;
                                 }()),
                                 10000);
        QStringList bindings;
        for (const auto& [role, node] : std::as_const(shown)) {
            // The tab list answers with the key of its current tab, which would count that tab's
            // letter twice.
            if (role != QLatin1String("page tab list")) // it answers with its current tab's key
                bindings << m_a11y->keyBinding(node);
        }
        // Objects without a key binding answer with an empty string and are removed before
        // counting.
        bindings.removeAll(QString());
        // The four tabs alone give four keys, so at least one more must come from the page or its
        // buttons.
        QVERIFY2(bindings.size() >= 5, qPrintable(tab + QStringLiteral(": ") + bindings.join(u' ')));
        QVERIFY2(duplicatesAmong(bindings).isEmpty(), qPrintable(tab + QStringLiteral(": ") + bindings.join(u' ')));
    }
    const std::optional<Node> cancel = m_a11y->find(dialog, QStringLiteral("push button"), QStringLiteral("Abbrechen"));
    QVERIFY(cancel);
    // Cancel closes the dialog, so the next test starts from the call table alone.
    m_a11y->press(*cancel);
}

void TestGermanUnderX::qtsOwnButtonsReadGerman()
{
    // The manual's window closes with Qt's standard button, which Qt's own catalogue names.
    const Node table = window(QStringLiteral("Morvek TAPI Monitor"));
    const std::optional<Node> entry =
        m_a11y->find(table, QStringLiteral("menu item"), QStringLiteral("Hilfe anzeigen"));
    QVERIFY(entry);
    m_a11y->press(*entry);
    // The title joins the program's name and "Hilfe" with an en dash.
    const Node help = window(QStringLiteral("Morvek TAPI Monitor – Hilfe"));
    QVERIFY(!help.service.isEmpty());
    const QStringList buttons = m_a11y->names(help, QStringLiteral("push button"));
    // "Schließen" comes from Qt's own German catalogue, not the program's.
    QVERIFY2(buttons.contains(QStringLiteral("Schließen")), qPrintable(buttons.join(u'|')));
}

void TestGermanUnderX::cleanupTestCase()
{
    // Nothing to stop when the program never started or has already exited.
    if (m_monitor.state() == QProcess::NotRunning)
        return;
    m_monitor.terminate(); // the stop sequence, as at the end of a session
    // The program gets 30 seconds to end after terminate, then it is killed.
    if (!m_monitor.waitForFinished(30000))
        m_monitor.kill();
}

// The test itself shows no windows: it reads the other program over D-Bus, so no GUI application
// object is needed.
QTEST_GUILESS_MAIN(TestGermanUnderX)
#include "TestGermanUnderX.moc"
