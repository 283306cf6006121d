/*
 * Tests the call table model on its own, without a window. Each test feeds clsCallInfo records
 * through AddRecord, which puts a new call on top, updates a known ID in its row or takes the row
 * out. The result is then read back two ways: through the item-model interface (index, data,
 * headerData) and through the model's own accessors (Value, RowOf, LiveCount). A
 * QAbstractItemModelTester watches every change and fails the running test on any broken model
 * rule. Each test gets a fresh IsolatedProcess, whose clock the tests advance to drive the start,
 * end and duration cells.
 */
#include "CallTableModel.h"
#include "TestSupport.h"
#include "clsCallInfo.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reads a cell the way a view does, through data() with the display role. Value() instead returns
// what the record holds, and for a missed call's message the two differ, as missedCallsAreMarked
// shows.
QString cell(const CallTableModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

} // namespace

class TestCallTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init and cleanup around every test function and every data row, so each run
    // starts from an empty model.
    void init();
    void cleanup();
    void newRowsOnTopUpdatesInPlace();
    void noInfoRemovesTheRow();
    void trim_data();
    void trim();
    void directionDecidesTheColumns_data();
    void directionDecidesTheColumns();
    void durationAndFormats();
    void namesReachLocalAndRemoteColumns();
    void missedCallsAreMarked_data();
    void missedCallsAreMarked();
    void liveDurationsChangeOnlyTheirCells();

private:
    // Its clock is what durationAndFormats and liveDurationsChangeOnlyTheirCells advance to move
    // start, end and duration times.
    std::unique_ptr<IsolatedProcess> m_process;
    std::unique_ptr<CallTableModel> m_model;
    // Reports any broken model rule as a QtTest failure of the test that is running.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestCallTableModel::init()
{
    // Created in this order and released in the reverse order in cleanup, so the tester never
    // outlives the model it watches and the process outlives both.
    m_process = std::make_unique<IsolatedProcess>();
    m_model = std::make_unique<CallTableModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestCallTableModel::cleanup()
{
    // The tester goes first, while the model it is attached to still exists.
    m_tester.reset();
    m_model.reset();
    m_process.reset();
}

void TestCallTableModel::newRowsOnTopUpdatesInPlace()
{
    clsCallInfo first;
    first.SetLineState(ls_Offering);
    // AddRecord returns the row the record ended in. A call with an unknown ID is inserted at row
    // 0, so this first call lands at 0 and the next one pushes it to row 1.
    QCOMPARE(m_model->AddRecord(first, 5000), 0);
    QCOMPARE(m_model->rowCount(), 1);
    clsCallInfo second;
    second.SetLineState(ls_Dialing);
    QCOMPARE(m_model->AddRecord(second, 5000), 0);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->Value(0, CallTableModel::colId).toString(), second.ID());
    // The older call changes: its row, wherever it is, is updated in place.
    first.SetLineState(ls_Connected);
    // Same ID as the call now at row 1: no row is added, and the return value is the row that was
    // updated.
    QCOMPARE(m_model->AddRecord(first, 5000), 1);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(cell(*m_model, 1, CallTableModel::colMessage), QStringLiteral("Connected"));
    QCOMPARE(m_model->RowOf(first.ID()), 1);
    QCOMPARE(m_model->columnCount(), 10);
    // The header is read by section number; the column constants are not used for it.
    QCOMPARE(m_model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Remote Number"));
}

void TestCallTableModel::noInfoRemovesTheRow()
{
    clsCallInfo kept;
    kept.SetLineState(ls_Offering);
    m_model->AddRecord(kept, 5000);
    clsCallInfo dialTone;
    dialTone.SetLineState(ls_DialTone);
    m_model->AddRecord(dialTone, 5000);
    QCOMPARE(m_model->rowCount(), 2);
    dialTone.SetLineState(ls_Disconnected); // nothing but a dial tone
    // -1 means the record ends with no row: the row it had is removed, so only the offered call is
    // left and RowOf no longer finds its ID.
    QCOMPARE(m_model->AddRecord(dialTone, 5000), -1);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->RowOf(dialTone.ID()), -1);
    // A call without information that never had a row adds none.
    clsCallInfo nothing;
    nothing.SetLineState(ls_Disconnected);
    QCOMPARE(m_model->AddRecord(nothing, 5000), -1);
    QCOMPARE(m_model->rowCount(), 1);
}

void TestCallTableModel::trim_data()
{
    QTest::addColumn<int>("maxCallLines");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("rows");
    // Rule these rows pin down: the table keeps up to maxCallLines + 1 rows, and the insert past
    // that cuts it to half the new count, rounded down. With 2 the fourth call cuts 4 to 2, with
    // 5000 the 5002nd cuts to 2501, with 7 the ninth cuts 9 to 4.
    QTest::newRow("2: three rows stay") << 2 << 3 << 3;
    QTest::newRow("2: the fourth cuts to two") << 2 << 4 << 2;
    QTest::newRow("5000: 5001 rows") << 5000 << 5001 << 5001;
    QTest::newRow("5000: the 5002nd cuts to 2501") << 5000 << 5002 << 2501;
    QTest::newRow("odd 7: the 9th cuts to 4") << 7 << 9 << 4;
}

void TestCallTableModel::trim()
{
    QFETCH(int, maxCallLines);
    QFETCH(int, calls);
    QFETCH(int, rows);
    QString newest;
    for (int i = 0; i < calls; ++i) {
        // The model tester checks the whole model at every insert: it watches the last two
        // calls, which fill the table and cut it, not the thousands before (minutes of checks).
        if (i == calls - 2 && calls > 100) {
            m_tester.reset();
            m_tester = std::make_unique<QAbstractItemModelTester>(
                m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        } else if (i == 0 && calls > 100) {
            m_tester.reset();
        }
        clsCallInfo call;
        call.SetLineState(ls_Offering);
        // The loop index is the calling ID, which shows in the remote-number column, so the bottom
        // row tells which calls were cut.
        call.SetCallingID(QString::number(i));
        m_model->AddRecord(call, maxCallLines);
        newest = call.ID();
    }
    QCOMPARE(m_model->rowCount(), rows);
    QCOMPARE(m_model->Value(0, CallTableModel::colId).toString(), newest);
    // The oldest calls are the ones dropped. With 4 calls and 2 rows left, calls 0 and 1 are gone
    // and the bottom row reads 2, which is calls - rows.
    QCOMPARE(cell(*m_model, rows - 1, CallTableModel::colRemoteNumber), QString::number(calls - rows));
    QCOMPARE(m_model->RowOf(newest), 0);
}

void TestCallTableModel::directionDecidesTheColumns_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QString>("inOut");
    QTest::addColumn<QString>("localNumber");
    QTest::addColumn<QString>("remoteNumber");
    // Same call data both ways; only the direction flag changes which party is local.
    QTest::newRow("incoming") << true << "In"
                              << "100"
                              << "0301234";
    QTest::newRow("outgoing") << false << "Out"
                              << "0301234"
                              << "100";
}

void TestCallTableModel::directionDecidesTheColumns()
{
    QFETCH(bool, incoming);
    QFETCH(QString, inOut);
    QFETCH(QString, localNumber);
    QFETCH(QString, remoteNumber);
    clsCallInfo call;
    call.SetIncoming(incoming);
    call.SetCalledId(QStringLiteral("100"));
    call.SetCalledName(QStringLiteral("Desk"));
    call.SetCallingID(QStringLiteral("0301234"));
    call.SetCallingName(QStringLiteral("Anna"));
    call.SetLastMsg(QStringLiteral("Ring"));
    m_model->AddRecord(call, 5000);
    // Incoming, the called party is local and the caller remote; outgoing, the two swap, for the
    // numbers and the names alike.
    QCOMPARE(cell(*m_model, 0, CallTableModel::colInOut), inOut);
    QCOMPARE(cell(*m_model, 0, CallTableModel::colLocalNumber), localNumber);
    QCOMPARE(cell(*m_model, 0, CallTableModel::colRemoteNumber), remoteNumber);
    QCOMPARE(cell(*m_model, 0, CallTableModel::colLocalName),
             incoming ? QStringLiteral("Desk") : QStringLiteral("Anna"));
    QCOMPARE(cell(*m_model, 0, CallTableModel::colRemoteName),
             incoming ? QStringLiteral("Anna") : QStringLiteral("Desk"));
}

void TestCallTableModel::durationAndFormats()
{
    clsCallInfo call;
    call.SetLineState(ls_Offering);
    m_model->AddRecord(call, 5000);
    // An offered call still in progress has an empty end cell and n.a. as its duration.
    QCOMPARE(cell(*m_model, 0, CallTableModel::colEnd), QString());
    QCOMPARE(cell(*m_model, 0, CallTableModel::colDuration), QStringLiteral("n.a."));
    QVERIFY(cell(*m_model, 0, CallTableModel::colStart).endsWith(QLatin1String(" 2011/03/15 14:30:05")));
    // The call is dropped 3725 s later. The end cell is the start time plus 3725 s, and the
    // duration is 3725 s = 1 h 2 min 5 s, shown as 01:02:05. The record stays in its one row.
    m_process->clock.Advance(3725);
    call.SetLineState(ls_OfferedCallDropped);
    m_model->AddRecord(call, 5000);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(cell(*m_model, 0, CallTableModel::colEnd), QStringLiteral("15:32:10"));
    QCOMPARE(cell(*m_model, 0, CallTableModel::colDuration), QStringLiteral("01:02:05"));
    // 86461 s is one day plus 61 s. Only the 61 s show, as 00:01:01.
    QCOMPARE(CallTableModel::FormatDuration(86400 + 61), QStringLiteral("00:01:01")); // past a day: the remainder
}

void TestCallTableModel::namesReachLocalAndRemoteColumns()
{
    QVERIFY(!m_model->NewCallerInformation(QStringLiteral("555"), QStringLiteral("X"))); // empty table: nothing
    clsCallInfo in;
    in.SetCallingID(QStringLiteral("555"));
    in.SetCalledId(QStringLiteral("100"));
    m_model->AddRecord(in, 5000);
    clsCallInfo out;
    out.SetIncoming(false);
    out.SetCallingID(QStringLiteral("555"));
    out.SetCalledId(QStringLiteral("777"));
    m_model->AddRecord(out, 5000);
    // 555 is the remote number of the incoming call at row 1. As the calling ID of the outgoing
    // call it is the local number of row 0. The name goes into the name column beside each, and
    // true reports that rows took it.
    QVERIFY(m_model->NewCallerInformation(QStringLiteral("555"), QStringLiteral("Bert")));
    QCOMPARE(cell(*m_model, 0, CallTableModel::colLocalName), QStringLiteral("Bert"));  // outgoing: local
    QCOMPARE(cell(*m_model, 1, CallTableModel::colRemoteName), QStringLiteral("Bert")); // incoming: remote
    QVERIFY(!m_model->NewCallerInformation(QStringLiteral("55"), QStringLiteral("Y"))); // exact numbers only
    QVERIFY(m_model->NewCallerInformation(QStringLiteral("555"), QString()));           // an empty name is written too
    // The empty name overwrote Bert, so row 0's local name is empty again.
    QCOMPARE(cell(*m_model, 0, CallTableModel::colLocalName), QString());
}

// Expands to main(), which runs every private slot in the order the class declares them; the class
// is declared above, so the slots defined below still run.
QTEST_MAIN(TestCallTableModel)
void TestCallTableModel::missedCallsAreMarked_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<bool>("marking");
    QTest::addColumn<bool>("missed");
    QTest::addColumn<QString>("message");
    // Cases: an incoming call missed either by ringing out or by being dropped while offered, one
    // answered, one still ringing, an outgoing call nobody answered, and the ringing-out call
    // again with marking off, where the line's own message shows.
    const QList<int> rangOut{ls_Offering, ls_Ring, ls_Disconnected};
    QTest::newRow("rang out") << true << rangOut << true << true << "Missed call";
    QTest::newRow("dropped while offered")
        << true << QList<int>{ls_Offering, ls_OfferedCallDropped} << true << true << "Missed call";
    QTest::newRow("answered") << true << QList<int>{ls_Offering, ls_Connected, ls_Disconnected} << true << false
                              << "Call finished ";
    QTest::newRow("still ringing") << true << QList<int>{ls_Offering, ls_Ring} << true << false << "Ring";
    QTest::newRow("outgoing, no answer") << false << QList<int>{ls_Dialing, ls_RingBack, ls_Disconnected} << true
                                         << false << "Disconnected";
    QTest::newRow("marking off") << true << rangOut << false << false << "Disconnected";
}

void TestCallTableModel::missedCallsAreMarked()
{
    QFETCH(bool, incoming);
    QFETCH(QList<int>, states);
    QFETCH(bool, marking);
    QFETCH(bool, missed);
    QFETCH(QString, message);
    // Set before any record arrives, so every AddRecord call sees the chosen marking.
    m_model->SetMarkMissed(marking);
    clsCallInfo call;
    call.SetIncoming(incoming);
    call.SetCallingID(QStringLiteral("0301234567"));
    for (const int state : states) {
        call.SetLineState(state);
        m_model->AddRecord(call, 5000);
    }
    const QModelIndex messageCell = m_model->index(0, CallTableModel::colMessage);
    // MissedRole reports the marking: true only for a missed incoming call while marking is on.
    QCOMPARE(m_model->data(m_model->index(0, CallTableModel::colRemoteNumber), CallTableModel::MissedRole).toBool(),
             missed);
    QCOMPARE(m_model->data(messageCell).toString(), message);
    // The line's own words stay in the record (the calls file keeps them) and in the tool tip.
    QCOMPARE(m_model->Value(0, CallTableModel::colMessage).toString(), call.LastMsg());
    if (missed)
        QCOMPARE(m_model->data(messageCell, Qt::ToolTipRole).toString(), call.LastMsg());

    // Switched while the row stands: the row is signalled and reads the other way.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->SetMarkMissed(!marking);
    // The toggle signals a change only for a call missed by the record's own account, which holds
    // whether marking was on or off. Afterwards MissedRole follows the new setting, so the
    // marking-off case reads true once it is switched on.
    QCOMPARE(changed.size(), call.Missed() ? 1 : 0);
    QCOMPARE(m_model->data(messageCell, CallTableModel::MissedRole).toBool(), call.Missed() && !marking);
}

void TestCallTableModel::liveDurationsChangeOnlyTheirCells()
{
    // Switched on before the rows exist, so every connected row counts from its start.
    m_model->SetLiveDurations(true);
    std::vector<std::unique_ptr<clsCallInfo>> calls;
    for (int i = 0; i < 6; ++i) {
        calls.push_back(std::make_unique<clsCallInfo>());
        calls.back()->SetLineState(ls_Offering);
        m_model->AddRecord(*calls.back(), 5000);
    }
    // Calls 1 and 4 are connected (rows 4 and 1, newest on top); call 2 was connected and ended.
    for (const int i : {1, 2, 4}) {
        calls[i]->SetLineState(ls_Connected);
        m_model->AddRecord(*calls[i], 5000);
    }
    calls[2]->SetLineState(ls_Disconnected);
    m_model->AddRecord(*calls[2], 5000);
    // Two calls are counting, 1 and 4. Call 2 was connected but has ended, so it is not counted.
    QCOMPARE(m_model->LiveCount(), 2);

    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_process->clock.Advance(75);
    // With the clock 75 s on, Tick sends one dataChanged for each counting row, covering only that
    // row's duration cell.
    m_model->Tick(m_process->clock.Now());
    QCOMPARE(changed.size(), 2);
    QSet<int> rows;
    for (const QList<QVariant>& range : std::as_const(changed)) {
        const auto from = range[0].value<QModelIndex>();
        const auto to = range[1].value<QModelIndex>();
        QCOMPARE(from, to); // one cell each
        QCOMPARE(from.column(), int(CallTableModel::colDuration));
        rows << from.row();
    }
    QCOMPARE(rows, (QSet<int>{1, 4}));
    // Row 1 is call 4, connected at the clock's start: 75 s reads 00:01:15.
    QCOMPARE(cell(*m_model, 1, CallTableModel::colDuration), QStringLiteral("00:01:15"));
    QCOMPARE(cell(*m_model, 3, CallTableModel::colDuration), QStringLiteral("00:00:00")); // ended at once
    QCOMPARE(cell(*m_model, 0, CallTableModel::colDuration), QStringLiteral("n.a."));     // never connected

    // Ended, a call stops counting and keeps its true duration.
    m_process->clock.Advance(5);
    calls[4]->SetLineState(ls_Disconnected);
    m_model->AddRecord(*calls[4], 5000);
    QCOMPARE(m_model->LiveCount(), 1);
    // Five seconds more and the call ends: 80 s, shown as 00:01:20, stays as its final duration.
    QCOMPARE(cell(*m_model, 1, CallTableModel::colDuration), QStringLiteral("00:01:20"));

    // Switched off, a connected call shows what it showed before.
    m_model->SetLiveDurations(false);
    // Row 4 is call 1, still connected.
    QCOMPARE(cell(*m_model, 4, CallTableModel::colDuration), QStringLiteral("n.a."));
}

#include "TestCallTableModel.moc"
