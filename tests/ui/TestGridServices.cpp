// Printing and export of a grid, on real files in a temporary folder: the export files byte for
// byte against fixtures, a print to PDF read back with pdftotext, the stored page setup, and the
// command-line export of the calls file against the call table's own export. Dialogs are answered
// through the common dialogs' hook.
#include "CallTableModel.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "TapiMonitor.h"
#include "TestSupport.h"
#include "clsCommonDialog.h"
#include "clsGridHelper.h"
#include "clsSettings.h"
#include "frmCallTable.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the whole file, or the text <missing> when the file cannot be opened, which a failed
// QCOMPARE then prints in place of the contents.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the path of an expected export under the export folder of the folder that
// MORVEK_TEST_DATA names; with the variable unset the path starts at /export.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/export/") + name;
}

// A grid of three shown columns in an order of the user's (Note moved before Number) and one
// hidden; names with ";", quotes, a line break, umlauts and HTML's own characters.
struct GridFixture
{
    // Logical columns are Name 0, Number 1, Note 2 and Secret 3; the header moves and the hidden
    // flag below change only how they are shown.
    GridFixture()
    {
        model.setHorizontalHeaderLabels({"Name", "Number", "Note", "Secret"});
        const QList<QStringList> rows = {{"Jürgen Groß", "0301234567", "Müller; Sohn", "x"},
                                         {"Anna \"Ann\" Berg", "0401112223", "line1\nline2", "y"},
                                         {"<Bob & Co>", "089", "", "z"}};
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& text : row)
                items << new QStandardItem(text);
            model.appendRow(items);
        }
        grid.setModel(&model);
        // Whole rows are selected, and MultiSelection lets select() add each further row to the
        // earlier ones instead of replacing them.
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::MultiSelection);
        // Moving visual section 2 to position 1 gives the shown order Name, Note, Number, that is
        // the logical columns 0, 2, 1 that PrintCut is expected to report.
        grid.horizontalHeader()->moveSection(2, 1);
        grid.setColumnHidden(3, true);
    }
    // Rows are selected in the order given, so {2, 0} checks that the output follows the model's
    // order and not the order of selection.
    void select(const QList<int>& rows)
    {
        for (const int row : rows)
            grid.selectRow(row);
    }

    // Declared before the view, the model is destroyed after it, so the view never outlives its
    // model.
    QStandardItemModel model;
    QTableView grid;
};

// Answers the save dialog with a path; records what the dialog offered.
struct SaveAnswer
{
    // Installs a hook that stands in for running the dialog; the hook's return value becomes the
    // dialog's result.
    explicit SaveAnswer(QString answer)
        : path(std::move(answer))
    {
        // The hook captures this, so the object must stay alive while the hook is set; the
        // destructor removes it.
        clsCommonDialog::SetHook([this](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            // Any dialog other than a file dialog is rejected.
            if (!files)
                return int(QDialog::Rejected);
            title = files->windowTitle();
            filters = files->nameFilters();
            // Read before selectFile, so it holds the name the dialog was opened with.
            offered = files->selectedFiles().value(0);
            // An empty answer rejects the dialog after its title and filters are recorded; the
            // cancel test relies on this.
            if (path.isEmpty())
                return int(QDialog::Rejected);
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    ~SaveAnswer() { clsCommonDialog::SetHook({}); }

    // The path typed into the dialog; the other fields stay empty until a file dialog is shown.
    QString path;
    QString title;
    QStringList filters;
    QString offered;
};

} // namespace

class TestGridServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportFiles_data();
    void exportFiles();
    void cancelledExportWritesNothing();
    void printRowChoice_data();
    void printRowChoice();
    void printToPdfKeepsThePageSetup();
    void printsWhatThePreviewShowed();
    void filterText_data();
    void filterText();
    void dialogResults();
    void commandLineExportMatchesTheTable_data();
    void commandLineExportMatchesTheTable();
    void commandLineExportToAnUnwritablePath();
    void adjustToSystemSettings();
};

// Each row gives the path typed into the dialog relative to the temporary folder, the rows to
// select, and the fixture the written file must equal.
void TestGridServices::exportFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("expected");
    QTest::newRow("HTML, no row selected: all") << "calls.html" << QList<int>{} << "all.html";
    QTest::newRow("HTM in capitals, one row selected: that row") << "calls.HTM" << QList<int>{2} << "one.html";
    QTest::newRow("CSV, no row selected: all") << "calls.csv" << QList<int>{} << "all.csv";
    QTest::newRow("CSV, two rows selected") << "calls.csv" << QList<int>{2, 0} << "two.csv";
    // The .csv ending is overruled here: the row expects HTML because the file lies in a folder
    // named my.htfiles.
    QTest::newRow("a folder named my.htfiles makes it HTML") << "my.htfiles/calls.csv" << QList<int>{} << "all.html";
    // The suggested name kept unchanged has no extension, and the row expects the text form.
    QTest::newRow("the suggested name unchanged: text") << "Call table" << QList<int>{} << "all.csv";
}

void TestGridServices::exportFiles()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, selected);
    QFETCH(QString, expected);
    IsolatedProcess process;
    QTemporaryDir folder;
    // The folder must exist before the export, since one row writes its file inside it.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("my.htfiles")));
    GridFixture f;
    f.select(selected);
    SaveAnswer answer(folder.filePath(name));
    // ExportGrid opens the save dialog, which the hook answers with the row's path.
    clsGridHelper().ExportGrid(f.grid, QStringLiteral("Call table"));
    QCOMPARE(answer.title, QStringLiteral("Define Export File"));
    // The name offered in the dialog is the title passed to ExportGrid.
    QCOMPARE(QFileInfo(answer.offered).fileName(), QStringLiteral("Call table"));
    // Three filters, with the HTML filter first; on failure all filters are printed.
    QCOMPARE(answer.filters.size(), 3);
    QVERIFY2(answer.filters.constFirst().startsWith(QLatin1String("Internet Files")),
             qPrintable(answer.filters.join(u',')));
    // The written file is compared byte for byte with the fixture.
    QCOMPARE(readFile(folder.filePath(name)), readFile(fixture(expected)));
}

void TestGridServices::cancelledExportWritesNothing()
{
    IsolatedProcess process;
    QTemporaryDir folder;
    GridFixture f;
    // An empty path makes the hook reject the save dialog.
    SaveAnswer cancel({});
    clsGridHelper().ExportGrid(f.grid, QStringLiteral("Call table"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // A recorded title proves the dialog was shown, so the empty folder comes from the cancel and
    // not from a skipped dialog.
    QVERIFY(!cancel.title.isEmpty());
}

// One selected row still prints every row; only two or more narrow the print to the selected rows,
// in model order.
void TestGridServices::printRowChoice_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("none: all rows") << QList<int>{} << QList<int>{0, 1, 2};
    QTest::newRow("one: still all rows") << QList<int>{1} << QList<int>{0, 1, 2};
    QTest::newRow("two: only those") << QList<int>{2, 0} << QList<int>{0, 2};
}

void TestGridServices::printRowChoice()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, printed);
    GridFixture f;
    f.select(selected);
    // PrintCut reports the model rows and the logical columns to print.
    const GridExport::Cut cut = clsGridHelper::PrintCut(f.grid);
    QCOMPARE(cut.rows, printed);
    // The columns follow the shown order, 0, 2, 1, and the hidden column 3 is left out.
    QCOMPARE(cut.columns, (QList<int>{0, 2, 1}));
}

// A first print in landscape with the first-print margins, to a PDF chosen in the page setup; the
// page setup changed to portrait there is what the next print of that title uses, even when it
// asks for landscape and shows no dialog.
void TestGridServices::printToPdfKeepsThePageSetup()
{
    IsolatedProcess process;
    QTemporaryDir folder;
    // Three hundred rows make sure the print runs over several pages.
    QStandardItemModel model(300, 2);
    model.setHorizontalHeaderLabels({"Row", "Remote Name"});
    for (int row = 0; row < 300; ++row) {
        // Labels are padded to three digits, Row 001 to Row 300, so all have the same width, and
        // the word-bounded search below cannot match one label inside another.
        model.setItem(row, 0, new QStandardItem(QStringLiteral("Row %1").arg(row + 1, 3, 10, QLatin1Char('0'))));
        model.setItem(row, 1,
                      new QStandardItem(QStringLiteral("A name long enough to be cut short at the edge of "
                                                       "its column, never drawn over the next one")));
    }
    QTableView grid;
    grid.setModel(&model);
    // At 200 pixels the long text of column 1 must be cut at the column's edge.
    grid.setColumnWidth(0, 80);
    grid.setColumnWidth(1, 200);
    const QString title = QStringLiteral("Morvek TAPI Monitor");

    // State shared with the hook: the layout offered by the last page setup, the number of
    // previews, the PDF file to write, and whether to switch to portrait.
    QPageLayout firstLayout;
    int previews = 0;
    QString pdf = folder.filePath(QStringLiteral("first.pdf"));
    bool portrait = false;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog)) {
            // Recorded before any change, so it shows the layout that PrintGrid offered to the
            // dialog.
            firstLayout = setup->printer()->pageLayout();
            setup->printer()->setOutputFormat(QPrinter::PdfFormat);
            setup->printer()->setOutputFileName(pdf);
            // Set only before the second print, so the first print stays landscape.
            if (portrait)
                setup->printer()->setPageOrientation(QPageLayout::Portrait);
            return int(QDialog::Accepted);
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            ++previews;
            // A preview that is not maximized is rejected without drawing, so no PDF would be
            // written and the text checks below would fail.
            if (!preview->windowState().testFlag(Qt::WindowMaximized))
                return int(QDialog::Rejected);
            // Drawing into the preview's printer writes the pages; the checks below expect them in
            // the PDF file set in the page setup.
            Q_EMIT preview->paintRequested(preview->printer());
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // The guard removes the hook on every way out of the test, including an early return from a
    // failed check.
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });

    clsGridHelper().PrintGrid(grid, title);
    QCOMPARE(previews, 1);
    QCOMPARE(firstLayout.orientation(), QPageLayout::Landscape);
    const QMarginsF margins = firstLayout.margins(QPageLayout::Millimeter);
    // Multiplying by ten and rounding compares to a tenth of a millimetre, so a left margin near
    // 15.0 mm gives 150 despite the conversion from twips.
    QCOMPARE(qRound(margins.left() * 10), 150); // 851 twips
    QCOMPARE(qRound(margins.top() * 10), 100);  // 567 twips
    QCOMPARE(qRound(margins.right() * 10), 100);
    QCOMPARE(qRound(margins.bottom() * 10), 100);

    // The helper waits up to 30 seconds without checking the result; a failed run gives an empty
    // text, and the checks that follow then fail.
    const auto pdfText = [](const QString& path) {
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        reader.waitForFinished(30000);
        return QString::fromUtf8(reader.readAllStandardOutput());
    };
    const QString text = pdfText(pdf);
    // pdftotext writes a form feed between pages, so the text before the first one is page 1.
    const QString firstPage = text.section(QChar(u'\f'), 0, 0);
    QVERIFY2(firstPage.contains(title), qPrintable(firstPage.left(400)));
    // The header carries the print date in the system's short format.
    QVERIFY(firstPage.contains(QLocale::system().toString(Clock::Now(), QLocale::ShortFormat)));
    QVERIFY(firstPage.contains(QLatin1String("Page 1")));
    // Each label occurs exactly once: no row is lost or printed twice across page breaks.
    for (int row = 1; row <= 300; ++row) {
        const QString label = QStringLiteral("Row %1").arg(row, 3, 10, QLatin1Char('0'));
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\b") + label + QStringLiteral("\\b"))), 1);
    }
    QVERIFY(text.count(QChar(u'\f')) >= 2);                 // several pages
    QVERIFY(!text.contains(QLatin1String("next one")));     // long names cut short
    // The caption appears at least twice, so it is repeated on later pages.
    QVERIFY(text.count(QLatin1String("Remote Name")) >= 2); // the column captions on every page

    // Changed to portrait in the page setup: stored under the title and used from then on.
    portrait = true;
    // The second print writes second.pdf, and its page setup switches to portrait.
    pdf = folder.filePath(QStringLiteral("second.pdf"));
    clsGridHelper().PrintGrid(grid, title);
    // Still landscape: the dialog was offered landscape again, and the switch to portrait only
    // takes effect after it.
    QCOMPARE(firstLayout.orientation(), QPageLayout::Landscape); // what the dialog was offered
    // The page setup is stored under the print key, with the title as the setting's name.
    const QString stored = reg_GetSettingString(clsGridHelper::kPrintKey, title, QString());
    QVERIFY2(stored.contains(QLatin1String("orientation=portrait")), qPrintable(stored));
    // Should the next print open the page setup, it would write third.pdf, leaving second.pdf as
    // the second print wrote it.
    pdf = folder.filePath(QStringLiteral("third.pdf"));
    QPrinter check;
    // ApplyPageSetup reads the stored text back into a printer and reports whether it succeeded.
    QVERIFY(clsGridHelper::ApplyPageSetup(check, stored));
    QCOMPARE(check.pageLayout().orientation(), QPageLayout::Portrait);
    // The next print without a dialog: the stored setup, not the landscape asked for.
    clsGridHelper().PrintGrid(grid, title, true, {}, true);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("second.pdf"))));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {folder.filePath(QStringLiteral("second.pdf"))});
    info.waitForFinished(30000);
    // pdfinfo reports the page width and height in points; a width smaller than the height means
    // portrait.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                                             .match(QString::fromUtf8(info.readAll()));
    QVERIFY(size.hasMatch());
    QVERIFY(size.captured(1).toDouble() < size.captured(2).toDouble());
}

// Calls that arrive while the preview is open are not printed: the paper is the preview.
void TestGridServices::printsWhatThePreviewShowed()
{
    IsolatedProcess process;
    QTemporaryDir folder;
    GridFixture f;
    // With single selection at most one row is selected, and as the row-choice test shows, zero or
    // one selected row prints every row.
    f.grid.setSelectionMode(QAbstractItemView::SingleSelection);
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    QString title;
    // Set by the hook when the preview offers a close action.
    bool closable = false;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog)) {
            setup->printer()->setOutputFormat(QPrinter::PdfFormat);
            setup->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        }
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        title = preview->windowTitle();
        closable = preview->findChild<QAction*>(QStringLiteral("closePreview")) != nullptr;
        // The preview draws the rows as they are at this moment.
        Q_EMIT preview->paintRequested(preview->printer()); // the preview is drawn
        // A new call and a changed name reach the table while the user looks at the preview.
        f.model.insertRow(0, {new QStandardItem(QStringLiteral("Late Caller")),
                              new QStandardItem(QStringLiteral("0999")), new QStandardItem(), new QStandardItem()});
        // The insert at row 0 moved the first row down, so row 1 is Jürgen Groß, now renamed; the
        // PDF must still show the old name.
        f.model.item(1, 0)->setText(QStringLiteral("Renamed"));
        // Print from the preview.
        preview->findChild<QPrintPreviewWidget*>()->print();
        return int(QDialog::Accepted);
    });
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    clsGridHelper().PrintGrid(f.grid, QStringLiteral("Call table"));
    QCOMPARE(title, QStringLiteral("Print preview \u2013 Call table"));
    QVERIFY(closable);
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Unlike the helper in the previous test, this run must finish within 30 seconds.
    QVERIFY(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Jürgen Groß")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Late Caller")));
    QVERIFY(!text.contains(QStringLiteral("Renamed")));
}

// The bar or a colon separates a description from its patterns; an empty part between two bars
// ends the list.
void TestGridServices::filterText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");
    QTest::newRow("two") << "Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*" << 2;
    QTest::newRow("colon separates too") << "Text Files (*.TXT):*.TXT|All Files (*.*)|*.*" << 2;
    QTest::newRow("two separators end it") << "Text Files (*.TXT)|*.TXT||All Files (*.*)|*.*" << 1;
    // The default filter, with a blank before its pattern, counts as a single filter.
    QTest::newRow("the default") << "All (*.*)| *.*" << 1;
}

void TestGridServices::filterText()
{
    QFETCH(QString, filter);
    QFETCH(int, count);
    // SplitFilter answers one entry per description and pattern pair.
    QCOMPARE(clsCommonDialog::SplitFilter(filter).size(), count);
    clsCommonDialog dialogs;
    // Index 15 gives a valid colour and 16 an invalid one, so the custom colours end at index 15.
    QCOMPARE(dialogs.CustomColor(16), QColor());
    QVERIFY(dialogs.CustomColor(15).isValid());
}

// A cancelled dialog clears the file request and answers false; confirmed dialogs hand back the
// choices.
void TestGridServices::dialogResults()
{
    // The hook answers every dialog with the value of answer; the page setup is also switched to
    // landscape, so the result shows that the chosen orientation is handed back.
    int answer = QDialog::Rejected;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog))
            setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return answer;
    });
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    clsCommonDialog dialogs;
    clsCommonDialog::FileRequest save;
    save.Filename = QStringLiteral("calls");
    // A cancelled save answers false, clears the file name, sets the filter index to 0, and leaves
    // both error codes at 0.
    QVERIFY(!dialogs.VBGetSaveFileName(save));
    QCOMPARE(save.Filename, QString());
    QCOMPARE(save.FilterIndex, 0);
    QCOMPARE(dialogs.APIReturn(), 0);
    QCOMPARE(dialogs.ExtendedError(), 0);
    clsCommonDialog::FileRequest open;
    QVERIFY(!dialogs.VBGetOpenFileName(open));
    // The cancelled open request ends with filter index -1.
    QCOMPARE(open.FilterIndex, -1);
    QColor color(Qt::red);
    QVERIFY(!dialogs.VBChooseColor(color));
    // A cancelled colour choice leaves an invalid colour.
    QVERIFY(!color.isValid());

    // From here every dialog is accepted.
    answer = QDialog::Accepted;
    QTemporaryDir folder;
    clsCommonDialog::PageSetupRequest page;
    page.LeftMargin = 15;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // PDF output, so no real printer is needed.
    printer.setOutputFileName(folder.filePath(QStringLiteral("x.pdf")));
    page.Printer = &printer;
    QVERIFY(dialogs.VBPageSetupDlg(page));
    QCOMPARE(dialogs.APIReturn(), 1);
    // The landscape set by the hook comes back as orientation 2, and the 15 mm left margin
    // survives the dialog.
    QCOMPARE(page.Orientation, 2);
    QCOMPARE(qRound(page.LeftMargin), 15);
    clsCommonDialog::PrintRequest print;
    print.Printer = &printer;
    print.Copies = 2;
    QVERIFY(dialogs.VBPrintDlg(print));
    QCOMPARE(print.PrintRange, 0);
    // The printer writes to a file, and the print request reports it.
    QVERIFY(print.PrintToFile);
}

void TestGridServices::commandLineExportMatchesTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("HTML") << "calls.html";
    QTest::newRow("text") << "calls.csv";
}

// The office server's export from the command line writes what the call table's export writes
// for the same calls.
void TestGridServices::commandLineExportMatchesTheTable()
{
    QFETCH(QString, name);
    MonitorFixture base;
    // The calls file from the test data is written into the private folder before either export
    // reads it.
    QFile calls(modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"));
    QVERIFY(calls.open(QIODevice::WriteOnly));
    calls.write(readFile(qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/crlf.TXT")));
    calls.close();
    QTemporaryDir folder;

    QProcess monitor;
    // A separate monitor process exports the calls to the given path and must exit with code 0.
    monitor.start(QStringLiteral(MORVEK_MONITOR_PATH), {QStringLiteral("--export-calls"), folder.filePath(name)});
    QVERIFY(monitor.waitForFinished(30000));
    QCOMPARE(monitor.exitCode(), 0);

    CallTableHost host;
    const auto made = Composition::MakeMonitor(TapiMonitor::StartKind::User, &host);
    TapiMonitor& running = *made;
    host.SetMonitor(&running);
    running.ShowCallTable();
    frmCallTable& window = *host.Window();
    // The call table has loaded rows from the calls file.
    QVERIFY(window.Model()->rowCount() > 0);
    // The table selects its newest row; with a row selected the export would hold only that row.
    window.Grid()->clearSelection();
    // The menu export gets the same file ending under a menu- prefix, so both exports use the same
    // format.
    SaveAnswer answer(folder.filePath(QStringLiteral("menu-") + name));
    window.Action(QStringLiteral("export"))->trigger();
    QCOMPARE(readFile(folder.filePath(name)), readFile(folder.filePath(QStringLiteral("menu-") + name)));
}

void TestGridServices::commandLineExportToAnUnwritablePath()
{
    MonitorFixture base;
    QTemporaryDir folder;
    // The path lies in a folder that does not exist, so the export cannot create its file.
    const QString path = folder.filePath(QStringLiteral("no such folder/calls.csv"));
    QProcess monitor;
    monitor.start(QStringLiteral(MORVEK_MONITOR_PATH), {QStringLiteral("--export-calls"), path});
    QVERIFY(monitor.waitForFinished(30000));
    QVERIFY(monitor.exitCode() != 0);
    // The error output names the path, and nothing is created in the temporary folder.
    QVERIFY(QString::fromLocal8Bit(monitor.readAllStandardError()).contains(path));
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestGridServices::adjustToSystemSettings()
{
    GridFixture f;
    f.grid.resize(400, 200);
    // Scroll bars shown as needed; as the check below states, the widths then stay as they are.
    f.grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int before = f.grid.columnWidth(1);
    clsGridHelper().AdjustToSystemSettings(f.grid, 1);
    QCOMPARE(f.grid.columnWidth(1), before); // both scroll bars: nothing changes
    f.grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A hidden column's width reads as 0, so the sum covers only the shown columns.
    int total = 0;
    for (int column = 0; column < 4; ++column)
        total += f.grid.columnWidth(column);
    // The room for columns is the width less both frame sides and one scroll bar's extent.
    const int available =
        400 - 2 * f.grid.frameWidth() - f.grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &f.grid);
    clsGridHelper().AdjustToSystemSettings(f.grid, 1);
    // Column 1 takes up the difference; for example, with 370 pixels available and 300 used, it
    // grows by 70.
    QCOMPARE(f.grid.columnWidth(1), before + available - total);
}

QTEST_MAIN(TestGridServices)
#include "TestGridServices.moc"
