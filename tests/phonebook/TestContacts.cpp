// Contacts files into the phone book and out of it: the readers on fixtures of real exports, the
// one written form of numbers, conflicts and the round trip.
#include "ContactsImport.h"
#include "CsvContacts.h"
#include "MorvekError.h"
#include "PhoneNumbers.h"
#include "TestSupport.h"
#include "VCardFormat.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "mvkghlp.h"

#include <QFile>
#include <QTest>

namespace {

// Prefix for every fixture path; it ends in a slash, so fixture() only appends the file name.
const QString kData = QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/contacts/");

// Returns an empty array when the file cannot be opened, so a missing fixture shows up as failed
// comparisons rather than an exception.
QByteArray fixture(const QString& name)
{
    QFile file(kData + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "Name: number, number" per contact, in file order.
QStringList listed(const ContactFile& file)
{
    QStringList lines;
    for (const Contact& contact : file.contacts)
        lines << contact.name + QStringLiteral(": ") + contact.numbers.join(QLatin1String(", "));
    return lines;
}

// Each problem as "line reason", e.g. "6 the card is skipped: …", the form the data tables of the
// reader tests list.
QStringList problems(const ContactFile& file)
{
    QStringList lines;
    for (const ContactProblem& problem : file.problems)
        lines << QString::number(problem.line) + QLatin1Char(' ') + problem.reason;
    return lines;
}

// A phone book on its own file in a fresh process state, with the home country given.
class Book
{
public:
    // The file path and home country are saved and the file is written before makeSettings() and
    // before the clsIdentification exists, so they are in place when the book is created. Defaults
    // are an empty file and country "49".
    explicit Book(const QByteArray& content = {}, const QString& countryCode = QStringLiteral("49"))
    {
        // The book file lives in the isolated process's own directory, so each Book starts from a
        // file no other test has touched.
        path = process.path(QStringLiteral("LMPhone.TXT"));
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("IDFile"), path);
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("CountryCode"), countryCode);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        process.makeSettings();
        book = std::make_unique<clsIdentification>();
        // The handler captures this, so changed only fills while this Book stays at the address
        // where it was built. importCountsAndSaves expects one serialized caller per added number.
        book->SetChangedHandler([this](const clsCaller& caller) { changed << caller.Serialize(); });
    }
    // Reads the bytes back from disk, so tests check what was saved and not only what the object
    // holds in memory.
    QByteArray content() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // "number TAB name" of every entry.
    QStringList entries() const
    {
        // Rows come in the book's own row order; conflicts relies on that to see replaced entries
        // stay in place and new ones follow.
        QStringList rows;
        for (qsizetype row = 0; row < book->RowCount(); ++row)
            rows << book->NumberAt(row) + QLatin1Char('\t') + book->NameAt(row);
        return rows;
    }

    // Declared before book, so the process state is built first and, members being destroyed in
    // reverse order, outlives the clsIdentification.
    IsolatedProcess process;
    QString path;
    std::unique_ptr<clsIdentification> book;
    QStringList changed;
};

// Wraps hand-made contacts in a ContactFile with no problems, so ContactsImport::Run can be fed
// without a reader.
ContactFile contactsOf(const QList<Contact>& contacts)
{
    ContactFile file;
    file.contacts = contacts;
    return file;
}

} // namespace

// Each slot with a _data partner runs once per row added there, reading the row with QFETCH.
class TestContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneWrittenForm_data();
    void oneWrittenForm();
    void lookupFindsOtherForms_data();
    void lookupFindsOtherForms();
    void vCardFixtures_data();
    void vCardFixtures();
    void csvFixtures_data();
    void csvFixtures();
    void csvColumnsGuessedFromTheHeader_data();
    void csvColumnsGuessedFromTheHeader();
    void importCountsAndSaves();
    void conflicts_data();
    void conflicts();
    void roundTrip_data();
    void roundTrip();
    void exportLeavesOutHiddenAndNamelessEntries();
    void namesFromOutsideAreCleaned();
    void hugeLinesAndFilesAreRefused();
    void formatByName_data();
    void formatByName();
};

// Columns: raw text, home country code, trunk prefix, international prefix, expected form.
// Example: "+49 (30) 1234-56" with 49/0/00 loses its punctuation to +4930123456, then the home
// code 49 gives way to the trunk 0: 030123456. A foreign code such as 44 stays as +442079460958.
void TestContacts::oneWrittenForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("trunk");
    QTest::addColumn<QString>("international");
    QTest::addColumn<QString>("expected");
    const QString de = QStringLiteral("49");
    const QString zero = QStringLiteral("0");
    const QString exit = QStringLiteral("00");
    QTest::newRow("international at home") << "+49 (30) 1234-56" << de << zero << exit << "030123456";
    QTest::newRow("as a line may report it") << "03012345 6" << de << zero << exit << "030123456";
    QTest::newRow("international prefix") << "0049 30 123456" << de << zero << exit << "030123456";
    QTest::newRow("(0) after the country code") << "+49 (0)30 123456" << de << zero << exit << "030123456";
    QTest::newRow("slash and dots") << "030/12.34.56" << de << zero << exit << "030123456";
    QTest::newRow("no-break spaces and dashes")
        << QStringLiteral("030\u00a0123\u2013456") << de << zero << exit << "030123456";
    QTest::newRow("other country stays international") << "+44 20 7946 0958" << de << zero << exit << "+442079460958";
    QTest::newRow("other country by prefix") << "0044 20 7946 0958" << de << zero << exit << "+442079460958";
    // With no home country there is nothing to strip, so +4930123456 stays international and a
    // national 030 number stays national.
    QTest::newRow("no home country") << "+49 30 123456"
                                     << "" << zero << exit << "+4930123456";
    QTest::newRow("no home country, national") << "030 123456"
                                               << "" << zero << exit << "030123456";
    // North America has no trunk prefix, so +1 212… becomes 2125550100, and 011 is read as the
    // international prefix.
    QTest::newRow("North America") << "+1 (212) 555-0100"
                                   << "1"
                                   << ""
                                   << "011"
                                   << "2125550100";
    QTest::newRow("North America by prefix") << "011 49 30 123456"
                                             << "1"
                                             << ""
                                             << "011"
                                             << "+4930123456";
    // With an empty trunk, Italy's 06 is part of the number and is kept after +39 is dropped.
    QTest::newRow("Italy keeps its 0") << "+39 06 1234 5678"
                                       << "39"
                                       << "" << exit << "0612345678";
    // From here on, texts that are no plain phone number are expected back nearly as given: only
    // the blank in the service code goes, and the SIP address is trimmed.
    QTest::newRow("internal extension") << "123" << de << zero << exit << "123";
    QTest::newRow("service code") << "*31# 0301" << de << zero << exit << "*31#0301";
    QTest::newRow("full-width digits") << QStringLiteral("\uff10\uff13\uff10 123") << de << zero << exit << "030123";
    QTest::newRow("SIP address as it is") << " sip:anna@example.org " << de << zero << exit << "sip:anna@example.org";
    QTest::newRow("letters as they are") << "0800 FLOWERS" << de << zero << exit << "0800 FLOWERS";
    QTest::newRow("a plus in the middle") << "030+123" << de << zero << exit << "030+123";
    QTest::newRow("only a plus") << "+" << de << zero << exit << "+";
    QTest::newRow("empty") << "" << de << zero << exit << "";
    QTest::newRow("prefix alone") << "00" << de << zero << exit << "00";
}

// The second comparison checks that Canonical is idempotent: applying it to its own result changes
// nothing.
void TestContacts::oneWrittenForm()
{
    QFETCH(QString, text);
    QFETCH(QString, country);
    QFETCH(QString, trunk);
    QFETCH(QString, international);
    QFETCH(QString, expected);
    const PhoneNumbers::Rules rules{country, trunk, international};
    QCOMPARE(PhoneNumbers::Canonical(text, rules), expected);
    // Once in the form, it stays.
    QCOMPARE(PhoneNumbers::Canonical(expected, rules), expected);
}

// The book starts with "+4940111 Line's Own"; the test then imports Anna Berg (+49 (30) 1234-56)
// and a contact named Line's Own with "040 111".
void TestContacts::lookupFindsOtherForms_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("name");
    QTest::newRow("as imported") << "49"
                                 << "030123456"
                                 << "Anna Berg";
    QTest::newRow("with a blank") << "49"
                                  << "03012345 6"
                                  << "Anna Berg";
    QTest::newRow("international") << "49"
                                   << "+49 30 123456"
                                   << "Anna Berg";
    QTest::newRow("exact entry first") << "49"
                                       << "+4940111"
                                       << "Line's Own";
    QTest::newRow("other form of the line's entry") << "49"
                                                    << "040111"
                                                    << "Line's Own";
    QTest::newRow("unknown") << "49"
                             << "0301"
                             << "";
    // With country "", import stores Anna as +4930123456 (see oneWrittenForm), so only that exact
    // text finds her and "03012345 6" does not.
    QTest::newRow("no home country: exact only") << ""
                                                 << "03012345 6"
                                                 << "";
    QTest::newRow("no home country: as written") << ""
                                                 << "+4930123456"
                                                 << "Anna Berg";
}

// Info(asked) is expected to return the name for the number in any written form, or "" when the
// book has none.
void TestContacts::lookupFindsOtherForms()
{
    QFETCH(QString, country);
    QFETCH(QString, asked);
    QFETCH(QString, name);
    Book book("+4940111\tLine's Own\r\n", country);
    ContactsImport::Run(*book.book,
                        contactsOf({Contact{QStringLiteral("Anna Berg"), {QStringLiteral("+49 (30) 1234-56")}, 1},
                                    Contact{QStringLiteral("Line's Own"), {QStringLiteral("040 111")}, 2}}),
                        {});
    QCOMPARE(book.book->Info(asked), name);
}

// The readers keep numbers as written, e.g. "+49 (30) 1234-56"; the one written form is only
// applied when importing.
void TestContacts::vCardFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("folded 3.0 and 4.0")
        << "folded.vcf"
        << QStringList{QStringLiteral("Dr. Anna Berg: +49 (30) 1234-56, 0170 1234 567, 0301234567"),
                       QStringLiteral("Keller, Max ; Söhne: +49-89-1234-5678, +49 40 111"),
                       QStringLiteral("Hans Ørsted: +45 33 12 34 56")}
        << QStringList{};
    QTest::newRow("quoted-printable 2.1")
        << "old21.vcf"
        << QStringList{QStringLiteral("Jürgen Müller: +49 171 2345678, 040-111 2223"),
                       QStringLiteral("Lefèvre François: +33 1 23 45 67 89"), QStringLiteral("Grüße € Shop: 0221 555")}
        << QStringList{};
    // A contact with no number is still listed by the reader; the import counts it under
    // withoutNumber. Problem lines give the line where the card starts, e.g. 6, with the offending
    // line inside the reason.
    QTest::newRow("broken card in the middle")
        << "broken.vcf"
        << QStringList{QStringLiteral("First Person: 0301111"), QStringLiteral("Third Person: 0303333"),
                       QStringLiteral("Last Person: 0305555, 0305556"), QStringLiteral("Without Number: ")}
        << QStringList{QStringLiteral("6 the card is skipped: line 8 is no property (it has no \":\")"),
                       QStringLiteral("17 the card has no END:VCARD before the next card")};
}

void TestContacts::vCardFixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, contacts);
    QFETCH(QStringList, problems);
    const ContactFile read = VCardFormat::Read(fixture(file));
    QCOMPARE(listed(read), contacts);
    // Qualified with :: because the local QStringList problems hides the helper function.
    QCOMPARE(::problems(read), problems);
}

void TestContacts::csvFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("Google") << "google.csv"
                            << QStringList{QStringLiteral("Berg, Anna: +49 (30) 1234-56, 0170 1234567"),
                                           QStringLiteral("Max Keller: 089 1234 5678"),
                                           QStringLiteral("Hamburg Office: 040 111 2223"),
                                           QStringLiteral("Empty Row: ")}
                            << QStringList{} << QList<int>{2, 4, 5, 6};
    QTest::newRow("Outlook, semicolons, Windows-1252")
        << "outlook.csv"
        << QStringList{QStringLiteral("Jürgen Müller: +49 221 555-0, 0171 2345678"),
                       QStringLiteral("Bäckerei Groß: 0221 777")}
        << QStringList{} << QList<int>{2, 3};
    QTest::newRow("broken rows") << "broken.csv"
                                 << QStringList{QStringLiteral("First Person: 0301111"),
                                                QStringLiteral("Third Person: 0303333"),
                                                QStringLiteral("Last Person: 0305555")}
                                 << QStringList{QStringLiteral("3 the row has 3 fields, the header 2; it is skipped"),
                                                QStringLiteral("5 a quoted field is not closed; the row is skipped")}
                                 << QList<int>{2, 4, 6};
}

// Guess picks columns from the header; Contacts then builds one contact per row with those
// columns.
void TestContacts::csvFixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, contacts);
    QFETCH(QStringList, problems);
    QFETCH(QList<int>, lines);
    const CsvContacts::Table table = CsvContacts::Read(fixture(file));
    const ContactFile read = CsvContacts::Contacts(table, CsvContacts::Guess(table.header));
    QCOMPARE(listed(read), contacts);
    QCOMPARE(::problems(read), problems);
    QList<int> starts;
    for (const Contact& contact : read.contacts)
        starts << contact.line;
    QCOMPARE(starts, lines);
}

// Columns are 0-based indexes. In the first Google row, "Name" (0) is the name, "Organization 1 -
// Name" (3) is the fallback, and only "Phone 1 - Value" (5) is a number, not its Type column (4).
// Outlook's Business Fax (4) counts as a number too.
void TestContacts::csvColumnsGuessedFromTheHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QList<int>>("name");
    QTest::addColumn<QList<int>>("fallback");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("Google") << "Name,Given Name,Family Name,Organization 1 - Name,Phone 1 - Type,Phone 1 - Value"
                            << QList<int>{0} << QList<int>{3} << QList<int>{5};
    QTest::newRow("Google of today") << "First Name,Middle Name,Last Name,Phone 1 - Label,Phone 1 - Value"
                                     << QList<int>{0, 1, 2} << QList<int>{} << QList<int>{4};
    QTest::newRow("Outlook") << "First Name,Last Name,Company,Business Phone,Business Fax,Home Phone,Mobile Phone,"
                                "E-mail Address"
                             << QList<int>{0, 1} << QList<int>{2} << QList<int>{3, 4, 5, 6};
    QTest::newRow("German Outlook") << "Vorname;Nachname;Firma;Telefon geschäftlich;Mobiltelefon" << QList<int>{0, 1}
                                    << QList<int>{2} << QList<int>{3, 4};
    QTest::newRow("nothing known") << "A,B,C" << QList<int>{} << QList<int>{} << QList<int>{};
}

void TestContacts::csvColumnsGuessedFromTheHeader()
{
    QFETCH(QString, header);
    QFETCH(QList<int>, name);
    QFETCH(QList<int>, fallback);
    QFETCH(QList<int>, numbers);
    // A header with just a CRLF, so the table has a header and no data rows.
    const CsvContacts::Table table = CsvContacts::Read(header.toUtf8() + "\r\n");
    const CsvContacts::Mapping mapping = CsvContacts::Guess(table.header);
    QCOMPARE(mapping.name, name);
    QCOMPARE(mapping.fallback, fallback);
    QCOMPARE(mapping.numbers, numbers);
}

// broken.vcf yields four cards: three with numbers (Last Person has two, so added is 4) and one
// without, plus the two reader problems.
void TestContacts::importCountsAndSaves()
{
    Book book;
    const ContactsImport::Result result =
        ContactsImport::Run(*book.book, VCardFormat::Read(fixture(QStringLiteral("broken.vcf"))), {});
    QCOMPARE(result.contacts, 3);
    QCOMPARE(result.added, 4);
    QCOMPARE(result.withoutNumber, 1);
    QCOMPARE(result.problemCount, 2);
    QVERIFY(result.saved);
    // Saved at once, not only at the stop.
    QCOMPARE(book.content(), QByteArray("0301111\tFirst Person\r\n0303333\tThird Person\r\n0305555\tLast Person\r\n"
                                        "0305556\tLast Person\r\n"));
    QCOMPARE(book.changed.size(), 4); // the call table hears of every name
    // Summary joins results into sentences; ProblemLines below prefixes each problem with "line ".
    const QStringList summary = ContactsImport::Summary(result);
    QVERIFY2(summary.join(u'\n').contains(QStringLiteral("3 contact(s) imported: 4 number(s) added, 0 renamed.")),
             qPrintable(summary.join(u'\n')));
    QVERIFY(summary.join(u'\n').contains(QStringLiteral("1 contact(s) skipped: no telephone number.")));
    QCOMPARE(ContactsImport::ProblemLines(result),
             (QStringList{QStringLiteral("line 6: the card is skipped: line 8 is no property (it has no \":\")"),
                          QStringLiteral("line 17: the card has no END:VCARD before the next card")}));
}

// Choices are stored as int for the data column and cast back in the test. The book holds Anna
// Berg 030123456 and Carl 089111. Anna Schmidt's +49 30 123456 and Carla's 089 111 clash with
// them, so two questions. Under "keep both", Anna Schmidt's 0170111 and Bert's 040222 are added
// (2) and both old names kept (2).
void TestContacts::conflicts_data()
{
    QTest::addColumn<QList<int>>("choices"); // ContactsImport::Choice per conflict asked, in order
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("counts"); // added, replaced, kept, skipped
    const QString anna = QStringLiteral("030123456\tAnna Berg");
    const QString carl = QStringLiteral("089111\tCarl");
    const auto keep = int(ContactsImport::Choice::Keep);
    const auto replace = int(ContactsImport::Choice::Replace);
    const auto skip = int(ContactsImport::Choice::Skip);
    QTest::newRow("keep both") << QList<int>{keep, keep}
                               << QStringList{anna, carl, QStringLiteral("0170111\tAnna Schmidt"),
                                              QStringLiteral("040222\tBert")}
                               << QList<int>{2, 0, 2, 0};
    QTest::newRow("replace both") << QList<int>{replace, replace}
                                  << QStringList{QStringLiteral("030123456\tAnna Schmidt"),
                                                 QStringLiteral("089111\tCarla"),
                                                 QStringLiteral("0170111\tAnna Schmidt"),
                                                 QStringLiteral("040222\tBert")}
                                  << QList<int>{2, 2, 0, 0};
    // Skip drops the whole contact, so Anna Schmidt's 0170111 is not added either: added 1 (Bert),
    // replaced 1 (Carla), skipped 1.
    QTest::newRow("skip the first contact, replace the other")
        << QList<int>{skip, replace}
        << QStringList{anna, QStringLiteral("089111\tCarla"), QStringLiteral("040222\tBert")} << QList<int>{1, 1, 0, 1};
    QTest::newRow("keep one, skip the other")
        << QList<int>{keep, skip}
        << QStringList{anna, carl, QStringLiteral("0170111\tAnna Schmidt"), QStringLiteral("040222\tBert")}
        << QList<int>{2, 0, 1, 1};
}

void TestContacts::conflicts()
{
    QFETCH(QList<int>, choices);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, counts);
    Book book("030123456\tAnna Berg\r\n089111\tCarl\r\n");
    QStringList asked;
    const ContactsImport::Result result = ContactsImport::Run(
        *book.book,
        contactsOf(
            {Contact{QStringLiteral("Anna Schmidt"), {QStringLiteral("+49 30 123456"), QStringLiteral("0170 111")}, 3},
             Contact{QStringLiteral("Bert"), {QStringLiteral("040 222")}, 7},
             Contact{QStringLiteral("Carla"), {QStringLiteral("089 111"), QStringLiteral("0049 89 111")}, 9}}),
        [&](const ContactsImport::Conflict& conflict) {
            // Records each question as "number bookName/contactName line N" so their number and
            // order can be compared.
            asked << QStringLiteral("%1 %2/%3 line %4")
                         .arg(conflict.number, conflict.bookName, conflict.contact.name)
                         .arg(conflict.contact.line);
            // asked.size() - 1 is the index of the question just recorded, so the first question
            // gets choices[0], the second choices[1].
            return static_cast<ContactsImport::Choice>(choices.value(int(asked.size()) - 1));
        });
    // One question per number the book names otherwise; the same number twice in a contact is one.
    QCOMPARE(asked, (QStringList{QStringLiteral("030123456 Anna Berg/Anna Schmidt line 3"),
                                 QStringLiteral("089111 Carl/Carla line 9")}));
    // Replaced numbers keep their row with the new name; new numbers follow in contact order.
    QCOMPARE(book.entries(), entries);
    QCOMPARE((QList<int>{result.added, result.replaced, result.kept, result.skipped}), counts);
    // What the book holds is on disk.
    Book reread(book.content());
    QCOMPARE(reread.entries(), entries);
}

void TestContacts::roundTrip_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("vCard") << "vcf";
    QTest::newRow("CSV") << "csv";
}

// First book: 5 hand-made contacts with 7 numbers, then folded.vcf's 6 numbers less Anna's
// 030123456 already held (5), then old21.vcf's 4: 16 numbers. Contacts: 5 + 3 + 3 = 11, since Dr.
// Anna Berg keeps her own other numbers.
void TestContacts::roundTrip()
{
    QFETCH(QString, extension);
    // Names and numbers that a format has to quote, escape, fold or guard.
    const QString longName = QStringLiteral("Ünïcödé Gesellschaft für sehr lange Namen, Zweigstelle Süd; Abteilung "
                                            "\"Telefon\" \\ Empfang und Verwaltung");
    Book first("");
    ContactsImport::Run(
        *first.book,
        contactsOf(
            {Contact{QStringLiteral("Berg, Anna"), {QStringLiteral("030 123456"), QStringLiteral("+44 20 7946")}, 1},
             Contact{longName, {QStringLiteral("0221 1")}, 2},
             Contact{QStringLiteral("=SUM(A1) \"quoted\""), {QStringLiteral("0800 2")}, 3},
             Contact{QStringLiteral("-minus +plus"), {QStringLiteral("sip:desk@example.org")}, 4},
             Contact{QStringLiteral("Zoë 😀"), {QStringLiteral("*31#"), QStringLiteral("@home")}, 5}}),
        {});
    ContactsImport::Run(*first.book, VCardFormat::Read(fixture(QStringLiteral("folded.vcf"))), {});
    ContactsImport::Run(*first.book, VCardFormat::Read(fixture(QStringLiteral("old21.vcf"))), {});
    // The folded file's Anna has the number of "Berg, Anna": the book keeps the first name.
    QCOMPARE(first.book->RowCount(), 16);

    const QString path = first.process.path(QStringLiteral("contacts.") + extension);
    // FormatOf chooses the writer from the extension; Export returns the counts of contacts and
    // numbers written.
    const auto [contacts, numbers] = ContactsImport::Export(*first.book, path, ContactsImport::FormatOf(path));
    QCOMPARE(numbers, 16);
    QCOMPARE(contacts, 11);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (extension == QLatin1String("vcf")) {
        for (const QByteArray& line : bytes.split('\n'))
            QVERIFY2(line.size() <= 76, line.constData()); // 75 and the CR
    }

    // A fresh book reads the exported file back; equal entries, in the same order, mean both
    // writer and reader kept every name and number.
    Book second("");
    ContactFile read;
    if (extension == QLatin1String("vcf")) {
        read = VCardFormat::Read(bytes);
    } else {
        const CsvContacts::Table table = CsvContacts::Read(bytes);
        read = CsvContacts::Contacts(table, CsvContacts::Guess(table.header));
    }
    const ContactsImport::Result result = ContactsImport::Run(*second.book, read, {});
    QCOMPARE(result.problemCount, 0);
    QCOMPARE(second.entries(), first.entries());
}

// The file holds 0301 twice with different names, and 0302 with no name. Contacts() groups numbers
// by name, giving one contact First with 0301 and 0303; the second 0301 row and the nameless 0302
// do not appear.
void TestContacts::exportLeavesOutHiddenAndNamelessEntries()
{
    Book book("0301\tFirst\r\n0301\tHidden\r\n0302\t\r\n0303\tFirst\r\n");
    const QList<Contact> contacts = ContactsImport::Contacts(*book.book);
    QCOMPARE(contacts.size(), 1);
    QCOMPARE(contacts[0].name, QStringLiteral("First"));
    QCOMPARE(contacts[0].numbers, (QStringList{QStringLiteral("0301"), QStringLiteral("0303")}));
}

// The FN value holds an ESC, escaped newlines, a BEL, a tab and a trailing blank. The expected
// name drops ESC and BEL, turns the escaped newlines into one blank and trims the end: "[31mEvil
// Name". The TEL value's escaped newline likewise becomes a blank: "0301 2".
void TestContacts::namesFromOutsideAreCleaned()
{
    Book book;
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\x1b[31mEvil\\n\\nName\x07\t \r\n"
                            "TEL:0301\\n2\r\nEND:VCARD\r\n";
    ContactsImport::Run(*book.book, VCardFormat::Read(card), {});
    QCOMPARE(book.entries(), QStringList{QStringLiteral("0301 2\t[31mEvil Name")});
    QVERIFY(!book.content().contains('\x1b'));
}

void TestContacts::hugeLinesAndFilesAreRefused()
{
    // A card with a line of 2 MB (folded, as a photo would be) is skipped; the next one comes in.
    QByteArray cards = "BEGIN:VCARD\r\nFN:Huge\r\nNOTE:x";
    for (int i = 0; i < 30000; ++i)
        cards += "\r\n " + QByteArray(70, 'y');
    cards += "\r\nTEL:0301\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:After\r\nTEL:0302\r\nEND:VCARD\r\n";
    const ContactFile read = VCardFormat::Read(cards);
    QCOMPARE(listed(read), QStringList{QStringLiteral("After: 0302")});
    QCOMPARE(problems(read),
             QStringList{QStringLiteral("1 the card is skipped: line 3 is longer than a card's line may be")});

    // Many broken cards: every one counted, a bounded number told.
    QByteArray broken;
    // 1000 broken cards: problemCount counts all of them, while the problems list stops at
    // ContactFile::kMaxProblems.
    for (int i = 0; i < 1000; ++i)
        broken += "BEGIN:VCARD\r\nbroken\r\nEND:VCARD\r\n";
    const ContactFile many = VCardFormat::Read(broken);
    QCOMPARE(many.problemCount, 1000);
    QCOMPARE(many.problems.size(), ContactFile::kMaxProblems);

    // Only regular files are read: a device could be endless.
    QVERIFY_THROWS_EXCEPTION(MorvekError, ContactsImport::ReadFile(QStringLiteral("/dev/zero")));
    QVERIFY_THROWS_EXCEPTION(MorvekError, ContactsImport::ReadFile(QStringLiteral("/")));
}

// The extension is matched without regard to case (.VCARD, .CSV); .txt and a name with no
// extension give Unknown.
void TestContacts::formatByName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::newRow("vcf") << "/a/b.vcf" << int(ContactsImport::Format::VCard);
    QTest::newRow("VCARD") << "/a/b.VCARD" << int(ContactsImport::Format::VCard);
    QTest::newRow("csv") << "b.CSV" << int(ContactsImport::Format::Csv);
    QTest::newRow("txt") << "b.txt" << int(ContactsImport::Format::Unknown);
    QTest::newRow("none") << "contacts" << int(ContactsImport::Format::Unknown);
}

void TestContacts::formatByName()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QCOMPARE(int(ContactsImport::FormatOf(path)), format);
}

// Builds main() without a GUI application; the moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestContacts)
#include "TestContacts.moc"
