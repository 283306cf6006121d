/*
 * Checks DialableNumber::Normalise, which turns typed text into the characters actually dialled or
 * refuses it and writes a reason. Each row gives the input, the expected number (empty when
 * refused) and the exact reason text, which stays empty on success.
 */
#include "DialableNumber.h"

#include <QTest>

class TestDialableNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalise_data();
    void normalise();
};

void TestDialableNumber::normalise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dialled"); // empty: refused
    QTest::addColumn<QString>("why");
    QTest::newRow("digits") << "0301234567"
                            << "0301234567"
                            << "";
    // Spaces, parentheses, hyphens, slashes and dots are dropped, and a leading plus is kept.
    QTest::newRow("as people write it") << " +49 (30) 1234-56/7.8 "
                                        << "+493012345678"
                                        << "";
    QTest::newRow("PBX codes") << "*21#"
                               << "*21#"
                               << "";
    // The reason names the first character that is not allowed, with control characters written as
    // escapes such as \r and \0.
    QTest::newRow("a header line after the number") << "201\r\nX-Injected: yes"
                                                    << ""
                                                    << "\"\\r\" is no part of a telephone number";
    QTest::newRow("a SIP address to another host") << "evil@127.0.0.1:5180"
                                                   << ""
                                                   << "\"e\" is no part of a telephone number";
    QTest::newRow("a URI") << "sip:201@pbx"
                           << ""
                           << "\"s\" is no part of a telephone number";
    QTest::newRow("a parameter") << "201;transport=tcp"
                                 << ""
                                 << "\";\" is no part of a telephone number";
    // A plus is accepted only as the first character.
    QTest::newRow("a plus in the middle") << "030+1"
                                          << ""
                                          << "\"+\" is no part of a telephone number";
    QTest::newRow("NUL") << QStringLiteral("030") + QChar(0) + QStringLiteral("1") << ""
                         << "\"\\0\" is no part of a telephone number";
    // Only ASCII digits count, so other digit scripts are refused by their first character.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0660\u0661") << ""
                                         << QStringLiteral("\"\u0660\" is no part of a telephone number");
    // Empty text, or text with nothing left once separators are removed, gives "there is no
    // number".
    QTest::newRow("nothing") << "  "
                             << ""
                             << "there is no number";
    QTest::newRow("only separators") << "( - )"
                                     << ""
                                     << "there is no number";
    // 32 digits is the highest number accepted.
    QTest::newRow("33 digits") << QString(33, u'1') << ""
                               << "the number has more than 32 digits";
    QTest::newRow("32 digits") << QString(32, u'1') << QString(32, u'1') << "";
    // Very long input is refused by its length in characters (10 * 1024 * 1024 = 10485760) instead
    // of the digit-count reason.
    QTest::newRow("10 MB") << QString(10 * 1024 * 1024, u'1') << ""
                           << "the number is 10485760 characters long";
}

void TestDialableNumber::normalise()
{
    QFETCH(QString, text);
    QFETCH(QString, dialled);
    QFETCH(QString, why);
    QString reason;
    const std::optional<QString> number = DialableNumber::Normalise(text, &reason);
    QCOMPARE(number.value_or(QString()), dialled);
    QCOMPARE(reason, why);
}

QTEST_APPLESS_MAIN(TestDialableNumber)
#include "TestDialableNumber.moc"
