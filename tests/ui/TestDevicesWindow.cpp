// The device window over the simulated lines: what it shows, and what OK, Cancel and the close
// box store in the settings store; a restart is seen through the restart hook, never made.
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "TapiMonitor.h"
#include "clsCommonDialog.h"
#include "clsLineInfo.h"
#include "frmCallTable.h"
#include "frmDevices.h"
#include "modMain.h"
#include "mvkghlp.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Reads the settings store file whole, or returns an empty array if it cannot be opened, so the
// content checks fail instead of crashing.
QByteArray storeContent()
{
    QFile file(mvkghlp::StoreFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DevicesFixture
{
    DevicesFixture()
    {
        // The hook captures this fixture, which is why the destructor clears it last.
        modMain::SetRestartHook([this] { ++restarts; });
        reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Simulated line 1"), QStringLiteral("1"));
        reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line 1"), QStringLiteral("1"));
        host = std::make_unique<CallTableHost>();
        monitor = Composition::MakeMonitor(TapiMonitor::StartKind::User, host.get());
        host->SetMonitor(monitor.get());
        monitor->ShowCallTable();
    }
    ~DevicesFixture()
    {
        // Deletes an open devices window before the monitor it shows goes away.
        if (frmDevices* window = host->Window()->DevicesWindow())
            delete window;
        monitor.reset();
        host.reset();
        modMain::SetRestartHook({});
    }
    frmDevices& open()
    {
        // Triggering the action again returns the same window (checked at showsTheLines).
        host->Window()->Action(QStringLiteral("devices"))->trigger();
        return *host->Window()->DevicesWindow();
    }
    void mark(frmDevices& window, int row, int column, bool on)
    {
        // Setting the item's check state stands in for a user's tick; the window reacts to the
        // model's change.
        window.Rows()->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    MonitorFixture base;
    std::unique_ptr<CallTableHost> host;
    std::unique_ptr<TapiMonitor> monitor;
    int restarts = 0;
};

} // namespace

class TestDevicesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheLines();
    void cancelAndCloseStoreNothing_data();
    void cancelAndCloseStoreNothing();
    void okWithoutChangesWritesNothingAndRestarts();
    void okStoresASecondOutgoingLine();
    void saysWhichLineDials();
    void fileMenuExports();
};

void TestDevicesWindow::showsTheLines()
{
    DevicesFixture f;
    frmDevices& window = f.open();
    QCOMPARE(&f.open(), &window); // one at a time
    QCOMPARE(window.windowTitle(), QStringLiteral("TAPI Devices"));
    const QStandardItemModel& rows = *window.Rows();
    // One row per line of the monitor.
    QCOMPARE(rows.rowCount(), f.monitor->Lines().size());
    QCOMPARE(rows.headerData(frmDevices::colCallerId, Qt::Horizontal).toString(), QStringLiteral("CallerID?"));
    QCOMPARE(rows.headerData(frmDevices::colMonitor, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Monitor this device for calls?"));
    QCOMPARE(rows.item(0, frmDevices::colDevice)->text(), QStringLiteral("Simulated line 1"));
    QCOMPARE(rows.item(0, frmDevices::colCallerId)->text(), QStringLiteral("Yes"));
    QCOMPARE(rows.item(0, frmDevices::colMonitor)->checkState(), Qt::Checked);
    QCOMPARE(rows.item(0, frmDevices::colOutgoing)->checkState(), Qt::Checked);
    QCOMPARE(rows.item(1, frmDevices::colOutgoing)->checkState(), Qt::Unchecked);
    QVERIFY(window.minimumSize() == QSize(200, 150));
    // Simulated lines register nowhere: no "Registered" column.
    QVERIFY(window.Grid()->isColumnHidden(frmDevices::colRegistered));
}

void TestDevicesWindow::cancelAndCloseStoreNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("File, Exit") << "exit";
    QTest::newRow("the close box") << "close";
}

// Makes two changes, then closes the window in the given way. QTRY_VERIFY waits for the QPointer
// to go null, since the window may be deleted later.
void TestDevicesWindow::cancelAndCloseStoreNothing()
{
    QFETCH(QString, how);
    DevicesFixture f;
    frmDevices& window = f.open();
    f.mark(window, 0, frmDevices::colMonitor, false);
    f.mark(window, 1, frmDevices::colOutgoing, true);
    QPointer<frmDevices> tracked = &window;
    if (how == QLatin1String("Cancel"))
        window.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    else if (how == QLatin1String("exit"))
        window.findChild<QAction*>(QStringLiteral("exit"))->trigger();
    else
        window.close();
    QTRY_VERIFY(!tracked);
    // Only the window's place may be stored; no line choice changed.
    const QByteArray after = storeContent();
    QVERIFY(after.contains("MonitorLines\\Simulated%20line%201=1"));
    QVERIFY(!after.contains("UseOutgoing\\Simulated%20line%202"));
    QCOMPARE(f.restarts, 0);
    QVERIFY(f.monitor->Lines()[0].Monitor());
}

void TestDevicesWindow::okWithoutChangesWritesNothingAndRestarts()
{
    DevicesFixture f;
    frmDevices& window = f.open();
    const QByteArray before = storeContent();
    QPointer<frmDevices> tracked = &window;
    window.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    // The restart is counted right after the click, before the window has gone.
    QCOMPARE(f.restarts, 1);
    QTRY_VERIFY(!tracked);
    const QByteArray after = storeContent();
    // The window's own place is the only thing written.
    const auto withoutPlaces = [](const QByteArray& text) {
        QList<QByteArray> kept;
        for (const QByteArray& line : text.split('\n'))
            if (!line.contains("WinPos"))
                kept << line;
        return kept;
    };
    QCOMPARE(withoutPlaces(after), withoutPlaces(before));
}

void TestDevicesWindow::okStoresASecondOutgoingLine()
{
    DevicesFixture f;
    frmDevices& window = f.open();
    f.mark(window, 1, frmDevices::colOutgoing, true);
    window.StoreData();
    QCOMPARE(f.restarts, 1);
    QCOMPARE(reg_GetSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line 1"), {}),
             QStringLiteral("1"));
    QCOMPARE(reg_GetSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line 2"), {}),
             QStringLiteral("1"));
}

// Two lines may be ticked for outgoing calls; the window says that the first of them dials.
void TestDevicesWindow::saysWhichLineDials()
{
    DevicesFixture f;
    frmDevices& window = f.open();
    auto* hint = window.findChild<QLabel*>(QStringLiteral("lblOutgoing"));
    QVERIFY(hint && hint->isVisibleTo(&window));
    QCOMPARE(hint->text(), QStringLiteral("Calls are dialled on Simulated line 1."));
    f.mark(window, 2, frmDevices::colOutgoing, true);
    QCOMPARE(hint->text(), QStringLiteral("Calls are dialled on Simulated line 1 only: of the lines ticked under "
                                          "\"Outgoing\", the first in the list dials."));
    f.mark(window, 0, frmDevices::colOutgoing, false);
    QCOMPARE(hint->text(), QStringLiteral("Calls are dialled on Simulated line 3."));
    f.mark(window, 2, frmDevices::colOutgoing, false);
    QCOMPARE(hint->text(), QStringLiteral("No line is ticked under \"Outgoing\": calls cannot be dialled."));
}

void TestDevicesWindow::fileMenuExports()
{
    DevicesFixture f;
    frmDevices& window = f.open();
    QString title;
    // Notes the title and the suggested file name, then rejects, so nothing is written. The scope
    // guard clears the hook even if a check fails.
    clsCommonDialog::SetHook([&](QDialog& dialog) {
        if (qobject_cast<QFileDialog*>(&dialog))
            title = dialog.windowTitle() + QLatin1Char('|') +
                    qobject_cast<QFileDialog*>(&dialog)->selectedFiles().value(0).section(u'/', -1);
        return int(QDialog::Rejected);
    });
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    window.findChild<QAction*>(QStringLiteral("export"))->trigger();
    // The suggested file name is the window's caption.
    QCOMPARE(title, QStringLiteral("Define Export File|TAPI Devices"));
}

QTEST_MAIN(TestDevicesWindow)
#include "TestDevicesWindow.moc"
