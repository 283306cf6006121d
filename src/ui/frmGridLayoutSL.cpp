/*
 * Lets the user save the grid's current layout under a name or load a named layout from the grid's
 * layout file. Open must run before the dialog is shown: it keeps the grid and mode, shows only
 * the combo box for that mode and fills it with the layout names sorted without regard to case. On
 * "&OK", onOk does the save or load through modWindow, then the dialog is accepted whether or not
 * anything was done.
 */
#include "frmGridLayoutSL.h"

#include "modWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {}

frmGridLayoutSL::frmGridLayoutSL(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_saveName(new QComboBox(this))
    , m_loadName(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmGridLayoutSL"));
    setWindowTitle(QStringLiteral("GridLayOut Speichern/Laden"));
    setModal(true);
    m_saveName->setEditable(true);
    // Typed names are not added to the list; the text is read straight from the combo box on OK.
    m_saveName->setInsertPolicy(QComboBox::NoInsert);
    m_saveName->setToolTip(QStringLiteral("Layout auswählen, oder Layoutnamen eingeben"));
    m_saveName->setEditText(QStringLiteral("Speichern"));
    auto* label = new QLabel(QStringLiteral("&Layout:"), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    ok->setToolTip(QStringLiteral("Eingabe beenden"));
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setToolTip(QStringLiteral("Eingabe beenden, ohne Änderung zurück"));
    cancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_saveName, 1);
    row->addWidget(m_loadName, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog is accepted even when onOk did nothing because of an empty name or an error.
    connect(ok, &QPushButton::clicked, this, [this] {
        onOk();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 110);
}

frmGridLayoutSL::~frmGridLayoutSL() = default;

void frmGridLayoutSL::Open(QTableView* grid, Mode mode, const QString& caption)
{
    m_grid = grid;
    m_mode = mode;
    setWindowTitle(!caption.isEmpty() ? caption
                   : mode == Save     ? QStringLiteral("Layout speichern")
                                      : QStringLiteral("Layout laden"));
    QStringList names;
    try {
        // If reading the names throws, the list stays empty.
        names = modWindow::GridLayoutNames(grid);
    } catch (...) {
        // A damaged layout file offers nothing to load; saving replaces it.
    }
    names.sort(Qt::CaseInsensitive);
    QComboBox* shown = mode == Save ? m_saveName : m_loadName;
    (mode == Save ? m_loadName : m_saveName)->hide();
    shown->show();
    shown->clear();
    shown->addItems(names);
    const QString current = modWindow::GridLayoutName(grid);
    if (mode == Save) {
        m_saveName->setEditText(current);
    } else {
        // The current layout is preselected, matched without regard to case; if it is not listed,
        // the first name stays selected.
        const int at = m_loadName->findText(current, Qt::MatchFixedString);
        if (at >= 0)
            m_loadName->setCurrentIndex(at);
    }
}

void frmGridLayoutSL::onOk()
{
    if (!m_grid)
        return;
    try {
        if (m_mode == Load) {
            const QString name = m_loadName->currentText();
            if (name.isEmpty())
                return;
            modWindow::SetGridLayoutName(m_grid, name);
            modWindow::LoadCurrentGridLayout(m_grid);
            return;
        }
        // Surrounding spaces are dropped, so "  Day " is saved as "Day"; a blank name does
        // nothing.
        const QString name = m_saveName->currentText().trimmed();
        if (name.isEmpty())
            return;
        // The old layout of the same name is removed first so that saving replaces it; the grid
        // takes the new name before it is saved.
        modWindow::RemoveGridLayout(m_grid, name);
        modWindow::SetGridLayoutName(m_grid, name);
        modWindow::SaveGridLayout(m_grid);
    } catch (...) {
        // The grid stays as it was.
    }
}
