/*
 * Edits the call action rules in a working copy, m_rules, which Load fills from the rules file and
 * Save checks and writes back whole. List row i always shows m_rules[i]. showRule copies the
 * chosen rule into the fields, and every field change runs takeFields, which copies the fields
 * back into that rule and redraws its row. m_showing suppresses that copy-back while showRule is
 * filling the fields. enableFields enables the fields only when a rule is chosen, and then either
 * the program fields or the address, by the kind shown.
 */
#include "frmCallActions.h"

#include "MorvekError.h"
#include "TextConvert.h"
#include "clsCommonDialog.h"
#include "modFile.h"
#include "modLog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Event = CallActionRule::Event;
using Direction = CallActionRule::Direction;
using Kind = CallActionRule::Kind;

// The label shared by the guarded blocks in Load and chooseProgram.
const QString kGuardName = QStringLiteral("CallActions:Dialog");

// One argument a line; the empty lines at the end are the editor's, not arguments.
QStringList argumentLines(const QString& text)
{
    // Only trailing empty lines are dropped. For example, "a\n\nb\n\n" gives three arguments: a,
    // an empty one, and b. Lines are not trimmed.
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

frmCallActions::frmCallActions(QWidget* parent, const QString& rulesFile)
    : QDialog(parent)
    , m_file(rulesFile.isEmpty() ? CallActionRules::DefaultFile() : rulesFile)
{
    setObjectName(QStringLiteral("frmCallActions"));
    setWindowTitle(tr("Call Actions"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstRules"));
    // About 36 average characters wide. A longer summary is still readable in full in the row's
    // tooltip.
    m_list->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    m_add = new QPushButton(tr("&Add rule"), this);
    m_add->setObjectName(QStringLiteral("cmdAddRule"));
    m_remove = new QPushButton(tr("&Remove rule"), this);
    m_remove->setObjectName(QStringLiteral("cmdRemoveRule"));

    m_event = new QComboBox(this);
    m_event->setObjectName(QStringLiteral("cboEvent"));
    // Each choice carries its enum value as data. showRule finds the item with findData and
    // takeFields casts the data back, so the order of the items is free.
    m_event->addItem(tr("the call is offered (it rings, or is dialled)"), int(Event::Offered));
    m_event->addItem(tr("the call is connected"), int(Event::Connected));
    m_event->addItem(tr("the call ends"), int(Event::Ended));
    m_event->addItem(tr("an incoming call is missed"), int(Event::Missed));
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("cboDirection"));
    m_direction->addItem(tr("incoming and outgoing"), int(Direction::Both));
    m_direction->addItem(tr("incoming"), int(Direction::Incoming));
    m_direction->addItem(tr("outgoing"), int(Direction::Outgoing));
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("txtLine"));
    m_line->setPlaceholderText(tr("every line"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cboKind"));
    m_kind->addItem(tr("Run a program"), int(Kind::Program));
    m_kind->addItem(tr("Open an address"), int(Kind::Url));
    m_program = new QLineEdit(this);
    m_program->setObjectName(QStringLiteral("txtProgram"));
    m_program->setPlaceholderText(tr("/usr/local/bin/call-started"));
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("cmdProgram"));
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(tr("Choose the program"));
    m_browse->setAccessibleName(tr("Browse"));
    m_arguments = new QPlainTextEdit(this);
    m_arguments->setObjectName(QStringLiteral("txtArguments"));
    m_arguments->setTabChangesFocus(true);
    m_arguments->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_arguments->setPlaceholderText(tr("{number}\n{name}"));
    // The height is fixed at five text lines plus 12 pixels, and further arguments scroll.
    m_arguments->setFixedHeight(fontMetrics().lineSpacing() * 5 + 12);
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("txtUrl"));
    m_url->setPlaceholderText(QStringLiteral("https://crm.example.com/search?phone={number}"));

    // Each name from CallActionRules::Placeholders() is shown in braces, the form used in both the
    // arguments and the address.
    QStringList placeholders;
    for (const QString& name : CallActionRules::Placeholders())
        placeholders << QLatin1Char('{') + name + QLatin1Char('}');
    auto* help = new QLabel(
        tr("Placeholders: %1.\nThe program is started directly, without a shell: each line of the arguments is one "
           "argument, whatever the values put into it. In an address every value is percent-encoded.")
            .arg(placeholders.join(QStringLiteral(", "))),
        this);
    help->setObjectName(QStringLiteral("lblPlaceholders"));
    help->setWordWrap(true);
    help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fileNote = new QLabel(this);
    m_fileNote->setObjectName(QStringLiteral("lblFile"));
    m_fileNote->setWordWrap(true);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("lblRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("font-weight: bold"));
    // Stays hidden until Save refuses or fails. Any field edit hides it again through takeFields.
    m_refusal->hide();

    auto* fields = new QFormLayout;
    fields->addRow(tr("&When"), m_event);
    fields->addRow(tr("For &calls"), m_direction);
    fields->addRow(tr("On &line"), m_line);
    fields->addRow(tr("&Action"), m_kind);
    auto* program = new QHBoxLayout;
    program->addWidget(m_program);
    program->addWidget(m_browse);
    auto* programLabel = new QLabel(tr("&Program"), this);
    programLabel->setBuddy(m_program); // a row of a layout has no buddy of its own
    fields->addRow(programLabel, program);
    fields->addRow(tr("Ar&guments\n(one a line)"), m_arguments);
    fields->addRow(tr("A&ddress"), m_url);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_add);
    listButtons->addWidget(m_remove);
    listButtons->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(m_list, 0, 0);
    grid->addLayout(fields, 0, 1);
    grid->addLayout(listButtons, 1, 0);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("cmdSave"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(help);
    layout->addWidget(m_fileNote);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);

    // The Save button does not close the dialog by itself. accept() follows only a Save that wrote
    // the file, so a refused or failed save leaves the dialog open with its reason shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &frmCallActions::addRule);
    connect(m_remove, &QPushButton::clicked, this, &frmCallActions::removeRule);
    connect(m_browse, &QToolButton::clicked, this, &frmCallActions::chooseProgram);
    // Row changes from the user, from addRule or from Load's setCurrentRow all reach showRule
    // here.
    connect(m_list, &QListWidget::currentRowChanged, this, &frmCallActions::showRule);
    // The kind is connected too, so switching it both stores the new kind and re-enables the
    // matching fields.
    for (QComboBox* choice : {m_event, m_direction, m_kind})
        connect(choice, &QComboBox::currentIndexChanged, this, &frmCallActions::takeFields);
    for (QLineEdit* line : {m_line, m_program, m_url})
        connect(line, &QLineEdit::textChanged, this, &frmCallActions::takeFields);
    connect(m_arguments, &QPlainTextEdit::textChanged, this, &frmCallActions::takeFields);
    // With no row chosen yet, every field starts disabled.
    enableFields();
}

frmCallActions::~frmCallActions() = default;

// Load runs before open(), so the window appears already filled. WA_DeleteOnClose deletes it when
// closed.
frmCallActions* frmCallActions::Open(QWidget* parent)
{
    auto* dialog = new frmCallActions(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Load();
    dialog->open();
    return dialog;
}

// A path that is not a regular file, or that is larger than kMostBytes, is reported without being
// read. Otherwise Parse reports either damage, which leaves m_rules empty, or rules with some
// skipped. In each case the note tells the user, and saving would overwrite the file with whatever
// the list holds at that time.
void frmCallActions::Load()
{
    m_rules.clear();
    m_fileNote->clear();
    const QString shownName = QDir::toNativeSeparators(m_file);
    // A missing file is not an error. The list starts empty and the note only names the file.
    if (QFileInfo::exists(m_file)) {
        modLog::Guarded(kGuardName, [&] {
            QString damaged;
            CallActionRules::Reading reading;
            if (!QFileInfo(m_file).isFile())
                damaged = tr("it is no regular file");
            else if (QFileInfo(m_file).size() > CallActionRules::kMostBytes)
                damaged = tr("it is larger than %1 bytes").arg(CallActionRules::kMostBytes);
            else
                reading = CallActionRules::Parse(ReadWholeFile(m_file));
            // A reason from the type or size check takes priority. reading.damaged is consulted
            // only when neither check failed.
            if (damaged.isEmpty())
                damaged = reading.damaged;
            if (!damaged.isEmpty()) {
                m_fileNote->setText(tr("The rules file %1 does not read (%2). Saving replaces it.")
                                        .arg(shownName, TextConvert::printable(damaged)));
                return;
            }
            m_rules = reading.rules;
            if (!reading.skipped.isEmpty())
                m_fileNote->setText(tr("%n rule(s) of the rules file could not be read and are left out; saving "
                                       "drops them.",
                                       nullptr, static_cast<int>(reading.skipped.size())));
        });
    }
    // The note is set here only if nothing above set it, so a damage or skip message is not
    // replaced by the plain file name.
    if (m_fileNote->text().isEmpty())
        m_fileNote->setText(tr("Rules file: %1").arg(shownName));
    m_list->clear();
    // Items are added empty and refresh writes each summary, which keeps row i matched to
    // m_rules[i].
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        m_list->addItem(QString());
        refresh(static_cast<int>(i));
    }
    // showRule is called directly because setCurrentRow does not signal when the row stays the
    // same. For example, an empty file leaves the row at -1.
    m_list->setCurrentRow(m_rules.isEmpty() ? -1 : 0);
    showRule(m_list->currentRow());
}

QString frmCallActions::summary(const CallActionRule& rule) const
{
    QString when;
    switch (rule.event) {
    case Event::Offered:
        when = tr("Offered");
        break;
    case Event::Connected:
        when = tr("Connected");
        break;
    case Event::Ended:
        when = tr("Ended");
        break;
    case Event::Missed:
        when = tr("Missed");
        break;
    }
    if (rule.direction == Direction::Incoming)
        when = tr("%1, incoming").arg(when);
    else if (rule.direction == Direction::Outgoing)
        when = tr("%1, outgoing").arg(when);
    if (!rule.line.isEmpty())
        when = tr("%1, line %2").arg(when, rule.line);
    const QString what = rule.kind == Kind::Program
                             ? tr("run %1").arg(rule.program.isEmpty() ? tr("(no program)") : rule.program)
                             : tr("open %1").arg(rule.url.isEmpty() ? tr("(no address)") : rule.url);
    return tr("%1: %2").arg(when, what);
}

// An invalid row shows a default CallActionRule, which clears the fields when nothing is chosen.
// m_showing is set around the setters because each setter fires takeFields; without it, the first
// setter would write half-filled fields into the current rule.
void frmCallActions::showRule(int row)
{
    const bool valid = row >= 0 && row < m_rules.size();
    const CallActionRule rule = valid ? m_rules[row] : CallActionRule{};
    m_showing = true;
    m_event->setCurrentIndex(m_event->findData(int(rule.event)));
    m_direction->setCurrentIndex(m_direction->findData(int(rule.direction)));
    m_line->setText(rule.line);
    m_kind->setCurrentIndex(m_kind->findData(int(rule.kind)));
    m_program->setText(rule.program);
    m_arguments->setPlainText(rule.arguments.join(u'\n'));
    m_url->setText(rule.url);
    m_showing = false;
    enableFields();
}

// Runs on any field change and copies every field into the current row's rule. The line, program
// and address are trimmed; the arguments are not. It then updates the row text and hides an old
// refusal. enableFields runs first, so a kind change re-enables the right fields even while
// m_showing is set.
void frmCallActions::takeFields()
{
    enableFields();
    const int row = m_list->currentRow();
    if (m_showing || row < 0 || row >= m_rules.size())
        return;
    CallActionRule& rule = m_rules[row];
    rule.event = static_cast<Event>(m_event->currentData().toInt());
    rule.direction = static_cast<Direction>(m_direction->currentData().toInt());
    rule.line = m_line->text().trimmed();
    rule.kind = static_cast<Kind>(m_kind->currentData().toInt());
    // Both are kept while the rule is edited; the file keeps the one its kind uses.
    rule.program = m_program->text().trimmed();
    rule.arguments = argumentLines(m_arguments->toPlainText());
    rule.url = m_url->text().trimmed();
    refresh(row);
    m_refusal->hide();
}

// Does nothing for a row that has no item, so callers add the item first.
void frmCallActions::refresh(int row)
{
    if (QListWidgetItem* item = m_list->item(row)) {
        item->setText(summary(m_rules[row]));
        item->setToolTip(item->text()); // the list is narrower than many a program's path
    }
}

// Reads the kind from the combo box rather than from m_rules, so the result is correct while
// showRule is still filling the fields.
void frmCallActions::enableFields()
{
    const bool chosen = m_list->currentRow() >= 0;
    const bool program = m_kind->currentData().toInt() == int(Kind::Program);
    for (QWidget* field : std::initializer_list<QWidget*>{m_event, m_direction, m_line, m_kind})
        field->setEnabled(chosen);
    for (QWidget* field : std::initializer_list<QWidget*>{m_program, m_browse, m_arguments})
        field->setEnabled(chosen && program);
    m_url->setEnabled(chosen && !program);
    m_remove->setEnabled(chosen);
}

// Appends a default CallActionRule. setCurrentRow then shows it through showRule and focus moves
// to the first field. The rule is not checked until Save.
void frmCallActions::addRule()
{
    m_rules << CallActionRule{};
    m_list->addItem(QString());
    refresh(static_cast<int>(m_rules.size()) - 1);
    m_list->setCurrentRow(static_cast<int>(m_rules.size()) - 1);
    m_event->setFocus();
}

// The rule and its list item are removed at the same index, which keeps the two aligned. showRule
// then shows the row the list made current, or clears the fields if there is none.
void frmCallActions::removeRule()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_rules.size())
        return;
    m_rules.removeAt(row);
    delete m_list->takeItem(row);
    showRule(m_list->currentRow());
}

// Opens the file dialog at the current program text. Only on confirmation does it write the choice
// into m_program, whose textChanged signal stores it in the rule.
void frmCallActions::chooseProgram()
{
    modLog::Guarded(kGuardName, [&] {
        clsCommonDialog dialogs;
        clsCommonDialog::FileRequest request;
        request.Filename = m_program->text();
        request.Filter = tr("All Files (*)|*");
        request.FilterIndex = 1;
        request.DlgTitle = tr("Choose the Program");
        request.FileMustExist = true;
        request.Owner = this;
        if (dialogs.VBGetOpenFileName(request))
            m_program->setText(request.Filename);
    });
}

// Rules are checked in list order, and the first one that fails is selected and its empty field
// focused. The message numbers rules from 1: if the third row is an address rule with no address,
// the window reads "Rule 3 names no address."
bool frmCallActions::Save()
{
    // A rule without what it starts is named, and nothing is written.
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const CallActionRule& rule = m_rules[i];
        const bool program = rule.kind == Kind::Program;
        if (program ? !rule.program.isEmpty() : !rule.url.isEmpty())
            continue;
        m_list->setCurrentRow(static_cast<int>(i));
        m_refusal->setText(program ? tr("Rule %1 names no program.").arg(i + 1)
                                   : tr("Rule %1 names no address.").arg(i + 1));
        m_refusal->show();
        (program ? m_program : m_url)->setFocus();
        return false;
    }
    // The rules are written from a copy, so the edited rules keep both values if a write fails and
    // the dialog stays open. A program rule loses only its address. An address rule is rebuilt
    // with its program and arguments empty.
    QList<CallActionRule> rules = m_rules;
    for (CallActionRule& rule : rules) {
        if (rule.kind == Kind::Program)
            rule.url.clear();
        else
            rule = CallActionRule{rule.event, rule.direction, rule.line, Kind::Url, {}, {}, rule.url};
    }
    // mkpath creates the folder before the first write. A MorvekError from the write is shown in
    // the refusal label and the dialog stays open.
    try {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        CallActionRules::Write(m_file, rules);
    } catch (const MorvekError& error) {
        m_refusal->setText(tr("The rules could not be written: %1").arg(error.description()));
        m_refusal->show();
        return false;
    }
    m_refusal->hide();
    return true;
}
