/*
 * Checks how modLog formats log lines, sends them to the trace window and the trace file, raises
 * and reports errors, logs message boxes, and writes a bounded, escaped communication trace. Each
 * test builds an IsolatedProcess, stores settings under kKey with reg_SaveSettingString and only
 * then calls makeSettings, so the stored values are in force when logging starts. A
 * RecordingTraceWindow handed out through SetTraceWindowFactory collects the window's lines, and a
 * counter in the factory shows how often a window is made. Expected lines are built with LogLine
 * from the process's own clock, which moves only when Advance is called, so every line's time is
 * known.
 */
#include "MorvekError.h"
#include "TestSupport.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

// The settings path shared by every reg_SaveSettingString call below.
const QString kKey = clsSettings::kKeyPath;

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logLineFormat();
    void destinations_data();
    void destinations();
    void traceWindowIsMadeOnceAndFedWhileHidden();
    void shuttingDownStopsTheTraceWindowOnly();
    void unwritableLogFileRaisesToTheCaller();
    void errorLogText_data();
    void errorLogText();
    void errorReportBox();
    void messageBoxIsLoggedFirst();
    void communicationTrace();
    void communicationTraceIgnoresEveryFailure();
    void communicationTraceIsBounded();
};

void TestLog::logLineFormat()
{
    const QDateTime when(QDate(2011, 3, 15), QTime(14, 30, 5));
    const QString line = modLog::LogLine(when, QStringLiteral("Start X"));
    // The date follows the system locale's short format, so the expected text is built the same
    // way rather than written out.
    QCOMPARE(line, QLocale::system().toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" 14:30:05 Start X"));
    // Hours run 00 to 23 whatever the locale says.
    QVERIFY(modLog::LogLine(QDateTime(QDate(2011, 3, 15), QTime(23, 1, 2)), QString())
                .contains(QLatin1String(" 23:01:02 ")));
}

void TestLog::destinations_data()
{
    QTest::addColumn<QString>("traceWindow");
    QTest::addColumn<QString>("traceFile");
    QTest::addColumn<bool>("withFileName");
    QTest::addColumn<bool>("toWindow");
    QTest::addColumn<bool>("toFile");
    // TraceWindow and TraceFile are 0 or 1 switches; TraceFileName is stored only when
    // withFileName is true.
    QTest::newRow("neither") << "0"
                             << "0" << true << false << false;
    QTest::newRow("window only") << "1"
                                 << "0" << true << true << false;
    QTest::newRow("file only") << "0"
                               << "1" << true << false << true;
    QTest::newRow("both") << "1"
                          << "1" << true << true << true;
    // With TraceFile on but no file name, nothing is written anywhere, and the window stays off
    // too.
    QTest::newRow("file on, no file name") << "0"
                                           << "1" << false << false << false;
}

void TestLog::destinations()
{
    QFETCH(QString, traceWindow);
    QFETCH(QString, traceFile);
    QFETCH(bool, withFileName);
    QFETCH(bool, toWindow);
    QFETCH(bool, toFile);
    IsolatedProcess process;
    const QString logFile = process.path(QStringLiteral("trace.log"));
    reg_SaveSettingString(kKey, QStringLiteral("TraceWindow"), traceWindow);
    reg_SaveSettingString(kKey, QStringLiteral("TraceFile"), traceFile);
    if (withFileName)
        reg_SaveSettingString(kKey, QStringLiteral("TraceFileName"), logFile);
    process.makeSettings();
    RecordingTraceWindow window;
    int made = 0;
    // The comma operator counts the call and still returns the recording window.
    modLog::SetTraceWindowFactory([&] { return ++made, &window; });

    modLog::WriteLog(QStringLiteral("first"));
    modLog::WriteLog(QStringLiteral("zweite Zeile ü"));

    const QString expected1 = modLog::LogLine(process.clock.Now(), QStringLiteral("first"));
    const QString expected2 = modLog::LogLine(process.clock.Now(), QStringLiteral("zweite Zeile ü"));
    // The window receives the lines without line ends; it is made once for both lines, and only
    // when TraceWindow is on.
    QCOMPARE(window.lines, toWindow ? QStringList({expected1, expected2}) : QStringList());
    QCOMPARE(made, toWindow ? 1 : 0);
    // The file holds UTF-8 text with each line ended by CR LF, so ü takes two bytes.
    QCOMPARE(ReadFileOrEmpty(logFile),
             toFile ? (expected1 + QStringLiteral("\r\n") + expected2 + QStringLiteral("\r\n")).toUtf8()
                    : QByteArray());
    // With tracing to file off, the file is never created, not even empty.
    QCOMPARE(QDir(process.path(QString())).entryList(QDir::Files).contains(QStringLiteral("trace.log")), toFile);
}

void TestLog::traceWindowIsMadeOnceAndFedWhileHidden()
{
    IsolatedProcess process;
    process.makeSettings(QStringLiteral("debug=1"));
    RecordingTraceWindow window;
    int made = 0;
    modLog::SetTraceWindowFactory([&] { return ++made, &window; });
    modLog::WriteLog(QStringLiteral("a"));
    modLog::WriteLog(QStringLiteral("b")); // the window is hidden or not: it is fed, never made again
    QCOMPARE(made, 1);
    QCOMPARE(window.lines.size(), 2);
    // A window that went away is made afresh by the next line.
    modLog::TraceWindowDestroyed();
    RecordingTraceWindow second;
    modLog::SetTraceWindowFactory([&] { return ++made, &second; });
    modLog::WriteLog(QStringLiteral("c"));
    QCOMPARE(made, 2);
    QCOMPARE(second.lines.size(), 1);
}

void TestLog::shuttingDownStopsTheTraceWindowOnly()
{
    IsolatedProcess process;
    const QString logFile = process.path(QStringLiteral("trace.log"));
    reg_SaveSettingString(kKey, QStringLiteral("TraceFile"), QStringLiteral("1"));
    reg_SaveSettingString(kKey, QStringLiteral("TraceFileName"), logFile);
    process.makeSettings(QStringLiteral("debug=1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&] { return &window; });
    // Once shutting down, WriteLog skips the window but still appends to the file.
    modGlobals::SetShuttingDown(true);
    modLog::WriteLog(QStringLiteral("late"));
    QVERIFY(window.lines.isEmpty());
    QVERIFY(ReadFileOrEmpty(logFile).endsWith(" late\r\n"));
}

void TestLog::unwritableLogFileRaisesToTheCaller()
{
    IsolatedProcess process;
    reg_SaveSettingString(kKey, QStringLiteral("TraceFile"), QStringLiteral("1"));
    reg_SaveSettingString(kKey, QStringLiteral("TraceFileName"), process.path(QStringLiteral("no/such/folder/t.log")));
    process.makeSettings();
    // A log file in a folder that does not exist makes WriteLog and LogError throw MorvekError to
    // the caller.
    QVERIFY_THROWS_EXCEPTION(MorvekError, modLog::WriteLog(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(MorvekError, modLog::LogError(5, QStringLiteral("x")));
    // LogError with number 0 logs nothing, so no file is opened and no exception escapes.
    modLog::LogError(0, QStringLiteral("number 0 writes nothing, so it cannot fail"));
}

void TestLog::errorLogText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // Numbers take at least four digits with the sign ahead of the zeros: -5 becomes -0005, while
    // 10053 keeps all five digits.
    QTest::newRow("5") << 5 << "ERR 0005 OCX:Timer boom";
    QTest::newRow("-5") << -5 << "ERR -0005 OCX:Timer boom";
    QTest::newRow("10") << 10 << "ERR 0010 OCX:Timer boom";
    QTest::newRow("five digits") << 10053 << "ERR 10053 OCX:Timer boom";
    // The smallest int, -2147483648, must still be printed in full.
    QTest::newRow("most negative") << int(0x80000000) << "ERR -2147483648 OCX:Timer boom";
}

void TestLog::errorLogText()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    IsolatedProcess process;
    process.makeSettings(QStringLiteral("debug=1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&] { return &window; });
    // The call with number 0 writes nothing, so the window ends with only the second line.
    modLog::LogError(0, QStringLiteral("OCX:Timer nothing"));
    modLog::LogError(number, QStringLiteral("OCX:Timer boom"));
    QCOMPARE(window.lines, QStringList{modLog::LogLine(process.clock.Now(), text)});
}

void TestLog::errorReportBox()
{
    IsolatedProcess process;
    process.makeSettings(QStringLiteral("debug=1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&] { return &window; });
    // ReportError is called inside the catch block, where the current exception supplies source,
    // description and number.
    try {
        throw MorvekError(53, QStringLiteral("MorvekTapiMonitor"), QStringLiteral("File not found"));
    } catch (...) {
        modLog::ReportError(QStringLiteral("NetServer:AddClient"));
    }
    QCOMPARE(process.presenter.errorReports.size(), 1);
    QCOMPARE(process.presenter.errorReports[0].title, QStringLiteral("MORVEK"));
    // The text names the function passed in, then the exception's source, description and number,
    // joined by CR LF.
    QCOMPARE(process.presenter.errorReports[0].text,
             QStringLiteral("An error occured:\r\nFunction:NetServer:AddClient\r\nSource: MorvekTapiMonitor\r\n"
                            "Description: File not found\r\nNumber: 53"));
    QVERIFY(window.lines.isEmpty()); // the report is not logged
}

void TestLog::messageBoxIsLoggedFirst()
{
    IsolatedProcess process;
    process.makeSettings(QStringLiteral("debug=1"));
    RecordingTraceWindow window;
    modLog::SetTraceWindowFactory([&] { return &window; });
    // One log line carrying the message text, and one presented message box with the given title
    // and buttons.
    modLog::LogMsgBox(QStringLiteral("No TAPI devices found!"), vbCritical, modGlobals::kMsgBoxTitle);
    QCOMPARE(window.lines, QStringList{modLog::LogLine(process.clock.Now(), QStringLiteral("No TAPI devices found!"))});
    QCOMPARE(process.presenter.messages.size(), 1);
    QCOMPARE(process.presenter.messages[0].title, QStringLiteral("MORVEK Line Monitor"));
    QCOMPARE(process.presenter.messages[0].buttons, vbCritical);
}

void TestLog::communicationTrace()
{
    IsolatedProcess process;
    const QString traceFile = process.path(QStringLiteral("comm.txt"));
    reg_SaveSettingString(kKey, QStringLiteral("LogCommunicationFile"), traceFile);
    process.makeSettings(QStringLiteral("debug=1"));
    // Each entry is the ISO time, S for true or R for false, the peer address and the data, joined
    // by * and ended by CR LF.
    modLog::TraceCommunication(true, QStringLiteral("127.0.0.1"), QByteArray("0100000001750100"));
    // Advancing the clock one second gives the second entry 14:30:06.
    process.clock.Advance(1);
    // The length 10 keeps the NUL and the bytes after it; CR, LF, NUL, ESC and DEL are escaped,
    // while the tab and the byte 0xFC pass unchanged.
    modLog::TraceCommunication(false, QStringLiteral("10.1.2.3"), QByteArray("a\r\nb\tc\0\x1b\x7f\xfc", 10));
    // A peer's line break cannot forge a line of the trace: its bytes are escaped as the log's are.
    QCOMPARE(ReadFileOrEmpty(traceFile), QByteArray("2011-03-15T14:30:05*S*127.0.0.1*0100000001750100\r\n"
                                                    "2011-03-15T14:30:06*R*10.1.2.3*a\\r\\nb\tc\\0\\x1b\\x7f\xfc\r\n"));
}

void TestLog::communicationTraceIsBounded()
{
    IsolatedProcess process;
    const QString traceFile = process.path(QStringLiteral("comm.txt"));
    reg_SaveSettingString(kKey, QStringLiteral("LogCommunicationFile"), traceFile);
    // Each entry is 19 bytes of time, 3 for *S*, 9 for the address, 1 for *, 901 or 902 of data
    // and 2 for CR LF, about 935 in all, so 100 entries far exceed 10000 bytes and the file must
    // roll over to a .1 copy.
    reg_SaveSettingString(kKey, QStringLiteral("MaxCommunicationTraceBytes"), QStringLiteral("10000"));
    process.makeSettings(QStringLiteral("debug=1"));
    const QByteArray data(900, 'd');
    for (int i = 0; i < 100; ++i)
        modLog::TraceCommunication(true, QStringLiteral("127.0.0.1"), data + QByteArray::number(i));
    const QByteArray current = ReadFileOrEmpty(traceFile);
    const QByteArray old = ReadFileOrEmpty(traceFile + QStringLiteral(".1"));
    QVERIFY2(current.size() <= 10000 && old.size() <= 10000,
             qPrintable(QStringLiteral("%1 and %2 bytes").arg(current.size()).arg(old.size())));
    // Whole lines in both, the newest last; nothing else lies beside them.
    QVERIFY(current.endsWith(data + "99\r\n"));
    QVERIFY(old.endsWith("\r\n") && current.startsWith("2011-") && old.startsWith("2011-"));
    // Only one older copy is kept: exactly comm.txt and comm.txt.1 exist.
    QCOMPARE(QDir(process.path(QString())).entryList({QStringLiteral("comm.txt*")}, QDir::Files).size(), 2);
}

void TestLog::communicationTraceIgnoresEveryFailure()
{
    IsolatedProcess process;
    const QString traceFile = process.path(QStringLiteral("comm.txt"));
    reg_SaveSettingString(kKey, QStringLiteral("LogCommunicationFile"), traceFile);
    process.makeSettings(); // LogCommunication off
    // Without debug=1 and without the LogCommunication setting, nothing is traced and the file is
    // not created.
    modLog::TraceCommunication(true, QStringLiteral("127.0.0.1"), QByteArray("x"));
    QVERIFY(!QFile::exists(traceFile));

    reg_SaveSettingString(kKey, QStringLiteral("LogCommunication"), QStringLiteral("1"));
    reg_SaveSettingString(kKey, QStringLiteral("LogCommunicationFile"),
                          process.path(QStringLiteral("missing/dir/c.txt")));
    process.makeSettings();
    modLog::TraceCommunication(true, QStringLiteral("127.0.0.1"), QByteArray("x")); // returns, no error
    // A trace file that cannot be opened is not reported either.
    QVERIFY(process.presenter.errorReports.isEmpty());
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include supplies the
// meta-object code for this file's Q_OBJECT class.
QTEST_GUILESS_MAIN(TestLog)
#include "TestLog.moc"
