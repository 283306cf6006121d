// The File menu's contacts entries on the call table window: the file dialog, the import dialog
// with its columns chosen, the conflict dialog answered one by one or for all, the result box.
#include "CallTableModel.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsCommonDialog.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "frmCallTable.h"
#include "frmContactConflict.h"
#include "frmImportContacts.h"
#include "mvkghlp.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

namespace {

// Folder of the sample contact files that the file dialog is pointed at. MORVEK_TEST_SOURCE is
// pasted into a string literal, so it must be a quoted string at compile time. The trailing slash
// lets a file name be appended directly.
const QString kData = QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/contacts/");

// Writes one value under the program's settings key. The fixture calls it before the monitor is
// made, so the window reads these values when it starts.
void setting(const QString& name, const QString& value)
{
    reg_SaveSettingString(clsSettings::kKeyPath, name, value);
}

// A monitor with the real call table window and a phone book of its own.
struct WindowFixture
{
    // Writes the given bytes as the phone book inside the isolated process's folder and points
    // IDFile at it, so each test starts from its own book. base is declared first, so it is
    // already built when this body runs.
    explicit WindowFixture(const QByteArray& book)
    {
        bookPath = base.process.path(QStringLiteral("LMPhone.TXT"));
        QFile file(bookPath);
        file.open(QIODevice::WriteOnly);
        file.write(book);
        file.close();
        setting(QStringLiteral("IDFile"), bookPath);
        setting(QStringLiteral("CountryCode"), QStringLiteral("49"));
    }
    // Call this only after the constructor has written the settings, because the monitor is made
    // here. The host must know the monitor before ShowCallTable, and the short wait lets queued
    // events run so the window exists before it is returned.
    frmCallTable& start()
    {
        host = std::make_unique<CallTableHost>();
        monitor = Composition::MakeMonitor(TapiMonitor::StartKind::User, host.get());
        host->SetMonitor(monitor.get());
        monitor->ShowCallTable();
        QTest::qWait(10);
        return *host->Window();
    }
    // The hook is cleared first because its lambda captures the test's locals by reference, and
    // those die with the test. After that the monitor goes, then the host it was made with.
    ~WindowFixture()
    {
        clsCommonDialog::SetHook({});
        monitor.reset();
        host.reset();
    }
    // Reaches the simulated exchange through the monitor's provider. The static_cast relies on
    // that provider being a SimLineProvider.
    SimExchange& exchange() { return *static_cast<SimLineProvider*>(monitor->Host()->Provider())->Exchange(); }
    // Reads the book back from disk, so a test compares what the import actually wrote.
    QByteArray book() const { return ReadFileOrEmpty(bookPath); }

    // Declared first, so it is built before, and destroyed after, the host and the monitor.
    MonitorFixture base;
    QString bookPath;
    std::unique_ptr<CallTableHost> host;
    std::unique_ptr<TapiMonitor> monitor;
};

} // namespace

// Each slot drives the call table window's contacts actions while clsCommonDialog's hook answers
// every dialog in place of a user.
class TestContactsDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuEntries();
    void importWithColumnsChosen_data();
    void importWithColumnsChosen();
    void importOfABrokenCardSaysWhere();
    void exportTakesTheChosenFormat();
};

void TestContactsDialogs::menuEntries()
{
    WindowFixture f("");
    frmCallTable& window = f.start();
    QAction* import = window.Action(QStringLiteral("importcontacts"));
    QAction* exportAction = window.Action(QStringLiteral("exportcontacts"));
    QVERIFY(import && exportAction);
    QCOMPARE(import->text(), QStringLiteral("&Import Contacts…"));
    QCOMPARE(exportAction->text(), QStringLiteral("Export C&ontacts…"));
    // In the File menu, before Exit.
    auto* file = qobject_cast<QMenu*>(window.Action(QStringLiteral("exit"))->parent());
    QVERIFY(file);
    const QList<QAction*> entries = file->actions();
    // Import Contacts must follow the existing "export" entry, and Export Contacts must precede
    // Exit.
    QVERIFY(entries.indexOf(import) > entries.indexOf(window.Action(QStringLiteral("export"))));
    QVERIFY(entries.indexOf(exportAction) < entries.indexOf(window.Action(QStringLiteral("exit"))));
    // Emitting aboutToShow runs whatever the menu does before it opens, without showing a menu, so
    // the enabled state can be checked.
    Q_EMIT file->aboutToShow();
    QVERIFY(import->isEnabled() && exportAction->isEnabled());
}

// The two rows differ only in how conflicts are answered. The first replaces Max K. with Max
// Keller and keeps Old Office, so two numbers are asked. The second skips for all, so only
// 08912345678 is asked and both old names stay. In both rows Anna Berg's two numbers are appended.
void TestContactsDialogs::importWithColumnsChosen_data()
{
    QTest::addColumn<bool>("forAll");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QByteArray>("book");
    QTest::newRow("one by one: replace, then keep")
        << false << QStringList{QStringLiteral("08912345678"), QStringLiteral("0401112223")}
        << QByteArray("08912345678\tMax Keller\r\n0401112223\tOld Office\r\n030123456\tAnna Berg\r\n"
                      "01701234567\tAnna Berg\r\n");
    QTest::newRow("skip, for all") << true << QStringList{QStringLiteral("08912345678")}
                                   << QByteArray(
                                          "08912345678\tMax K.\r\n0401112223\tOld Office\r\n030123456\tAnna Berg\r\n"
                                          "01701234567\tAnna Berg\r\n");
}

// The hook answers each dialog as it opens. The file dialog picks google.csv, the import dialog
// records its guessed column uses and remaps the names, each conflict is answered according to
// forAll, and the result box's text is kept.
void TestContactsDialogs::importWithColumnsChosen()
{
    QFETCH(bool, forAll);
    QFETCH(QStringList, asked);
    QFETCH(QByteArray, book);
    WindowFixture f("08912345678\tMax K.\r\n0401112223\tOld Office\r\n");
    frmCallTable& window = f.start();
    // A call whose number the line writes with a blank in it.
    const qint32 call = f.exchange().Offer(0);
    f.exchange().CallerId(call, QStringLiteral("03012345 6"), QString());
    QCOMPARE(window.Model()->Value(0, CallTableModel::colRemoteName).toString(), QString());

    QStringList filters;
    QStringList guessed;
    QStringList preview;
    QStringList conflicts;
    QString result;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            filters = files->nameFilters();
            files->selectFile(kData + QStringLiteral("google.csv"));
            return int(QDialog::Accepted);
        }
        if (auto* import = qobject_cast<frmImportContacts*>(&dialog)) {
            // Records each column's Use as a number, before the remap below. Column 0 is guessed
            // as 1, column 5 as 2, and columns 7 and 9 as 3.
            for (int column = 0; column < import->ColumnCount(); ++column)
                guessed << QString::number(int(import->ColumnUse(column)));
            // The given and family names instead of the "Name" column.
            import->SetColumnUse(0, frmImportContacts::Use::Ignore);
            import->SetColumnUse(1, frmImportContacts::Use::Name);
            import->SetColumnUse(3, frmImportContacts::Use::Name);
            // The preview is read after the remap, so it shows the joined given and family names;
            // text(0) is the name and text(1) the numbers.
            auto* list = import->findChild<QTreeWidget*>(QStringLiteral("preview"));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                preview << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
            return int(QDialog::Accepted);
        }
        if (auto* conflict = qobject_cast<frmContactConflict*>(&dialog)) {
            const QString text = conflict->findChild<QLabel*>(QStringLiteral("text"))->text();
            // The conflicting number is the part of the label between the first "<b>" and the
            // following "</b>".
            conflicts << text.section(QStringLiteral("<b>"), 1, 1).section(QStringLiteral("</b>"), 0, 0);
            conflict->findChild<QCheckBox*>(QStringLiteral("applyToAll"))->setChecked(forAll);
            // With forAll, Skip with the box ticked ends the questions after the first conflict.
            // Otherwise the first conflict gets Replace and the second gets Keep, as counted by
            // conflicts.size().
            conflict->Choose(forAll                  ? ContactsImport::Choice::Skip
                             : conflicts.size() == 1 ? ContactsImport::Choice::Replace
                                                     : ContactsImport::Choice::Keep);
            return int(QDialog::Accepted);
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            result = box->text();
            return int(QDialog::Accepted);
        }
        // Any other dialog is rejected, so an unexpected one does not block the test.
        return int(QDialog::Rejected);
    });
    window.Action(QStringLiteral("importcontacts"))->trigger();

    // The first filter must offer vcf, vcard and csv together; all filters are printed on failure.
    QVERIFY2(filters.value(0).startsWith(QStringLiteral("Contacts (*.vcf")) &&
                 filters.value(0).contains(QStringLiteral("*.vcard")) &&
                 filters.value(0).contains(QStringLiteral("*.csv")),
             qPrintable(filters.join(u'|')));
    // Name, given, additional and family name, notes, company, a phone's type and value, twice.
    QCOMPARE(guessed, (QStringList{"1", "0", "0", "0", "0", "2", "0", "3", "0", "3"}));
    // Anna Berg's two numbers are joined into one entry with ", ", and only her 030 number shows
    // the +49 form.
    QCOMPARE(preview,
             (QStringList{QStringLiteral("Anna Berg|+49 (30) 1234-56, 0170 1234567"),
                          QStringLiteral("Max Keller|089 1234 5678"), QStringLiteral("Hamburg Office|040 111 2223")}));
    QCOMPARE(conflicts, asked);
    // The whole book is compared, so it checks both the conflict choices and the order in which
    // new lines are appended.
    QCOMPARE(f.book(), book);
    QVERIFY2(result.contains(QStringLiteral("imported")), qPrintable(result));
    // The call's row takes the name, though the line wrote the number otherwise.
    QCOMPARE(window.Model()->Value(0, CallTableModel::colRemoteName).toString(), QStringLiteral("Anna Berg"));
    QVERIFY(f.base.process.presenter.errorReports.isEmpty());
}

// A broken vCard gives no columns (ColumnCount 0), and the problems box names both the card's
// first line and the offending line.
void TestContactsDialogs::importOfABrokenCardSaysWhere()
{
    WindowFixture f("");
    frmCallTable& window = f.start();
    QString problems;
    QString details;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(kData + QStringLiteral("broken.vcf"));
            return int(QDialog::Accepted);
        }
        if (auto* import = qobject_cast<frmImportContacts*>(&dialog)) {
            problems = QString::number(import->ColumnCount()) + QLatin1Char('\n');
            problems += import->findChild<QPlainTextEdit*>(QStringLiteral("problems"))->toPlainText();
            return int(QDialog::Accepted);
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            details = box->detailedText();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // Called directly rather than through the menu action; the same hook answers the dialogs.
    window.ImportContacts();
    QCOMPARE(problems, QStringLiteral("0\nLine 6: the card is skipped: line 8 is no property (it has no \":\")\n"
                                      "Line 17: the card has no END:VCARD before the next card"));
    QVERIFY2(details.contains(QStringLiteral("line 6: the card is skipped")), qPrintable(details));
    // The book started empty, so the four lines come only from the cards that were not skipped.
    QCOMPARE(f.book().count('\n'), 4);
}

// Anna appears twice in the book, with 0301 and 0303, and becomes one contact with both numbers: 2
// contacts, 3 numbers. The chosen path has no suffix, so ".csv" is added from the chosen filter.
void TestContactsDialogs::exportTakesTheChosenFormat()
{
    WindowFixture f("0301\tAnna, \"A\"\r\n0302\tBert\r\n0303\tAnna, \"A\"\r\n");
    frmCallTable& window = f.start();
    const QString chosen = f.base.process.path(QStringLiteral("phone book"));
    QString told;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            // The user picks CSV in the filter box, which tells the dialog so.
            files->selectNameFilter(files->nameFilters().value(1));
            // selectNameFilter alone is not a user's choice, so the signal is emitted by hand for
            // whatever listens to it.
            Q_EMIT files->filterSelected(files->nameFilters().value(1));
            files->selectFile(chosen);
            return int(QDialog::Accepted);
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            told = box->text();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    window.Action(QStringLiteral("exportcontacts"))->trigger();
    QCOMPARE(told, QStringLiteral("2 contact(s) with 3 number(s) exported to phone book.csv."));
    // A name holding a comma and quotes is quoted, with its quotes doubled. Bert has one number,
    // so his second phone field is empty and the row ends with a comma.
    QCOMPARE(
        ReadFileOrEmpty(chosen + QStringLiteral(".csv")),
        QByteArray(
            "\xEF\xBB\xBFName,Phone 1 - Value,Phone 2 - Value\r\n\"Anna, \"\"A\"\"\",0301,0303\r\nBert,0302,\r\n"));
}

QTEST_MAIN(TestContactsDialogs)
#include "TestContactsDialogs.moc"
