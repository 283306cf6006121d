#include "TestSupport.h"
#include "TraceModel.h"
#include "clsSettings.h"
#include "frmTrace.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>

class TestTraceWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trim_data();
    void trim();
    void loweredLimitTrimsByHalfOfIt();
    void firstLineMakesTheWindowAndCloseOnlyHides();
    void followsTheLogAndShowsWholeLines();
};

void TestTraceWindow::trim_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("oldest"); // the number of the oldest line kept, from 1
    QTest::newRow("5000: 5001 lines") << 5000 << 5001 << 5001 << 1;
    QTest::newRow("5000: the 5002nd leaves 2502") << 5000 << 5002 << 2502 << 2501;
    QTest::newRow("odd 1001: a trim deletes 500") << 1001 << 1003 << 503 << 501;
    QTest::newRow("one line") << 5000 << 1 << 1 << 1;
}

void TestTraceWindow::trim()
{
    QFETCH(int, limit);
    QFETCH(int, lines);
    QFETCH(int, kept);
    QFETCH(int, oldest);
    TraceModel model;
    // The model tester checks every row at every insert: it watches the last two lines, which
    // fill the window and trim it, not the thousands before (seconds of checks).
    std::unique_ptr<QAbstractItemModelTester> tester;
    for (int i = 1; i <= lines; ++i) {
        if (i == qMax(1, lines - 1))
            tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.AddLine(QString::number(i), limit);
    }
    QCOMPARE(model.rowCount(), kept);
    QCOMPARE(model.Line(0), QString::number(oldest));
    QCOMPARE(model.Line(kept - 1), QString::number(lines));
}

void TestTraceWindow::loweredLimitTrimsByHalfOfIt()
{
    TraceModel model;
    for (int i = 1; i <= 100; ++i)
        model.AddLine(QString::number(i), 5000);
    model.AddLine(QStringLiteral("101"), 10); // 101 lines, limit 10: five go
    QCOMPARE(model.rowCount(), 96);
    model.AddLine(QStringLiteral("102"), 10);
    QCOMPARE(model.rowCount(), 92);
}

void TestTraceWindow::firstLineMakesTheWindowAndCloseOnlyHides()
{
    IsolatedProcess process;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("MaxTraceLines"), QStringLiteral("3"));
    process.makeSettings(QStringLiteral("debug=1"));
    frmTrace::InstallFactory();
    modLog::WriteLog(QStringLiteral("first"));
    frmTrace* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        window = window ? window : qobject_cast<frmTrace*>(widget);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("CTI Logging"));
    QCOMPARE(window->Model()->rowCount(), 1);
    QVERIFY(window->close() == false); // the close box hides it
    QVERIFY(!window->isVisible());
    for (int i = 0; i < 4; ++i)
        modLog::WriteLog(QStringLiteral("more"));
    QCOMPARE(window->Model()->rowCount(), 4); // limit 3: the fifth line trimmed one
    QVERIFY(!window->isVisible());            // lines arrive, the window stays hidden
    QCOMPARE(window->Grid()->currentIndex().row(), 3);
    QPointer<frmTrace> tracked = window;
    modLog::CloseTraceWindow(); // the monitor's stop unloads it
    QTRY_VERIFY(!tracked);
}

// At its end the view follows new lines; scrolled back, it stays where the user reads. A line
// longer than the window is there whole, to be scrolled to.
void TestTraceWindow::followsTheLogAndShowsWholeLines()
{
    IsolatedProcess process;
    process.makeSettings(QStringLiteral("debug=1"));
    frmTrace window;
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString longLine = QStringLiteral("The private folder is ") + QString(300, u'x') + QStringLiteral(" END");
    for (int i = 0; i < 200; ++i)
        window.AddLine(i == 100 ? longLine : QStringLiteral("line %1").arg(i));
    QScrollBar* vertical = window.Grid()->verticalScrollBar();
    QTRY_VERIFY(vertical->maximum() > 0);
    QTRY_COMPARE(vertical->value(), vertical->maximum());
    QCOMPARE(window.Grid()->currentIndex().row(), 199);
    QVERIFY(window.Grid()->selectionModel()->selectedRows().isEmpty()); // the newest line is not a selection

    vertical->setValue(10); // the user scrolls back to read
    window.AddLine(QStringLiteral("line 200"));
    QCOMPARE(vertical->value(), 10);
    vertical->setValue(vertical->maximum()); // and back to the end
    window.AddLine(QStringLiteral("line 201"));
    QTRY_COMPARE(vertical->value(), vertical->maximum());

    QVERIFY(window.Grid()->columnWidth(0) >= window.Grid()->fontMetrics().horizontalAdvance(longLine));
    QTRY_VERIFY(window.Grid()->horizontalScrollBar()->maximum() > 0);
}

QTEST_MAIN(TestTraceWindow)
#include "TestTraceWindow.moc"
