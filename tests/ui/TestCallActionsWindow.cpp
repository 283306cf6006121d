// The window of the call actions' rules, driven as a user drives it: from the settings window's
// button, adding, changing and removing rules, what Save writes, and what it refuses.
#include "CallActionRules.h"
#include "TestSupport.h"
#include "clsSettings.h"
#include "frmCallActions.h"
#include "frmSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The whole file, or empty when it cannot be opened, so a missing file and an empty one compare
// the same.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders, then replaces the whole file; a failed QVERIFY here fails the
// current test but returns only from this helper.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Finds a child by objectName; when no such child exists it logs a warning naming it and returns
// null.
template <typename Widget = QWidget> Widget* field(QWidget* window, const char* name)
{
    auto* widget = window->findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qWarning("no field %s", name);
    return widget;
}

// Clicks only a button that exists and is enabled, as a user could; otherwise the check fails.
void click(QWidget* window, const char* name)
{
    auto* button = field<QAbstractButton>(window, name);
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Selects by item data, e.g. int(Event::Missed), not by shown text; data not present gives
// findData -1, which leaves no item selected.
void choose(QWidget* window, const char* name, int data)
{
    auto* box = field<QComboBox>(window, name);
    QVERIFY(box && box->isEnabled());
    box->setCurrentIndex(box->findData(data));
}

// A line edit gets keystrokes over its selected text, so typing replaces what was there and emits
// the signals real typing does; a multi-line edit gets its text set directly.
void type(QWidget* window, const char* name, const QString& text)
{
    if (auto* line = field<QLineEdit>(window, name)) {
        QVERIFY(line->isEnabled());
        line->selectAll();
        QTest::keyClicks(line, text);
        return;
    }
    auto* edit = field<QPlainTextEdit>(window, name);
    QVERIFY(edit && edit->isEnabled());
    edit->setPlainText(text);
}

using Event = CallActionRule::Event;
using Direction = CallActionRule::Direction;
using Kind = CallActionRule::Kind;

} // namespace

// init gives each test its own isolated process with settings and creates the folder of the
// default rules file; cleanup deletes the remaining top-level windows before that process is
// reset.
class TestCallActionsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void settingsWindowHasTheGroup();
    void addAndSave();
    void editAndRemoveExisting();
    void ruleWithoutProgramIsRefused();
    void damagedFileIsSaid();

private:
    std::unique_ptr<IsolatedProcess> m_process;
};

void TestCallActionsWindow::init()
{
    m_process = std::make_unique<IsolatedProcess>();
    m_process->makeSettings();
    QDir().mkpath(QFileInfo(CallActionRules::DefaultFile()).absolutePath());
}

void TestCallActionsWindow::cleanup()
{
    // Also catches windows a test left open, e.g. the settings window when a check failed before
    // OK.
    for (QWidget* window : QApplication::topLevelWidgets())
        delete window;
    m_process.reset();
}

void TestCallActionsWindow::settingsWindowHasTheGroup()
{
    auto* settings = frmSettings::Open(nullptr, nullptr);
    QPointer<frmSettings> alive(settings);
    // Defaults: call actions on, a time limit of 30 and 4 at once.
    QVERIFY(field<QCheckBox>(settings, "chkCallActions")->isChecked());
    QCOMPARE(field<QLineEdit>(settings, "txtActionTimeLimit")->text(), QStringLiteral("30"));
    QCOMPARE(field<QLineEdit>(settings, "txtActionsAtOnce")->text(), QStringLiteral("4"));
    field<QLineEdit>(settings, "txtActionTimeLimit")->setText(QStringLiteral("5"));
    field<QLineEdit>(settings, "txtActionsAtOnce")->setText(QStringLiteral("2"));
    // Their limits go with them; their rules can be edited while they are off.
    click(settings, "chkCallActions");
    QVERIFY(!field<QCheckBox>(settings, "chkCallActions")->isChecked());
    QVERIFY(!field(settings, "txtActionTimeLimit")->isEnabled());
    QVERIFY(!field(settings, "txtActionsAtOnce")->isEnabled());

    // The rules' window from the group's button, over the settings window.
    click(settings, "cmdCallActionRules");
    // The rules window is a child of the settings window and is found by its type; cancelling it
    // writes no file.
    auto* rules = settings->findChild<frmCallActions*>();
    QVERIFY(rules);
    QVERIFY(rules->isVisible());
    QCOMPARE(rules->RulesFile(), CallActionRules::DefaultFile());
    QCOMPARE(QFileInfo(rules->RulesFile()).absolutePath(), QFileInfo(mvkghlp::StoreFile()).absolutePath());
    click(rules, "cmdCancel");
    QVERIFY(!QFileInfo::exists(CallActionRules::DefaultFile()));

    // OK stores the settings and closes; the QPointer turns null once the window is deleted, which
    // QTRY_VERIFY waits for. The edited limits are stored even though the group was switched off.
    click(settings, "OK");
    QTRY_VERIFY(!alive);
    const clsSettings& stored = *modGlobals::Settings();
    QCOMPARE(stored.CallActions(), false);
    QCOMPARE(stored.ActionTimeLimit(), 5);
    QCOMPARE(stored.ActionsAtOnce(), 2);
}

void TestCallActionsWindow::addAndSave()
{
    frmCallActions window;
    window.Load();
    window.show();
    QCOMPARE(field<QListWidget>(&window, "lstRules")->count(), 0);
    // With no rule selected, the editing fields are disabled.
    QVERIFY(!field<QLineEdit>(&window, "txtProgram")->isEnabled());
    QVERIFY(field<QLabel>(&window, "lblPlaceholders")->text().contains(QLatin1String("{number}, {name}, {line}")));

    click(&window, "cmdAddRule");
    choose(&window, "cboEvent", int(Event::Missed));
    choose(&window, "cboDirection", int(Direction::Incoming));
    type(&window, "txtLine", QStringLiteral("Desk 2"));
    type(&window, "txtProgram", QStringLiteral("/usr/local/bin/missed-call"));
    // One argument per line: trailing empty lines are dropped, and the rest are kept as typed,
    // braces, $() and quotes included, as missed.arguments below expects.
    type(&window, "txtArguments", QStringLiteral("{number}\n$(name) \"{name}\"\n\n"));
    QVERIFY(!field<QLineEdit>(&window, "txtUrl")->isEnabled());

    click(&window, "cmdAddRule");
    // Switching the kind to Url disables the program field and enables the address field.
    choose(&window, "cboKind", int(Kind::Url));
    QVERIFY(!field<QLineEdit>(&window, "txtProgram")->isEnabled());
    type(&window, "txtUrl", QStringLiteral("https://crm.example.com/search?phone={number}"));
    QCOMPARE(field<QListWidget>(&window, "lstRules")->count(), 2);
    // A list item sums up event, direction, line and program.
    QCOMPARE(field<QListWidget>(&window, "lstRules")->item(0)->text(),
             QStringLiteral("Missed, incoming, line Desk 2: run /usr/local/bin/missed-call"));

    click(&window, "cmdSave");
    // A Save that succeeds closes the window.
    QVERIFY(!window.isVisible());
    const CallActionRules::Reading reading = CallActionRules::Parse(fileContent(CallActionRules::DefaultFile()));
    QVERIFY(reading.damaged.isEmpty());
    QVERIFY(reading.skipped.isEmpty());
    QCOMPARE(reading.rules.size(), 2);
    // Fields left unset keep CallActionRule's defaults on both sides; crm differs from a default
    // rule only in its kind and url.
    CallActionRule missed;
    missed.event = Event::Missed;
    missed.direction = Direction::Incoming;
    missed.line = QStringLiteral("Desk 2");
    missed.program = QStringLiteral("/usr/local/bin/missed-call");
    missed.arguments = QStringList{QStringLiteral("{number}"), QStringLiteral("$(name) \"{name}\"")};
    QCOMPARE(reading.rules[0], missed);
    CallActionRule crm;
    crm.kind = Kind::Url;
    crm.url = QStringLiteral("https://crm.example.com/search?phone={number}");
    QCOMPARE(reading.rules[1], crm);
    // Written whole: no temporary file left beside it.
    QCOMPARE(QDir(QFileInfo(CallActionRules::DefaultFile()).absolutePath())
                 .entryList({QStringLiteral("CallActions*")}, QDir::Files),
             QStringList{QStringLiteral("CallActions.json")});
}

void TestCallActionsWindow::editAndRemoveExisting()
{
    CallActionRule first;
    first.program = QStringLiteral("notify-send");
    first.arguments = QStringList{QStringLiteral("Call from {name}")};
    CallActionRule second;
    second.event = Event::Ended;
    second.kind = Kind::Url;
    second.url = QStringLiteral("https://example.com/{id}");
    // Written straight through CallActionRules, so the window meets a file it did not write; on
    // load the first rule is selected.
    CallActionRules::Write(CallActionRules::DefaultFile(), {first, second});

    frmCallActions window;
    window.Load();
    window.show();
    auto* list = field<QListWidget>(&window, "lstRules");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(field<QLineEdit>(&window, "txtProgram")->text(), QStringLiteral("notify-send"));
    QCOMPARE(field<QPlainTextEdit>(&window, "txtArguments")->toPlainText(), QStringLiteral("Call from {name}"));

    // The first goes, the second is changed.
    click(&window, "cmdRemoveRule");
    // Removing the selected rule selects the one that remains, whose fields the window then shows.
    QCOMPARE(list->count(), 1);
    QCOMPARE(field<QLineEdit>(&window, "txtUrl")->text(), QStringLiteral("https://example.com/{id}"));
    choose(&window, "cboEvent", int(Event::Connected));
    choose(&window, "cboDirection", int(Direction::Outgoing));
    click(&window, "cmdSave");

    // The expected rule is the second with exactly these two changes.
    second.event = Event::Connected;
    second.direction = Direction::Outgoing;
    QCOMPARE(CallActionRules::Parse(fileContent(CallActionRules::DefaultFile())).rules, QList<CallActionRule>{second});
}

void TestCallActionsWindow::ruleWithoutProgramIsRefused()
{
    // A new rule defaults to running a program, so the one added below, left empty, has nothing to
    // run.
    CallActionRule kept;
    kept.program = QStringLiteral("true");
    CallActionRules::Write(CallActionRules::DefaultFile(), {kept});
    const QByteArray before = fileContent(CallActionRules::DefaultFile());

    frmCallActions window;
    window.Load();
    window.show();
    click(&window, "cmdAddRule");
    click(&window, "cmdSave");
    QVERIFY(window.isVisible());
    // The refusal names the rule by its position counted from 1 and selects it (row 1), and the
    // file stays byte for byte as before.
    QCOMPARE(field<QLabel>(&window, "lblRefusal")->text(), QStringLiteral("Rule 2 names no program."));
    QCOMPARE(field<QListWidget>(&window, "lstRules")->currentRow(), 1);
    QCOMPARE(fileContent(CallActionRules::DefaultFile()), before);

    choose(&window, "cboKind", int(Kind::Url));
    click(&window, "cmdSave");
    // After the kind is switched, the refusal names the missing address instead.
    QCOMPARE(field<QLabel>(&window, "lblRefusal")->text(), QStringLiteral("Rule 2 names no address."));
    type(&window, "txtUrl", QStringLiteral("https://example.com/"));
    click(&window, "cmdSave");
    QVERIFY(!window.isVisible());
    // Once the new rule is valid, both the kept rule and the new one are written.
    QCOMPARE(CallActionRules::Parse(fileContent(CallActionRules::DefaultFile())).rules.size(), 2);
}

void TestCallActionsWindow::damagedFileIsSaid()
{
    // Truncated JSON: the window loads no rules and says the file does not read; only Save would
    // overwrite it.
    writeFile(CallActionRules::DefaultFile(), "{\"rules\": [ {\"event\": ");
    frmCallActions window;
    window.Load();
    window.show();
    QCOMPARE(field<QListWidget>(&window, "lstRules")->count(), 0);
    const QString note = field<QLabel>(&window, "lblFile")->text();
    QVERIFY2(note.contains(QLatin1String("does not read")) && note.endsWith(QLatin1String("Saving replaces it.")),
             qPrintable(note));
    // Cancel leaves it for the user to mend.
    window.reject();
    // Byte for byte the damaged text written at the start.
    QCOMPARE(fileContent(CallActionRules::DefaultFile()), QByteArray("{\"rules\": [ {\"event\": "));
}

QTEST_MAIN(TestCallActionsWindow)
#include "TestCallActionsWindow.moc"
