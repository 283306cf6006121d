// The settings window driven as a user drives it, on a netbook's low screen: which fields are open
// for which network role, what OK stores (in what order) and what it refuses aloud, what Cancel
// leaves alone, the file pickers, and where a SIP password goes. A restart is seen through the
// restart hook, never made.
#include "Admission.h"
#include "BlockList.h"
#include "LineProviders.h"
#include "MonitorForWindows.h"
#include "SipPhone.h"
#include "SipSettings.h"
#include "TestSupport.h"
#include "clsCommonDialog.h"
#include "clsSettings.h"
#include "frmBlockList.h"
#include "frmSettings.h"
#include "modGlobals.h"
#include "modMain.h"
#include "mvkghlp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Reads the whole settings store file as raw bytes so a test can compare it before and after an
// action; a file that cannot be opened reads as an empty array, so two failed reads still compare
// equal.
QByteArray storeContent()
{
    QFile file(mvkghlp::StoreFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test function builds its own fixture, so every test starts from fresh settings with its own
// restart count and write list; the destructor clears every hook the fixture or a test installed
// and deletes a dialog that is still alive.
struct SettingsFixture
{
    // Restarts are only counted through the hook, never made. The write watcher keeps just the
    // second argument, the setter's name, so `writes` lists the setters called, in the order they
    // were called.
    SettingsFixture()
    {
        process.makeSettings();
        Admission::InstallSettingRules();                 // as the program does at its start
        SipSettings::Passwords::SetKeyringEnabled(false); // as on a desktop without a keyring
        modMain::SetRestartHook([this] { ++restarts; });
        mvkghlp::SetWriteWatcher([this](const QString&, const QString& name) { writes << name; });
    }
    ~SettingsFixture()
    {
        // The hooks capture `this`, so they are cleared before the fixture goes away; the
        // common-dialog hook set by the browse test is cleared here as well.
        mvkghlp::SetWriteWatcher({});
        modMain::SetRestartHook({});
        clsCommonDialog::SetHook({});
        // `data()` is null when the window has already been destroyed, and deleting a null pointer
        // does nothing.
        delete dialog.data();
        // Undoes the constructor's switch, turning the keyring back on.
        SipSettings::Passwords::SetKeyringEnabled(true);
    }
    // Returns the live window, or a new one from `frmSettings::Open` when there is none. Tests
    // keep a `QPointer` to it to see when it is deleted.
    frmSettings& open()
    {
        // A window that is still allocated but hidden counts as gone, so reopening after OK builds
        // a new window that loads the stored values.
        if (!dialog || !dialog->isVisible()) // a closed one is on its way out
            dialog = frmSettings::Open(nullptr, &program);
        return *dialog;
    }
    // Finds a widget by object name anywhere under the dialog, including inside tab pages and
    // scroll areas. `open()` must have been called first. A wrong name stops the whole run through
    // `qFatal` rather than failing later on a null pointer.
    template <typename T = QWidget> T* field(const QString& name)
    {
        T* widget = dialog->findChild<T*>(name);
        if (!widget)
            qFatal("no field %s", qPrintable(name));
        return widget;
    }
    // Clears and fills a line edit the way a user would: focus, select all, Delete, then one key
    // event per character, so validators can refuse single keystrokes. For example, "12a" in the
    // port leaves "12". A disabled box takes none of the keys.
    void type(const QString& name, const QString& text)
    {
        auto* box = field<QLineEdit>(name);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // `click()` emits the button's own signals as a real click would. It toggles a checkbox and
    // triggers OK or Cancel through `QAbstractButton`.
    void press(const QString& name) { field<QAbstractButton>(name)->click(); }
    // This is the global settings object the dialog stores into, so reads here after OK show what
    // was stored.
    clsSettings& settings() { return *modGlobals::Settings(); }

    // Declared before `program`, so it is constructed before it and destroyed after it. The
    // constructor body, including `makeSettings()`, runs only after all members exist.
    IsolatedProcess process;
    // Tests expect 1 after an accepted OK, including an OK with nothing changed, and 0 after
    // Cancel or a refusal.
    int restarts = 0;
    MonitorForWindows program; // restarts as the program does, through the restart hook above
    QStringList writes;
    // Becomes null by itself once the window is destroyed; `QTRY_VERIFY(!dialog)` waits for that
    // deferred deletion.
    QPointer<frmSettings> dialog;
};

} // namespace

// QTest runs the private slots in turn. Each `_data` slot supplies rows to the slot of the same
// name without the suffix.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheStoredValues();
    void enablingRules_data();
    void enablingRules();
    void okStoresEveryFieldInOrderAndRestarts();
    void homeCountryCodeIsStored();
    void okWithNothingChangedWritesNothingAndRestarts();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void numberFieldsTakeOnlyDigits();
    void refusedValueStoresNothing_data();
    void refusedValueStoresNothing();
    void fitsALowScreen();
    void numbersSayWhatTheyMean();
    void browseButtonsPickAFile_data();
    void browseButtonsPickAFile();
    void sipPasswordStaysInItsOwnFile();
    void blockListGroupAndItsDialog();
    void mqttPageStoresTheBrokerSettings();
};

void TestSettingsWindow::showsTheStoredValues()
{
    // The port 1960 and the checked pop-up box are not set here; they are what a fresh store
    // shows.
    SettingsFixture f;
    f.settings().SetMaxCallLines(700);
    f.settings().SetFirstDigit(QStringLiteral("9"));
    f.settings().SetUseNetwork(true);
    f.settings().SetServer(QStringLiteral("office-pc"));
    frmSettings& dialog = f.open();
    // While the window is visible, a second open returns the very same object.
    QCOMPARE(&f.open(), &dialog); // opening twice shows the same window
    QCOMPARE(dialog.windowTitle(), QStringLiteral("General Settings"));
    QVERIFY(!dialog.isModal());
    // The double space in the label is compared exactly as it stands.
    QCOMPARE(f.field<QCheckBox>("chkServer")->text(), QStringLiteral("This is  the &server"));
    QCOMPARE(f.field<QLineEdit>("txtMaxCallLines")->text(), QStringLiteral("700"));
    QCOMPARE(f.field<QLineEdit>("txtFirstDigit")->text(), QStringLiteral("9"));
    QCOMPARE(f.field<QLineEdit>("txtPort")->text(), QStringLiteral("1960"));
    QCOMPARE(f.field<QLineEdit>("txtServer")->text(), QStringLiteral("office-pc"));
    QVERIFY(f.field<QCheckBox>("chkNetwork")->isChecked());
    QVERIFY(f.field<QCheckBox>("chkPopUp")->isChecked());
    QCOMPARE(f.field<QLineEdit>("txtCallsFile")->text(), f.settings().FileSaveCalls());
    QCOMPARE(f.field<QLineEdit>("txtPort")->toolTip(), QStringLiteral("1 to 65535"));

    // Tab goes top to bottom and passes over what the role does not use: as a client, from the
    // port to the server name, then past the calls file and its button to the record counts.
    dialog.activateWindow();
    // Keyboard focus only moves in an active window, so the test waits for activation before
    // sending Tab.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    f.field("txtPort")->setFocus();
    QStringList visited;
    // Tab is sent four times from the port; each press records where focus lands. The role here is
    // client, with network on and server off.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"txtServer", "txtReadOldCalls", "txtMaxCallLines", "txtFirstDigit"}));
}

// Each row sets three boxes and lists the fields that must be enabled and the fields that must be
// disabled; fields in neither list are not checked by that row.
void TestSettingsWindow::enablingRules_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("saveCalls");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // The fields that the rules decide; the rest are always open.
    QTest::newRow("stand-alone") << false << false << true
                                 << QStringList{"chkSaveCalls", "txtCallsFile", "cmdCallsFile", "txtIdFile",
                                                "cmdIdFile"}
                                 << QStringList{"chkServer", "txtServer", "txtPort", "chkSendInfo",
                                                "txtAllowedClients"};
    // With saving off, the calls file and its button close, while the box that reopens them stays
    // enabled.
    QTest::newRow("stand-alone, not saving")
        << false << false << false << QStringList{"chkSaveCalls", "txtIdFile", "cmdIdFile"}
        << QStringList{"txtCallsFile", "cmdCallsFile", "chkServer", "txtServer", "txtPort", "chkSendInfo"};
    // Client: the server-side fields and the calls-file and phone-book fields are closed; the port
    // and the server name stay open.
    QTest::newRow("client") << true << false << true << QStringList{"chkServer", "txtPort", "txtServer", "chkSendInfo"}
                            << QStringList{"chkSaveCalls", "txtCallsFile",      "cmdCallsFile",     "txtIdFile",
                                           "cmdIdFile",    "txtAllowedClients", "txtMaxConnections"};
    // Server: its own listening fields open, and the server name and `chkSendInfo`, which only a
    // client uses, close.
    QTest::newRow("server, not saving") << true << true << false
                                        << QStringList{"chkServer",        "txtPort",           "chkSaveCalls",
                                                       "txtCallsFile",     "cmdCallsFile",      "txtIdFile",
                                                       "cmdIdFile",        "txtAllowedClients", "txtListenAddress",
                                                       "txtMaxConnections"}
                                        << QStringList{"txtServer", "chkSendInfo"};
}

// Runs each row twice: once by clicking, which applies the rules in the click handlers, and once
// by reopening on stored choices, which applies them on load. Both paths must agree.
void TestSettingsWindow::enablingRules()
{
    QFETCH(bool, network);
    QFETCH(bool, server);
    QFETCH(bool, saveCalls);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    SettingsFixture f;
    frmSettings& dialog = f.open();
    // Clicked as a user clicks them: every click applies the rules again.
    const auto setBox = [&](const QString& name, bool on) {
        if (f.field<QCheckBox>(name)->isChecked() != on)
            f.press(name);
    };
    setBox(QStringLiteral("chkSaveCalls"), saveCalls);
    // Network is switched on first because `chkServer` is disabled without it (see the stand-alone
    // rows) and could not be clicked. Network is then set to the row's value.
    setBox(QStringLiteral("chkNetwork"), true);
    setBox(QStringLiteral("chkServer"), server);
    setBox(QStringLiteral("chkNetwork"), network);
    for (const QString& name : enabled)
        QVERIFY2(f.field(name)->isEnabled(), qPrintable(name));
    for (const QString& name : disabled)
        QVERIFY2(!f.field(name)->isEnabled(), qPrintable(name));

    // The same after loading the stored choices.
    f.settings().SetUseNetwork(network);
    f.settings().SetIsServer(server);
    f.settings().SetSaveCallsToFile(saveCalls);
    // Deleting the window nulls the fixture's pointer, so `open()` builds a new window that reads
    // the stored choices.
    delete &dialog;
    f.open();
    for (const QString& name : enabled)
        QVERIFY2(f.field(name)->isEnabled(), qPrintable(name));
    for (const QString& name : disabled)
        QVERIFY2(!f.field(name)->isEnabled(), qPrintable(name));
}

// Fills every general field, presses OK, and checks three things: the setter order recorded in
// `writes`, the values read back, and a raw store key.
void TestSettingsWindow::okStoresEveryFieldInOrderAndRestarts()
{
    SettingsFixture f;
    const QString callsFile = f.process.path(QStringLiteral("office-calls.txt"));
    const QString phoneBook = f.process.path(QStringLiteral("names.txt"));
    QPointer<frmSettings> dialog = &f.open();
    // The calls file is typed while saving is still on, because turning saving off disables this
    // box (the "stand-alone, not saving" row).
    f.type("txtCallsFile", callsFile);
    f.press("chkSaveCalls"); // off
    f.type("txtReadOldCalls", QStringLiteral("250"));
    f.type("txtMaxCallLines", QStringLiteral("900"));
    f.type("txtFirstDigit", QStringLiteral("9"));
    f.press("chkTray");
    f.press("chkPopUp"); // off
    f.type("txtInactiveTime", QStringLiteral("0"));
    f.type("txtIdFile", phoneBook);
    f.type("txtMaxIntDigits", QStringLiteral("4"));
    // Network and then server are switched on before the port, the allowed clients and the
    // connection limit are typed, since those fields are closed otherwise.
    f.press("chkNetwork");
    f.press("chkServer");
    f.type("txtPort", QStringLiteral("2960"));
    f.type("txtAllowedClients", QStringLiteral("192.168.10.0/24"));
    f.type("txtMaxConnections", QStringLiteral("40"));
    f.press("OK");

    // The restart is counted synchronously during the OK click; the window's deletion comes later
    // and is awaited.
    QCOMPARE(f.restarts, 1);
    QTRY_VERIFY(!dialog);
    QVERIFY(f.process.presenter.messages.isEmpty());
    // Through the setters, in the order they are stored.
    QCOMPARE(f.writes, (QStringList{"SaveCallsToFile", "FileSaveCalls", "ReadOldCalls", "MaxCallLines", "FirstDigit",
                                    "MinimizeToTray", "PopUpOnNewCall", "InactiveTime", "IDFile", "MaxIntDigits",
                                    "UseNetwork", "IsServer", "NetworkPort", "AllowedClients", "MaxConnections"}));
    clsSettings& s = f.settings();
    QCOMPARE(s.SaveCallsToFile(), false);
    QCOMPARE(s.FileSaveCalls(), callsFile);
    QCOMPARE(s.ReadOldCalls(), 250);
    QCOMPARE(s.MaxCallLines(), 900);
    QCOMPARE(s.FirstDigit(), QStringLiteral("9"));
    QCOMPARE(s.InactiveTime(), 0);
    QCOMPARE(s.IdFile(), phoneBook);
    QCOMPARE(s.MaxIntDigits(), 4);
    QVERIFY(s.IsServer() && s.UseNetwork() && s.MinimizeToTray() && !s.PopUpOnNewCall());
    QCOMPARE(s.NetworkPort(), 2960);
    QCOMPARE(s.MaxConnections(), 40);
    // What the next start reads.
    QCOMPARE(reg_GetSettingString(clsSettings::kKeyPath, QStringLiteral("UseNetWork"), {}), QStringLiteral("1"));
}

// Only the changed field reaches a setter: one name in `writes` for one edit.
void TestSettingsWindow::homeCountryCodeIsStored()
{
    // Numbers of imported contacts find their calls in other written forms once it is set.
    SettingsFixture f;
    QPointer<frmSettings> dialog = &f.open();
    QCOMPARE(f.field<QLineEdit>("txtCountryCode")->text(), QString());
    f.type("txtCountryCode", QStringLiteral("49"));
    f.press("OK");
    QTRY_VERIFY(!dialog);
    QCOMPARE(f.writes, QStringList{QStringLiteral("CountryCode")});
    QCOMPARE(f.settings().CountryCode(), QStringLiteral("49"));
}

void TestSettingsWindow::okWithNothingChangedWritesNothingAndRestarts()
{
    // OK with no edits still restarts once, but calls no setter and leaves the store's bytes as
    // they were.
    SettingsFixture f;
    const QByteArray before = storeContent();
    f.open();
    f.press("OK");
    QCOMPARE(f.restarts, 1);
    QCOMPARE(f.writes, QStringList());
    QCOMPARE(storeContent(), before);
}

void TestSettingsWindow::cancelChangesNothing_data()
{
    // Three ways to leave without OK: the Cancel button, the Escape key, and closing the window.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("the close box") << "close";
}

void TestSettingsWindow::cancelChangesNothing()
{
    QFETCH(QString, how);
    SettingsFixture f;
    const QByteArray before = storeContent();
    QPointer<frmSettings> dialog = &f.open();
    // Makes real edits first, so an unchanged store proves they were thrown away.
    f.press("chkNetwork");
    f.type("txtMaxCallLines", QStringLiteral("10"));
    f.type("txtSipAddress", QStringLiteral("sip:1@x")); // disabled: nothing happens
    if (how == QLatin1String("Cancel"))
        f.press("Cancel");
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(f.field("txtMaxCallLines"), Qt::Key_Escape);
    else
        dialog->close();
    // The window is deleted later, so the test waits until the pointer goes null.
    QTRY_VERIFY(!dialog);
    QCOMPARE(f.restarts, 0);
    QCOMPARE(f.writes, QStringList());
    QCOMPARE(storeContent(), before);
    // 5000 is the fresh store's value; the typed "10" was not kept.
    QCOMPARE(f.settings().MaxCallLines(), 5000);
}

// Each keystroke is checked on its own: a refused character is dropped and the ones before it
// stay.
void TestSettingsWindow::numberFieldsTakeOnlyDigits()
{
    SettingsFixture f;
    f.open();
    f.press("chkNetwork");
    f.type("txtPort", QStringLiteral("12a"));
    QCOMPARE(f.field<QLineEdit>("txtPort")->text(), QStringLiteral("12"));
    f.type("txtPort", QStringLiteral("99999")); // above 65535: the last digit is not taken
    QCOMPARE(f.field<QLineEdit>("txtPort")->text(), QStringLiteral("9999"));
    // "7" is outside what this field accepts, so it is dropped and the box is left empty; "2" is
    // then accepted.
    f.type("txtMaxIntDigits", QStringLiteral("7"));
    QCOMPARE(f.field<QLineEdit>("txtMaxIntDigits")->text(), QString());
    f.type("txtMaxIntDigits", QStringLiteral("2"));
    // The minus sign is refused and the digit is kept: "-5" becomes "5".
    f.type("txtInactiveTime", QStringLiteral("-5"));
    QCOMPARE(f.field<QLineEdit>("txtInactiveTime")->text(), QStringLiteral("5"));
    // OK stores what the boxes hold after the validators, 9999, 2 and 5, without any message.
    f.press("OK");
    QCOMPARE(f.settings().NetworkPort(), 9999);
    QCOMPARE(f.settings().MaxIntDigits(), 2);
    QCOMPARE(f.settings().InactiveTime(), 5);
    QVERIFY(f.process.presenter.messages.isEmpty());
}

// Each row gives a field, a bad text, a substring the refusal must contain, and the text that
// corrects it.
void TestSettingsWindow::refusedValueStoresNothing_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // what the message must say
    QTest::addColumn<QString>("fixed"); // what the user then types instead ("<folder>": the test's folder)
    // 2 is the lower bound, and the message quotes the refused text.
    QTest::newRow("records in memory below 2")
        << "txtMaxCallLines"
        << "1"
        << "How many records to hold in memory: \"1\" is refused: it is no number from 2 to"
        << "900";
    // An empty number is refused too, not read as zero.
    QTest::newRow("an empty number") << "txtReadOldCalls"
                                     << ""
                                     << "How many historic records to read at start-up: it is no number from 0 to"
                                     << "250";
    // The calls file's folder must exist. The row's correction puts the same file name in the
    // test's own folder.
    QTest::newRow("a calls file in no folder") << "txtCallsFile"
                                               << "/no/such/folder/Calls.TXT"
                                               << "the folder /no/such/folder does not exist"
                                               << "<folder>/Calls.TXT";
    QTest::newRow("a network that is none") << "txtAllowedClients"
                                            << "10.0.0.0/33"
                                            << "Allowed clients: \"10.0.0.0/33\" is refused"
                                            << "10.0.0.0/8";
    QTest::newRow("a listen address that is none") << "txtListenAddress"
                                                   << "everywhere"
                                                   << "\"everywhere\" is no address"
                                                   << "127.0.0.1";
}

// A refused value stores nothing, not even the values typed beside it, and does not restart: the
// window stays open with everything typed, on the refused field, to be corrected. (It used to store
// the others and restart, which threw away what was typed beside the refused value.)
void TestSettingsWindow::refusedValueStoresNothing()
{
    // Network and server are both switched on below, so every row's field, server-only ones
    // included, is enabled before it is typed into.
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    QFETCH(QString, named);
    QFETCH(QString, fixed);
    SettingsFixture f;
    QPointer<frmSettings> dialog = &f.open();
    // The window must be active for `QApplication::focusWidget()` to report where the refusal put
    // the focus.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    f.press("chkNetwork");
    f.press("chkServer");
    // A valid value typed beside the bad one; it must be neither stored nor lost.
    f.type("txtInactiveTime", QStringLiteral("30"));
    f.type(fieldName, text);
    // The snapshot is taken after all typing, just before OK, so it compares exactly what OK could
    // have written.
    const QByteArray before = storeContent();
    f.press("OK");

    // Exactly one message, starting with the refusal line and naming the bad value; no setter, no
    // store change, no restart.
    QCOMPARE(f.process.presenter.messages.size(), 1);
    const QString message = f.process.presenter.messages[0].text;
    QVERIFY2(message.startsWith(QLatin1String("These settings were refused, so nothing was stored")),
             qPrintable(message));
    QVERIFY2(message.contains(named), qPrintable(message));
    QCOMPARE(f.process.presenter.messages[0].title, QStringLiteral("General Settings"));
    QCOMPARE(f.writes, QStringList());
    QCOMPARE(storeContent(), before);
    QCOMPARE(f.restarts, 0);
    // A refusal is reported as a message, not as an error report.
    QVERIFY(f.process.presenter.errorReports.isEmpty());
    // Still open, with what was typed, on the refused field (on its page).
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(f.field<QLineEdit>("txtInactiveTime")->text(), QStringLiteral("30"));
    QVERIFY(f.field<QCheckBox>("chkServer")->isChecked());
    // Focus lands on the refused field, and the tab page holding it is the one shown.
    QCOMPARE(QApplication::focusWidget(), f.field(fieldName));
    auto* pages = f.field<QTabWidget>("tabPages");
    QVERIFY(pages->currentWidget()->isAncestorOf(f.field(fieldName)));

    // Corrected, everything is stored at once.
    f.type(fieldName, QString(fixed).replace(QLatin1String("<folder>"),
                                             QFileInfo(f.process.path(QStringLiteral("x"))).absolutePath()));
    f.press("OK");
    // Still one message: the corrected OK adds none, stores everything at once and restarts once.
    QCOMPARE(f.process.presenter.messages.size(), 1);
    QCOMPARE(f.restarts, 1);
    QTRY_VERIFY(!dialog);
    QCOMPARE(f.settings().InactiveTime(), 30);
    QVERIFY(f.settings().IsServer());
}

// On a netbook's 1024 x 600 screen (this test's screen) the window fits with its title bar, and OK
// and Cancel are on the screen; the pages scroll instead.
void TestSettingsWindow::fitsALowScreen()
{
    // Checks that the whole window, title bar included, and OK and Cancel lie within the screen's
    // available area, and that the first page scrolls.
    SettingsFixture f;
    frmSettings& dialog = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    QCOMPARE(screen.height(), 600); // or the test proves nothing
    // `frameGeometry()` includes the window frame and title bar. On failure the message prints
    // width x height + x + y.
    QVERIFY2(screen.contains(dialog.frameGeometry()), qPrintable(QStringLiteral("%1x%2+%3+%4")
                                                                     .arg(dialog.frameGeometry().width())
                                                                     .arg(dialog.frameGeometry().height())
                                                                     .arg(dialog.frameGeometry().x())
                                                                     .arg(dialog.frameGeometry().y())));
    // Each button's rectangle, mapped to global coordinates, must lie inside the available area.
    for (const char* name : {"OK", "Cancel"}) {
        auto* button = f.field<QPushButton>(QLatin1String(name));
        QVERIFY(button->isVisible());
        QVERIFY2(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), name);
    }
    // The general page is taller than what is left: it scrolls, and a field at its foot is reached.
    auto* general = qobject_cast<QScrollArea*>(f.field<QTabWidget>("tabPages")->widget(0));
    QVERIFY(general);
    QVERIFY(general->verticalScrollBar()->maximum() > 0);
    f.field("txtIdFile")->setFocus();
    // Scrolls the field into view; a non-empty visible region proves it can be reached.
    general->ensureWidgetVisible(f.field("txtIdFile"));
    QVERIFY(!f.field("txtIdFile")->visibleRegion().isEmpty());
}

void TestSettingsWindow::numbersSayWhatTheyMean()
{
    SettingsFixture f;
    f.open();
    // The tooltips and the label say what 0 means and what reading many old records costs.
    QVERIFY(f.field("txtInactiveTime")->toolTip().contains(QLatin1String("0: never minimise")));
    QCOMPARE(f.field<QLabel>("lblInactiveTime")->text(), QStringLiteral("0 = never minimise"));
    QVERIFY(f.field("txtReadOldCalls")->toolTip().contains(QLatin1String("makes the start slower")));
    // A huge history is allowed, and said what it costs.
    auto* note = f.field<QLabel>("lblHistory");
    QVERIFY(note->isHidden());
    f.type("txtReadOldCalls", QStringLiteral("599999999"));
    QVERIFY(!note->isHidden());
    f.type("txtReadOldCalls", QStringLiteral("100"));
    QVERIFY(note->isHidden());
    f.type("txtMaxCallLines", QStringLiteral("599999999"));
    QVERIFY(!note->isHidden());
    // A huge count is warned about, not refused: OK stores 599999999.
    f.press("OK");
    QCOMPARE(f.settings().MaxCallLines(), 599999999);
}

// Rows give the browse button, its text box, the picker's title and the filter it must preselect.
void TestSettingsWindow::browseButtonsPickAFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstFilter");
    QTest::newRow("calls file") << "cmdCallsFile"
                                << "txtCallsFile"
                                << "Define Export File"
                                << "Export Files (*.CSV *.csv)";
    QTest::newRow("phone book") << "cmdIdFile"
                                << "txtIdFile"
                                << "Define Phone Book File"
                                << "Text Files (*.TXT *.txt)";
}

// The hook stands in for running the file picker: it receives the `QFileDialog`, records what it
// shows, and answers Rejected the first time and Accepted with a chosen file the second time.
void TestSettingsWindow::browseButtonsPickAFile()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(QString, firstFilter);
    SettingsFixture f;
    f.open();
    const QString chosen = f.process.path(QStringLiteral("chosen.txt"));
    const QString before = f.field<QLineEdit>(box)->text();
    bool answer = false;
    QString seen;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        // Joins the title, the selected filter, the preselected file's last path part and the
        // overwrite-confirm option with "|". `value(0)` gives an empty string when nothing is
        // selected, and `section(u'/', -1)` turns "/a/b/Calls.TXT" into "Calls.TXT".
        seen = files->windowTitle() + u'|' + files->selectedNameFilter() + u'|' +
               files->selectedFiles().value(0).section(u'/', -1) + u'|' +
               QString::number(files->testOption(QFileDialog::DontConfirmOverwrite));
        if (!answer)
            return int(QDialog::Rejected);
        files->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    f.press(button);
    // The filter's patterns are matched without regard to case: "(*.CSV *.csv)".
    QCOMPARE(seen, title + u'|' + firstFilter + u'|' + before.section(u'/', -1) + QStringLiteral("|1"));
    // A rejected picker leaves the box as it was.
    QCOMPARE(f.field<QLineEdit>(box)->text(), before); // cancelled: unchanged
    answer = true;
    f.press(button);
    QCOMPARE(f.field<QLineEdit>(box)->text(), chosen);
    // Picking a file fills the box only; storing waits for OK.
    QCOMPARE(f.writes, QStringList()); // nothing is stored before OK
}

void TestSettingsWindow::sipPasswordStaysInItsOwnFile()
{
    SettingsFixture f;
    const QString secret = QStringLiteral("Zq7-never-shown");
    f.open().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog));
    // Selects the provider at index 1 and adds one account, so the SIP fields that the cancel test
    // found disabled are open here.
    f.field<QComboBox>("cboProvider")->setCurrentIndex(1);
    f.press("cmdAddAccount");
    f.type("txtSipAddress", QStringLiteral("sip:201@pbx.example.com"));
    f.type("txtSipRegistrar", QStringLiteral("10.1.1.5:5060"));
    f.type("txtSipUser", QStringLiteral("auth201"));
    f.type("txtSipPassword", QStringLiteral("semi;colon"));
    f.press("OK");
    // A password that the softphone's account line cannot carry is refused, with the account; nothing
    // is stored, and the window stays open with the account as typed, on the password.
    QCOMPARE(f.process.presenter.messages.size(), 1);
    QVERIFY2(
        f.process.presenter.messages[0].text.contains(QStringLiteral("SIP accounts: account 1: the password holds")),
        qPrintable(f.process.presenter.messages[0].text));
    // The refusal stored nothing: no account, and the stored provider is still "sim".
    QCOMPARE(SipSettings::Accounts().size(), 0);
    QCOMPARE(LineProviders::StoredName(), QStringLiteral("sim"));
    QCOMPARE(f.restarts, 0);
    QCOMPARE(f.field<QLineEdit>("txtSipUser")->text(), QStringLiteral("auth201"));
    QCOMPARE(QApplication::focusWidget(), f.field("txtSipPassword"));

    // An address that is none is refused the same way.
    f.type("txtSipPassword", secret);
    f.type("txtSipAddress", QStringLiteral("201@pbx.example.com"));
    f.press("OK");
    // A second message, again with no restart.
    QCOMPARE(f.process.presenter.messages.size(), 2);
    QVERIFY2(f.process.presenter.messages[1].text.contains(
                 QStringLiteral("account 1: the address \"201@pbx.example.com\" is not of the form")),
             qPrintable(f.process.presenter.messages[1].text));
    QCOMPARE(f.restarts, 0);

    // With both values valid, OK adds no message, restarts once and stores the provider as "sip"
    // along with the account.
    f.type("txtSipAddress", QStringLiteral("sip:201@pbx.example.com"));
    f.press("OK");
    QCOMPARE(f.process.presenter.messages.size(), 2);
    QCOMPARE(f.restarts, 1);
    QCOMPARE(LineProviders::StoredName(), QStringLiteral("sip"));
    const QList<SipSettings::Account> accounts = SipSettings::Accounts();
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts[0].address, QStringLiteral("sip:201@pbx.example.com"));
    QCOMPARE(accounts[0].registrar, QStringLiteral("10.1.1.5:5060"));
    QCOMPARE(accounts[0].user, QStringLiteral("auth201"));
    QVERIFY(accounts[0].hasPassword);
    // The softphone's account line holds the address in angle brackets, the auth user, and the
    // registrar as an outbound "sip:" URI; it holds no password.
    QCOMPARE(reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("Line0Account"), {}),
             QStringLiteral("<sip:201@pbx.example.com>;auth_user=auth201;outbound=\"sip:10.1.1.5:5060\""));

    // The password is in one file of the user's alone, and in no other file of the account.
    const QString passwordFile = reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("Line0PasswordFile"), {});
    QVERIFY(passwordFile.startsWith(SipSettings::Passwords::Folder()));
    // Owner, group and others' bits: 0600 and 0700.
    QCOMPARE(int(QFile::permissions(passwordFile) & 0x7077), 0x6000);
    QCOMPARE(int(QFile::permissions(SipSettings::Passwords::Folder()) & 0x7077), 0x7000);
    QStringList holders;
    // Walks every file under the test's folder, hidden ones included, and collects those holding
    // the password's UTF-8 bytes; only the password file may hold them.
    for (QDirIterator it(f.process.path({}), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
            holders << file.fileName();
    }
    QCOMPARE(holders, QStringList{passwordFile});

    // Never shown back; a removed account takes its password file with it.
    f.open();
    QCOMPARE(f.field<QLineEdit>("txtSipPassword")->text(), QString());
    QCOMPARE(f.field<QListWidget>("lstAccounts")->count(), 1);
    // Removing the account and pressing OK deletes the account and its password file.
    f.press("cmdRemoveAccount");
    f.press("OK");
    QCOMPARE(SipSettings::Accounts().size(), 0);
    QVERIFY(!QFile::exists(passwordFile));
}

void TestSettingsWindow::blockListGroupAndItsDialog()
{
    SettingsFixture f;
    f.open();
    // The two settings, stored through their setters.
    QVERIFY(f.field<QCheckBox>(QStringLiteral("chkUseBlockList"))->isChecked());
    QVERIFY(f.field<QCheckBox>(QStringLiteral("chkRejectBlocked"))->isChecked());
    f.press(QStringLiteral("chkRejectBlocked"));
    f.press(QStringLiteral("OK"));
    QCOMPARE(f.writes, QStringList{QStringLiteral("RejectBlockedCalls")});
    QVERIFY(!f.settings().RejectBlockedCalls());

    // The list's own dialog, from the group's button.
    f.open();
    f.press(QStringLiteral("cmdBlockList"));
    // The block-list dialog is a child of the settings window, so it is found by type.
    QPointer<frmBlockList> dialog = f.dialog->findChild<frmBlockList*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblBlockListHelp"))->text().contains(u"0900*"));
    auto* entry = dialog->findChild<QLineEdit*>(QStringLiteral("txtBlockEntry"));
    auto* add = dialog->findChild<QPushButton*>(QStringLiteral("cmdAddEntry"));
    auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("cmdRemoveEntry"));
    auto* entries = dialog->findChild<QListWidget*>(QStringLiteral("lstBlockList"));
    // Add stays disabled until the entry has text. Return in the entry adds as the button does.
    QVERIFY(!add->isEnabled());
    QTest::keyClicks(entry, QStringLiteral("0900 *"));
    QVERIFY(add->isEnabled());
    add->click();
    QTest::keyClicks(entry, QStringLiteral("anonymous"));
    QTest::keyClick(entry, Qt::Key_Return);
    // A bare "*" is refused: `Why()` gives the reason, the text stays in the entry, and the list
    // is unchanged.
    QTest::keyClicks(entry, QStringLiteral("*"));
    add->click();
    QCOMPARE(dialog->Why(), QStringLiteral("Not added: a prefix needs at least one digit before the *"));
    QCOMPARE(entry->text(), QStringLiteral("*")); // kept for mending
    QCOMPARE(dialog->EntryTexts(), (QStringList{QStringLiteral("0900 *"), QStringLiteral("anonymous")}));
    // A separate `BlockList` sees the two entries, so each add is stored at once. "09001" matches
    // the "0900 *" prefix, and the empty number is matched with "anonymous" among the entries.
    BlockList list;
    QVERIFY(list.Match(QStringLiteral("09001")));
    QVERIFY(list.Match(QString()));

    // What another program writes shows up while the dialog is open.
    QVERIFY(BlockList().Add(QStringLiteral("0301234")));
    QTRY_COMPARE(dialog->EntryTexts().size(), 3);

    // Remove is enabled only while an item is selected; removing the first entry ends the "09001"
    // match.
    QVERIFY(!remove->isEnabled());
    entries->item(0)->setSelected(true);
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(dialog->EntryTexts(), (QStringList{QStringLiteral("anonymous"), QStringLiteral("0301234")}));
    QVERIFY(!list.Match(QStringLiteral("09001")));
    dialog->close();
    // The dialog is deleted when closed, which nulls the pointer.
    QTRY_VERIFY(!dialog); // gone when closed
}

void TestSettingsWindow::mqttPageStoresTheBrokerSettings()
{
    SettingsFixture f;
    f.open();
    auto* pages = f.field<QTabWidget>("tabPages");
    // The broker page is the last tab, with its "&" shortcut marker in the text.
    QCOMPARE(pages->tabText(pages->count() - 1), QStringLiteral("M&QTT broker"));
    // Off, its fields wait; TLS opens the certificate authority.
    QVERIFY(!f.field("txtMqttHost")->isEnabled());
    f.press("chkUseMqtt");
    QVERIFY(f.field("txtMqttHost")->isEnabled());
    QVERIFY(!f.field("txtMqttCaFile")->isEnabled());
    f.press("chkMqttTls");
    QVERIFY(f.field("txtMqttCaFile")->isEnabled());
    // The spaces typed around the host are trimmed before it is stored.
    f.type("txtMqttHost", QStringLiteral(" mqtt.example.org "));
    f.type("txtMqttPort", QStringLiteral("8884"));
    f.type("txtMqttCaFile", QStringLiteral("/etc/ssl/site-ca.crt"));
    f.type("txtMqttUser", QStringLiteral("monitor"));
    f.type("txtMqttPasswordFile", QStringLiteral("/home/anna/.mqtt-password"));
    f.type("txtMqttSite", QStringLiteral("hamburg"));
    f.type("txtMqttFollowSites", QStringLiteral("berlin, munich"));
    f.type("txtMqttQueueLimit", QStringLiteral("5000"));
    f.press("chkMqttHomeAssistant");
    f.press("OK");
    QCOMPARE(f.restarts, 1);
    QVERIFY(f.process.presenter.messages.isEmpty());
    const clsSettings& s = f.settings();
    QVERIFY(s.UseMqtt() && s.MqttTls() && s.MqttHomeAssistant());
    QCOMPARE(s.MqttHost(), QStringLiteral("mqtt.example.org"));
    QCOMPARE(s.MqttPort(), 8884);
    QCOMPARE(s.MqttCaFile(), QStringLiteral("/etc/ssl/site-ca.crt"));
    QCOMPARE(s.MqttUser(), QStringLiteral("monitor"));
    QCOMPARE(s.MqttPasswordFile(), QStringLiteral("/home/anna/.mqtt-password"));
    QCOMPARE(s.MqttSite(), QStringLiteral("hamburg"));
    QCOMPARE(s.MqttFollowSites(), QStringLiteral("berlin, munich"));
    QCOMPARE(s.MqttQueueLimit(), 5000);
    // The topic prefix was not typed, so its stored value is the default.
    QCOMPARE(s.MqttTopicPrefix(), QStringLiteral("morvek"));
}

// Only for the offscreen platform, writes a one-screen 1024 x 600 config and names it in
// `QT_QPA_PLATFORM` before `QApplication` is built, because the platform reads it at that point.
// `fitsALowScreen` relies on this height.
int main(int argc, char* argv[])
{
    // A netbook's screen, 1024 x 600, for the offscreen platform (another platform keeps its own).
    QTemporaryDir folder;
    // The temporary folder lives until `main` returns, so the config file exists for the whole
    // run.
    const QString screen = folder.filePath(QStringLiteral("screen.json"));
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen")) {
        QFile file(screen);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "netbook", "x": 0, "y": 0, "width": 1024, "height": 600}]})");
        // Closing flushes the JSON to disk before the platform reads it.
        file.close();
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screen));
    }
    QApplication app(argc, argv);
    TestSettingsWindow test;
    // Records this source's folder so that QTest can find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestSettingsWindow.moc"
