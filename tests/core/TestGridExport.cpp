// The ";"-delimited export as a spreadsheet reads it: fields that would start a formula stay text.
#include "GridExport.h"

#include <QStringListModel>
#include <QTest>

class TestGridExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulaStartsAreText_data();
    void formulaStartsAreText();
};

void TestGridExport::formulaStartsAreText_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("html");
    // The field starts with "=" and holds ";" and quotes, so the text row wraps it in quotes,
    // doubles each inner quote and puts the apostrophe inside the quotes. The HTML cell keeps the
    // "=" as it is and only escapes the quotes as &quot;.
    QTest::newRow("a formula as a caller's name")
        << "=HYPERLINK(\"http://x\";\"y\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"")
        << QByteArray("=HYPERLINK(&quot;http://x&quot;;&quot;y&quot;)");
    QTest::newRow("plus") << "+4930123" << QByteArray("'+4930123") << QByteArray("+4930123");
    QTest::newRow("minus") << "-1+2" << QByteArray("'-1+2") << QByteArray("-1+2");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)") << QByteArray("@SUM(A1)");
    // Only the first character counts: an "=" later in the text gets no apostrophe.
    QTest::newRow("inside is harmless") << "Anna = Berg" << QByteArray("Anna = Berg") << QByteArray("Anna = Berg");
    // Digits with a leading zero are not prefixed, although "+4930123" above is.
    QTest::newRow("a plain number") << "0301234567" << QByteArray("0301234567") << QByteArray("0301234567");
    QTest::newRow("empty") << "" << QByteArray("") << QByteArray("");
}

void TestGridExport::formulaStartsAreText()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, html);
    // Both lists of the cut hold only 0, so each export covers the one cell of this one-row model.
    QStringListModel model(QStringList{cell});
    const GridExport::Cut cut{{0}, {0}};
    // indexOf finds the first CRLF, and +2 steps past it. For an empty cell the rest is just
    // "\r\n".
    const QByteArray delimited = GridExport::Delimited(model, cut);
    // The caption line, then the row.
    QCOMPARE(delimited.mid(delimited.indexOf("\r\n") + 2), text + "\r\n");
    // The whole td element must appear, so no apostrophe or other text may sit beside the value.
    // On failure, the full HTML is printed as the message.
    QVERIFY2(GridExport::Html(model, cut).contains("<td>" + html + "</td>"), GridExport::Html(model, cut).constData());
}

QTEST_GUILESS_MAIN(TestGridExport)
#include "TestGridExport.moc"
