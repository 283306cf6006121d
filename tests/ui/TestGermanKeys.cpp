// The German keyboard mnemonics do not clash: within each menu of the windows, and on each page of
// the dialogs (with the page's tabs and buttons); message boxes read German. The catalogue is installed as the program
// installs it, in a process started with LANG=de_DE.UTF-8, and the real windows are built.
#include "ContactsImport.h"
#include "Languages.h"
#include "MessageBoxPresenter.h"
#include "MonitorFixture.h"
#include "frmBlockList.h"
#include "frmCallActions.h"
#include "frmCallHistory.h"
#include "frmCallStatistics.h"
#include "frmCallTable.h"
#include "frmContactConflict.h"
#include "frmDevices.h"
#include "frmGridLayoutN.h"
#include "frmImportContacts.h"
#include "frmSettings.h"
#include "frmTrace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QChar mnemonicOf(const QString& text)
{
    // The bound i + 1 < size keeps the look-ahead at i + 1 in range, so a lone "&" at the very end
    // is never read as a mnemonic and the text counts as having none.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        // A doubled "&&" is a literal ampersand, so both characters are stepped over. Example
        // "Save && &Exit": at index 5 the pair is skipped, index 8 holds the real "&", and 'e' is
        // returned, lowercased so "&E" and "&e" count as the same key.
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    // A null QChar means "no mnemonic"; callers test isNull() to leave such texts out.
    return {};
}

// The letters taken twice among the texts, each with its texts.
QStringList clashes(const QStringList& texts)
{
    // A multi-hash keeps every text under its letter, so a clash report can name all texts sharing
    // it, not just the second one.
    QMultiHash<QChar, QString> byKey;
    for (const QString& text : texts) {
        // Texts without a mnemonic are never inserted, so any number of them never clash with each
        // other.
        if (const QChar key = mnemonicOf(text); !key.isNull())
            byKey.insert(key, text);
    }
    QStringList twice;
    // uniqueKeys visits each letter once, and a count above one is a clash. Example {"&Datei",
    // "&Drucken", "&Hilfe"} gives one entry joining the two D texts with " / ", in the hash's
    // order.
    for (const QChar key : byKey.uniqueKeys()) {
        if (byKey.count(key) > 1)
            twice << QStringList(byKey.values(key)).join(QStringLiteral(" / "));
    }
    return twice;
}

// Separators carry no text and are dropped; the other texts keep their ampersands for mnemonicOf.
QStringList menuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// Every menu of a window: its menu bar, and each menu of it.
void checkMenus(QWidget& window)
{
    // Menus are gathered from the bar and from the window's whole object tree; a menu reached both
    // ways is checked twice, which only repeats the same result.
    QList<const QMenu*> menus;
    if (auto* bar = window.findChild<QMenuBar*>()) {
        // The bar's titles form one group of their own: Alt with a letter opens a menu, so the
        // top-level titles must differ from each other.
        QVERIFY2(clashes(menuTexts(bar->actions())).isEmpty(),
                 qPrintable(clashes(menuTexts(bar->actions())).join(u'\n')));
        for (const QAction* entry : bar->actions()) {
            if (entry->menu())
                menus << entry->menu();
        }
    }
    for (const QMenu* menu : window.findChildren<QMenu*>())
        menus << menu; // popup menus too (the grid's, the tray's, a history row's)
    // Each menu is checked separately, so one letter may be used in two different menus. A failing
    // QVERIFY2 returns from this helper only, but the test is still recorded as failed.
    for (const QMenu* menu : std::as_const(menus)) {
        const QStringList twice = clashes(menuTexts(menu->actions()));
        QVERIFY2(twice.isEmpty(), qPrintable(menu->title() + QStringLiteral(": ") + twice.join(u'\n')));
    }
}

// What a dialog shows at once: the visible buttons, labels that lead to a field, group boxes and
// the tabs.
QStringList shownTexts(QWidget& dialog)
{
    QStringList texts;
    // isVisibleTo asks whether the widget shows when the dialog does, so widgets on tab pages that
    // are not current are left out; checkPages relies on this to see one page at a time.
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&dialog))
            texts << button->text();
    }
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Only labels with a buddy count: such a label's key moves focus to its field, while a
        // label without a buddy adds nothing here.
        if (label->isVisibleTo(&dialog) && label->buddy())
            texts << label->text();
    }
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        // Only checkable group boxes are gathered; the title of a plain box is left out.
        if (box->isVisibleTo(&dialog) && box->isCheckable())
            texts << box->title();
    }
    for (const QTabBar* tabs : dialog.findChildren<QTabBar*>()) {
        if (!tabs->isVisibleTo(&dialog))
            continue;
        // Every tab's text is added whatever the current page, because the whole tab row stays on
        // screen while pages change.
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    return texts;
}

// Each page of the dialog's tab widgets in turn, or the dialog as it is.
void checkPages(QWidget& dialog)
{
    dialog.show();
    // The dialog is shown and exposed first, so visibility is asked of a dialog on screen; a
    // window that never gets exposed fails here.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<QTabWidget*> tabWidgets = dialog.findChildren<QTabWidget*>();
    // Without tab widgets there is only one state to check, the dialog as built.
    if (tabWidgets.isEmpty()) {
        const QStringList twice = clashes(shownTexts(dialog));
        QVERIFY2(twice.isEmpty(), qPrintable(dialog.windowTitle() + QStringLiteral(": ") + twice.join(u'\n')));
        return;
    }
    for (QTabWidget* pages : tabWidgets) {
        for (int page = 0; page < pages->count(); ++page) {
            // Making a page current hides the other pages' widgets, so shownTexts then gathers
            // this page plus everything outside the tab widget.
            pages->setCurrentIndex(page);
            const QStringList texts = shownTexts(dialog);
            // A floor of four texts guards against a pass with almost nothing gathered, where no
            // clash could show up.
            QVERIFY2(texts.size() >= 4, qPrintable(texts.join(u'|'))); // the tabs and buttons at least
            const QStringList twice = clashes(texts);
            QVERIFY2(twice.isEmpty(), qPrintable(dialog.windowTitle() + QStringLiteral(" > ") + pages->tabText(page) +
                                                 QStringLiteral(": ") + twice.join(u'\n')));
        }
    }
}

} // namespace

class TestGermanKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void menusOfTheWindows();
    void pagesOfTheDialogs();
    void messageBoxesReadGerman_data();
    void messageBoxesReadGerman();
    void newDialogsReadGerman_data();
    void newDialogsReadGerman();

private:
    // The fixture and the host are shared by all slots: initTestCase builds the call table once,
    // and the later tests reuse its window and parent their dialogs to it.
    MonitorFixture m_base;
    CallTableHost m_host;
};

void TestGermanKeys::initTestCase()
{
    // The catalogue is installed before any window is built, so every translated text is German
    // from the start.
    Languages::Install();
    // If the process did not start in German this fails in initTestCase, and QtTest then skips
    // every other slot.
    QCOMPARE(Languages::Installed(), QStringLiteral("de"));
    m_base.start(false, &m_host);
    m_host.SetMonitor(&m_base.monitor());
    m_base.monitor().ShowCallTable();
    QVERIFY(m_host.Window());
    // One action's German text, with its mnemonic, shows that translations reached a window that
    // was actually built.
    QCOMPARE(m_host.Window()->Action(QStringLiteral("call"))->text(), QStringLiteral("Gegenstelle &anrufen"));
}

void TestGermanKeys::menusOfTheWindows()
{
    frmCallTable& table = *m_host.Window();
    checkMenus(table);
    // These windows are never shown: checkMenus needs only their object trees.
    frmTrace trace;
    checkMenus(trace);
    frmDevices devices(nullptr);
    checkMenus(devices);
    // Open may return null, which is checked before dereferencing; the window is closed once its
    // menus are checked.
    frmCallHistory* history = frmCallHistory::Open(&table, nullptr);
    QVERIFY(history);
    checkMenus(*history);
    history->close();
}

void TestGermanKeys::pagesOfTheDialogs()
{
    frmCallTable& table = *m_host.Window();
    // Each dialog is hidden after its check, before the next is shown; the stack objects are
    // destroyed when the function returns.
    frmSettings settings(&table);
    checkPages(settings);
    settings.hide();
    frmGridLayoutN layout(&table);
    checkPages(layout);
    layout.hide();
    frmCallStatistics statistics([] { return nullptr; }, &table);
    checkPages(statistics);
    statistics.hide();
    frmCallHistory* history = frmCallHistory::Open(&table, nullptr);
    QVERIFY(history);
    checkPages(*history);
    history->close();
    // Files the dialogs are given lie in a temporary directory that is removed along with the
    // object.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    frmCallActions actions(&table, dir.filePath(QStringLiteral("call-actions.json")));
    checkPages(actions);
    actions.hide();
    frmBlockList blockList(&table, dir.filePath(QStringLiteral("block-list.txt")));
    checkPages(blockList);
    blockList.hide();
    // The import dialog gets in-memory CSV text with a header line and a single contact row.
    frmImportContacts import(dir.filePath(QStringLiteral("contacts.csv")),
                             QByteArrayLiteral("Name,Phone\nAnna Berg,030 1234567\n"), ContactsImport::Format::Csv,
                             &table);
    checkPages(import);
    import.hide();
    frmContactConflict conflict(
        {QStringLiteral("+49301234567"), QStringLiteral("Anna"), {QStringLiteral("Anna Berg"), {}, 2}}, &table);
    checkPages(conflict);
    conflict.hide();
}

void TestGermanKeys::messageBoxesReadGerman_data()
{
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("shown");
    // Each row pairs the English text the log keeps with the German text the box shows.
    QTest::newRow("fixed") << QStringLiteral("Please select a row!")
                           << QStringLiteral("Bitte wählen Sie eine Zeile aus!");
    QTest::newRow("two parts") << QStringLiteral("Cannot connect to server pbx.example.com at port 4711")
                               << QStringLiteral("Keine Verbindung zum Server pbx.example.com an Port 4711 möglich");
    QTest::newRow("a part holding a place") << QStringLiteral("This number cannot be dialled: %2 is no digit")
                                            << QStringLiteral("Diese Nummer kann nicht gewählt werden: %2 is no digit");
    // The log's "\r\n" breaks appear as "\n" in the box, and the German field names are followed
    // by a space.
    QTest::newRow("error report") << QStringLiteral("An error occured:\r\nFunction:CallTable:MakeCall\r\nSource: "
                                                    "MorvekTapiMonitor\r\nDescription: Disk full\r\nNumber: 61")
                                  << QStringLiteral(
                                         "Es ist ein Fehler aufgetreten:\nFunktion: CallTable:MakeCall\nQuelle: "
                                         "MorvekTapiMonitor\nBeschreibung: Disk full\nNummer: 61");
    // Text the program does not know passes through unchanged.
    QTest::newRow("none of the program's") << QStringLiteral("Something else") << QStringLiteral("Something else");
}

void TestGermanKeys::messageBoxesReadGerman()
{
    // The log keeps the English text; the box shows it in German, with the moment's parts in place.
    QFETCH(QString, logged);
    QFETCH(QString, shown);
    QCOMPARE(MessageBoxPresenter::Shown(logged), shown);
}

void TestGermanKeys::newDialogsReadGerman_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("german");
    // The counts 1, 2 and 3 cover singular and plural forms; the renamed count is not set, and the
    // expected text shows it as 0.
    ContactsImport::Result result;
    result.contacts = 1;
    result.added = 2;
    result.skipped = 3;
    // value() returns an empty string when a line is missing, so a short summary fails the
    // comparison instead of reading out of range.
    const QStringList summary = ContactsImport::Summary(result);
    QTest::newRow("import summary, one and many")
        << summary.value(0) << QStringLiteral("1 Kontakt importiert: 2 Nummern hinzugefügt, 0 umbenannt.");
    QTest::newRow("import summary, skipped")
        << summary.value(1) << QStringLiteral("3 Kontakte bei einem Konflikt übersprungen.");
    QTemporaryDir dir;
    frmBlockList list(nullptr, dir.filePath(QStringLiteral("block-list.txt")));
    // A lone "*" is refused, and Why() holds the reason shown to the user.
    list.AddEntry(QStringLiteral("*"));
    QTest::newRow("block list reason") << list.Why()
                                       << QStringLiteral(
                                              "Nicht hinzugefügt: ein Präfix braucht mindestens eine Ziffer vor dem *");
    // The second refusal's reason quotes the entry, which checks that a part is put into the
    // German sentence.
    list.AddEntry(QStringLiteral("private"));
    QTest::newRow("block list reason with a part")
        << list.Why()
        << QStringLiteral("Nicht hinzugefügt: „private“ steht für keine Nummer: Schreiben Sie „anonymous“");
}

void TestGermanKeys::newDialogsReadGerman()
{
    // The contacts import's box and the block list's reasons: the log keeps English, the person reads German.
    QFETCH(QString, shown);
    QFETCH(QString, german);
    QCOMPARE(shown, german);
}

QTEST_MAIN(TestGermanKeys)
#include "TestGermanKeys.moc"
