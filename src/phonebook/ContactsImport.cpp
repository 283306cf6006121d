/*
 * Moves contacts between a contacts file and the phone book in both directions. ReadFile loads a
 * file's bytes under a size bound, and Sniff picks the reader by extension or by content. Run
 * merges a parsed ContactFile into the book, asks the Decide callback at each number the book
 * names otherwise, and saves once at the end. Summary and ProblemLines turn the resulting counts
 * into text. Contacts and Export go the other way: they group the book's rows by name and write
 * them as vCard or CSV.
 */
#include "ContactsImport.h"

#include "MorvekError.h"
#include "PhoneNumbers.h"
#include "VCardFormat.h"
#include "clsCallInfo.h"
#include "clsIdentification.h"
#include "modFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// The texts a person reads, under the context the windows' catalogue gathers them in.
struct Texts
{
    // Q_DECLARE_TR_FUNCTIONS gives Texts a tr() that looks texts up under the "Contacts" context.
    Q_DECLARE_TR_FUNCTIONS(Contacts)
};

// Builds the error that ReadFile and Export throw; the path leads the message, so the user sees
// which file failed.
MorvekError fileError(int number, const QString& path, const QString& what)
{
    return MorvekError(number, QStringLiteral("Contacts"), QStringLiteral("%1: %2").arg(path, what));
}

} // namespace

ContactsImport::Format ContactsImport::FormatOf(const QString& path)
{
    // suffix() is the part after the last dot, lowercased, so "Book.VCF" and "a.b.csv" are both
    // recognised.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard"))
        return Format::VCard;
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    return Format::Unknown;
}

ContactsImport::Format ContactsImport::Sniff(const QString& path, const QByteArray& bytes)
{
    const Format byName = FormatOf(path);
    if (byName != Format::Unknown)
        return byName;
    // Only the first 4096 bytes are decoded; trimming lets leading blank lines pass. Anything that
    // does not start with BEGIN:VCARD is read as CSV, so Sniff never returns Unknown.
    const QString start = ContactText::DecodeFile(bytes.left(4096)).trimmed();
    return start.startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) ? Format::VCard : Format::Csv;
}

QByteArray ContactsImport::ReadFile(const QString& path)
{
    QFile file(path);
    // Existence is checked first, so a missing path reports FileNotFound rather than an access
    // error.
    if (!QFileInfo::exists(path))
        throw fileError(MorvekError::FileNotFound, path, Texts::tr("there is no such file"));
    // A device or a pipe could be endless.
    if (!QFileInfo(path).isFile())
        throw fileError(MorvekError::PathFileAccessError, path, Texts::tr("this is no regular file"));
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(MorvekError::PathFileAccessError, path, file.errorString());
    // Checking the reported size before reading lets the message name it: a 300 MB file gives "the
    // file has 300 MB; … more than 256 MB".
    if (file.size() > ContactFile::kMaxFileBytes)
        throw fileError(MorvekError::Overflow, path,
                        Texts::tr("the file has %1 MB; contacts files of more than %2 MB are not read")
                            .arg(file.size() / (1024 * 1024))
                            .arg(ContactFile::kMaxFileBytes / (1024 * 1024)));
    // Reading one byte past the bound shows a file that grew after size() as too large, without
    // reading all of it.
    const QByteArray bytes = file.read(ContactFile::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw fileError(MorvekError::PathFileAccessError, path, file.errorString());
    if (bytes.size() > ContactFile::kMaxFileBytes)
        throw fileError(MorvekError::Overflow, path,
                        Texts::tr("contacts files of more than %1 MB are not read")
                            .arg(ContactFile::kMaxFileBytes / (1024 * 1024)));
    return bytes;
}

// Works in two passes per contact. The first pass cleans the name and numbers and chooses a step
// for each number; the second pass applies those steps. Because nothing is written until every
// number has a step, a Skip at the second number leaves the book untouched by the first.
ContactsImport::Result ContactsImport::Run(clsIdentification& book, const ContactFile& file, const Decide& decide)
{
    Result result;
    // Parse problems are passed through, so Summary and ProblemLines report them together with the
    // import counts.
    result.problems = file.problems;
    result.problemCount = file.problemCount;
    const PhoneNumbers::Rules rules = PhoneNumbers::FromSettings();

    // The book's numbers by their one form: a number the book holds as "+49 30 123456" is the
    // same number as an imported "030 123456".
    QHash<QString, QList<qsizetype>> rowsOf;
    // Only rows for which IsFound holds are indexed. Several rows can share one canonical form, so
    // each key maps to a list of rows.
    for (qsizetype row = 0; row < book.RowCount(); ++row) {
        if (book.IsFound(row))
            rowsOf[PhoneNumbers::Canonical(book.NumberAt(row), rules)].append(row);
    }

    for (const Contact& read : file.contacts) {
        Contact contact = read;
        contact.name = clsCallInfo::Bounded(ContactText::CleanName(read.name), clsCallInfo::kMaxTextLength);
        QStringList numbers;
        for (const QString& text : read.numbers) {
            // Each number is canonicalised, stripped of control characters and cut to the stored
            // length. Numbers that end up identical within one contact are kept once.
            const QString number = clsCallInfo::Bounded(ContactText::CleanName(PhoneNumbers::Canonical(text, rules)),
                                                        clsCallInfo::kMaxNumberLength);
            if (!number.isEmpty() && !numbers.contains(number))
                numbers << number;
        }
        contact.numbers = numbers;
        // The number test comes first, so a contact with neither a number nor a name counts only
        // in withoutNumber.
        if (numbers.isEmpty()) {
            ++result.withoutNumber;
            continue;
        }
        if (contact.name.isEmpty()) {
            ++result.withoutName;
            continue;
        }

        enum class Step
        {
            Add,
            Same,
            Replace,
            Keep
        };
        QList<Step> steps;
        bool skip = false;
        // other becomes the first book name that differs from the contact's, and stays null when
        // every row agrees. Without a decide callback, a conflict keeps the book's name.
        for (const QString& number : std::as_const(numbers)) {
            const QList<qsizetype> rows = rowsOf.value(number);
            QString other;
            for (const qsizetype row : rows) {
                if (book.NameAt(row) != contact.name) {
                    other = book.NameAt(row);
                    break;
                }
            }
            // Example: a number the book lacks gives Add; one whose rows all carry the contact's
            // name gives Same; one with any differing row goes to decide.
            if (rows.isEmpty()) {
                steps << Step::Add;
            } else if (other.isNull()) {
                steps << Step::Same;
            } else {
                const Choice choice = decide ? decide({number, other, contact}) : Choice::Keep;
                if (choice == Choice::Skip) {
                    skip = true;
                    break;
                }
                steps << (choice == Choice::Replace ? Step::Replace : Step::Keep);
            }
        }
        // A skipped contact counts once, however many numbers it has.
        if (skip) {
            ++result.skipped;
            continue;
        }

        bool stored = false;
        // steps[i] belongs to numbers[i]: the first pass appended exactly one step per number,
        // since it breaks out only on Skip.
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QString& number = numbers[i];
            // The book names the number in another form only ("+49 30 123456" from a line): the
            // one form goes in too, so that the number's other forms find the name.
            if ((steps[i] == Step::Same || steps[i] == Step::Replace) && !book.IsFull()) {
                bool written = false;
                for (const qsizetype row : rowsOf.value(number))
                    written = written || book.NumberAt(row) == number;
                if (!written) {
                    book.SetInfo(number, contact.name);
                    rowsOf[number].append(book.RowCount() - 1);
                }
            }
            switch (steps[i]) {
            case Step::Same:
                ++result.unchanged;
                break;
            case Step::Keep:
                ++result.kept;
                break;
            case Step::Replace:
                // Renames every row of this number whose name differs, each under the number as
                // that row stores it. The row just added above already carries the contact's name
                // and is left alone.
                for (const qsizetype row : rowsOf.value(number)) {
                    if (book.NameAt(row) != contact.name)
                        book.SetInfo(book.NumberAt(row), contact.name);
                }
                ++result.replaced;
                stored = true;
                break;
            case Step::Add:
                // Only Add counts toward full; the extra row for Same or Replace is simply not
                // written when the book is full.
                if (book.IsFull()) {
                    ++result.full;
                    break;
                }
                book.SetInfo(number, contact.name);
                rowsOf[number].append(book.RowCount() - 1);
                ++result.added;
                stored = true;
                break;
            }
        }
        // A contact counts when at least one of its numbers was added or renamed; Same and Keep
        // alone do not count it.
        if (stored)
            ++result.contacts;
    }
    // Saves only when something changed, so saved stays true after an import that changed nothing.
    // If Changed() still holds after Save, saving failed.
    if (book.Changed()) {
        book.Save();
        result.saved = !book.Changed();
    }
    return result;
}

QStringList ContactsImport::Summary(const Result& result)
{
    QStringList lines;
    // Unchanged numbers do not count here: the first line speaks only of names that went in.
    const int numbers = result.added + result.replaced;
    if (numbers == 0)
        lines << Texts::tr("No name was imported.");
    else
        // One sentence with the counts in it, so that a language can order them its own way.
        lines << Texts::tr("%n contact(s) imported: %1, %2.", nullptr, result.contacts)
                     .arg(Texts::tr("%n number(s) added", nullptr, result.added),
                          Texts::tr("%n renamed", nullptr, result.replaced));
    if (result.unchanged > 0)
        lines << Texts::tr("%n number(s) were in the phone book with the same name already.", nullptr,
                           result.unchanged);
    if (result.kept > 0)
        lines << Texts::tr("%n number(s) kept the phone book's name at a conflict.", nullptr, result.kept);
    if (result.skipped > 0)
        lines << Texts::tr("%n contact(s) skipped at a conflict.", nullptr, result.skipped);
    if (result.withoutNumber > 0)
        lines << Texts::tr("%n contact(s) skipped: no telephone number.", nullptr, result.withoutNumber);
    if (result.withoutName > 0)
        lines << Texts::tr("%n contact(s) skipped: no name.", nullptr, result.withoutName);
    if (result.full > 0)
        lines << Texts::tr("%n number(s) not stored: the phone book holds as many entries as it takes.", nullptr,
                           result.full);
    // problemCount, not problems.size(), so problems beyond the kept bound are still reported.
    if (result.problemCount > 0) {
        lines << Texts::tr("%n part(s) of the file could not be read and were skipped.", nullptr, result.problemCount);
    }
    if (!result.saved)
        lines << Texts::tr("The phone book could not be saved; the names are kept until a later save succeeds.");
    return lines;
}

QStringList ContactsImport::ProblemLines(const Result& result)
{
    QStringList lines;
    for (const ContactProblem& problem : result.problems)
        lines << (problem.line > 0 ? Texts::tr("line %1: %2").arg(problem.line).arg(problem.reason) : problem.reason);
    // Example: 250 problems with 200 kept gives "… and 50 more."
    if (result.problemCount > result.problems.size())
        lines << Texts::tr("… and %n more.", nullptr, result.problemCount - int(result.problems.size()));
    return lines;
}

// Groups rows by name in order of first appearance; byName maps each name to its index in
// contacts. Rows without a number or a name, and rows for which IsFound does not hold, are left
// out. Line is 0 because the contact comes from no file.
QList<Contact> ContactsImport::Contacts(const clsIdentification& book)
{
    QList<Contact> contacts;
    QHash<QString, qsizetype> byName;
    for (qsizetype row = 0; row < book.RowCount(); ++row) {
        const QString number = book.NumberAt(row);
        const QString name = book.NameAt(row);
        if (number.isEmpty() || name.isEmpty() || !book.IsFound(row))
            continue;
        const auto at = byName.constFind(name);
        if (at == byName.constEnd()) {
            byName.insert(name, contacts.size());
            contacts.append(Contact{name, {number}, 0});
        } else {
            contacts[*at].numbers << number;
        }
    }
    return contacts;
}

std::pair<int, int> ContactsImport::Export(const clsIdentification& book, const QString& path, Format format)
{
    const QList<Contact> contacts = Contacts(book);
    int numbers = 0;
    for (const Contact& contact : contacts)
        numbers += int(contact.numbers.size());
    // An Unknown format throws before anything is written.
    if (format == Format::Unknown)
        throw fileError(MorvekError::InvalidArgument, path,
                        Texts::tr("the format is told by the name's ending: .vcf, .vcard or .csv"));
    WriteWholeFile(path, format == Format::VCard ? VCardFormat::Write(contacts) : CsvContacts::Write(contacts));
    return {int(contacts.size()), numbers};
}
