/*
 * Builds the conflict dialog for one number: a rich-text message with the number, the phone book's
 * name and the file's line and name, an "apply to all" check box and three buttons. Every button
 * goes through Choose, which records the choice and ends the dialog as Accepted. If the window is
 * closed any other way, m_choice keeps its initial Keep, so the caller reads Choice() and
 * ApplyToAll() the same way in every case.
 */
#include "frmContactConflict.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmContactConflict::frmContactConflict(const ContactsImport::Conflict& conflict, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContactConflict"));
    setWindowTitle(tr("Contact Conflict"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // Each text value is HTML-escaped because the label renders rich text, so a name containing <
    // or & shows as typed instead of being parsed as markup.
    text->setText(tr("<p>The number <b>%1</b> is <b>%2</b> in the phone book.</p>"
                     "<p>The file (line %3) names it <b>%4</b>.</p>")
                      .arg(conflict.number.toHtmlEscaped(), conflict.bookName.toHtmlEscaped())
                      .arg(conflict.contact.line)
                      .arg(conflict.contact.name.toHtmlEscaped()));
    layout->addWidget(text);
    m_all = new QCheckBox(tr("&Apply to all further conflicts"), this);
    m_all->setObjectName(QStringLiteral("applyToAll"));
    layout->addWidget(m_all);

    auto* buttons = new QDialogButtonBox(this);
    // The button role only decides where the box places the button. Clicks never use the box's
    // accepted or rejected signals; each button is wired straight to Choose with its own Choice.
    const auto add = [&](const QString& name, const QString& label, const QString& tip, ContactsImport::Choice choice,
                         QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(label, role);
        button->setObjectName(name);
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, [this, choice] { Choose(choice); });
        return button;
    };
    // Keep is the default button, so Enter keeps the phone book's name, the same outcome as
    // closing the window.
    add(QStringLiteral("keep"), tr("&Keep"), tr("The phone book keeps its name for this number"),
        ContactsImport::Choice::Keep, QDialogButtonBox::RejectRole)
        ->setDefault(true);
    add(QStringLiteral("replace"), tr("&Replace"), tr("The file's name replaces the phone book's"),
        ContactsImport::Choice::Replace, QDialogButtonBox::AcceptRole);
    add(QStringLiteral("skip"), tr("&Skip Contact"), tr("Nothing of this contact of the file is imported"),
        ContactsImport::Choice::Skip, QDialogButtonBox::DestructiveRole);
    layout->addWidget(buttons);
}

frmContactConflict::~frmContactConflict() = default;

bool frmContactConflict::ApplyToAll() const
{
    return m_all->isChecked();
}

void frmContactConflict::Choose(ContactsImport::Choice choice)
{
    m_choice = choice;
    // Accepted for every button, Keep included despite its RejectRole; which button was pressed is
    // read from Choice(), not from the dialog's result.
    done(QDialog::Accepted);
}
