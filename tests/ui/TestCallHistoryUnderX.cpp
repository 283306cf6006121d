// The call history under a real X server, with a calls file of the kind an office keeps: the
// window shows its rows with missed calls marked, fits the screen, and is kept as history.png in
// the screenshots folder beside the test log for a person to look at.
#include "CallHistoryModel.h"
#include "TestSupport.h"
#include "frmCallHistory.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TestCallHistoryUnderX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenshot();
};

void TestCallHistoryUnderX::screenshot()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs an X server (run under xvfb)");
    IsolatedProcess process;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calls.TXT"));
    QVERIFY(QFile::copy(qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/history.TXT"), path));
    frmCallHistory window(path, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.CountLabel()->text(), QStringLiteral("9 of 9 calls"));
    window.View()->selectRow(1);
    QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
    // Every column's header shows whole.
    for (int column = 0; column < CallHistoryModel::colCount; ++column) {
        const QString caption = window.Model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(window.View()->columnWidth(column) >=
                     window.View()->horizontalHeader()->fontMetrics().horizontalAdvance(caption),
                 qPrintable(caption));
    }
    QTest::qWait(100); // painted
    const QImage shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString screenshots = QStringLiteral(MORVEK_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(screenshots));
    const QString file = QDir(screenshots).filePath(QStringLiteral("history.png"));
    QVERIFY(shot.save(file));
    QVERIFY(QImage(file).size() == shot.size());
    // A missed call's row is drawn in its colour somewhere.
    const QColor missed = CallHistoryModel::MissedCallColour();
    bool found = false;
    for (int y = 0; y < shot.height() && !found; ++y) {
        for (int x = 0; x < shot.width() && !found; ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            found = qAbs(pixel.red() - missed.red()) < 24 && qAbs(pixel.green() - missed.green()) < 24 &&
                    qAbs(pixel.blue() - missed.blue()) < 24;
        }
    }
    QVERIFY(found);
}

QTEST_MAIN(TestCallHistoryUnderX)
#include "TestCallHistoryUnderX.moc"
