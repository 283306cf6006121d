#pragma once

#include "ContactFile.h"
#include "CsvContacts.h"

#include <functional>

class clsIdentification;

// Contacts into the phone book and out of it. Numbers go in in their one written form
// (PhoneNumbers::Canonical), so that a call finds its name however the line writes the number. A
// number that the book already names otherwise is a conflict, which the caller decides: keep the
// book's name, replace it, or skip the whole contact. Names stored go through the book as any other
// name does (the call table and the network's clients are told), and the book is saved at the end.
class ContactsImport
{
public:
    enum class Format
    {
        Unknown,
        VCard,
        Csv
    };
    enum class Choice
    {
        Keep,
        Replace,
        Skip
    };
    struct Conflict
    {
        QString number;   // as the book will hold it
        QString bookName; // the name the book has for it now
        Contact contact;  // the contact of the file, its name cleaned
    };
    using Decide = std::function<Choice(const Conflict&)>;

    struct Result
    {
        int contacts = 0;    // contacts of which a name went in
        int added = 0;       // numbers new to the book
        int replaced = 0;    // numbers named anew at a conflict
        int unchanged = 0;   // numbers the book names so already
        int kept = 0;        // conflicts at which the book's name stayed
        int skipped = 0;     // contacts skipped at a conflict
        int withoutName = 0; // contacts with numbers but no name
        int withoutNumber = 0;
        int full = 0; // numbers not stored: the book holds as many as it takes
        QList<ContactProblem> problems;
        int problemCount = 0;
        bool saved = true;
    };

    // By the name's extension: .vcf and .vcard, .csv.
    static Format FormatOf(const QString& path);
    // By the extension, else by the content (a vCard begins with BEGIN:VCARD).
    static Format Sniff(const QString& path, const QByteArray& bytes);
    // The file's bytes; throws a MorvekError (53, 75, 6 for a file too large) when it cannot be read.
    static QByteArray ReadFile(const QString& path);

    static Result Run(clsIdentification& book, const ContactFile& file, const Decide& decide);
    // What the result says, one line each, for the dialog and the command line.
    static QStringList Summary(const Result& result);
    // The parts of the file skipped, by line ("line 14: …").
    static QStringList ProblemLines(const Result& result);

    // The book's entries as contacts: one per name, with its numbers in book order. Entries hidden
    // behind an earlier one of the same number and entries without a name are not written.
    static QList<Contact> Contacts(const clsIdentification& book);
    // Writes the book in the format of the path's extension (whole or not at all); throws a
    // MorvekError. Returns the contacts and numbers written.
    static std::pair<int, int> Export(const clsIdentification& book, const QString& path, Format format);
};
