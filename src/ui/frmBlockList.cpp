/*
 * Runs the block list dialog and the static helpers that the call table's and the history's row
 * menus use to block a caller. The dialog holds a BlockList for its file and a QListWidget that
 * mirrors it. Every add or remove goes to m_list first, and then reload rebuilds the widget from
 * m_list.Entries(). reload also re-arms a QFileSystemWatcher on the file and its folder, so a
 * change written by another program triggers a further reload. PrepareAction and ToggleNumber
 * build a fresh default BlockList on each call, so they follow the file at that moment and not an
 * open dialog.
 */
#include "frmBlockList.h"

#include "KnownTexts.h"
#include "modLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The block list gives its reasons in English, as its log lines keep them; the dialog shows them
// in the user's language.
QString shownReason(const QString& why)
{
    // The four English reasons are passed as keys together with why, under the "BlockList"
    // context. QT_TRANSLATE_NOOP only marks them for the translation tools and leaves them English
    // here, so any lookup happens inside KnownTexts::Translated.
    return KnownTexts::Translated("BlockList",
                                  {QT_TRANSLATE_NOOP("BlockList", "there is no number"),
                                   QT_TRANSLATE_NOOP("BlockList", "the entry is %1 characters long"),
                                   QT_TRANSLATE_NOOP("BlockList", "a prefix needs at least one digit before the *"),
                                   QT_TRANSLATE_NOOP("BlockList", "\"%1\" stands for no number: write \"anonymous\"")},
                                  why);
}

} // namespace

// Members initialise in declaration order and m_list is declared first, so the list exists before
// the widgets and before the reload at the end of the body reads it.
frmBlockList::frmBlockList(QWidget* parent, const QString& path)
    : QDialog(parent)
    , m_list(path)
    , m_entries(new QListWidget(this))
    , m_entry(new QLineEdit(this))
    , m_add(new QPushButton(tr("&Add"), this))
    , m_remove(new QPushButton(tr("&Remove"), this))
    , m_why(new QLabel(this))
{
    setObjectName(QStringLiteral("frmBlockList"));
    setWindowTitle(tr("Block list"));
    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(tr("Calls from these numbers are rejected where the line can do it, and otherwise ring "
                               "without a pop-up or a notification. An entry is one of:\n"
                               "•  a number, with or without spaces and dashes: 030 1234567\n"
                               "•  a prefix ending in *: 0900* takes every number that begins so\n"
                               "•  anonymous: callers who withhold their number\n"
                               "A number beginning with 00 and the same with + are one; the national and the "
                               "international form of a number are two entries."),
                            this);
    help->setObjectName(QStringLiteral("lblBlockListHelp"));
    help->setWordWrap(true);
    layout->addWidget(help);
    m_entries->setObjectName(QStringLiteral("lstBlockList"));
    m_entries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_entries, 1);
    auto* row = new QGridLayout;
    m_entry->setObjectName(QStringLiteral("txtBlockEntry"));
    m_entry->setPlaceholderText(tr("0900*, 030 1234567 or anonymous"));
    // The line refuses text longer than kMaxEntryLength while typing. AddEntry called from code
    // can still pass a longer text, and m_list.Add then judges it.
    m_entry->setMaxLength(int(BlockList::kMaxEntryLength));
    m_add->setObjectName(QStringLiteral("cmdAddEntry"));
    m_remove->setObjectName(QStringLiteral("cmdRemoveEntry"));
    row->addWidget(m_entry, 0, 0);
    row->addWidget(m_add, 0, 1);
    row->addWidget(m_remove, 0, 2);
    layout->addLayout(row);
    m_why->setObjectName(QStringLiteral("lblBlockListWhy"));
    m_why->setWordWrap(true);
    layout->addWidget(m_why);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Both buttons start disabled. The two lambdas below keep Add tied to non-blank text and
    // Remove tied to a non-empty selection.
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    connect(m_entry, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!text.trimmed().isEmpty()); });
    // Enter calls AddEntry even while Add is disabled, so blank text also reaches m_list.Add, and
    // whatever that returns is shown in m_why.
    connect(m_entry, &QLineEdit::returnPressed, this, [this] { AddEntry(m_entry->text()); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddEntry(m_entry->text()); });
    connect(m_remove, &QPushButton::clicked, this, &frmBlockList::RemoveSelected);
    connect(m_entries, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_entries->selectedItems().isEmpty()); });
    // The file is replaced whole on every save: the folder says when it came back.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &frmBlockList::reload);
    // The folder signal also fires for other files added to or removed from the same folder, and
    // each one costs a full reload.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &frmBlockList::reload);
    // Fills the list and starts watching before the dialog is first shown.
    reload();
    resize(460, 420);
}

frmBlockList::~frmBlockList() = default;

// open() makes the dialog window-modal and returns at once. WA_DeleteOnClose frees it on close, so
// the returned pointer is valid only until then.
frmBlockList* frmBlockList::Show(QWidget* parent)
{
    auto* dialog = new frmBlockList(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Adds the folder and the file only when each one exists and is not watched yet. That lets it run
// after every reload without duplicating paths. A file that appears later is picked up through the
// folder signal and the reload that follows.
void frmBlockList::watch()
{
    const QString folder = QFileInfo(m_list.Path()).absolutePath();
    if (QDir(folder).exists() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    if (QFileInfo::exists(m_list.Path()) && !m_watcher.files().contains(m_list.Path()))
        m_watcher.addPath(m_list.Path());
}

// Rebuilds every item from m_list.Entries() and keeps the selection by text. For example, if 0900*
// and anonymous are selected when another entry is added, both are selected again afterwards.
// Anonymous entries show kAnonymous, so RemoveSelected passes that same word to Remove.
void frmBlockList::reload()
{
    modLog::Guarded(QStringLiteral("BlockList:Reload"), [this] {
        // The selection is taken before clear(), because clear() drops the items together with
        // their selection.
        const QStringList chosen = [this] {
            QStringList texts;
            for (const QListWidgetItem* item : m_entries->selectedItems())
                texts << item->text();
            return texts;
        }();
        m_entries->clear();
        for (const BlockList::Entry& entry : m_list.Entries()) {
            auto* item = new QListWidgetItem(
                entry.kind == BlockList::Kind::Anonymous ? BlockList::kAnonymous : entry.text, m_entries);
            if (entry.kind == BlockList::Kind::Anonymous)
                item->setToolTip(tr("Callers who withhold their number"));
            else if (entry.kind == BlockList::Kind::Prefix)
                item->setToolTip(tr("Every number that begins with %1").arg(entry.key));
            // Only the shown text is compared, so items with equal text are all reselected.
            item->setSelected(chosen.contains(item->text()));
        }
        watch();
    });
}

// added becomes true only after m_list.Add accepted the text. On refusal the typed text stays in
// the line for correction and the reason goes to m_why. On success the line and the reason are
// cleared and the list is rebuilt.
bool frmBlockList::AddEntry(const QString& text)
{
    bool added = false;
    modLog::Guarded(QStringLiteral("BlockList:Add"), [&] {
        QString why;
        if (!m_list.Add(text, &why)) {
            m_why->setText(tr("Not added: %1").arg(shownReason(why)));
            return;
        }
        added = true;
        m_why->clear();
        m_entry->clear();
        reload();
    });
    return added;
}

// Each selected item's shown text is passed to m_list.Remove, and one reload then redraws the
// list. The selection is read before that reload, so the loop works on the items as they were.
void frmBlockList::RemoveSelected()
{
    modLog::Guarded(QStringLiteral("BlockList:Remove"), [this] {
        for (const QListWidgetItem* item : m_entries->selectedItems())
            m_list.Remove(item->text());
        m_why->clear();
        reload();
    });
}

// Returns the shown texts in list order, with anonymous entries as kAnonymous.
QStringList frmBlockList::EntryTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_entries->count(); ++i)
        texts << m_entries->item(i)->text();
    return texts;
}

// Returns the last refusal text. It is empty after a successful add or after any removal.
QString frmBlockList::Why() const
{
    return m_why->text();
}

// The action's data tells the caller which way ToggleNumber will go. It is "unblock" whenever an
// entry matches, including the disabled case where a prefix matches.
void frmBlockList::PrepareAction(QAction* action, const QString& number)
{
    action->setEnabled(true);
    const bool anonymous = BlockList::IsAnonymous(number);
    std::optional<BlockList::Entry> entry;
    // A fresh BlockList is read here, so the menu reflects the default file now and not any dialog
    // that is open.
    modLog::Quietly(QStringLiteral("BlockList:Match"), [&] { entry = BlockList().Match(number); });
    if (!entry) {
        action->setText(anonymous ? tr("&Block callers without a number") : tr("&Block this number"));
    } else if (entry->kind == BlockList::Kind::Prefix) {
        // Only the list's dialog takes a prefix off: it blocks more than this number.
        action->setText(tr("Blocked by “%1”").arg(entry->text));
        action->setEnabled(false);
    } else {
        action->setText(anonymous ? tr("Un&block callers without a number") : tr("Un&block this number"));
    }
    action->setData(entry ? QStringLiteral("unblock") : QStringLiteral("block"));
}

void frmBlockList::ToggleNumber(const QString& number)
{
    modLog::Guarded(QStringLiteral("BlockList:Toggle"), [&] {
        BlockList list;
        // For an anonymous caller the entry is the word kAnonymous, so blocking and unblocking
        // both act on that single entry.
        const QString entry = BlockList::IsAnonymous(number) ? BlockList::kAnonymous : number;
        // The direction is chosen from the file's state at the time of the call, not from the text
        // the menu showed earlier.
        if (list.Match(number))
            list.Remove(entry);
        else
            list.Add(entry);
    });
}
