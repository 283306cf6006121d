/*
 * Exercises clsStringConcat, a byte builder whose Capacity grows in steps and is kept across
 * Clear. The growth rows all fit one rule: when an append makes the length reach or pass the
 * capacity, the capacity grows by twice the new length plus one; 10 bytes into a new builder give
 * 0 + 2*10 + 1 = 21. RemoveFront drops bytes from the start and empties the builder when asked for
 * more than it holds.
 */
#include "clsStringConcat.h"

#include <QTest>

class TestStringConcat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newBuilderIsEmpty();
    void growthRule_data();
    void growthRule();
    void clearKeepsTheRoom();
    void removeFront();
};

void TestStringConcat::newBuilderIsEmpty()
{
    clsStringConcat builder;
    QCOMPARE(builder.Value(), QByteArray());
    QCOMPARE(builder.Length(), 0);
    QCOMPARE(builder.Capacity(), 0);
}

void TestStringConcat::growthRule_data()
{
    QTest::addColumn<QList<int>>("appends");    // lengths appended in turn
    QTest::addColumn<QList<int>>("capacities"); // capacity after each append
    QTest::newRow("empty append grows a new builder") << QList<int>{0} << QList<int>{1};
    // After 10 the capacity is 21; a total of 15 still fits; 25 passes it, so it becomes 21 + 51 =
    // 72.
    QTest::newRow("10, 5, 10") << QList<int>{10, 5, 10} << QList<int>{21, 21, 72};
    // A length equal to the capacity, 21, already grows it: 21 + 43 = 64.
    QTest::newRow("filling the room exactly still grows") << QList<int>{10, 11} << QList<int>{21, 64};
    QTest::newRow("one short of full fits") << QList<int>{10, 10} << QList<int>{21, 21};
}

void TestStringConcat::growthRule()
{
    QFETCH(QList<int>, appends);
    QFETCH(QList<int>, capacities);
    clsStringConcat builder;
    QByteArray expected;
    for (int i = 0; i < appends.size(); ++i) {
        const QByteArray piece(appends[i], char('a' + i));
        builder.Concat(piece);
        expected += piece;
        QCOMPARE(builder.Capacity(), capacities[i]);
    }
    QCOMPARE(builder.Value(), expected);
    QCOMPARE(builder.Length(), expected.size());
}

void TestStringConcat::clearKeepsTheRoom()
{
    clsStringConcat builder;
    builder.Concat(QByteArray(10, 'x'));
    builder.Clear();
    QCOMPARE(builder.Value(), QByteArray());
    QCOMPARE(builder.Length(), 0);
    builder.Concat(QByteArray("0123456789"));
    builder.Concat(QByteArray("abcdefghij"));
    QCOMPARE(builder.Capacity(), 21); // reused, not grown, until it is exhausted
    QCOMPARE(builder.Value(), QByteArray("0123456789abcdefghij"));
    builder.Concat(QByteArray("!"));
    // The 21st byte makes the length equal the capacity, so it grows by 2*21 + 1 = 43.
    QCOMPARE(builder.Capacity(), 21 + 43);
    QCOMPARE(builder.Value(), QByteArray("0123456789abcdefghij!"));
}

void TestStringConcat::removeFront()
{
    clsStringConcat builder;
    builder.Concat(QByteArray("frame1frame2"));
    builder.RemoveFront(6);
    QCOMPARE(builder.Value(), QByteArray("frame2"));
    // Asking for more than the 6 bytes left empties the builder rather than failing.
    builder.RemoveFront(100);
    QCOMPARE(builder.Length(), 0);
}

QTEST_GUILESS_MAIN(TestStringConcat)
#include "TestStringConcat.moc"
