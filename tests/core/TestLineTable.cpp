/*
 * Checks how clsLineInfo turns the strings stored under kMonitorLinesKey and kUseOutgoingKey into
 * its Monitor and UseOutGoing choices, and when it writes them back. It also checks how
 * clsCallInfos hands out and drops records per call handle. Each test first opens an
 * IsolatedProcess, and the process's store file is read directly to see whether anything was
 * written. A line is always set up in the same order: name first, then caller ID, then choices are
 * read or changed. The caller-ID flag only supplies the default Monitor value when nothing is
 * stored.
 */
#include "TestSupport.h"
#include "clsCallInfos.h"
#include "clsLineInfo.h"
#include "mvkghlp.h"

#include <QFile>
#include <QTest>

class TestLineTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedChoicesComeBack_data();
    void storedChoicesComeBack();
    void changedChoicesAreStored();
    void sameNameSharesItsChoices();
    void openCallList();
};

void TestLineTable::storedChoicesComeBack_data()
{
    QTest::addColumn<bool>("hasCallerId");
    QTest::addColumn<QString>("storedMonitor");  // empty: absent
    QTest::addColumn<QString>("storedOutgoing"); // empty: absent
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("outgoing");
    // With nothing stored, Monitor follows the caller-ID flag and UseOutGoing is false.
    QTest::newRow("caller ID, nothing stored") << true << ""
                                               << "" << true << false;
    QTest::newRow("no caller ID, nothing stored") << false << ""
                                                  << "" << false << false;
    // A stored "0" turns monitoring off even though the line reports caller ID.
    QTest::newRow("stored 0 wins over caller ID") << true << "0"
                                                  << "" << false << false;
    QTest::newRow("stored 1 without caller ID") << false << "1"
                                                << "1" << true << true;
    // Any integer other than 0 counts as true, so "-2" and "3" both give true.
    QTest::newRow("other numbers are true") << false << "-2"
                                            << "3" << true << true;
    // The two keys read text differently: Monitor accepts only numbers, so "True" gives false,
    // while UseOutGoing takes "True" as true and "false" as false.
    QTest::newRow("True is no number for monitoring") << true << "True"
                                                      << "True" << false << true;
    QTest::newRow("False for outgoing") << true << "1"
                                        << "false" << true << false;
    // Text that is neither a number nor true/false text gives false for both keys.
    QTest::newRow("other text is false") << true << "yes"
                                         << "yes" << false << false;
}

void TestLineTable::storedChoicesComeBack()
{
    QFETCH(bool, hasCallerId);
    QFETCH(QString, storedMonitor);
    QFETCH(QString, storedOutgoing);
    QFETCH(bool, monitor);
    QFETCH(bool, outgoing);
    IsolatedProcess process;
    // The name holds a slash and a space, and the values stored under it must still be found.
    const QString name = QStringLiteral("SIP/line 1");
    if (!storedMonitor.isEmpty())
        reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, name, storedMonitor);
    if (!storedOutgoing.isEmpty())
        reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, name, storedOutgoing);
    // A snapshot of the store's bytes, or an empty array if there is no file yet. If loading
    // creates no file, the two sides still compare equal.
    const QByteArray before = [&] {
        QFile f(process.storeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    clsLineInfo line;
    line.SetLineName(name);
    line.SetHasCallerId(hasCallerId);
    QCOMPARE(line.LineName(), name);
    QCOMPARE(line.HasCallerId(), hasCallerId);
    QCOMPARE(line.Monitor(), monitor);
    QCOMPARE(line.UseOutGoing(), outgoing);

    QFile after(process.storeFile());
    QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), before); // loading writes nothing
}

void TestLineTable::changedChoicesAreStored()
{
    IsolatedProcess process;
    clsLineInfo line;
    line.SetLineName(QStringLiteral("Line A"));
    line.SetHasCallerId(true);
    line.SetMonitor(true); // unchanged: nothing written
    // With caller ID, true is already the Monitor default, so the call above changed nothing and
    // no store file exists yet.
    QVERIFY(!QFile::exists(process.storeFile()));
    line.SetMonitor(false);
    line.SetUseOutGoing(true);
    QCOMPARE(reg_GetSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Line A"), QString()),
             QStringLiteral("0"));
    // The lookup uses "line a" and still finds what was stored for "Line A", so names match
    // without regard to case.
    QCOMPARE(reg_GetSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("line a"), QString()),
             QStringLiteral("1"));

    // The next start reads them back.
    mvkghlp::SetStoreFile(process.storeFile());
    // A fresh object with the same name and caller ID loads the values written above.
    clsLineInfo again;
    again.SetLineName(QStringLiteral("Line A"));
    again.SetHasCallerId(true);
    QCOMPARE(again.Monitor(), false);
    QCOMPARE(again.UseOutGoing(), true);
}

void TestLineTable::sameNameSharesItsChoices()
{
    IsolatedProcess process;
    // Both entries share the name "Twin". Without caller ID, Monitor defaults to false, so the
    // true read by the third object can only come from what table[0] stored under that name.
    LineTable table(2);
    for (clsLineInfo& line : table) {
        line.SetLineName(QStringLiteral("Twin"));
        line.SetHasCallerId(false);
    }
    table[0].SetMonitor(true);
    clsLineInfo reloaded;
    reloaded.SetLineName(QStringLiteral("Twin"));
    reloaded.SetHasCallerId(false);
    QVERIFY(reloaded.Monitor());
}

void TestLineTable::openCallList()
{
    IsolatedProcess process;
    // GetCallInfo creates a record for a new handle and returns the same pointer for a known one.
    // Negative handles work too. Remove ignores unknown handles, and after a removal the same
    // handle gets a new record with a different ID.
    clsCallInfos calls;
    QCOMPARE(calls.Count(), 0);
    const CallInfoPtr first = calls.GetCallInfo(0x10001);
    QVERIFY(first);
    QCOMPARE(first->Handle(), 0x10001);
    QCOMPARE(calls.GetCallInfo(0x10001), first); // the same record every time
    const CallInfoPtr negative = calls.GetCallInfo(-5);
    QCOMPARE(negative->Handle(), -5);
    QVERIFY(negative != first);
    QCOMPARE(calls.Count(), 2);

    calls.Remove(12345); // unknown: nothing happens
    QCOMPARE(calls.Count(), 2);
    calls.Remove(0x10001);
    QCOMPARE(calls.Count(), 1);
    const CallInfoPtr reused = calls.GetCallInfo(0x10001);
    QVERIFY(reused != first);
    QVERIFY(reused->ID() != first->ID());
    // None of these steps, including removing an unknown handle, raised an error report.
    QVERIFY(process.presenter.errorReports.isEmpty());
}

QTEST_GUILESS_MAIN(TestLineTable)
#include "TestLineTable.moc"
