// The call history window as a user has it: typing in the search box, picking filters, calls that
// the monitor appends while it is open, "Call back", a calls file that is not there yet, a window
// closed while it reads a long file, and its entries in the call table's menus.
#include "BlockList.h"
#include "CallHistoryModel.h"
#include "TestSupport.h"
#include "clsSettings.h"
#include "frmCallHistory.h"
#include "frmCallTable.h"
#include "iMonitorForWindows.h"
#include "modCallsFile.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

QString dataFile(const QString& name)
{
    return qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/") + name;
}

// What the window asks of the monitor, recorded.
class RecordingMonitor : public iMonitorForWindows
{
public:
    // Every query answers with an empty, zero or false value, and every command except MakeCall
    // does nothing, so the only trace the window leaves on this monitor is in calls.
    LineTable* Lines() override { return nullptr; }
    QString Registration(qint32) const override { return {}; }
    int ConnectedClients() const override { return 0; }
    bool ConnectedToServer() const override { return false; }
    void WatchNetworkStatus(QObject*, std::function<void()>) override {}
    void MakeCall(const QString& number) override { calls << number; }
    bool CanControlCall(const QString&) const override { return false; }
    void ControlCall(const QString&, bool) override {}
    void Rename(const QString&, const QString&) override {}
    bool StartedForApplication() const override { return false; }
    iNameLookup* PhoneBook() override { return nullptr; }

    // Numbers passed to MakeCall, in order; callBack expects exactly one entry after its two
    // triggers.
    QStringList calls;
};

QByteArray callLine(const QByteArray& stamp, const QByteArray& remote, const QByteArray& name, bool connected)
{
    return stamp + "\t" + stamp + "\t1\t0301234560\t\t" + remote + "\t" + name + "\t0\t" +
           (connected ? "Call finished \t1" : "Disconnected\t0") + "\r\n";
}

// Types as a user does, letters beyond ASCII too (keyClicks takes ASCII only).
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // A code unit below 0x80 is plain ASCII that keyClick can map to a key; anything else,
        // such as the ü of "müll", goes as a key event with Key_unknown that carries the character
        // as its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Each test gets its own writable copy of history.TXT in a temporary folder, a recording monitor
// and a shown window whose model QAbstractItemModelTester checks throughout.
struct HistoryFixture
{
    // The filter, empty by default, goes to the window's constructor, so openedForMissedCallsSince
    // can open the window already filtered.
    explicit HistoryFixture(const frmCallHistory::Filter& filter = {})
    {
        // A failed copy returns from the constructor before the window exists, leaving window
        // null.
        QVERIFY(QFile::copy(dataFile(QStringLiteral("history.TXT")), path));
        // Made readable and writable by its owner, since tests append to this copy and truncate
        // it.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        window = new frmCallHistory(path, &monitor, nullptr, filter);
        // In the QtTest reporting mode, any inconsistency the tester finds in the model's signals
        // or data fails the running test function.
        tester = std::make_unique<QAbstractItemModelTester>(window->Model(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts are checked with QTRY_ macros afterwards, since the rows arrive while the file is
        // read.
        window->show();
    }
    ~HistoryFixture()
    {
        // The tester goes first, so it is never watching a model that is being destroyed along
        // with the window.
        tester.reset();
        // The QPointer is null if the window already closed and deleted itself, and deleting null
        // does nothing.
        delete window.data();
    }
    QString count() const { return window->CountLabel()->text(); }
    // Display text of a cell; for a row that does not exist the index is invalid and the text is
    // empty, which the "qx" row of searchAsYouType relies on.
    QString cell(int row, int column) const { return window->Model()->index(row, column).data().toString(); }

    // Declared first, so it is constructed before and destroyed after every other member.
    IsolatedProcess process;
    QTemporaryDir folder;
    // Initialised from folder, which must therefore stay declared above it.
    QString path = folder.filePath(QStringLiteral("calls.TXT"));
    RecordingMonitor monitor;
    // Guarded, so a window that deleted itself reads as null here.
    QPointer<frmCallHistory> window;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

class TestCallHistoryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCallNewestFirst();
    void searchAsYouType_data();
    void searchAsYouType();
    void filters_data();
    void filters();
    void missedCallsStandOut();
    void appendedCallsShowOnTop();
    void callBack();
    void openedForMissedCallsSince();
    void missingFileIsNoError();
    void damagedLineIsSkipped();
    void closedWhileReading();
    void fromTheCallTablesMenus_data();
    void fromTheCallTablesMenus();
    void blockedCalls();
};

void TestCallHistoryWindow::everyCallNewestFirst()
{
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Call history"));
    QCOMPARE(f.window->Model()->rowCount(), 9);
    QCOMPARE(f.cell(0, CallHistoryModel::colNumber), QStringLiteral("04011122233"));
    QCOMPARE(f.cell(0, CallHistoryModel::colName), QStringLiteral("Jürgen Müller")); // 8-bit, from another tool
    QCOMPARE(f.cell(0, CallHistoryModel::colDuration), QStringLiteral("7:45"));
    QCOMPARE(f.cell(0, CallHistoryModel::colDirection), QStringLiteral("Incoming"));
    QCOMPARE(f.cell(1, CallHistoryModel::colName), QStringLiteral("Pizza Roma"));
    QCOMPARE(f.cell(1, CallHistoryModel::colDirection), QStringLiteral("Outgoing"));
    QCOMPARE(f.cell(4, CallHistoryModel::colDuration), QStringLiteral("20:05"));
    QCOMPARE(f.cell(8, CallHistoryModel::colName), QStringLiteral("Anna Berg"));
    QCOMPARE(f.cell(8, CallHistoryModel::colMessage), QStringLiteral("Call finished "));
    // Sorted by a column and back to the newest first.
    f.window->View()->sortByColumn(CallHistoryModel::colName, Qt::AscendingOrder);
    // Ascending by name puts the row without a name first and Pizza Roma last.
    QCOMPARE(f.cell(0, CallHistoryModel::colName), QString());
    QCOMPARE(f.cell(8, CallHistoryModel::colName), QStringLiteral("Pizza Roma"));
    f.window->View()->sortByColumn(CallHistoryModel::colDuration, Qt::DescendingOrder);
    QCOMPARE(f.cell(0, CallHistoryModel::colDuration), QStringLiteral("20:05"));
    // Descending by time restores the order the window opened with.
    f.window->View()->sortByColumn(CallHistoryModel::colTime, Qt::DescendingOrder);
    QCOMPARE(f.cell(0, CallHistoryModel::colName), QStringLiteral("Jürgen Müller"));
    QCOMPARE(f.cell(8, CallHistoryModel::colName), QStringLiteral("Anna Berg"));
}

void TestCallHistoryWindow::searchAsYouType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("firstNumber");
    QTest::newRow("a name") << "anna"
                            << "2 of 9 calls"
                            << "01761234567";
    QTest::newRow("a name in capitals") << "PIZZA"
                                        << "2 of 9 calls"
                                        << "08912345678";
    QTest::newRow("a name beyond ASCII") << "müll"
                                         << "3 of 9 calls"
                                         << "04011122233";
    // The spaces typed need not be in the stored number: "089 123" finds 08912345678.
    QTest::newRow("a number as it is said") << "089 123"
                                            << "2 of 9 calls"
                                            << "08912345678";
    // With no match, the first cell is the empty text of an invalid index.
    QTest::newRow("nothing like it") << "qx"
                                     << "0 of 9 calls"
                                     << "";
}

void TestCallHistoryWindow::searchAsYouType()
{
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(QString, firstNumber);
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    f.window->SearchBox()->setFocus();
    type(f.window->SearchBox(), typed);
    QTRY_COMPARE(f.count(), count);
    // The first word of the label is the number of rows shown, e.g. 2 for "2 of 9 calls".
    QCOMPARE(f.window->Model()->rowCount(), count.section(u' ', 0, 0).toInt());
    QCOMPARE(f.cell(0, CallHistoryModel::colNumber), firstNumber);
    // Into the list with the arrow key, where the first call found is the current one.
    if (!firstNumber.isEmpty()) {
        // Down in the search box leads into the list with row 0 current.
        QTest::keyClick(f.window->SearchBox(), Qt::Key_Down);
        QCOMPARE(f.window->View()->currentIndex().row(), 0);
        // Focus goes back so that the Escape below reaches the search box.
        f.window->SearchBox()->setFocus();
    }
    // Emptied again with Escape: everything.
    QTest::keyClick(f.window->SearchBox(), Qt::Key_Escape);
    QCOMPARE(f.window->SearchBox()->text(), QString());
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
}

void TestCallHistoryWindow::filters_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("count");
    // Incoming 6 and outgoing 3 make up all 9 calls, so the 3 missed calls are counted among the
    // incoming.
    QTest::newRow("incoming") << "Incoming"
                              << ""
                              << "6 of 9 calls";
    QTest::newRow("outgoing") << "Outgoing"
                              << ""
                              << "3 of 9 calls";
    QTest::newRow("missed") << "Missed"
                            << ""
                            << "3 of 9 calls";
    QTest::newRow("a line") << "All calls"
                            << "0301234561"
                            << "3 of 9 calls";
    // Two of the three missed calls came in on 0301234560.
    QTest::newRow("missed on a line") << "Missed"
                                      << "0301234560"
                                      << "2 of 9 calls";
}

void TestCallHistoryWindow::filters()
{
    QFETCH(QString, direction);
    QFETCH(QString, line);
    QFETCH(QString, count);
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    // The lines that occur, with a word on what "line" means here.
    QComboBox* lines = f.window->LineBox();
    // Index 0 followed by the two lines that occur in the file.
    QCOMPARE(lines->count(), 3);
    QCOMPARE(lines->itemText(1), QStringLiteral("0301234560"));
    QCOMPARE(lines->itemText(2), QStringLiteral("0301234561"));
    QVERIFY(lines->toolTip().contains(QStringLiteral("own number")));
    // Set by text, so the strings in filters_data must match the box's items exactly.
    f.window->DirectionBox()->setCurrentText(direction);
    // An empty line column leaves the line box on its first item.
    if (!line.isEmpty())
        lines->setCurrentText(line);
    QTRY_COMPARE(f.count(), count);
}

void TestCallHistoryWindow::missedCallsStandOut()
{
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    int missed = 0;
    for (int row = 0; row < f.window->Model()->rowCount(); ++row) {
        const QModelIndex direction = f.window->Model()->index(row, CallHistoryModel::colDirection);
        // Every row carries an icon for its direction.
        QVERIFY(!direction.data(Qt::DecorationRole).value<QIcon>().isNull());
        const bool isMissed = direction.data(CallHistoryModel::MissedRole).toBool();
        missed += isMissed ? 1 : 0;
        // MissedRole is true exactly for the rows whose direction reads Missed.
        QCOMPARE(direction.data().toString() == QStringLiteral("Missed"), isMissed);
        const QVariant colour = f.window->Model()->index(row, CallHistoryModel::colName).data(Qt::ForegroundRole);
        // Only missed rows get a foreground colour for the name; on every other row it stays
        // unset.
        QCOMPARE(colour.isValid(), isMissed);
        if (isMissed)
            QCOMPARE(colour.value<QColor>(), CallHistoryModel::MissedCallColour());
    }
    // Three missed calls, the same number the Missed filter shows.
    QCOMPARE(missed, 3);
}

void TestCallHistoryWindow::appendedCallsShowOnTop()
{
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    // Searching first shows that calls appended later are run through the current search, not just
    // added to the list.
    QTest::keyClicks(f.window->SearchBox(), QStringLiteral("Berg"));
    QTRY_COMPARE(f.count(), QStringLiteral("2 of 9 calls"));
    // The monitor writes finished calls while the window is open.
    modCallsFile::Append(f.path, callLine("20261206100000", "0175111222", "Eva Berg", true) +
                                     callLine("20261206110000", "0175333444", "Nobody Else", false));
    // Both appended calls count towards the total of 11, but only Eva Berg matches Berg, giving 3
    // shown, with the newest on top.
    QTRY_COMPARE(f.count(), QStringLiteral("3 of 11 calls"));
    QCOMPARE(f.cell(0, CallHistoryModel::colName), QStringLiteral("Eva Berg"));
    modCallsFile::Append(f.path, callLine("20261206120000", "0175555666", "Tom Berg", false));
    // Tom Berg has a later stamp, so he goes above Eva Berg; not connected, his call shows as
    // Missed.
    QTRY_COMPARE(f.count(), QStringLiteral("4 of 12 calls"));
    QCOMPARE(f.cell(0, CallHistoryModel::colName), QStringLiteral("Tom Berg"));
    QCOMPARE(f.cell(1, CallHistoryModel::colName), QStringLiteral("Eva Berg"));
    QCOMPARE(f.cell(0, CallHistoryModel::colDirection), QStringLiteral("Missed"));
}

void TestCallHistoryWindow::callBack()
{
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    // Looked up by object name in the row menu, the same menu a right click opens.
    QAction* callBack = f.window->RowMenu()->findChild<QAction*>(QStringLiteral("actCallBack"));
    QVERIFY(callBack);
    QCOMPARE(callBack->text(), QStringLiteral("Call &back"));
    // Row 1 is Pizza Roma, the outgoing call to 08912345678.
    f.window->View()->setCurrentIndex(f.window->Model()->index(1, 0));
    callBack->trigger();
    QCOMPARE(f.monitor.calls, QStringList{QStringLiteral("08912345678")});
    // Withheld: nothing to call.
    f.window->View()->setCurrentIndex(f.window->Model()->index(2, 0));
    // Row 2 has a withheld, empty number, so triggering records nothing and the list keeps its one
    // entry.
    QCOMPARE(f.cell(2, CallHistoryModel::colNumber), QString());
    callBack->trigger();
    QCOMPARE(f.monitor.calls.size(), 1);
}

void TestCallHistoryWindow::openedForMissedCallsSince()
{
    // The first member of Filter limits the list to missed calls, as the direction box then shows;
    // the second starts it on 2 December, leaving 2 of the 9 calls.
    HistoryFixture f(frmCallHistory::Filter{true, QDateTime(QDate(2026, 12, 2), QTime(0, 0))});
    QTRY_COMPARE(f.count(), QStringLiteral("2 of 9 calls"));
    QCOMPARE(f.window->DirectionBox()->currentText(), QStringLiteral("Missed"));
    QCOMPARE(f.cell(0, CallHistoryModel::colNumber), QString());
    QCOMPARE(f.cell(1, CallHistoryModel::colName), QStringLiteral("Pizza Roma"));
    // An empty filter drops both the direction and the date.
    f.window->SetFilter({});
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
}

void TestCallHistoryWindow::missingFileIsNoError()
{
    IsolatedProcess process;
    QTemporaryDir folder;
    RecordingMonitor monitor;
    // The file is never created, yet the window opens.
    frmCallHistory window(folder.filePath(QStringLiteral("CALLS.TXT")), &monitor);
    window.show();
    // The count reads 0 of 0, and the reason is given in the state label, not in a message box.
    QTRY_COMPARE(window.CountLabel()->text(), QStringLiteral("0 of 0 calls"));
    QVERIFY(window.StateLabel()->text().contains(QStringLiteral("does not exist")));
    // Any message box the window raised would be among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox*>(widget));
    // The first call saved shows.
    modCallsFile::Append(folder.filePath(QStringLiteral("CALLS.TXT")),
                         callLine("20261206100000", "0175111222", "Eva Berg", true));
    // The window keeps watching the missing path, so it reads the file once Append has created it.
    QTRY_COMPARE(window.CountLabel()->text(), QStringLiteral("1 of 1 calls"));
}

void TestCallHistoryWindow::damagedLineIsSkipped()
{
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    // Another tool left a broken line between the calls; the file is read anew once it is shorter.
    QFile file(f.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    // Offset of the line with this stamp; the broken line is inserted in front of it.
    const qsizetype middle = content.indexOf("20261202140000");
    content.insert(middle, "20261202\tbroken\r\n");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only the part before the inserted line is written, making the file shorter than what was
    // read; the window reads it anew and finds the 4 calls before that stamp.
    file.write(content.left(middle));
    file.close();
    QTRY_COMPARE(f.count(), QStringLiteral("4 of 4 calls"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The whole content is written again, broken line included: all 9 calls come back, and the
    // broken line is only reported.
    file.write(content);
    file.close();
    f.window->SetFilter({});
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    QCOMPARE(f.window->StateLabel()->text(), QStringLiteral("1 damaged line skipped."));
    QCOMPARE(f.cell(4, CallHistoryModel::colName), QStringLiteral("Jürgen Müller"));
    QCOMPARE(f.cell(5, CallHistoryModel::colName), QStringLiteral("Pizza Roma"));
}

void TestCallHistoryWindow::closedWhileReading()
{
    IsolatedProcess process;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray content;
        // 300000 calls with distinct numbers, every third one not connected, so reading takes long
        // enough to close the window partway through.
        for (int i = 0; i < 300000; ++i)
            content += callLine("20261206100000", "0175" + QByteArray::number(i), "Someone", i % 3 != 0);
        file.write(content);
    }
    RecordingMonitor monitor;
    // Created without a parent and never deleted by the test: closing it is what frees it.
    QPointer<frmCallHistory> window = new frmCallHistory(path, &monitor);
    window->show();
    // Some rows are in, so reading has begun; it need not have finished.
    QTRY_VERIFY(window->Model()->rowCount() > 0);
    window->close(); // deletes itself, stopping its reader
    // Waits for the deferred deletion, after which the guard turns null.
    QTRY_VERIFY(!window);
}

void TestCallHistoryWindow::fromTheCallTablesMenus_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("offered") << true;
    QTest::newRow("switched off") << false;
}

void TestCallHistoryWindow::fromTheCallTablesMenus()
{
    QFETCH(bool, offered);
    IsolatedProcess process;
    QTemporaryDir folder;
    // Settings of the isolated process, pointed at a copy of history.TXT in the temporary folder.
    clsSettings& settings = process.makeSettings(QString());
    settings.SetFileSaveCalls(folder.filePath(QStringLiteral("calls.TXT")));
    QVERIFY(QFile::copy(dataFile(QStringLiteral("history.TXT")), settings.FileSaveCalls()));
    // Decides whether the call table offers the history window at all.
    settings.SetCallHistory(offered);
    frmCallTable table;
    QAction* history = table.Action(QStringLiteral("history"));
    QVERIFY(history);
    QCOMPARE(history->text(), QStringLiteral("Call &history"));
    QCOMPARE(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // In a View menu before Options.
    QStringList menus;
    for (QAction* menu : table.menuBar()->actions())
        menus << menu->text();
    // View must come right before Options: its index plus one is that of Options.
    QCOMPARE(menus.indexOf(QStringLiteral("&View")) + 1, menus.indexOf(QStringLiteral("&Options")));
    // The action exists either way, but it is hidden when the setting is off.
    QCOMPARE(history->isVisible(), offered);
    history->trigger();
    // Triggering the hidden action opens nothing.
    QCOMPARE(table.HistoryWindow() != nullptr, offered);
    if (!offered)
        return;
    QPointer<frmCallHistory> window = table.HistoryWindow();
    QTRY_COMPARE(window->CountLabel()->text(), QStringLiteral("9 of 9 calls"));
    // One window: a second call brings the same one forward, and a filter goes to it.
    history->trigger();
    QCOMPARE(table.HistoryWindow(), window.data());
    // A missed-only filter goes to that same window, which then shows the 3 missed of the 9 calls.
    table.ShowCallHistory({true, {}});
    QCOMPARE(table.HistoryWindow(), window.data());
    QTRY_COMPARE(window->CountLabel()->text(), QStringLiteral("3 of 9 calls"));
    // Closing deletes the window, and the guard then reads null.
    window->close();
    QTRY_VERIFY(!window);
}

void TestCallHistoryWindow::blockedCalls()
{
    HistoryFixture f;
    QTRY_COMPARE(f.count(), QStringLiteral("9 of 9 calls"));
    // A blocked call as the calls file holds it: the end five seconds after the start, no name, 9
    // in the eighth field and Blocked as the message.
    modCallsFile::Append(f.path, "20261206120000\t20261206120005\t1\t0301234560\t\t0900 1234\t\t9\tBlocked\t0\r\n");
    QTRY_COMPARE(f.count(), QStringLiteral("10 of 10 calls"));
    // Row 0 is this call, the newest.
    const QModelIndex row = f.window->Model()->index(0, CallHistoryModel::colDirection);
    QCOMPARE(row.data().toString(), QStringLiteral("Blocked"));
    QVERIFY(row.data(CallHistoryModel::BlockedRole).toBool());
    // A blocked call is not a missed one, although it was not connected.
    QVERIFY(!row.data(CallHistoryModel::MissedRole).toBool());
    QCOMPARE(f.cell(0, CallHistoryModel::colMessage), QStringLiteral("Blocked"));
    // Not one of the missed calls.
    f.window->DirectionBox()->setCurrentIndex(f.window->DirectionBox()->findText(QStringLiteral("Missed")));
    // Waits until the count label no longer mentions reading, so the rows checked below are those
    // of the Missed filter.
    QTRY_VERIFY(!f.count().contains(QStringLiteral("reading")));
    for (int i = 0; i < f.window->Model()->rowCount(); ++i)
        QVERIFY(f.cell(i, CallHistoryModel::colNumber) != QStringLiteral("0900 1234"));
    // Index 0 shows every call again.
    f.window->DirectionBox()->setCurrentIndex(0);
    QTRY_COMPARE(f.count(), QStringLiteral("10 of 10 calls"));

    // The row's menu, through a right click: unblock it, block it again.
    QVERIFY(BlockList().Add(QStringLiteral("09001234")));
    QTableView* view = f.window->View();
    QMenu* menu = f.window->RowMenu();
    auto* block = menu->findChild<QAction*>(QStringLiteral("actBlockNumber"));
    QVERIFY(block);
    // Right-clicks the centre of row 0's number cell; visualRect is in viewport coordinates, so it
    // is mapped to the window, and the click goes to the window handle the way a real click
    // arrives.
    const auto rightClick = [&] {
        const QRect cell = view->visualRect(view->model()->index(0, CallHistoryModel::colNumber));
        QTest::mouseClick(f.window->windowHandle(), Qt::RightButton, {},
                          view->viewport()->mapTo(f.window.data(), cell.center()));
        QTRY_VERIFY(menu->isVisible());
    };
    rightClick();
    QCOMPARE(block->text(), QStringLiteral("Un&block this number"));
    // Clicking the item inside the menu, as a user does, both runs the action and closes the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(block).center());
    QTRY_VERIFY(!menu->isVisible());
    // Unblocking removed the entry from the block list.
    QVERIFY(!BlockList().Match(QStringLiteral("09001234")));
    rightClick();
    // The same action now offers to block the number.
    QCOMPARE(block->text(), QStringLiteral("&Block this number"));
    // Closes the menu left open by the second right click.
    menu->close();
}

QTEST_MAIN(TestCallHistoryWindow)
#include "TestCallHistoryWindow.moc"
