#pragma once

#include "BlockList.h"

#include <QDialog>
#include <QFileSystemWatcher>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The block list's own small dialog: its entries, a line to add one (the forms explained above
// it) and a button to remove the chosen ones. Every change is written at once; what another
// program writes to the file shows up while it is open. Also the call table's and the history's
// "Block this number" entries, which act on the same file.
class frmBlockList : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBlockList)

public:
    explicit frmBlockList(QWidget* parent = nullptr, const QString& path = BlockList::DefaultFile());
    ~frmBlockList() override;

    // Opens the dialog over the parent without waiting for it (window-modal, gone when closed).
    static frmBlockList* Show(QWidget* parent);

    // Adds the typed entry; false (the reason shown in the dialog) when it is no entry.
    bool AddEntry(const QString& text);
    // Removes the chosen entries.
    void RemoveSelected();
    QStringList EntryTexts() const;
    QString Why() const;

    // A row's menu entry for the caller's number: "Block this number", "Unblock this number",
    // the same for callers without a number, or, disabled, the entry that blocks it already.
    static void PrepareAction(QAction* action, const QString& number);
    // What the entry prepared for the number does: adds it to the list or takes it off.
    static void ToggleNumber(const QString& number);

private:
    void reload();
    void watch();

    BlockList m_list;
    QListWidget* m_entries;
    QLineEdit* m_entry;
    QPushButton* m_add;
    QPushButton* m_remove;
    QLabel* m_why;
    QFileSystemWatcher m_watcher;
};
