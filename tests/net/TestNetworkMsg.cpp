/*
 * Exercises clsNetworkMsg's frame format from both sides. Built frames are compared byte for byte
 * with expected text, and frames are parsed back. Broken frames must yield a specific MsgError
 * with the fields cleared. The expected data show the layout: a four-digit command, one digit
 * holding the type minus one, a six-digit total length, the payload, and the command again as a
 * four-digit trailer, so every frame is its payload plus 15 bytes. init gives each test a fresh
 * IsolatedProcess and routes modLog's trace window to m_trace, so tests can count what a parse
 * logged.
 */
#include "TestSupport.h"
#include "clsNetworkMsg.h"

#include <QTest>

namespace {

// Builds a frame the way a sender does; Message() is empty when the fields cannot be encoded.
QByteArray frameOf(int command, int type, const QByteArray& payload)
{
    clsNetworkMsg msg;
    msg.SetCommandNumber(command);
    msg.SetMsgType(type);
    msg.SetVarData(payload);
    return msg.Message();
}

} // namespace

class TestNetworkMsg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void build_data();
    void build();
    void buildRefusesWhatCannotBeCut_data();
    void buildRefusesWhatCannotBeCut();
    void roundTrip_data();
    void roundTrip();
    void parseErrors_data();
    void parseErrors();
    void everyShorterPrefixIsRejected();
    void announcedLength();

private:
    // Recreated in init and dropped in cleanup, so each test function starts from its own
    // settings.
    std::unique_ptr<IsolatedProcess> m_process;
    RecordingTraceWindow m_trace;
};

void TestNetworkMsg::init()
{
    m_process = std::make_unique<IsolatedProcess>();
    m_process->makeSettings(QStringLiteral("debug=1"));
    m_trace.lines.clear();
    // The factory hands out m_trace, so every trace line during a test lands in m_trace.lines,
    // which is cleared just above so counts are per test.
    modLog::SetTraceWindowFactory([this] { return &m_trace; });
}

void TestNetworkMsg::cleanup()
{
    m_process.reset();
}

void TestNetworkMsg::build_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // Command 100, type 1, payload "50": "0100" + "0" (type minus one) + "000017" (2 + 15 bytes) +
    // "50" + trailer "0100".
    QTest::newRow("recent calls request") << 100 << 1 << QByteArray("50")
                                          << QByteArray("0100000001750"
                                                        "0100");
    QTest::newRow("request 310") << 310 << 1 << QByteArray("0123")
                                 << QByteArray("03100000019"
                                               "0123"
                                               "0310");
    QTest::newRow("empty payload") << 7 << 2 << QByteArray() << QByteArray("000710000150007");
    QTest::newRow("broadcast") << 9999 << 3 << QByteArray("x") << QByteArray("99992000016x9999");
    // Two bytes of UTF-8 give a length of 17, not 16: the length field counts bytes, not
    // characters.
    QTest::newRow("UTF-8 counts bytes") << 200 << 3 << QByteArray("\xc3\xa4")
                                        << QByteArray("02002000017\xc3\xa4"
                                                      "0200");
}

void TestNetworkMsg::build()
{
    QFETCH(int, command);
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    clsNetworkMsg msg;
    msg.SetCommandNumber(command);
    msg.SetMsgType(type);
    msg.SetVarData(payload);
    QCOMPARE(msg.Message(), frame);
    QCOMPARE(msg.MsgError(), 0);
}

void TestNetworkMsg::buildRefusesWhatCannotBeCut_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("payloadLength");
    QTest::addColumn<int>("error");
    // Error 2 refuses types outside 1 to 3. Error 3 covers a command outside 0 to 9999 and a
    // payload past kMaxPayloadLength, which 999985 exceeds by one because 999984 + 15 fills the
    // six-digit length field.
    QTest::newRow("type 0") << 100 << 0 << 1 << 2;
    QTest::newRow("type 4") << 100 << 4 << 1 << 2;
    QTest::newRow("command 10000") << 10000 << 1 << 1 << 3;
    QTest::newRow("negative command") << -1 << 1 << 1 << 3;
    QTest::newRow("payload one byte too long") << 100 << 2 << 999985 << 3;
}

void TestNetworkMsg::buildRefusesWhatCannotBeCut()
{
    QFETCH(int, command);
    QFETCH(int, type);
    QFETCH(int, payloadLength);
    QFETCH(int, error);
    clsNetworkMsg msg;
    msg.SetCommandNumber(command);
    msg.SetMsgType(type);
    msg.SetVarData(QByteArray(payloadLength, 'p'));
    // A refused build yields an empty frame, never a shortened one.
    QCOMPARE(msg.Message(), QByteArray());
    QCOMPARE(msg.MsgError(), error);
}

void TestNetworkMsg::roundTrip_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("CR LF and TAB") << QByteArray("a\tb\r\nc\r\n\t");
    // A payload that is itself a valid frame must come back unchanged, so parsing goes by the
    // announced length rather than by searching for a trailer.
    QTest::newRow("looks like a frame") << QByteArray("01000000017500100");
    QTest::newRow("NUL bytes") << QByteArray("\0x\0", 3);
    QTest::newRow("largest payload") << QByteArray(clsNetworkMsg::kMaxPayloadLength, 'z');
}

void TestNetworkMsg::roundTrip()
{
    QFETCH(QByteArray, payload);
    const QByteArray frame = frameOf(321, 2, payload);
    QCOMPARE(frame.size(), payload.size() + 15);
    clsNetworkMsg parsed;
    parsed.SetMessage(frame);
    QCOMPARE(parsed.MsgError(), 0);
    QCOMPARE(parsed.CommandNumber(), 321);
    QCOMPARE(parsed.MsgType(), 2);
    QCOMPARE(parsed.VarData(), payload);
    // A successful parse logs nothing.
    QVERIFY(m_trace.lines.isEmpty());
}

void TestNetworkMsg::parseErrors_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("logged");
    // Columns: the expected MsgError, the MsgType left behind, and the text ending the single
    // trace line, empty when nothing is logged. Too short for a header gives 1; a wrong trailer
    // gives 4 even when the length is wrong too, so the trailer is checked first.
    QTest::newRow("14 characters") << QByteArray("01000000014010") << 1 << 0 << "";
    QTest::newRow("empty") << QByteArray() << 1 << 0 << "";
    QTest::newRow("trailer differs, length wrong too") << QByteArray("0100000009950"
                                                                     "0101")
                                                       << 4 << 0 << "";
    QTest::newRow("type digit 3") << QByteArray("01003000017500100") << 2 << 0 << "Messag: Invalid Type";
    QTest::newRow("length one too many") << QByteArray("0100000001850"
                                                       "0100")
                                         << 3 << 0 << "";
    QTest::newRow("length field not a number") << QByteArray("01000000x1750"
                                                             "0100")
                                               << 3 << 0 << "";
    QTest::newRow("length field with a sign") << QByteArray("01000+0001750"
                                                            "0100")
                                              << 3 << 0 << "";
    // The type digit is read before the command fails, so MsgType keeps 1 or 2 here while the
    // command stays 0.
    QTest::newRow("command not a number") << QByteArray("ABCD000001750ABCD") << 3 << 1 << "Message: Invalid Header";
    QTest::newRow("command with blanks") << QByteArray(" 12 100001750 12 ") << 3 << 2 << "Message: Invalid Header";
}

void TestNetworkMsg::parseErrors()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, error);
    QFETCH(int, type);
    QFETCH(QString, logged);
    clsNetworkMsg msg;
    // These old fields must be cleared by any failed SetMessage.
    msg.SetCommandNumber(5);
    msg.SetVarData(QByteArray("old"));
    msg.SetMessage(frame);
    QCOMPARE(msg.MsgError(), error);
    QCOMPARE(msg.MsgType(), type);
    QCOMPARE(msg.CommandNumber(), 0);
    QCOMPARE(msg.VarData(), QByteArray());
    QCOMPARE(m_trace.lines.size(), logged.isEmpty() ? 0 : 1);
    if (!logged.isEmpty())
        QVERIFY(m_trace.lines[0].endsWith(QLatin1Char(' ') + logged));
}

void TestNetworkMsg::everyShorterPrefixIsRejected()
{
    const QByteArray frame = frameOf(100, 1, QByteArray("payload\r\n"));
    for (qsizetype length = 0; length < frame.size(); ++length) {
        clsNetworkMsg msg;
        msg.SetMessage(QByteArrayView(frame).first(length));
        QVERIFY2(msg.MsgError() != 0, qPrintable(QString::number(length)));
        // Any prefix of 15 bytes or more fails the trailer check (4) before its short length is
        // noticed; shorter ones fail as too short (1).
        QCOMPARE(msg.MsgError(), length < 15 ? 1 : 4);
    }
    // A frame with one byte more (the next frame's first byte) is no frame either.
    clsNetworkMsg longer;
    longer.SetMessage(frame + '0');
    QVERIFY(longer.MsgError() != 0);
}

void TestNetworkMsg::announcedLength()
{
    QCOMPARE(clsNetworkMsg::AnnouncedLength("01000000017"), qsizetype(17));
    // Ten bytes are not a whole header, and a sign in the length field is refused, so both give
    // -1.
    QCOMPARE(clsNetworkMsg::AnnouncedLength("0100000001"), qsizetype(-1));
    QCOMPARE(clsNetworkMsg::AnnouncedLength("01000-00017"), qsizetype(-1));
}

QTEST_GUILESS_MAIN(TestNetworkMsg)
#include "TestNetworkMsg.moc"
