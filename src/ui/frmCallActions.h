#pragma once

#include "CallActionRules.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The rules of the call actions: a list of rules and the fields of the one chosen (its event,
// the calls and line it is for, and a program with its arguments or an address), with the
// placeholders that take the call's values. Save writes the rules file whole (a running monitor
// reads it again by itself); a rule that lacks its program or address is named in the window
// and nothing is written. A file that does not read is said in the window: saving replaces it.
class frmCallActions : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCallActions)

public:
    // The rules file given, or the one in the settings folder.
    explicit frmCallActions(QWidget* parent = nullptr, const QString& rulesFile = {});
    ~frmCallActions() override;

    // Makes, loads and shows one (window-modal over parent, deleted when closed).
    static frmCallActions* Open(QWidget* parent);

    // Reads the rules file into the list.
    void Load();
    // Checks the rules and writes the file; true when it was written (the window then closes).
    bool Save();
    QString RulesFile() const { return m_file; }
    const QList<CallActionRule>& Rules() const { return m_rules; }

private:
    void showRule(int row);
    void takeFields();
    void addRule();
    void removeRule();
    void enableFields();
    void chooseProgram();
    QString summary(const CallActionRule& rule) const;
    void refresh(int row);

    QString m_file;
    QList<CallActionRule> m_rules;
    bool m_showing = false;

    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
    QComboBox* m_event;
    QComboBox* m_direction;
    QLineEdit* m_line;
    QComboBox* m_kind;
    QLineEdit* m_program;
    QToolButton* m_browse;
    QPlainTextEdit* m_arguments;
    QLineEdit* m_url;
    QLabel* m_fileNote;
    QLabel* m_refusal;
};
