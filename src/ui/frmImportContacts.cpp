/*
 * Shows what a contacts file will import before it goes into the phone book. For CSV the bytes are
 * read once into m_table, and each header column gets a combo box preset from CsvContacts::Guess.
 * Otherwise the bytes are read once as a vCard file, there is no column table, and ColumnCount
 * stays 0. update() is the one place that rebuilds m_contacts from the combo choices (CSV only)
 * and refreshes the preview, summary, problem list and Import button. It runs last in the
 * constructor and again on every change of a column's combo box.
 */
#include "frmImportContacts.h"

#include "VCardFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Enough to see that the columns are right; the import takes all.
constexpr int kPreviewRows = 500;
} // namespace

frmImportContacts::frmImportContacts(const QString& path, const QByteArray& bytes, ContactsImport::Format format,
                                     QWidget* parent)
    : QDialog(parent)
    , m_format(format)
{
    setObjectName(QStringLiteral("frmImportContacts"));
    setWindowTitle(tr("Import Contacts"));
    auto* layout = new QVBoxLayout(this);
    // The file name is HTML-escaped so that a name containing markup shows as typed in the label;
    // the full path is in the tool tip.
    auto* file = new QLabel(tr("File: %1").arg(QFileInfo(path).fileName().toHtmlEscaped()), this);
    file->setToolTip(path);
    layout->addWidget(file);

    // Only the CSV branch creates m_columns, so useBox, ColumnCount and ColumnUse all fall back to
    // "no column" for other formats.
    if (format == ContactsImport::Format::Csv) {
        m_table = CsvContacts::Read(bytes);
        const CsvContacts::Mapping guess = CsvContacts::Guess(m_table.header);
        auto* label = new QLabel(tr("Which columns make the &name and which hold numbers:"), this);
        layout->addWidget(label);
        m_columns = new QTableWidget(int(m_table.header.size()), 3, this);
        m_columns->setObjectName(QStringLiteral("columns"));
        label->setBuddy(m_columns);
        m_columns->setHorizontalHeaderLabels({tr("Column"), tr("First value"), tr("Use as")});
        m_columns->verticalHeader()->hide();
        m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_columns->setSelectionMode(QAbstractItemView::NoSelection);
        // The example is the first non-empty cleaned value in that column. row.value() yields an
        // empty string for a row shorter than the header, so ragged rows are read as blanks, and a
        // column with no value anywhere shows an empty example.
        for (int column = 0; column < m_table.header.size(); ++column) {
            QString example;
            for (const QStringList& row : std::as_const(m_table.rows)) {
                example = ContactText::CleanName(row.value(column));
                if (!example.isEmpty())
                    break;
            }
            m_columns->setItem(column, 0, new QTableWidgetItem(ContactText::CleanName(m_table.header[column])));
            m_columns->setItem(column, 1, new QTableWidgetItem(example.left(80)));
            auto* box = new QComboBox(m_columns);
            box->addItem(tr("Not imported"), int(Use::Ignore));
            box->addItem(tr("Name"), int(Use::Name));
            box->addItem(tr("Name if none: company"), int(Use::Company));
            box->addItem(tr("Number"), int(Use::Number));
            // A column found in more than one guessed list takes the first match: Name before
            // Company before Number.
            const Use use = guess.name.contains(column)       ? Use::Name
                            : guess.fallback.contains(column) ? Use::Company
                            : guess.numbers.contains(column)  ? Use::Number
                                                              : Use::Ignore;
            // The items carry the Use values as data, so findData selects the guessed use whatever
            // order the items stand in.
            box->setCurrentIndex(box->findData(int(use)));
            // Each change of a column's use rebuilds the whole contact list and preview at once.
            connect(box, &QComboBox::currentIndexChanged, this, &frmImportContacts::update);
            m_columns->setCellWidget(column, 2, box);
        }
        m_columns->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        m_columns->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        m_columns->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        layout->addWidget(m_columns, 1);
    } else {
        m_contacts = VCardFormat::Read(bytes);
    }

    auto* previewLabel = new QLabel(tr("&Contacts to import:"), this);
    layout->addWidget(previewLabel);
    m_preview = new QTreeWidget(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    previewLabel->setBuddy(m_preview);
    m_preview->setRootIsDecorated(false);
    m_preview->setHeaderLabels({tr("Name"), tr("Numbers"), tr("Line")});
    layout->addWidget(m_preview, 2);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_problems = new QPlainTextEdit(this);
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setReadOnly(true);
    // Limits the problem box to about six lines of text; longer lists scroll.
    m_problems->setMaximumHeight(fontMetrics().height() * 6);
    layout->addWidget(m_problems);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("&Import"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    resize(640, 560);
    // Needs m_preview, m_summary, m_problems and m_buttons, all made above, so it must come last.
    update();
}

frmImportContacts::~frmImportContacts() = default;

int frmImportContacts::ColumnCount() const
{
    return m_columns ? m_columns->rowCount() : 0;
}

QComboBox* frmImportContacts::useBox(int column) const
{
    // Null without a column table, or when the cell holds no combo box, for example when column is
    // out of range.
    return m_columns ? qobject_cast<QComboBox*>(m_columns->cellWidget(column, 2)) : nullptr;
}

// Changing the selection emits currentIndexChanged, so update() runs and Contacts() reflects the
// new use. Setting the use a column already has emits nothing and rebuilds nothing.
void frmImportContacts::SetColumnUse(int column, Use use)
{
    if (QComboBox* box = useBox(column))
        box->setCurrentIndex(box->findData(int(use)));
}

frmImportContacts::Use frmImportContacts::ColumnUse(int column) const
{
    const QComboBox* box = useBox(column);
    return box ? static_cast<Use>(box->currentData().toInt()) : Use::Ignore;
}

void frmImportContacts::update()
{
    if (m_format == ContactsImport::Format::Csv) {
        // Built afresh from the combo boxes, column by column in ascending order, so each list in
        // the mapping is sorted.
        CsvContacts::Mapping mapping;
        for (int column = 0; column < ColumnCount(); ++column) {
            switch (ColumnUse(column)) {
            case Use::Name:
                mapping.name << column;
                break;
            case Use::Company:
                mapping.fallback << column;
                break;
            case Use::Number:
                mapping.numbers << column;
                break;
            case Use::Ignore:
                break;
            }
        }
        m_contacts = CsvContacts::Contacts(m_table, mapping);
    }
    m_preview->clear();
    int usable = 0;
    int numbers = 0;
    QList<QTreeWidgetItem*> items;
    // A contact is usable only with a non-empty cleaned name and at least one number; usable and
    // numbers count all of them, while only the first kPreviewRows are listed.
    for (const Contact& contact : std::as_const(m_contacts.contacts)) {
        const QString name = ContactText::CleanName(contact.name);
        if (name.isEmpty() || contact.numbers.isEmpty())
            continue;
        ++usable;
        numbers += int(contact.numbers.size());
        if (items.size() < kPreviewRows)
            items << new QTreeWidgetItem({name, ContactText::CleanName(contact.numbers.join(QLatin1String(", "))),
                                          QString::number(contact.line)});
    }
    m_preview->addTopLevelItems(items);
    m_preview->resizeColumnToContents(0);
    // Every read contact that failed the test above, counted for the "will be skipped" sentence.
    const int unusable = int(m_contacts.contacts.size()) - usable;
    // For example, 3 usable contacts holding 5 numbers give "3 contact(s) with 5 number(s) to
    // import.", with %n choosing the plural form.
    QString summary = tr("%n contact(s) with %1 to import.", nullptr, usable).arg(tr("%n number(s)", nullptr, numbers));
    if (unusable > 0)
        summary += QLatin1Char(' ') + tr("%n without a name or a number will be skipped.", nullptr, unusable);
    m_summary->setText(summary);
    QStringList problems;
    for (const ContactProblem& problem : std::as_const(m_contacts.problems))
        problems << tr("Line %1: %2").arg(problem.line).arg(problem.reason);
    // problems may hold fewer entries than problemCount; the remainder is summed in one "and N
    // more" line, e.g. 20 listed out of 35 adds "… and 15 more."
    if (m_contacts.problemCount > m_contacts.problems.size())
        problems << tr("… and %n more.", nullptr, m_contacts.problemCount - int(m_contacts.problems.size()));
    m_problems->setPlainText(problems.join(u'\n'));
    m_problems->setVisible(!problems.isEmpty());
    // Import is offered only when at least one contact would be imported.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(usable > 0);
}
