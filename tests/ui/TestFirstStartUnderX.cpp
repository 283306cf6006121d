// The call table at a first start under a real X server, in the font that is actually there: no
// stored place and no layout file, so every column must show its header and a typical row whole
// and the window must fit them within the screen. What a user stored still wins. The screen is
// kept as first-start.png beside the test for a person to look at.
#include "CallTableModel.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsCommonDialog.h"
#include "clsSettings.h"
#include "frmAbout.h"
#include "frmCallTable.h"
#include "frmDevices.h"
#include "frmGridCols.h"
#include "frmGridLayoutN.h"
#include "frmSettings.h"
#include "frmTrace.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modWindow.h"
#include "mvkghlp.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

namespace {

// The monitor on its simulated lines with its call table shown, as after a user's start.
struct ShownCallTable
{
    ShownCallTable()
    {
        host.SetMonitor(&monitor);
        monitor.ShowCallTable();
    }
    frmCallTable& window() { return *host.Window(); }

    MonitorFixture base;
    CallTableHost host;
    std::unique_ptr<TapiMonitor> made = Composition::MakeMonitor(TapiMonitor::StartKind::User, &host);
    TapiMonitor& monitor = *made;
};

} // namespace

class TestFirstStartUnderX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartShowsEveryColumnWhole();
    void storedPlaceAndLayoutWin();
    void aboutBoxShowsTheProgram();
    void fileMenusOpenTheirDialogs();
    void optionsMenuOpensTheDeviceAndSettingsWindows();
};

void TestFirstStartUnderX::firstStartShowsEveryColumnWhole()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "this test runs under Xvfb");
    ShownCallTable shown;
    frmCallTable& window = shown.window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto& exchange = *static_cast<SimLineProvider*>(shown.monitor.Host()->Provider())->Exchange();
    const qint32 call = exchange.Offer(0);
    exchange.CallerId(call, QStringLiteral("+49 30 98765432"), QStringLiteral("Marianne Schneider"));
    QTRY_COMPARE(window.Model()->rowCount(), 1);
    QTest::qWait(200); // let the X server draw it for the screenshot

    QTableView& grid = *window.Grid();
    const QFontMetrics metrics(grid.font());
    const QHeaderView& header = *grid.horizontalHeader();
    for (int column = 0; column < CallTableModel::colId; ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const QString caption = window.Model()->headerData(column, Qt::Horizontal).toString();
        const int width = grid.columnWidth(column);
        QVERIFY2(width >= header.sectionSizeHint(column), qPrintable(caption));
        // What the grid's own delegate needs to draw the row unelided. The PBX message of a ringing
        // call holds the caller's whole ID: it may be elided.
        const QModelIndex cell = grid.model()->index(0, column);
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.font = grid.font();
        const int needed = grid.itemDelegate()->sizeHint(option, cell).width();
        if (column != CallTableModel::colMessage)
            QVERIFY2(width >= needed, qPrintable(caption + QStringLiteral(": ") + cell.data().toString()));
        for (const QString& typical : CallTableModel::TypicalTexts(column))
            QVERIFY2(width > metrics.horizontalAdvance(typical), qPrintable(caption + QStringLiteral(": ") + typical));
    }
    // Every column is in view: no scrolling sideways, and the window lies within the screen.
    QVERIFY(!grid.horizontalScrollBar()->isVisible());
    QVERIFY(header.length() <= grid.viewport()->width());
    QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));

    const QPixmap shot = window.screen()->grabWindow(0);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("first-start.png"));
    QVERIFY(shot.save(path));
    qInfo("screenshot: %s", qPrintable(path));
}

void TestFirstStartUnderX::storedPlaceAndLayoutWin()
{
    MonitorFixture base;
    {
        // A user's layout: the start column narrowed and kept.
        QTableView grid;
        CallTableModel model;
        grid.setModel(&model);
        grid.setColumnWidth(CallTableModel::colStart, 40);
        modWindow::LoadGridLayout(&grid, QStringLiteral("CallTable"), QStringLiteral("DEFAULT"));
        modWindow::SaveGridLayout(&grid);
    }
    reg_SaveSettingString(modHelper::kWinPosKey, modGlobals::kCallTableCaption, QStringLiteral("0|600|600|7000|3000"));
    CallTableHost host;
    const auto made = Composition::MakeMonitor(TapiMonitor::StartKind::User, &host);
    TapiMonitor& monitor = *made;
    host.SetMonitor(&monitor);
    monitor.ShowCallTable();
    frmCallTable& window = *host.Window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Grid()->columnWidth(CallTableModel::colStart), 40);
    QCOMPARE(window.width(), modWindow::TwipsToPixels(&window, 7000, true));
}

// The about box: framed, the program's name and icon, the version, and Ok at the bottom; Esc and
// Enter close it. Kept as about.png.
void TestFirstStartUnderX::aboutBoxShowsTheProgram()
{
    IsolatedProcess process;
    process.makeSettings();
    frmAbout box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(frmAbout::Shown(), &box);
    QCOMPARE(box.size(), QSize(567, 416));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblProduct"))->text(), QStringLiteral("Morvek"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblName"))->text(), QStringLiteral("Morvek TAPI Monitor"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), frmAbout::VersionText());
    QVERIFY(!box.findChild<QLabel*>(QStringLiteral("imgIcon"))->pixmap().isNull());
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblCallsFile"))->toolTip(),
             modGlobals::Settings()->FileSaveCalls());
    QCOMPARE(box.findChild<QFrame*>(QStringLiteral("frame"))->geometry(), box.rect());
    // The content fills the box: the description reaches across, Ok sits near the bottom.
    const QRect description = box.findChild<QLabel*>(QStringLiteral("lblDescription"))->geometry();
    QVERIFY(description.width() > box.width() / 2);
    const QRect ok = box.findChild<QPushButton*>(QStringLiteral("cmdOk"))->geometry();
    QVERIFY(ok.bottom() > box.height() - 40);
    QTest::qWait(100);
    QVERIFY(box.screen()
                ->grabWindow(0, box.x(), box.y(), box.width(), box.height())
                .save(QDir::current().absoluteFilePath(QStringLiteral("about.png"))));
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(!box.isVisible());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
}

// Print and Export in the File menus of the call table and the trace window open their dialogs
// (the page setup, then the maximised preview; the save dialog), and their Layout menus the column
// order and layout settings dialogs. A hook closes each and notes it.
void TestFirstStartUnderX::fileMenusOpenTheirDialogs()
{
    ShownCallTable shown;
    frmCallTable& table = shown.window();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    frmTrace trace;
    trace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trace));

    QStringList opened;
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (qobject_cast<QPageSetupDialog*>(&dialog)) {
            opened << QStringLiteral("page setup");
            return int(QDialog::Accepted);
        }
        if (qobject_cast<QPrintPreviewDialog*>(&dialog))
            opened << QStringLiteral("preview ") + dialog.windowTitle() +
                          (dialog.windowState().testFlag(Qt::WindowMaximized) ? QStringLiteral(" maximised")
                                                                              : QString());
        else if (qobject_cast<QFileDialog*>(&dialog) || qobject_cast<frmGridCols*>(&dialog) ||
                 qobject_cast<frmGridLayoutN*>(&dialog))
            opened << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    const QStringList expected = {
        QStringLiteral("page setup"), QStringLiteral("preview Print preview \u2013 %1 maximised"),
        QStringLiteral("Define Export File"), QStringLiteral("Column Order"), QStringLiteral("%1")};

    table.activateWindow();
    QTest::keyClick(&table, Qt::Key_P, Qt::ControlModifier);
    table.Action(QStringLiteral("export"))->trigger();
    table.Action(QStringLiteral("columnorder"))->trigger();
    table.Action(QStringLiteral("editlayout"))->trigger();
    QCOMPARE(opened.join(u','), expected.join(u',').arg(table.windowTitle()));
    opened.clear();
    for (QAction* action : trace.findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String("print") || action->objectName() == QLatin1String("export"))
            action->trigger();
    }
    for (const char* name : {"columnorder", "editlayout"}) {
        for (QAction* action : trace.findChildren<QAction*>()) {
            if (action->objectName() == QLatin1String(name))
                action->trigger();
        }
    }
    QCOMPARE(opened.join(u','), expected.join(u',').arg(QStringLiteral("CTI Logging")));
}

void TestFirstStartUnderX::optionsMenuOpensTheDeviceAndSettingsWindows()
{
    ShownCallTable shown;
    frmCallTable& table = shown.window();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // As a user reaches them: the Options menu open, then the entry's access key.
    QMenu* options = nullptr;
    for (QAction* action : table.menuBar()->actions()) {
        if (action->text() == QLatin1String("&Options"))
            options = action->menu();
    }
    QVERIFY(options);
    const auto choose = [&](Qt::Key entry) {
        table.activateWindow();
        table.menuBar()->setActiveAction(options->menuAction());
        QVERIFY(QTest::qWaitForWindowExposed(options));
        QTest::keyClick(options, entry);
    };
    choose(Qt::Key_D);
    QTRY_VERIFY(table.DevicesWindow());
    QVERIFY(QTest::qWaitForWindowExposed(table.DevicesWindow()));
    QCOMPARE(table.DevicesWindow()->windowTitle(), QStringLiteral("TAPI Devices"));
    table.DevicesWindow()->close();

    choose(Qt::Key_S);
    QTRY_VERIFY(table.SettingsWindow());
    frmSettings& settings = *table.SettingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    QCOMPARE(settings.windowTitle(), QStringLiteral("General Settings"));
    QVERIFY(!settings.isModal());
    // Whole on the screen, with every caption whole in the font in use.
    QVERIFY(settings.screen()->availableGeometry().contains(settings.frameGeometry()));
    for (const QAbstractButton* box : settings.findChildren<QAbstractButton*>()) {
        if (box->isVisible() && !box->text().isEmpty())
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
    }
    for (const QLabel* label : settings.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
    }
    settings.grab().save(QStringLiteral("settings-window.png"));
    choose(Qt::Key_S); // a second time: the same window
    QCOMPARE(table.SettingsWindow(), &settings);
    // The program's close takes the settings window with it, storing nothing.
    QPointer<frmSettings> tracked = &settings;
    table.Unload();
    QTRY_VERIFY(!tracked);
}

QTEST_MAIN(TestFirstStartUnderX)
#include "TestFirstStartUnderX.moc"
