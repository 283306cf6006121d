/*
 * Checks how FrameCutter::Cut splits a growing clsStringConcat buffer into frames. Each row feeds
 * its pieces into one buffer in turn and calls Cut after each piece, collecting every frame handed
 * to the callback. After the last piece the test compares those frames, what is left in the
 * buffer, and the bytes Cut reported whenever it returned Outcome::Flushed.
 */
#include "FrameCutter.h"
#include "clsStringConcat.h"

#include <QTest>

using Pieces = QList<QByteArray>;

class TestFrameCutter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cut_data();
    void cut();
};

void TestFrameCutter::cut_data()
{
    // A frame starts with an 11-character header whose last digits give the length of the whole
    // frame. Here a announces 17, its own size, and b announces 19.
    const QByteArray a = "0100000001750"
                         "0100";
    const QByteArray b = "03100000019"
                         "0123"
                         "0310";
    QTest::addColumn<Pieces>("pieces");   // arriving in turn
    QTest::addColumn<Pieces>("frames");   // handed on, in order
    QTest::addColumn<QByteArray>("rest"); // left in the buffer
    QTest::addColumn<QByteArray>("flushed");
    QTest::newRow("two frames in one piece") << Pieces{a + b} << Pieces{a, b} << QByteArray() << QByteArray();
    // The split falls right after the 11-character header, so Cut must keep the header until the
    // rest of the frame arrives.
    QTest::newRow("split after the 11th character")
        << Pieces{a.left(11), a.mid(11)} << Pieces{a} << QByteArray() << QByteArray();
    // Only 4 of the 11 header characters arrive first, so nothing may be cut from them.
    QTest::newRow("split inside the header waits")
        << Pieces{b.left(4), b.mid(4)} << Pieces{b} << QByteArray() << QByteArray();
    QTest::newRow("byte by byte") <<
        [&] {
            Pieces bytes;
            for (const char c : a + b)
                bytes << QByteArray(1, c);
            return bytes;
        }() << Pieces{a, b} << QByteArray()
                                  << QByteArray();
    // The 13 characters of b hold its whole header announcing 19, so they wait in the buffer and
    // are not flushed.
    QTest::newRow("frame and a half") << Pieces{a + b.left(13)} << Pieces{a} << b.left(13) << QByteArray();
    // When the header's length part is not a number, Cut empties the buffer, including the
    // well-formed frame a after it, and returns it as flushed.
    QTest::newRow("length field no number is flushed")
        << Pieces{QByteArray("01000abcdef50100") + a} << Pieces{} << QByteArray() << QByteArray("01000abcdef50100") + a;
    QTest::newRow("length 0 is flushed") << Pieces{QByteArray("010000000000100")} << Pieces{} << QByteArray()
                                         << QByteArray("010000000000100");
    // A length of 5 is obeyed: the first 5 characters, "01000", go out as a frame. The remaining
    // "000005" plus a stay in the buffer, neither cut nor flushed.
    QTest::newRow("length 5: a short frame, then the rest")
        << Pieces{QByteArray("01000000005") + a} << Pieces{"01000"} << QByteArray("000005") + a << QByteArray();
    // The trailer is not checked here: the 17 announced characters are handed on even though they
    // end in XXXX.
    QTest::newRow("bad trailer cut like any frame") << Pieces{QByteArray("0100000001750XXXX") + b}
                                                    << Pieces{"0100000001750XXXX", b} << QByteArray() << QByteArray();
}

void TestFrameCutter::cut()
{
    QFETCH(Pieces, pieces);
    QFETCH(Pieces, frames);
    QFETCH(QByteArray, rest);
    QFETCH(QByteArray, flushed);
    // One buffer lives across all pieces, so a frame split between pieces is joined before Cut
    // sees it.
    clsStringConcat buffer;
    Pieces seen;
    QByteArray flushedSeen;
    for (const QByteArray& piece : pieces) {
        buffer.Concat(piece);
        // Each call gets its own out-parameter, and it is added only when Cut says it flushed.
        QByteArray flushedNow;
        if (FrameCutter::Cut(
                buffer, [&](const QByteArray& frame) { seen << frame; }, &flushedNow) == FrameCutter::Outcome::Flushed)
            flushedSeen += flushedNow;
    }
    QCOMPARE(seen, frames);
    QCOMPARE(buffer.Value(), rest);
    QCOMPARE(flushedSeen, flushed);
}

QTEST_GUILESS_MAIN(TestFrameCutter)
#include "TestFrameCutter.moc"
