// The queue of events that wait for the site's broker: kept on disk across a restart, in order,
// bounded, and sound against a damaged journal.
#include "BrokerQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in declaration order on one instance, so every test shares m_dir
// and first removes or overwrites the journal the one before left.
class TestBrokerQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsEventsAcrossARestart();
    void acknowledgedEventsLeave();
    void boundDropsTheOldest();
    void damagedJournal_data();
    void damagedJournal();
    void rewritesAMostlyAcknowledgedJournal();

private:
    // Lives as long as the test object; path() points into a "q" subfolder that nothing in the
    // first test creates, so BrokerQueue has to make it when it writes.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("q/MqttQueue.journal")); }
};

void TestBrokerQueue::keepsEventsAcrossARestart()
{
    QFile::remove(path());
    {
        BrokerQueue queue(path(), 100);
        QCOMPARE(queue.Load(), 0);
        // Append returns the event's sequence number, starting at 1 on an empty journal.
        QCOMPARE(queue.Append("a/b", "{\"x\":1}", false), 1u);
        // The explicit length of 10 keeps the embedded NUL and the bytes after it; without it the
        // QByteArray would stop at "bin".
        QCOMPARE(queue.Append("a/c", QByteArray("bin\0ary\n \t", 10), true), 2u);
    }
    // The journal must carry no read bit for group or others, so the masked permissions are empty.
    QCOMPARE(QFile(path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    BrokerQueue queue(path(), 100);
    QCOMPARE(queue.Load(), 0);
    QCOMPARE(queue.Size(), 2);
    QCOMPARE(queue.At(0).topic, QByteArray("a/b"));
    QCOMPARE(queue.At(0).payload, QByteArray("{\"x\":1}"));
    QVERIFY(!queue.At(0).retain);
    QCOMPARE(queue.At(1).payload, QByteArray("bin\0ary\n \t", 10));
    QVERIFY(queue.At(1).retain);
    // Numbers go on where they stopped.
    QCOMPARE(queue.Append("a/d", "3", false), 3u);
}

void TestBrokerQueue::acknowledgedEventsLeave()
{
    QFile::remove(path());
    {
        BrokerQueue queue(path(), 100);
        queue.Load();
        for (int i = 1; i <= 5; ++i)
            queue.Append("t", QByteArray::number(i), false);
        // Acknowledging 1 and 3 leaves 2, 4 and 5; the unknown 42 changes nothing, so Size stays
        // 3.
        queue.Acknowledge(1);
        queue.Acknowledge(3);  // out of order
        queue.Acknowledge(42); // unknown
        QCOMPARE(queue.Size(), 3);
        // IndexAfter(n) gives the index of the first queued event numbered above n: 4 sits at
        // index 1, 2 at index 0, and nothing is above 5, so the answer is Size(), 3.
        QCOMPARE(queue.IndexAfter(2), 1);
        QCOMPARE(queue.IndexAfter(0), 0);
        QCOMPARE(queue.IndexAfter(5), 3);
    }
    BrokerQueue queue(path(), 100);
    queue.Load();
    QCOMPARE(queue.Size(), 3);
    QCOMPARE(queue.At(0).payload, QByteArray("2"));
    QCOMPARE(queue.At(1).payload, QByteArray("4"));
    QCOMPARE(queue.At(2).payload, QByteArray("5"));
}

void TestBrokerQueue::boundDropsTheOldest()
{
    QFile::remove(path());
    {
        BrokerQueue queue(path(), 3);
        queue.Load();
        for (int i = 1; i <= 7; ++i)
            queue.Append("t", QByteArray::number(i), false);
        // Seven events under a bound of 3 keep 5, 6 and 7; TakeDropped reports the four lost and
        // then resets to zero.
        QCOMPARE(queue.Size(), 3);
        QCOMPARE(queue.TakeDropped(), 4);
        QCOMPARE(queue.TakeDropped(), 0);
        QCOMPARE(queue.At(0).payload, QByteArray("5"));
    }
    // A smaller bound at the next start keeps the newest.
    BrokerQueue queue(path(), 2);
    queue.Load();
    QCOMPARE(queue.Size(), 2);
    QCOMPARE(queue.At(0).payload, QByteArray("6"));
    QCOMPARE(queue.TakeDropped(), 1);
}

void TestBrokerQueue::damagedJournal_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QByteArrayList>("payloads");
    // A journal line: "E", the sequence number, a 0 field, then topic and payload in base64,
    // ending in LF.
    const QByteArray e1 = "E 1 0 " + QByteArray("t").toBase64() + ' ' + QByteArray("one").toBase64() + '\n';
    const QByteArray e2 = "E 2 0 " + QByteArray("t").toBase64() + ' ' + QByteArray("two").toBase64() + '\n';
    QTest::newRow("whole") << e1 + e2 << 0 << QByteArrayList{"one", "two"};
    // left(9) stops at "E 2 0 dA=", inside the topic and without a line end.
    QTest::newRow("cut last line") << e1 + e2.left(9) << 1 << QByteArrayList{"one"};
    QTest::newRow("garbage line") << e1 + "\x01\xff nonsense\n" + e2 << 1 << QByteArrayList{"one", "two"};
    QTest::newRow("bad base64") << e1 + "E 3 0 dA== !!!!\n" << 1 << QByteArrayList{"one"};
    // The second line's number 1 is below the 2 before it, so it is skipped.
    QTest::newRow("numbers going back") << e2 + e1 << 1 << QByteArrayList{"two"};
    QTest::newRow("CR LF ends") << QByteArray(e1 + e2).replace("\n", "\r\n") << 0 << QByteArrayList{"one", "two"};
    // One 5 MiB line counts as one skipped line; the events on either side are kept.
    QTest::newRow("endless line") << e1 + QByteArray(5 * 1024 * 1024, 'x') + '\n' + e2 << 1
                                  << QByteArrayList{"one", "two"};
    QTest::newRow("empty") << QByteArray() << 0 << QByteArrayList{};
}

void TestBrokerQueue::damagedJournal()
{
    QFETCH(QByteArray, journal);
    QFETCH(int, skipped);
    QFETCH(QByteArrayList, payloads);
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(journal);
    file.close();
    BrokerQueue queue(path(), 100);
    QCOMPARE(queue.Load(), skipped);
    QByteArrayList read;
    for (qsizetype i = 0; i < queue.Size(); ++i)
        read << queue.At(i).payload;
    QCOMPARE(read, payloads);
    // What was read is what the rewritten journal holds.
    BrokerQueue again(path(), 100);
    QCOMPARE(again.Load(), 0);
    QCOMPARE(again.Size(), queue.Size());
}

void TestBrokerQueue::rewritesAMostlyAcknowledgedJournal()
{
    QFile::remove(path());
    BrokerQueue queue(path(), 100000);
    queue.Load();
    for (quint64 i = 1; i <= 20000; ++i) {
        queue.Append("t", QByteArray(100, 'p'), false);
        queue.Acknowledge(i);
        queue.Flush();
    }
    queue.Append("t", "last", false);
    // 20000 records of at least 100 bytes each would pass 1 MiB by far, so a small file shows the
    // acknowledged events were left out when the journal was rewritten.
    QVERIFY(QFileInfo(path()).size() < 1024 * 1024);
    BrokerQueue again(path(), 100000);
    QCOMPARE(again.Load(), 0);
    QCOMPARE(again.Size(), 1);
    QCOMPARE(again.At(0).payload, QByteArray("last"));
    // "last" took 20001, so numbering survives the rewrite although no earlier event remains.
    QCOMPARE(again.Append("t", "next", false), 20002u);
}

QTEST_GUILESS_MAIN(TestBrokerQueue)
#include "TestBrokerQueue.moc"
