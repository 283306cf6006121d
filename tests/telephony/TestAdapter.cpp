/*
 * Checks how events from the simulated exchange become log lines, call records and call-table rows
 * through the monitor's line adapter. Each case builds a fresh MonitorFixture, stores any
 * simulator or line settings before start(), drives events through exchange() and then compares
 * the fixture's log, open calls, table rows and recorded message boxes. Each _data function
 * supplies the rows for the test of the same name.
 */
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "mvkghlp.h"

#include <QTest>

namespace {

// Line 0 has no caller ID, so the monitored lines 1 and 2 are members 0 and 1.
void configureLines()
{
    // Every case that uses it calls it before f.start().
    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line0CallerId"), QStringLiteral("0"));
}

} // namespace

class TestAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineEvents_data();
    void lineEvents();
    void consultEvents_data();
    void consultEvents();
    void callStateMakesTheRecord();
    void errorStateTakesTheControlsText();
    void callerIdResults_data();
    void callerIdResults();
    void lineNameWhereThePhoneBookHasNone_data();
    void lineNameWhereThePhoneBookHasNone();
    void calledIdErrorStartsANewRecord();
    void calledIdDropsThePrefix();
    void otherEventChangesNothing();
    void memberWithoutTagIsLogged();
    void makeCall_data();
    void makeCall();
};

void TestAdapter::lineEvents_data()
{
    // state is the raw line-state code; a code with no text, such as 7, logs only the line's name
    // and a space.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("logged");
    QTest::newRow("activated") << 0 << "Simulated line 2 Telephone device is activated";
    QTest::newRow("deactivated") << 1 << "Simulated line 2 Telephone device is deactivated";
    QTest::newRow("error") << 2 << "Simulated line 2 Error: The line device is out of service";
    QTest::newRow("other") << 7 << "Simulated line 2 ";
}

void TestAdapter::lineEvents()
{
    QFETCH(int, state);
    QFETCH(QString, logged);
    MonitorFixture f;
    configureLines();
    f.start();
    // Clearing after start() drops the start-up lines, so only this event's lines are compared.
    f.clearLog();
    f.exchange().LineState(1, state, 2);
    QCOMPARE(f.log(), QStringList{logged});
    f.clearLog();
    f.exchange().Hook(2, false);
    f.exchange().Hook(2, true);
    QCOMPARE(f.log(),
             (QStringList{QStringLiteral("Simulated line 3 Off hook"), QStringLiteral("Simulated line 3 On hook")}));
}

void TestAdapter::consultEvents_data()
{
    // Consult states log "Consult Call-" and the state's text; state 12 has no text and logs only
    // the line's name and a space.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Consult Call-Started";
    QTest::newRow("6") << 6 << "Consult Call-Error: The line device is in use by another application";
    QTest::newRow("7") << 7 << "Consult Call-Waiting cisconnection";
    QTest::newRow("11") << 11 << "Consult Call-Ringback tone detected";
    QTest::newRow("12") << 12 << "";
}

void TestAdapter::consultEvents()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    MonitorFixture f;
    f.start();
    f.clearLog();
    f.exchange().Consult(0, state, 1);
    QCOMPARE(f.log(), QStringList{QStringLiteral("Simulated line 1 ") + text});
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0); // consultation calls change no record
}

void TestAdapter::callStateMakesTheRecord()
{
    MonitorFixture f;
    configureLines();
    f.start();
    f.clearLog();
    // Offering a call opens its record at once and adds exactly one table row.
    const qint32 handle = f.exchange().Offer(2);
    const CallInfoPtr record = f.monitor().OpenCalls()->GetCallInfo(handle);
    QCOMPARE(record->LineIx(), 2); // member 1 serves line 2
    QVERIFY(record->Incoming());
    QCOMPARE(record->source(), eS_TAPI);
    QCOMPARE(f.log(), QStringList{QString::number(handle) + QStringLiteral(" Simulated line 3 A new call arrives")});
    QCOMPARE(f.table.records.size(), 1);
    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
    // The finish line ends in a space, kept in the expected text.
    QCOMPARE(f.log().last(), QString::number(handle) + QStringLiteral(" Simulated line 3 Call finished "));
}

void TestAdapter::errorStateTakesTheControlsText()
{
    MonitorFixture f;
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    const CallInfoPtr record = f.monitor().OpenCalls()->GetCallInfo(handle);
    // The third argument is an error code, and 17 gives the text checked below; the same 17 makes
    // the dial fail in makeCall.
    f.exchange().State(handle, ls_Error, 17);
    QCOMPARE(record->LastMsg(), QStringLiteral("Error: No dial tone"));
    QVERIFY(record->Done());
    QVERIFY(f.log().last().endsWith(QLatin1String(" Error: No dial tone")));
}

void TestAdapter::callerIdResults_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("callingId");
    QTest::addColumn<int>("calls"); // passes of the call-changed step (rows added)
    // Result 153 counts as success, as 0 does; code 5 gives its error text, stores no number and
    // adds no row.
    QTest::newRow("success") << 0 << "Caller ID Number: 0301234 Caller ÌD Name: Anna"
                             << "0301234" << 2;
    QTest::newRow("153 is success") << 153 << "Caller ID Number: 0301234 Caller ÌD Name: Anna"
                                    << "0301234" << 2;
    QTest::newRow("error 5") << 5 << "Caller ID Error: The caller's number is withheld"
                             << "" << 1;
}

void TestAdapter::callerIdResults()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, callingId);
    QFETCH(int, calls);
    MonitorFixture f;
    f.start();
    // The book entry exists before the event, so the success rows take the name from the book.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234"), QStringLiteral("Anna Berg"));
    const qint32 handle = f.exchange().Offer(0);
    // Cleared after Offer, so only the caller-ID line is compared.
    f.clearLog();
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QStringLiteral("Anna"), result);
    const CallInfoPtr record = f.monitor().OpenCalls()->GetCallInfo(handle);
    QCOMPARE(record->LastMsg(), message);
    QCOMPARE(record->CallingID(), callingId);
    // The name comes from the phone book; the event's name is only part of the message.
    QCOMPARE(record->CallingName(), callingId.isEmpty() ? QString() : QStringLiteral("Anna Berg"));
    // Success adds a second row to Offer's one; an error adds none.
    QCOMPARE(f.table.records.size(), calls);
    QCOMPARE(f.log(), QStringList{QString::number(handle) + QStringLiteral(" Simulated line 1 ") + message});
}

void TestAdapter::lineNameWhereThePhoneBookHasNone_data()
{
    QTest::addColumn<bool>("calling");
    QTest::addColumn<QString>("bookName"); // empty: the phone book has no entry
    QTest::addColumn<QString>("lineName");
    QTest::addColumn<QString>("shown");
    // Each row runs once for the calling party and once for the called party.
    for (const bool calling : {true, false}) {
        const char* party = calling ? "calling" : "called";
        QTest::addRow("%s: the phone book's name wins", party) << calling << "Anna Berg"
                                                               << "Anna"
                                                               << "Anna Berg";
        // The line's name loses its surrounding spaces before it is shown.
        QTest::addRow("%s: the line's name where the book has none", party) << calling << ""
                                                                            << " Anna Berg "
                                                                            << "Anna Berg";
        QTest::addRow("%s: neither has one", party) << calling << ""
                                                    << ""
                                                    << "";
    }
}

void TestAdapter::lineNameWhereThePhoneBookHasNone()
{
    QFETCH(bool, calling);
    QFETCH(QString, bookName);
    QFETCH(QString, lineName);
    QFETCH(QString, shown);
    MonitorFixture f;
    f.start();
    const QString number = QStringLiteral("0301234567");
    if (!bookName.isEmpty())
        f.monitor().PhoneBook()->SetInfo(number, bookName);
    // Rows written during start() are dropped, so every row compared belongs to this call.
    f.table.records.clear();
    const qint32 handle = f.exchange().Offer(0);
    if (calling)
        f.exchange().CallerId(handle, number, lineName);
    else
        f.exchange().CalledId(handle, number, lineName);
    const CallInfoPtr record = f.monitor().OpenCalls()->GetCallInfo(handle);
    QCOMPARE(calling ? record->CallingName() : record->CalledName(), shown);
    // The row the call table got shows it too.
    QVERIFY(!f.table.records.isEmpty());
    // The name is field 6 of the tab-separated row for the calling party and field 4 for the
    // called; value() gives an empty string when the row is shorter.
    QCOMPARE(f.table.records.last().split(u'\t').value(calling ? 6 : 4), shown);
    // The line's name is shown, never stored: the phone book still knows only what it knew.
    QCOMPARE(f.monitor().PhoneBook()->Info(number), bookName);
    // A caller entry exists only where the phone book had the number before the call.
    QCOMPARE(f.table.callers.size(), bookName.isEmpty() ? 0 : 1);
}

void TestAdapter::calledIdErrorStartsANewRecord()
{
    MonitorFixture f;
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    const QString firstId = f.monitor().OpenCalls()->GetCallInfo(handle)->ID();
    // A called-ID error (code 2) closes the record at once, leaving no open call.
    f.exchange().CalledId(handle, QStringLiteral("100"), QString(), 2);
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
    QCOMPARE(f.log().last(),
             QString::number(handle) +
                 QStringLiteral(" Simulated line 1 Called ID Error: The line device is out of service"));
    // A later state on the same handle opens a fresh record with a new ID.
    f.exchange().State(handle, ls_Ring);
    const CallInfoPtr second = f.monitor().OpenCalls()->GetCallInfo(handle);
    QVERIFY(second->ID() != firstId);
    QCOMPARE(f.table.records.size(), 2); // two rows for one handle
    QVERIFY(!f.table.records[1].contains(firstId));
}

void TestAdapter::calledIdDropsThePrefix()
{
    MonitorFixture f;
    f.start();
    // The number is dialled with a leading 0; the record stores it without the 0, while the log
    // shows it as dialled.
    const qint32 handle = f.exchange().DialOut(0, QStringLiteral("0401112223"));
    const CallInfoPtr record = f.monitor().OpenCalls()->GetCallInfo(handle);
    QCOMPARE(record->CalledId(), QStringLiteral("401112223"));
    QVERIFY(!record->Incoming());
    QVERIFY(f.log().contains(QString::number(handle) +
                             QStringLiteral(" Simulated line 1 Called ID Number: 0401112223 Called ÌD Name: ")));
}

void TestAdapter::otherEventChangesNothing()
{
    MonitorFixture f;
    f.start();
    f.clearLog();
    // An event type the adapter does not handle logs nothing and opens no record.
    f.exchange().OtherEvent(0, 1, 2, 3, 4);
    QVERIFY(f.log().isEmpty());
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
}

void TestAdapter::memberWithoutTagIsLogged()
{
    MonitorFixture f;
    f.start();
    // Clearing the control's tag makes both event handlers fail, each logging its own error line.
    f.monitor().Host()->Control(0)->SetTag(QString());
    f.clearLog();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().LineState(0, 0, 0);
    QCOMPARE(f.log(), (QStringList{QStringLiteral("ERR 0013 OCX:OnCallState: Type mismatch"),
                                   QStringLiteral("ERR 0013 OCX:OnLineState: Type mismatch")}));
    // Handlers log the error with its code and place instead of showing a box.
    QVERIFY(f.process.presenter.errorReports.isEmpty()); // no box from an event handler
    Q_UNUSED(handle)
}

void TestAdapter::makeCall_data()
{
    QTest::addColumn<QString>("outgoing"); // lines marked, as "1,2"
    QTest::addColumn<QString>("failure");  // "", "open" or "dial"
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("dialled"); // "" when nothing is dialled
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    // With no outgoing line nothing is dialled, and the message names the menu where one is
    // chosen.
    QTest::newRow("no outgoing line") << ""
                                      << ""
                                      << "123"
                                      << "" << -1
                                      << "There is no device defined for outgoing calls! Choose one in the call "
                                         "table's menu Options > Define Tapi Devices: tick \"Outgoing\" for the "
                                         "line that dials.";
    QTest::newRow("extension as it is") << "1"
                                        << ""
                                        << "123"
                                        << "123" << 1 << "";
    // 123 is dialled as it is, while 1234 goes out as 01234.
    QTest::newRow("external with prefix") << "1"
                                          << ""
                                          << "1234"
                                          << "01234" << 1 << "";
    QTest::newRow("lower of two lines") << "2,1"
                                        << ""
                                        << "55"
                                        << "55" << 1 << "";
    // Open and dial failures show the same message, and neither dials anything.
    QTest::newRow("open fails") << "1"
                                << "open"
                                << "123"
                                << "" << -1 << "An error occurred, unable to initiate call!";
    QTest::newRow("dial fails") << "1"
                                << "dial"
                                << "123"
                                << "" << -1 << "An error occurred, unable to initiate call!";
    // Only a telephone number reaches the line: no header line, no address of another host.
    QTest::newRow("a header line in the number")
        << "1"
        << ""
        << "201\r\nX-Injected: yes"
        << "" << -1 << "This number cannot be dialled: \"\\r\" is no part of a telephone number";
    QTest::newRow("a SIP address") << "1"
                                   << ""
                                   << "evil@127.0.0.1:5180"
                                   << "" << -1
                                   << "This number cannot be dialled: \"e\" is no part of a telephone number";
}

void TestAdapter::makeCall()
{
    QFETCH(QString, outgoing);
    QFETCH(QString, failure);
    QFETCH(QString, number);
    QFETCH(QString, dialled);
    QFETCH(int, line);
    QFETCH(QString, message);
    MonitorFixture f;
    for (const QString& j : outgoing.split(u',', Qt::SkipEmptyParts))
        reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line %1").arg(j.toInt() + 1),
                              QStringLiteral("1"));
    f.start();
    if (failure == QLatin1String("open"))
        f.exchange().Fail(failure, 1, 2);
    if (failure == QLatin1String("dial"))
        f.exchange().Fail(failure, 0, 17);
    f.monitor().MakeCall(number);
    QCoreApplication::processEvents(); // the dialled call's progress follows the operation
    QStringList texts;
    for (const auto& box : f.process.presenter.messages)
        texts << box.text;
    // At most one box is expected, and none when the call goes through.
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        // The box carries the monitor's title, and its text is logged too.
        QCOMPARE(f.process.presenter.messages[0].title, QStringLiteral("MORVEK Line Monitor"));
        QVERIFY(f.log().contains(message));
    }
    if (dialled.isEmpty()) {
        QVERIFY(f.table.records.isEmpty());
        return;
    }
    // The monitored outgoing line shows the call, without the prefix again.
    QVERIFY(!f.table.records.isEmpty());
    const QStringList fields = f.table.records.last().split(u'\t');
    // Field 3 holds the number as typed, not as dialled.
    QCOMPARE(fields[3], number);
    // The first dialled call gets kFirstHandle, and the log shows the dialled form, prefix
    // included.
    QVERIFY(f.log().contains(QStringLiteral("%1 Simulated line %2 Called ID Number: %3 Called ÌD Name: ")
                                 .arg(SimExchange::kFirstHandle)
                                 .arg(line + 1)
                                 .arg(dialled)));
}

// The cases run under a QCoreApplication, so events work without a display.
QTEST_GUILESS_MAIN(TestAdapter)
#include "TestAdapter.moc"
