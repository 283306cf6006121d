/*
 * Tests the window helpers. Grid layouts are saved to a file per window name and loaded back by a
 * name that ignores case. A layout file that cannot be read is reported through the presenter and
 * replaced on the next save. Window places are read from and stored to the setting named by the
 * window caption. Mailto addresses are composed from their parts. Each test that touches settings
 * or files builds an IsolatedProcess first, and its checks read that object's path() and
 * presenter.
 */
#include "TestSupport.h"
#include "modHelper.h"
#include "modWindow.h"
#include "mvkghlp.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

class TestWindowPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutsSaveAndLoad();
    void damagedLayoutFileIsReported();
    void windowPlaces_data();
    void windowPlaces();
    void mailAddress();
};

void TestWindowPlaces::layoutsSaveAndLoad()
{
    IsolatedProcess process;
    QStandardItemModel model(1, 4);
    QTableView grid;
    grid.setModel(&model);
    modWindow::LoadGridLayout(&grid, QStringLiteral("CallTable"), QStringLiteral("DEFAULT"));
    // This check runs before any save, so it also shows that loading alone creates no layout file.
    QVERIFY(!QFile::exists(modWindow::LayoutFile(QStringLiteral("CallTable")))); // no file: the design stays
    grid.setColumnWidth(1, 222);
    grid.setColumnHidden(2, true);
    grid.horizontalHeader()->moveSection(3, 0);
    // SaveGridLayout takes no name: it stores under the name the earlier load gave the grid, or
    // under the "morvekLayoutName" property once that is set below.
    modWindow::SaveGridLayout(&grid);
    // The file is private/CallTable.Layout under the process folder, the same file LayoutFile
    // named above.
    QVERIFY(QFile::exists(process.path(QStringLiteral("private/CallTable.Layout"))));
    modWindow::SaveGridLayout(&grid); // saving again replaces the layout of that name

    // A scratch layout of the dialogs is internal.
    grid.setProperty("morvekLayoutName", QStringLiteral("$EDIT$"));
    modWindow::SaveGridLayout(&grid);
    // Only with true do internal names such as "$EDIT$" appear. The two saves under "DEFAULT"
    // still count as one name, so the list holds 2.
    QCOMPARE(modWindow::LayoutNames(QStringLiteral("CallTable")), QStringList{QStringLiteral("DEFAULT")});
    QCOMPARE(modWindow::LayoutNames(QStringLiteral("CallTable"), true).size(), 2);

    QTableView fresh;
    fresh.setModel(&model);
    // A second view over the same model proves the widths, hiding and order come from the file and
    // not from the first grid.
    modWindow::LoadGridLayout(&fresh, QStringLiteral("CallTable"), QStringLiteral("default")); // names without case
    QCOMPARE(fresh.columnWidth(1), 222);
    QVERIFY(fresh.isColumnHidden(2));
    // Section 3 was moved to visual position 0 before saving.
    QCOMPARE(fresh.horizontalHeader()->visualIndex(3), 0);
    QVERIFY(process.presenter.errorReports.isEmpty());
}

void TestWindowPlaces::damagedLayoutFileIsReported()
{
    IsolatedProcess process;
    QFile file(modWindow::LayoutFile(QStringLiteral("Trace")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content is not JSON, so loading must report it rather than apply it.
    file.write("{ not json");
    file.close();
    QStandardItemModel model(1, 1);
    QTableView grid;
    grid.setModel(&model);
    modWindow::LoadGridLayout(&grid, QStringLiteral("Trace"), QStringLiteral("Default"));
    // The report name joins "Helper", the function and the layout name.
    QCOMPARE(process.presenter.reportedNames(), QStringList{QStringLiteral("Helper:LoadGridLayout:Trace")});
    // Saving puts a sound file in its place.
    modWindow::SaveGridLayout(&grid);
    // After the replacing save, only the name given to the load is listed.
    QCOMPARE(modWindow::LayoutNames(QStringLiteral("Trace")), QStringList{QStringLiteral("Default")});
}

void TestWindowPlaces::windowPlaces_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("maximized");
    // Only five fields with a leading 0 move the window. A leading 2 maximises it without checking
    // the geometry. Four or six fields, or an empty string, leave the window as it was.
    QTest::newRow("normal place") << "0|1500|1500|6000|4500" << true << false;
    QTest::newRow("maximised only") << "2|1500|1500|6000|4500" << false << true;
    QTest::newRow("four fields") << "0|1500|1500|6000" << false << false;
    QTest::newRow("six fields") << "0|1500|1500|6000|4500|1" << false << false;
    QTest::newRow("stored while minimised") << "" << false << false;
}

void TestWindowPlaces::windowPlaces()
{
    QFETCH(QString, stored);
    QFETCH(bool, moved);
    QFETCH(bool, maximized);
    IsolatedProcess process;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Placed"));
    window.setGeometry(10, 10, 200, 150);
    // The place is keyed by the window title, which is how LoadWinPosSize finds it.
    reg_SaveSettingString(modHelper::kWinPosKey, QStringLiteral("Placed"), stored);
    modWindow::LoadWinPosSize(&window);
    QCOMPARE(window.isMaximized() || window.windowState().testFlag(Qt::WindowMaximized), maximized);
    if (moved) {
        // The expected pixels are the stored 6000 and 1500 passed through TwipsToPixels, so the
        // check holds at any screen density.
        QCOMPARE(window.geometry().width(), modWindow::TwipsToPixels(&window, 6000, true));
        QCOMPARE(window.geometry().x(), modWindow::TwipsToPixels(&window, 1500, true));
    } else if (!maximized) {
        // A row that neither moves nor maximises keeps the 10, 10, 200, 150 set before loading.
        QCOMPARE(window.geometry(), QRect(10, 10, 200, 150));
    }
    // Storing: a hidden window is not stored; a shown one is, under its caption.
    reg_SaveSettingString(modHelper::kWinPosKey, QStringLiteral("Placed"), QStringLiteral("untouched"));
    // The window was never shown, so the sentinel "untouched" must survive this store.
    modWindow::StoreWinPosSize(&window);
    QCOMPARE(reg_GetSettingString(modHelper::kWinPosKey, QStringLiteral("Placed"), QString()),
             QStringLiteral("untouched"));
    // Clearing the state first stops a maximised row from carrying that state into the minimised
    // store.
    window.setWindowState(Qt::WindowNoState);
    window.show();
    window.showMinimized();
    modWindow::StoreWinPosSize(&window);
    // A minimised window stores an empty string rather than leaving the default "x", the same form
    // as the "stored while minimised" row.
    QCOMPARE(reg_GetSettingString(modHelper::kWinPosKey, QStringLiteral("Placed"), QStringLiteral("x")), QString());
}

void TestWindowPlaces::mailAddress()
{
    // With only a subject, the query starts with ?Subject= and the text is passed without escaping
    // spaces or colons.
    QCOMPARE(modWindow::MailToAddress(QStringLiteral("support@morvek.com"),
                                      QStringLiteral("Support Item:MorvekTapiMonitor V1.0.0")),
             QStringLiteral("mailto:support@morvek.com?Subject=Support Item:MorvekTapiMonitor V1.0.0"));
    // Body, Cc and Bcc follow the subject in that order, joined by &.
    QCOMPARE(modWindow::MailToAddress(QStringLiteral("a@b"), QStringLiteral("S"), QStringLiteral("B"),
                                      QStringLiteral("c@d"), QStringLiteral("e@f")),
             QStringLiteral("mailto:a@b?Subject=S&Body=B&Cc=c@d&Bcc=e@f"));
    // A null subject and no other parts leave the address with no '?' at all.
    QCOMPARE(modWindow::MailToAddress(QStringLiteral("a@b"), QString()), QStringLiteral("mailto:a@b"));
}

QTEST_MAIN(TestWindowPlaces)
#include "TestWindowPlaces.moc"
