// The German catalogue is whole: every text of the windows has its translation, none is left
// unfinished, and each keeps the places (%1, %s, \p) and the one mnemonic of its English text.
// A text written since the catalogue was last gathered is found too (lupdate on the sources).
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Entry
{
    QString context;
    QString source;
    QString translation;
    QString type;            // "unfinished", "vanished", "obsolete" or empty
    QStringList pluralForms; // a text with %n: its German forms (one, many)
    bool plural = false;
};

QList<Entry> readCatalogue(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}, {}, xml.attributes().value(QLatin1String("numerus")) == u"yes"};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            if (entry.plural) {
                while (xml.readNextStartElement())
                    entry.pluralForms << xml.readElementText();
                entry.translation = entry.pluralForms.value(0);
            } else {
                entry.translation = xml.readElementText();
            }
            entries << entry;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// The places a text fills in, sorted: %1 … %9, %s, %p, \p.
QStringList placesOf(const QString& text)
{
    static const QRegularExpression place(QStringLiteral("%[1-9sp]|\\\\p"));
    QStringList places;
    for (const QRegularExpressionMatch& match : place.globalMatch(text))
        places << match.captured();
    places.sort();
    return places;
}

int mnemonicsOf(QString text)
{
    text.remove(QLatin1String("&&"));
    // A filter's "|" lists and such hold no "&": every one left marks a key.
    return int(text.count(u'&'));
}

} // namespace

class TestGermanCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTextIsTranslated();
    void everySourceTextIsInTheCatalogue();
    void englishHasEveryPluralForm();
};

void TestGermanCatalogue::everyTextIsTranslated()
{
    QString error;
    const QList<Entry> entries = readCatalogue(QStringLiteral(MORVEK_GERMAN_CATALOGUE), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(entries.size() > 300);
    for (const Entry& entry : entries) {
        const QString where = entry.context + QStringLiteral(": ") + entry.source;
        QVERIFY2(entry.type.isEmpty(), qPrintable(entry.type + QStringLiteral(" – ") + where));
        // A text with %n has German's two forms (one, many), each holding the count.
        QVERIFY2(entry.plural == entry.source.contains(QLatin1String("%n")), qPrintable(where));
        const QStringList forms = entry.plural ? entry.pluralForms : QStringList{entry.translation};
        QVERIFY2(forms.size() == (entry.plural ? 2 : 1), qPrintable(where));
        for (const QString& translation : forms) {
            QVERIFY2(!translation.isEmpty(), qPrintable(where));
            QVERIFY2(!entry.plural || translation.contains(QLatin1String("%n")), qPrintable(where));
            QCOMPARE(placesOf(translation), placesOf(entry.source));
            QVERIFY2(mnemonicsOf(translation) == mnemonicsOf(entry.source), qPrintable(where));
            // German quotes: „…“, never the English typewriter quotes around a word.
            QVERIFY2(!translation.contains(u'\'') && !translation.contains(u'"'), qPrintable(translation));
        }
    }
}

void TestGermanCatalogue::everySourceTextIsInTheCatalogue()
{
    // lupdate gathers the texts of the sources into a copy of the catalogue: nothing new may
    // turn up (a new text is gathered with `cmake --build build --target update_translations`
    // and translated in translations/morvek-tapi-monitor_de.ts).
    if (!QFile::exists(QStringLiteral(MORVEK_LUPDATE)))
        QSKIP("lupdate (qt6-l10n-tools) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("copy_de.ts"));
    QVERIFY(QFile::copy(QStringLiteral(MORVEK_GERMAN_CATALOGUE), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QStringList arguments = QStringLiteral(MORVEK_TRANSLATED_SOURCES).split(u'|', Qt::SkipEmptyParts);
    arguments << QStringLiteral("-no-obsolete") << QStringLiteral("-locations") << QStringLiteral("none")
              << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    lupdate.start(QStringLiteral(MORVEK_LUPDATE), arguments);
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);
    QString error;
    const QList<Entry> entries = readCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(entries.size() > 300);
    QStringList missing;
    for (const Entry& entry : entries) {
        if (!entry.type.isEmpty())
            missing << entry.context + QStringLiteral(": ") + entry.source;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

void TestGermanCatalogue::englishHasEveryPluralForm()
{
    // English reads its texts from the sources and only its plurals from a catalogue ("1 event",
    // "2 events"): it holds every text with %n of the sources, both forms written out.
    if (!QFile::exists(QStringLiteral(MORVEK_LUPDATE)))
        QSKIP("lupdate (qt6-l10n-tools) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("copy_en.ts"));
    QVERIFY(QFile::copy(QStringLiteral(MORVEK_ENGLISH_CATALOGUE), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QStringList arguments = QStringLiteral(MORVEK_TRANSLATED_SOURCES).split(u'|', Qt::SkipEmptyParts);
    arguments << QStringLiteral("-pluralonly") << QStringLiteral("-no-obsolete") << QStringLiteral("-locations")
              << QStringLiteral("none") << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    lupdate.start(QStringLiteral(MORVEK_LUPDATE), arguments);
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);
    QString error;
    const QList<Entry> entries = readCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!entries.isEmpty());
    for (const Entry& entry : entries) {
        const QString where = entry.context + QStringLiteral(": ") + entry.source;
        QVERIFY2(entry.type.isEmpty(), qPrintable(entry.type + QStringLiteral(" – ") + where));
        QVERIFY2(entry.plural && entry.pluralForms.size() == 2, qPrintable(where));
        for (const QString& form : entry.pluralForms) {
            QVERIFY2(form.contains(QLatin1String("%n")) && !form.contains(QLatin1String("(s)")), qPrintable(where));
            QCOMPARE(placesOf(form), placesOf(entry.source));
        }
    }
}

QTEST_GUILESS_MAIN(TestGermanCatalogue)
#include "TestGermanCatalogue.moc"
