/*
 * Tests BlockList, the list of callers whose incoming calls are blocked, and how the monitor
 * applies it. Entries match after separators are dropped: whole numbers, prefixes ending in '*',
 * international forms with + or 00, and "anonymous" for a withheld number, with a whole number
 * beating a prefix and the longest prefix beating shorter ones. The list is read from a file
 * beside the store file, read again when that file changes on disk, and Add and Remove rewrite it
 * keeping comments and other entries. In the running monitor an incoming call stays out of the
 * call table until its caller is known; a listed caller is recorded as Blocked, rejected when the
 * line controls calls and rejecting is on, and otherwise left ringing unannounced. Each test runs
 * inside its own IsolatedProcess or MonitorFixture.
 */
#include "BlockList.h"
#include "BlockedCall.h"
#include "CallBlocker.h"
#include "CallTableModel.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfo.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // Creates the folder first, since QFile does not create missing directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failing QVERIFY or QCOMPARE here returns from this helper only; the calling test goes on
    // and is still marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty, so checks on its start fail rather than error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setting(const QString& name, const QString& value)
{
    // Tests call it before makeSettings or f.start(), so the value is in place when the settings
    // are read.
    reg_SaveSettingString(clsSettings::kKeyPath, name, value);
}

// The message field of each calls-file line.
QStringList callsFileMessages(const MonitorFixture& f)
{
    QStringList messages;
    for (const QString& line : f.callsFileLines()) {
        // Blank lines, such as one after the final line end, are skipped; field 8 of a line is its
        // message.
        if (!line.isEmpty())
            messages << line.split(QLatin1Char('\t')).value(8);
    }
    return messages;
}

// The call table's rows as the window's row store holds them, from what the monitor handed the table.
void fill(CallTableModel& model, const QStringList& records)
{
    for (const QString& text : records) {
        clsCallInfo record;
        // ReadText must parse every record the monitor handed the table, or the test fails here.
        QVERIFY(record.ReadText(text, true));
        model.AddRecord(record, 1000);
    }
}

} // namespace

class TestBlockList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matching_data();
    void homeCountryMakesOneNumber();
    void matching();
    void refusedEntries_data();
    void refusedEntries();
    void damagedLinesAreSkipped();
    void changesOnDiskAreReadAgain();
    void addAndRemoveKeepTheRest();
    void blockedCallOnALineThatControlsCalls_data();
    void blockedCallOnALineThatControlsCalls();
    void otherCallRingsAsBefore();
    void withheldNumber();
    void outgoingCallsAreNeverBlocked();
    void listSwitchedOffOrEmptyHoldsNothing_data();
    void listSwitchedOffOrEmptyHoldsNothing();
    void lineWithoutCallerIdIsNotHeld();
};

void TestBlockList::matching_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("entry"); // the entry that blocks it; empty: none

    QTest::newRow("exact") << QByteArray("0301234567\n") << "0301234567"
                           << "0301234567";
    QTest::newRow("separators in the entry") << QByteArray("(030) 123-45/67\r\n") << "0301234567"
                                             << "(030) 123-45/67";
    QTest::newRow("separators in the number") << QByteArray("0301234567\n") << "030 / 123 45-67"
                                              << "0301234567";
    // The tab in the file becomes a blank in the entry's text.
    QTest::newRow("a tab inside, as the phone book reads it") << QByteArray("030\t1234567\n") << "0301234567"
                                                              << "030 1234567";
    QTest::newRow("prefix") << QByteArray("0900*\n") << "09001234567"
                            << "0900*";
    QTest::newRow("prefix with a blank before the star") << QByteArray("0900 *\n") << "09001234"
                                                         << "0900 *";
    QTest::newRow("prefix, the prefix alone") << QByteArray("0900*\n") << "0900"
                                              << "0900*";
    QTest::newRow("prefix, another number") << QByteArray("0900*\n") << "0800123456"
                                            << "";
    // Both prefixes match 09001; the longer one, 0900*, is reported.
    QTest::newRow("the longest prefix wins") << QByteArray("09*\n0900*\n") << "09001"
                                             << "0900*";
    // A whole number that matches wins over a prefix listed before it.
    QTest::newRow("a number before a prefix") << QByteArray("0900*\n09001\n") << "09001"
                                              << "09001";
    // Empty, blanks only, "anonymous" and an exchange's "Restricted" all count as a withheld
    // number, which only an "anonymous" entry blocks.
    QTest::newRow("anonymous, no number") << QByteArray("anonymous\n") << ""
                                          << "anonymous";
    QTest::newRow("anonymous, SIP's word") << QByteArray("Anonymous\n") << "anonymous"
                                           << "Anonymous";
    QTest::newRow("anonymous, an exchange's word") << QByteArray("anonymous\n") << "Restricted"
                                                   << "anonymous";
    QTest::newRow("anonymous, blanks only") << QByteArray("anonymous\n") << "  "
                                            << "anonymous";
    QTest::newRow("no number, not listed") << QByteArray("0301234567\n0900*\n") << ""
                                           << "";
    QTest::newRow("anonymous blocks no number") << QByteArray("anonymous\n") << "0301234567"
                                                << "";
    // +49 and 0049 are the same international start, in either direction and for prefixes.
    QTest::newRow("international, 00 and +") << QByteArray("+49 30 1234567\n") << "0049301234567"
                                             << "+49 30 1234567";
    QTest::newRow("international, + and 00") << QByteArray("0049301234567\n") << "+49301234567"
                                             << "0049301234567";
    QTest::newRow("international prefix") << QByteArray("+49900*\n") << "004990012345"
                                          << "+49900*";
    // The phone book's lookup knows no country: the national form is another number.
    QTest::newRow("national is not international") << QByteArray("+49301234567\n") << "0301234567"
                                                   << "";
    QTest::newRow("a comment") << QByteArray("# 0301234567\n") << "0301234567"
                               << "";
    QTest::newRow("another number") << QByteArray("0301234567\n") << "0301234568"
                                    << "";
    QTest::newRow("a number is no prefix") << QByteArray("0301234567\n") << "03012345678"
                                           << "";
    QTest::newRow("a shorter number") << QByteArray("0301234567\n") << "030123456"
                                      << "";
    // Case and the dot are ignored when a SIP user is compared.
    QTest::newRow("a SIP user") << QByteArray("Spam.Bot\n") << "spambot"
                                << "Spam.Bot";
    QTest::newRow("no file") << QByteArray() << "0301234567"
                             << "";
}

void TestBlockList::matching()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, number);
    QFETCH(QString, entry);
    IsolatedProcess process;
    // An empty file column writes no file at all, which is the "no file" row.
    if (!file.isEmpty())
        writeFile(BlockList::DefaultFile(), file);
    BlockList list;
    // The list lives in the same folder as the store file.
    QCOMPARE(list.Path(), QFileInfo(mvkghlp::StoreFile()).absolutePath() + QStringLiteral("/BlockList.txt"));
    const std::optional<BlockList::Entry> found = list.Match(number);
    // No match gives an empty text, as an empty entry column expects.
    QCOMPARE(found ? found->text : QString(), entry);
}

void TestBlockList::homeCountryMakesOneNumber()
{
    IsolatedProcess process;
    // Stored before makeSettings, so the settings made next include the country code.
    setting(QStringLiteral("CountryCode"), QStringLiteral("49"));
    process.makeSettings();
    writeFile(BlockList::DefaultFile(), "+49 30 1234567\n0049 900*\n");
    BlockList list;
    // With country code 49 both the national 0301234567 and +49301234567 match "+49 30 1234567",
    // unlike the national row of matching_data.
    for (const QString& number : {QStringLiteral("0301234567"), QStringLiteral("+49301234567")}) {
        const std::optional<BlockList::Entry> found = list.Match(number);
        QVERIFY2(found && found->kind == BlockList::Kind::Number, qPrintable(number));
    }
    // "0049 900*" likewise blocks the national 090012345 as a prefix.
    const std::optional<BlockList::Entry> prefix = list.Match(QStringLiteral("090012345"));
    QVERIFY(prefix && prefix->kind == BlockList::Kind::Prefix);
    QVERIFY(!list.Match(QStringLiteral("0301234568")));
}

void TestBlockList::refusedEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << "  "
                           << "there is no number";
    QTest::newRow("a star alone") << "*"
                                  << "a prefix needs at least one digit before the *";
    QTest::newRow("a plus and a star") << "+ *"
                                       << "a prefix needs at least one digit before the *";
    QTest::newRow("a word for no number") << "private"
                                          << "\"private\" stands for no number: write \"anonymous\"";
    QTest::newRow("too long") << QString(200, u'1') << "the entry is 200 characters long";
}

void TestBlockList::refusedEntries()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    IsolatedProcess process;
    QString reason;
    // Parse refuses the text and gives the reason through the pointer.
    QVERIFY(!BlockList::Parse(text, &reason));
    QCOMPARE(reason, why);
    BlockList list;
    QVERIFY(!list.Add(text, &reason));
    QVERIFY(!QFile::exists(list.Path())); // nothing written for a refused entry
}

void TestBlockList::damagedLinesAreSkipped()
{
    MonitorFixture f;
    f.start(false);
    // Written by other tools: LF, CR and CR LF ends, a cut last line, a NUL, an 8-bit byte, a
    // line far too long, a lone star.
    const QByteArray nul("03\0"
                         "04\n",
                         6);
    // Line by line: 1 "0301" with CR LF, 2 "0302" with LF, 3 "0303" with CR, 4 "*", 5 the 5000
    // sevens, 6 "03", NUL, "04", 7 an 0xff byte then "0305", 8 "0306" without a line end.
    const QByteArray content = "0301\r\n0302\n0303\r*\n" + QByteArray(5000, '7') + "\n" + nul +
                               "\xff"
                               "0305\n0306";
    writeFile(BlockList::DefaultFile(), content);
    BlockList list;
    QStringList texts;
    for (const BlockList::Entry& entry : list.Entries())
        texts << entry.text;
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts.mid(0, 3), (QStringList{"0301", "0302", "0303"}));
    QVERIFY(list.Match(QStringLiteral("0304"))); // the NUL is dropped, as the phone book drops it
    QVERIFY(list.Match(QStringLiteral("0306")));
    // The over-long line is skipped, so its number matches nothing.
    QVERIFY(!list.Match(QString(5000, u'7')));
    const QStringList log = f.log();
    const auto logged = [&](const QString& text) {
        return std::any_of(log.cbegin(), log.cend(), [&](const QString& line) { return line.contains(text); });
    };
    QVERIFY(logged(QStringLiteral("line 4 skipped: a prefix needs at least one digit before the *")));
    QVERIFY(logged(QStringLiteral("line 5 skipped: it is too long")));
}

void TestBlockList::changesOnDiskAreReadAgain()
{
    IsolatedProcess process;
    BlockList list;
    // A missing file is an empty list, not an error.
    QVERIFY(list.IsEmpty());
    QVERIFY(!list.Match(QStringLiteral("0301234")));
    // Another program writes the file in place, then replaces it; each is seen at the next question.
    writeFile(list.Path(), "0301234\n");
    QVERIFY(list.Match(QStringLiteral("0301234")));
    writeFile(list.Path(), "0301235\n"); // the same size, at once
    // A same-size rewrite done at once is still noticed, so rereading cannot rest on the size
    // alone.
    QVERIFY(!list.Match(QStringLiteral("0301234")));
    QVERIFY(list.Match(QStringLiteral("0301235")));
    // A second BlockList on the same file; its Add is seen by the first at its next Match.
    BlockList other;
    QVERIFY(other.Add(QStringLiteral("0900*")));
    QVERIFY(list.Match(QStringLiteral("09001")));
    QVERIFY(QFile::remove(list.Path()));
    // Removing the file empties the list.
    QVERIFY(!list.Match(QStringLiteral("09001")));
    QVERIFY(list.IsEmpty());
}

void TestBlockList::addAndRemoveKeepTheRest()
{
    IsolatedProcess process;
    BlockList list;
    QVERIFY(list.Add(QStringLiteral("0900*")));
    // A new file explains itself to whoever opens it.
    QVERIFY(readFile(list.Path()).startsWith("# Morvek TAPI Monitor block list"));
    // 0x0077 covers every group and other permission bit, so only the owner may read or write the
    // file.
    QCOMPARE(QFile::permissions(list.Path()) & 0x0077, QFileDevice::Permissions()); // the user's alone
    writeFile(list.Path(), "# mine\n0301 234\n0900*\nanonymous\n");
    // Already present as "0301 234", so Add succeeds without writing a second line; "ANONYMOUS"
    // likewise meets "anonymous".
    QVERIFY(list.Add(QStringLiteral("0301-234"))); // there already, in another form
    QVERIFY(list.Add(QStringLiteral("ANONYMOUS")));
    QVERIFY(list.Add(QStringLiteral("+49 171 555")));
    // The whole file is written again with CR LF ends, the user's comment and order kept and the
    // new entry appended.
    QCOMPARE(readFile(list.Path()), QByteArray("# mine\r\n0301 234\r\n0900*\r\nanonymous\r\n+49 171 555\r\n"));
    // "0049171555" removes the entry written "+49 171 555"; a second Remove of a number already
    // gone returns false.
    QVERIFY(list.Remove(QStringLiteral("0049171555")));
    QVERIFY(list.Remove(QStringLiteral("0301234")));
    QVERIFY(!list.Remove(QStringLiteral("0301234")));
    QCOMPARE(readFile(list.Path()), QByteArray("# mine\r\n0900*\r\nanonymous\r\n"));
    // Written whole and renamed: no temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(list.Path()).absolutePath()).entryList({QStringLiteral("BlockList*")}, QDir::Files),
             QStringList{QStringLiteral("BlockList.txt")});
}

void TestBlockList::blockedCallOnALineThatControlsCalls_data()
{
    QTest::addColumn<bool>("lineControls");
    // lineControls and reject are the two settings, rejected the outcome: only with both set is
    // the call rejected.
    QTest::addColumn<bool>("reject");
    QTest::addColumn<bool>("rejected");
    QTest::newRow("rejected") << true << true << true;
    QTest::newRow("rejecting switched off") << true << false << false;
    QTest::newRow("a line that cannot reject") << false << true << false;
}

void TestBlockList::blockedCallOnALineThatControlsCalls()
{
    QFETCH(bool, lineControls);
    QFETCH(bool, reject);
    QFETCH(bool, rejected);
    MonitorFixture f;
    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line0ControlsCalls"), lineControls ? "1" : "0");
    setting(QStringLiteral("RejectBlockedCalls"), reject ? QStringLiteral("1") : QStringLiteral("0"));
    writeFile(BlockList::DefaultFile(), "0900*\n");
    f.start();

    const qint32 handle = f.exchange().Offer(0);
    QVERIFY(f.table.records.isEmpty()); // held until the caller is known
    // The caller ID matches 0900* once separators are dropped, and only now does the held call
    // reach the table, already marked Blocked.
    f.exchange().CallerId(handle, QStringLiteral("0900 555 1234"), QStringLiteral("Prize Hotline"));
    QVERIFY(!f.table.records.isEmpty());
    QVERIFY(f.table.records.constLast().contains(QStringLiteral("\tBlocked\t")));
    if (rejected) {
        QTRY_VERIFY(!f.exchange().IsLive(handle));
    } else {
        // A short wait gives any rejection time to happen before the call is checked as still
        // live.
        QTest::qWait(20);
        QVERIFY(f.exchange().IsLive(handle)); // rings on, unannounced
        // A further ring keeps the row Blocked.
        f.exchange().State(handle, ls_Ring);
        QVERIFY(f.table.records.constLast().contains(QStringLiteral("\tBlocked\t")));
        f.exchange().State(handle, ls_Disconnected);
    }
    // Recorded as blocked: the calls file keeps its fields, the reason in the message.
    QCOMPARE(callsFileMessages(f), QStringList{BlockedCall::kMessage});
    QVERIFY(f.callsFileLines().constFirst().contains(QStringLiteral("0900 555 1234")));
    CallTableModel model;
    // Rebuilt through CallTableModel as the window would, to check the roles its rows carry.
    fill(model, f.table.records);
    model.SetMarkMissed(true);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.index(0, 0).data(CallTableModel::BlockedRole).toBool());
    QVERIFY(!model.index(0, 0).data(CallTableModel::MissedRole).toBool()); // no missed call for the user
    QCOMPARE(model.index(0, CallTableModel::colMessage).data().toString(), BlockedCall::kMessage);
    // The log line ends with what happened to the call, which depends on the row.
    const QString said = rejected ? QStringLiteral("rejected") : QStringLiteral("it rings on unannounced");
    QVERIFY(f.log()
                .filter(QStringLiteral("Block list: call"))
                .join(u'\n')
                .contains(QStringLiteral("from 0900 555 1234 blocked by the entry \"0900*\"; ") + said));
}

void TestBlockList::otherCallRingsAsBefore()
{
    MonitorFixture f;
    writeFile(BlockList::DefaultFile(), "0900*\nanonymous\n");
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    // A ring before the caller ID is held as well: the table stays empty.
    f.exchange().State(handle, ls_Ring);
    QVERIFY(f.table.records.isEmpty());
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    // A caller not on the list releases the held call as one row, and the next ring adds a second.
    QCOMPARE(f.table.records.size(), 1);
    QVERIFY(f.table.records.constLast().contains(QStringLiteral("Caller ID Number: 0301234")));
    f.exchange().State(handle, ls_Ring);
    QCOMPARE(f.table.records.size(), 2);
    QVERIFY(f.table.records.constLast().contains(QStringLiteral("\tRing\t")));
    QVERIFY(f.exchange().IsLive(handle));
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(callsFileMessages(f), QStringList{QStringLiteral("Disconnected")});
    CallTableModel model;
    fill(model, f.table.records);
    model.SetMarkMissed(true);
    QVERIFY(!model.index(0, 0).data(CallTableModel::BlockedRole).toBool());
    // Not answered and not blocked, so the call counts as missed.
    QVERIFY(model.index(0, 0).data(CallTableModel::MissedRole).toBool());
}

void TestBlockList::withheldNumber()
{
    MonitorFixture f;
    writeFile(BlockList::DefaultFile(), "anonymous\n");
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QString(), QString(), 5); // the caller's number is withheld
    QVERIFY(!f.table.records.isEmpty());
    // Waits until the exchange ends the call, which the log reports as rejected.
    QTRY_VERIFY(!f.exchange().IsLive(handle));
    QCOMPARE(callsFileMessages(f), QStringList{BlockedCall::kMessage});
    QVERIFY(f.log()
                .filter(QStringLiteral("Block list: call"))
                .join(u'\n')
                .contains(QStringLiteral("from a withheld number blocked by the entry \"anonymous\"; rejected")));
}

void TestBlockList::outgoingCallsAreNeverBlocked()
{
    MonitorFixture f;
    writeFile(BlockList::DefaultFile(), "0301234\n");
    f.start();
    // An outgoing call to a listed number is neither marked blocked nor logged by the block list.
    const qint32 handle = f.exchange().DialOut(0, QStringLiteral("0301234"));
    f.exchange().State(handle, ls_Connected);
    QVERIFY(f.exchange().IsLive(handle));
    f.exchange().State(handle, ls_Disconnected);
    QVERIFY(!callsFileMessages(f).contains(BlockedCall::kMessage));
    QVERIFY(f.log().filter(QStringLiteral("Block list: call")).isEmpty());
}

void TestBlockList::listSwitchedOffOrEmptyHoldsNothing_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<QByteArray>("file");
    // Switched off, or on with a file holding only a comment: either way no call is held.
    QTest::newRow("switched off") << "0" << QByteArray("0900*\n");
    QTest::newRow("no entries") << "1" << QByteArray("# nothing yet\n");
}

void TestBlockList::listSwitchedOffOrEmptyHoldsNothing()
{
    QFETCH(QString, use);
    QFETCH(QByteArray, file);
    MonitorFixture f;
    setting(QStringLiteral("UseBlockList"), use);
    writeFile(BlockList::DefaultFile(), file);
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    QCOMPARE(f.table.records.size(), 1); // shown at once, as ever
    f.exchange().CallerId(handle, QStringLiteral("09001234"), QString());
    // In the first row the listed prefix 0900* does nothing while the list is off.
    QVERIFY(f.exchange().IsLive(handle));
    QVERIFY(!f.table.records.constLast().contains(QStringLiteral("\tBlocked\t")));
}

void TestBlockList::lineWithoutCallerIdIsNotHeld()
{
    MonitorFixture f;
    reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line0CallerId"), QStringLiteral("0"));
    // Watched all the same (a line without caller ID is not, unless the user says so).
    reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Simulated line 1"), QStringLiteral("1"));
    writeFile(BlockList::DefaultFile(), "anonymous\n");
    f.start();
    f.exchange().Offer(0);
    QCOMPARE(f.table.records.size(), 1);
    // The monitor's screen is the CallBlocker here; Held() of 0 shows it kept nothing back even
    // with "anonymous" listed.
    auto* blocker = dynamic_cast<CallBlocker*>(f.monitor().Screen());
    QVERIFY(blocker);
    QCOMPARE(blocker->Held(), 0);
}

QTEST_GUILESS_MAIN(TestBlockList)
#include "TestBlockList.moc"
