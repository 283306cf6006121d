/*
 * Checks the call record type clsCallInfo through its setters, its line state changes and its two
 * tab-separated text forms. Each test runs inside a fresh IsolatedProcess made in init. Its fake
 * clock lets a test move time on, and its presenter counts the error reports that reading text
 * raises. The short form has ten fields: start, finish, direction, called number and name, calling
 * number and name, line state, last message and connected flag. The long form adds ID, owner and
 * NoInfo, and names are looked up through NameLookup with FakePhoneBook, a hash from number to
 * name.
 */
#include "TestSupport.h"
#include "clsCallInfo.h"
#include "clsSettings.h"
#include "iNameLookup.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QHash>
#include <QTest>

namespace {

// Answers Info from the names hash; a number not in it yields an empty QString, which the tests
// use as the unknown case.
class FakePhoneBook : public iNameLookup
{
public:
    QString Info(const QString& number) override { return names.value(number); }
    QHash<QString, QString> names;
};

// Splits a record's text form on tabs so fields can be checked by index, for example 0 for the
// start stamp and 5 for the calling number.
QStringList fieldsOf(const clsCallInfo& call, bool withId = false)
{
    return call.Serialize(withId).split(QLatin1Char('\t'));
}

} // namespace

class TestCallInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newRecord();
    void stateMachine_data();
    void stateMachine();
    void unexpectedStateChangesOnlyTheMessage();
    void talkTimeStartsAtConnection();
    void callingNumberIsNamed();
    void calledNumberRules_data();
    void calledNumberRules();
    void longFormRoundTrip();
    void shortFormGetsNewId();
    void deserializeEmptyKeepsId();
    void deserializeNamesUnlessFromServer();
    void badFieldsAreReportedOneByOne_data();
    void badFieldsAreReportedOneByOne();
    void readTextIsAllOrNothing_data();
    void readTextIsAllOrNothing();
    void finalStateFromTheNetworkIsDone_data();
    void finalStateFromTheNetworkIsDone();
    void controlCharactersNeverSplitALine_data();
    void controlCharactersNeverSplitALine();

private:
    // Made in init and reset in cleanup, so each test function and each data row starts with fresh
    // settings and a fresh clock; the FirstDigit setting changed in calledNumberRules does not
    // carry over to later rows.
    std::unique_ptr<IsolatedProcess> m_process;
};

void TestCallInfo::init()
{
    m_process = std::make_unique<IsolatedProcess>();
    m_process->makeSettings();
}

void TestCallInfo::cleanup()
{
    m_process.reset();
}

void TestCallInfo::newRecord()
{
    clsCallInfo call;
    // A new record writes ten fields, all empty except direction 1 (incoming), line state 0 and
    // connected flag 0.
    QCOMPARE(call.Serialize(), QStringLiteral("\t\t1\t\t\t\t\t0\t\t0"));
    QCOMPARE(call.LineIx(), -1);
    QCOMPARE(call.Incoming(), true);
    QCOMPARE(call.source(), eS_TAPI);
    QCOMPARE(call.Owner(), modGlobals::InstanceId());
    // The ID is 38 characters long and differs between two records made one after the other.
    QCOMPARE(call.ID().size(), 38);
    QVERIFY(call.ID() != clsCallInfo().ID());
    QVERIFY(!call.Done() && !call.NoInfo() && !call.Promoted());
}

void TestCallInfo::stateMachine_data()
{
    // Each row applies its states in order to one new record; the expected values are those after
    // the last state.
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("noInfo");
    QTest::addColumn<bool>("finished"); // FinishTime set
    // A call keeps its direction when it ends: an answered incoming call stays incoming.
    QTest::newRow("connected, disconnected")
        << QList<int>{ls_Connected, ls_Disconnected} << "Call finished " << true << true << false << true;
    QTest::newRow("offered, rang, answered, hung up") << QList<int>{ls_Offering, ls_Ring, ls_Connected, ls_Disconnected}
                                                      << "Call finished " << true << true << false << true;
    QTest::newRow("dialled, answered, hung up") << QList<int>{ls_Dialing, ls_RingBack, ls_Connected, ls_Disconnected}
                                                << "Call finished " << false << true << false << true;
    // A dial tone followed by a disconnection, or a bare disconnection, sets NoInfo because no
    // call activity came before the end; the dial tone also turns the call outgoing.
    QTest::newRow("dial tone, disconnected")
        << QList<int>{ls_DialTone, ls_Disconnected} << "Disconnected" << false << true << true << true;
    QTest::newRow("nothing, disconnected")
        << QList<int>{ls_Disconnected} << "Disconnected" << true << true << true << true;
    QTest::newRow("dialling, nobody answers")
        << QList<int>{ls_Dialing, ls_Disconnected} << "Disconnected" << false << true << false << true;
    QTest::newRow("offered, rang, dropped") << QList<int>{ls_Offering, ls_Ring, ls_OfferedCallDropped}
                                            << "Offered Call Dropped" << true << true << false << true;
    QTest::newRow("error") << QList<int>{ls_Offering, ls_Error} << "error" << true << true << false << true;
    // NoDialTone sets the finish time yet leaves the call not done, unlike Disconnected, Error and
    // OfferedCallDropped.
    QTest::newRow("no dial tone is not done")
        << QList<int>{ls_NoDialTone} << "No dial tone detected" << false << false << false << true;
    // The rows from here set neither done nor a finish time; Dialing, RingBack, DialTone and
    // NoDialTone turn the call outgoing, while the other states keep the default incoming.
    QTest::newRow("proceeding") << QList<int>{ls_Proceeding} << "Proceeding..." << true << false << false << false;
    QTest::newRow("busy") << QList<int>{ls_Dialing, ls_Busy} << "Busy" << false << false << false << false;
    QTest::newRow("ring back") << QList<int>{ls_RingBack} << "Ringback tone detected" << false << false << false
                               << false;
    QTest::newRow("remote disconnected") << QList<int>{ls_Connected, ls_RemotePartyDisconnectd}
                                         << "The remote party has disconnected" << true << false << false << false;
    QTest::newRow("waiting") << QList<int>{ls_WaitingDisconnection} << "Waiting for disconnection" << true << false
                             << false << false;
    QTest::newRow("on hold") << QList<int>{ls_OnHold} << "Call is on-hold" << true << false << false << false;
    QTest::newRow("unhold") << QList<int>{ls_UnHold} << "Call is back from on-hold" << true << false << false << false;
    QTest::newRow("conference") << QList<int>{ls_InConference} << "Conference started" << true << false << false
                                << false;
    QTest::newRow("left conference") << QList<int>{ls_RemovedFromConference} << "Removed form conference" << true
                                     << false << false << false;
    // Once done, a later state still changes the state and the message, but done and the finish
    // time stay.
    QTest::newRow("done never goes back")
        << QList<int>{ls_Connected, ls_Disconnected, ls_Ring} << "Ring" << true << true << false << true;
    // Proceeding before the dial tone counts as activity, so the disconnection leaves NoInfo
    // clear, unlike the dial-tone-only row.
    QTest::newRow("activity before a dial tone counts")
        << QList<int>{ls_Proceeding, ls_DialTone, ls_Disconnected} << "Disconnected" << false << true << false << true;
}

void TestCallInfo::stateMachine()
{
    QFETCH(QList<int>, states);
    QFETCH(QString, message);
    QFETCH(bool, incoming);
    QFETCH(bool, done);
    QFETCH(bool, noInfo);
    QFETCH(bool, finished);
    clsCallInfo call;
    // Each state is applied three seconds after the one before on the fake clock, so time stamps
    // set by different states differ.
    for (const int state : states) {
        call.SetLineState(state);
        m_process->clock.Advance(3);
    }
    QCOMPARE(int(call.LineState()), states.last());
    QCOMPARE(call.LastMsg(), message);
    QCOMPARE(call.Incoming(), incoming);
    QCOMPARE(call.Done(), done);
    QCOMPARE(call.NoInfo(), noInfo);
    // finished is judged by FinishTime being valid, not by Done, since NoDialTone sets one without
    // the other.
    QCOMPARE(call.FinishTime().isValid(), finished);
}

void TestCallInfo::unexpectedStateChangesOnlyTheMessage()
{
    clsCallInfo call;
    // 42 has no case of its own: only LastMsg and the state change, and no time or direction is
    // touched.
    call.SetLineState(42);
    QCOMPARE(call.LastMsg(), QStringLiteral("Unexpected event: 42"));
    QCOMPARE(int(call.LineState()), 42);
    QVERIFY(!call.StartTime().isValid() && !call.FinishTime().isValid());
    QCOMPARE(call.Incoming(), true);
    // An unknown state is no activity: a following disconnection leaves nothing worth keeping.
    call.SetLineState(ls_Disconnected);
    QVERIFY(call.NoInfo());
}

void TestCallInfo::talkTimeStartsAtConnection()
{
    clsCallInfo call;
    call.SetLineState(ls_Offering);
    // The offer sets StartTime to the clock's time; the later connection moves it.
    const QDateTime offered = m_process->clock.Now();
    QCOMPARE(call.StartTime(), offered);
    m_process->clock.Advance(10);
    call.SetLineState(ls_Connected);
    const QDateTime connected = m_process->clock.Now();
    m_process->clock.Advance(65);
    call.SetLineState(ls_Disconnected);
    // Talk time runs from connection to disconnection: offered at t, connected at t+10, finished
    // at t+75, so 65 seconds.
    QCOMPARE(call.StartTime(), connected);
    QCOMPARE(call.StartTime().secsTo(call.FinishTime()), 65);
    QVERIFY(call.WasConnected());
    // The last field, the connected flag, is 1 once the call has been connected.
    QVERIFY(call.Serialize().endsWith(QLatin1String("\t1")));
    // Fields 0 and 1 are the connect and finish stamps as yyyyMMddhhmmss, with times 14:30:15 and
    // 14:31:20, 65 seconds apart.
    QCOMPARE(fieldsOf(call)[0], QStringLiteral("20110315143015"));
    QCOMPARE(fieldsOf(call)[1], QStringLiteral("20110315143120"));
}

void TestCallInfo::callingNumberIsNamed()
{
    FakePhoneBook book;
    book.names.insert(QStringLiteral("0301234"), QStringLiteral("Anna"));
    clsCallInfo call;
    call.SetCallingID(QStringLiteral("0301234"));
    // TakeCallingName replaces the calling name with the book's answer for the current calling
    // number.
    NameLookup::TakeCallingName(call, &book);
    QCOMPARE(call.CallingName(), QStringLiteral("Anna"));
    // An unknown number loses the earlier name.
    call.SetCallingID(QStringLiteral("999"));
    NameLookup::TakeCallingName(call, &book);
    QCOMPARE(call.CallingName(), QString());
    // The setter alone asks no book and keeps no name of the earlier number.
    call.SetCallingName(QStringLiteral("earlier"));
    call.SetCallingID(QStringLiteral("0301234"));
    QCOMPARE(call.CallingName(), QString());
}

void TestCallInfo::calledNumberRules_data()
{
    QTest::addColumn<QString>("firstDigit");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<QString>("stored");
    // Only outgoing numbers lose a leading character, and only when it equals a one-character
    // FirstDigit setting: with setting 0, 0123 becomes 123 and 00123 becomes 0123, while setting
    // 00 strips nothing.
    QTest::newRow("outgoing drops the prefix") << "0" << false << "0123"
                                               << "123";
    QTest::newRow("incoming keeps it") << "0" << true << "0123"
                                       << "0123";
    QTest::newRow("no prefix set") << "" << false << "0123"
                                   << "0123";
    QTest::newRow("another first digit") << "9" << false << "0123"
                                         << "0123";
    QTest::newRow("only one character is dropped") << "0" << false << "00123"
                                                   << "0123";
    QTest::newRow("a longer prefix never matches") << "00" << false << "00123"
                                                   << "00123";
    // An empty number stays empty, and the book also maps the empty number, so the lookup still
    // finds Bert.
    QTest::newRow("empty number") << "0" << false << ""
                                  << "";
}

void TestCallInfo::calledNumberRules()
{
    QFETCH(QString, firstDigit);
    QFETCH(bool, incoming);
    QFETCH(QString, dialled);
    QFETCH(QString, stored);
    FakePhoneBook book;
    // The book is filled under the expected stored form, so the lookup below succeeds only if
    // SetCalledId stored exactly that form.
    book.names.insert(stored, QStringLiteral("Bert"));
    modGlobals::Settings()->SetFirstDigit(firstDigit);
    clsCallInfo call;
    call.SetIncoming(incoming);
    // A name set earlier is replaced by a found name, unlike the unknown-number case below, where
    // it is kept.
    call.SetCalledName(QStringLiteral("earlier"));
    call.SetCalledId(dialled);
    NameLookup::TakeCalledName(call, &book);
    QCOMPARE(call.CalledId(), stored);
    QCOMPARE(call.CalledName(), QStringLiteral("Bert"));
    // An unknown number keeps the earlier name.
    call.SetCalledId(QStringLiteral("555"));
    NameLookup::TakeCalledName(call, &book);
    QCOMPARE(call.CalledName(), QStringLiteral("Bert"));
}

void TestCallInfo::longFormRoundTrip()
{
    clsCallInfo call;
    // Offering then Disconnected without a connection gives an incoming, finished record that is
    // not NoInfo.
    call.SetLineState(ls_Offering);
    call.SetCallingID(QStringLiteral("0301234"));
    call.SetCallingName(QStringLiteral("Anna Ärger"));
    call.SetOwner(QStringLiteral("{OTHER}"));
    call.SetLineState(ls_Disconnected); // offered, never answered: not NoInfo
    const QString text = call.Serialize(true);
    // 13 fields: the ten of the short form plus ID, owner and NoInfo, which is written as True or
    // False.
    QCOMPARE(text.split(QLatin1Char('\t')).size(), 13);
    QVERIFY(text.endsWith(QLatin1String("\tFalse")));

    clsCallInfo copy;
    // Reading the long form takes ID and owner from the text, so the copy writes out exactly the
    // same text.
    copy.Deserialize(text, true);
    QCOMPARE(copy.ID(), call.ID());
    QCOMPARE(copy.Owner(), QStringLiteral("{OTHER}"));
    QCOMPARE(copy.NoInfo(), false);
    QCOMPARE(copy.Serialize(true), text);
    QVERIFY(!copy.Done()); // a record built from text is never done
    // LineIx stays at a new record's -1 after reading.
    QCOMPARE(copy.LineIx(), -1);
    // A complete text raises no error report.
    QVERIFY(m_process->presenter.errorReports.isEmpty());
}

void TestCallInfo::shortFormGetsNewId()
{
    clsCallInfo call;
    // Dial tone then disconnection sets NoInfo, which the long form writes as True.
    call.SetLineState(ls_DialTone);
    call.SetLineState(ls_Disconnected);
    call.SetOwner(QStringLiteral("{OTHER}"));
    const QString text = call.Serialize(true);
    QVERIFY(text.endsWith(QLatin1String("\tTrue")));
    clsCallInfo copy;
    const QString before = copy.ID();
    // Reading the long text as short uses only the first ten fields. The record gets a new ID
    // unlike both the writer's and its own earlier one, the owner reverts to this instance, and
    // NoInfo is cleared though the text said True.
    copy.Deserialize(text, false);
    QVERIFY(copy.ID() != call.ID());
    QVERIFY(copy.ID() != before);
    QCOMPARE(copy.Owner(), modGlobals::InstanceId());
    QCOMPARE(copy.NoInfo(), false);
    // The ten shared fields still match the writer's short form.
    QCOMPARE(copy.Serialize(), call.Serialize());
}

void TestCallInfo::deserializeEmptyKeepsId()
{
    clsCallInfo call;
    call.SetCallingID(QStringLiteral("1"));
    // Handle and Promoted are set to show that reading resets them too, though neither appears in
    // the text.
    call.SetHandle(7);
    call.SetPromoted(true);
    const QString id = call.ID();
    // Empty text resets every field and reports nothing; Incoming becomes false rather than a new
    // record's true, and the ID is kept.
    call.Deserialize(QString());
    QCOMPARE(call.ID(), id);
    QCOMPARE(call.CallingID(), QString());
    QCOMPARE(call.Handle(), 0);
    QCOMPARE(call.Incoming(), false);
    QCOMPARE(call.Promoted(), false);
    QVERIFY(m_process->presenter.errorReports.isEmpty());
}

void TestCallInfo::deserializeNamesUnlessFromServer()
{
    FakePhoneBook book;
    book.names.insert(QStringLiteral("100"), QStringLiteral("Desk"));
    book.names.insert(QStringLiteral("0301234"), QStringLiteral("Anna"));
    // Short-form fields: called number 100 with no name, calling number 0301234 named old name,
    // state 0 and connected flag 1.
    const QString line =
        QStringLiteral("20110315143005\t20110315143105\t1\t100\t\t0301234\told name\t0\tCall finished \t1");
    clsCallInfo call;
    call.Deserialize(line);
    QCOMPARE(call.CallingName(), QStringLiteral("old name")); // reading asks no book
    // TakeNames looks up both numbers and replaces both names.
    NameLookup::TakeNames(call, &book);
    QCOMPARE(call.CalledName(), QStringLiteral("Desk"));
    QCOMPARE(call.CallingName(), QStringLiteral("Anna"));
    // Field 0 is read back as yyyyMMddhhmmss.
    QCOMPARE(call.StartTime(), QDateTime(QDate(2011, 3, 15), QTime(14, 30, 5)));
    QVERIFY(call.WasConnected());

    clsCallInfo fromServer;
    // For a record whose source is eS_FromServer, TakeNames leaves both names as read, even the
    // empty called name.
    fromServer.Setsource(eS_FromServer);
    fromServer.Deserialize(line);
    NameLookup::TakeNames(fromServer, &book);
    QCOMPARE(fromServer.CalledName(), QString());
    QCOMPARE(fromServer.CallingName(), QStringLiteral("old name"));
}

void TestCallInfo::badFieldsAreReportedOneByOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<int>("reports");
    // Each missing or unreadable field adds one CallInfo:Serialize report: one field leaves nine
    // missing, eight fields leave two, and a ten-field text read as the long form lacks three (ID,
    // owner and NoInfo).
    QTest::newRow("complete") << "\t\t1\t\t\t\t\t0\t\t0" << false << 0;
    QTest::newRow("extra fields ignored") << "\t\t1\t\t\t\t\t0\t\t0\tx\ty\tz\tw" << false << 0;
    QTest::newRow("one field") << "20110315143005" << false << 9;
    QTest::newRow("eight fields") << "\t\t1\t\t\t\t\t0" << false << 2;
    QTest::newRow("short text in the long form") << "\t\t1\t\t\t\t\t0\t\t0" << true << 3;
    // yes, seven and maybe are three bad fields: direction, state and connected flag.
    QTest::newRow("bad booleans and state") << "\t\tyes\t\t\t\t\tseven\t\tmaybe" << false << 3;
    // Time stamps that do not parse become null times and raise no report.
    QTest::newRow("bad time stamps are null without a report")
        << "2011\tabcdefghijklmn\t1\t\t\t\t\t0\t\t0" << false << 0;
    // A state that does not fit in 32 bits counts as one bad field.
    QTest::newRow("state beyond 32 bits") << "\t\t1\t\t\t\t\t99999999999\t\t0" << false << 1;
}

void TestCallInfo::badFieldsAreReportedOneByOne()
{
    QFETCH(QString, text);
    QFETCH(bool, longForm);
    QFETCH(int, reports);
    clsCallInfo call;
    const QString id = call.ID();
    call.Deserialize(text, longForm);
    // reportedNames holds one entry per report, so the count must match exactly.
    QCOMPARE(m_process->presenter.reportedNames(), QStringList(reports, QStringLiteral("CallInfo:Serialize")));
    if (longForm)
        QCOMPARE(call.ID(), id); // a missing ID keeps the previous one
    // No text makes a record done.
    QVERIFY(!call.Done());
}

void TestCallInfo::readTextIsAllOrNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QString>("why"); // empty: the text reads
    // A complete short text used as the base of most rows; its last character is the connected
    // flag.
    const QString complete =
        QStringLiteral("20110315143005\t20110315143105\t1\t\t\t0301234\tAnna\t0\tCall finished \t1");
    QTest::newRow("complete") << complete << false << "";
    QTest::newRow("extra fields ignored") << complete + QStringLiteral("\tx\ty\tz\tw") << false << "";
    QTest::newRow("long form") << complete + QStringLiteral("\t{ID}\t{OWNER}\tFalse") << true << "";
    QTest::newRow("empty") << "" << false << "the record is empty";
    // The reason gives how many fields were found against how many the form needs.
    QTest::newRow("eight fields") << "\t\t1\t\t\t\t\t0" << false << "8 of 10 fields";
    QTest::newRow("short text in the long form") << complete << true << "10 of 13 fields";
    QTest::newRow("bad direction") << "\t\tyes\t\t\t\t\t0\t\t0" << false << "field 2 (Incoming)";
    QTest::newRow("bad state") << "\t\t1\t\t\t\t\tseven\t\t0" << false << "field 7 (LineState)";
    // chopped(1) drops the connected flag 1 so that x takes its place.
    QTest::newRow("bad last field") << complete.chopped(1) + QStringLiteral("x") << false << "field 9 (WasConnected)";
    QTest::newRow("bad NoInfo") << complete + QStringLiteral("\t{ID}\t{OWNER}\tmaybe") << true << "field 12 (NoInfo)";
}

void TestCallInfo::readTextIsAllOrNothing()
{
    QFETCH(QString, text);
    QFETCH(bool, longForm);
    QFETCH(QString, why);
    clsCallInfo call;
    // A stale calling number shows whether a failed read leaves anything of the old record.
    call.SetCallingID(QStringLiteral("stale"));
    const QString id = call.ID();
    ErrorInfo error;
    // ReadText returns true only for a text that reads, and fills the ErrorInfo otherwise.
    QCOMPARE(call.ReadText(text, longForm, &error), why.isEmpty());
    QVERIFY(m_process->presenter.errorReports.isEmpty()); // the caller logs, with the file or the peer
    if (why.isEmpty()) {
        // On success the record writes out the same text; for the short form only the first ten
        // tab sections, since extra fields are dropped.
        QCOMPARE(call.Serialize(longForm), longForm ? text : text.section(u'\t', 0, 9));
        return;
    }
    // The description begins with the row's reason; more text may follow.
    QVERIFY2(error.description.startsWith(why), qPrintable(error.description));
    QVERIFY(error.number != 0);
    // Nothing of a text that does not read stays in the record.
    QCOMPARE(call.Serialize(), QStringLiteral("\t\t0\t\t\t\t\t0\t\t0"));
    // A failed read keeps the ID.
    QCOMPARE(call.ID(), id);
}

void TestCallInfo::finalStateFromTheNetworkIsDone_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("done");
    QTest::newRow("disconnected") << int(ls_Disconnected) << true;
    QTest::newRow("error") << int(ls_Error) << true;
    QTest::newRow("dropped") << int(ls_OfferedCallDropped) << true;
    QTest::newRow("connected") << int(ls_Connected) << false;
    QTest::newRow("no dial tone") << int(ls_NoDialTone) << false;
}

void TestCallInfo::finalStateFromTheNetworkIsDone()
{
    QFETCH(int, state);
    QFETCH(bool, done);
    // The sender is offered and then given the row's state; its long form carries that state and
    // the direction to the receiver.
    clsCallInfo sent;
    sent.SetLineState(ls_Offering);
    sent.SetLineState(state);
    clsCallInfo received;
    QVERIFY(received.ReadText(sent.Serialize(true), true));
    QVERIFY(!received.Done()); // read alone, a record is never done
    // SetDoneByState marks the read record done only for Disconnected, Error and
    // OfferedCallDropped; Connected and NoDialTone stay not done.
    received.SetDoneByState();
    QCOMPARE(received.Done(), done);
    // The direction set by the offer survives the text.
    QCOMPARE(received.Incoming(), sent.Incoming());
}

void TestCallInfo::controlCharactersNeverSplitALine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    // Serialize writes each CR LF pair, lone CR, lone LF and TAB as one space, so no field can add
    // a line or a field.
    QTest::newRow("CR LF") << "Anna\r\nBerg"
                           << "Anna Berg";
    QTest::newRow("TAB") << "Anna\tBerg"
                         << "Anna Berg";
    QTest::newRow("lone CR and LF") << "a\rb\nc"
                                    << "a b c";
    QTest::newRow("plain") << "Anna Berg"
                           << "Anna Berg";
    // NUL, ESC, DEL and a C1 control each become one space, so DEL plus the C1 control give two.
    QTest::newRow("NUL") << QStringLiteral("Anna") + QChar(0) + QStringLiteral("Berg") << "Anna Berg";
    QTest::newRow("ESC of a terminal colour") << "Anna\x1b[31mBerg"
                                              << "Anna [31mBerg";
    QTest::newRow("DEL and a C1 control") << QStringLiteral("a\x7f") + QChar(0x9b) + QStringLiteral("b") << "a  b";
    QTest::newRow("umlauts stay") << "J\u00fcrgen Gro\u00df"
                                  << "J\u00fcrgen Gro\u00df";
}

void TestCallInfo::controlCharactersNeverSplitALine()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    clsCallInfo call;
    call.SetCallingName(name);
    call.SetCalledName(name);
    call.SetLastMsg(name);
    // A tab in the calling number turns into a space as well, giving 12 34.
    call.SetCallingID(QStringLiteral("12\t34"));
    // The calling name is set again because setting the calling number just above clears it.
    call.SetCallingName(name);
    for (const bool longForm : {false, true}) {
        const QString text = call.Serialize(longForm);
        QVERIFY(!text.contains(u'\r') && !text.contains(u'\n'));
        const QStringList fields = text.split(QLatin1Char('\t'));
        // Control characters add no fields: still 10 or 13.
        QCOMPARE(fields.size(), longForm ? 13 : 10);
        // Fields 4, 6 and 8 are the called name, the calling name and the last message.
        QCOMPARE(fields[4], written);
        QCOMPARE(fields[5], QStringLiteral("12 34"));
        QCOMPARE(fields[6], written);
        QCOMPARE(fields[8], written);
    }
    QCOMPARE(call.CallingName(), name); // the record itself keeps what it was given
}

QTEST_GUILESS_MAIN(TestCallInfo)
#include "TestCallInfo.moc"
