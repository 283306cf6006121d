/*
 * Builds a modal three-tab dialog that edits a grid's look through a GridStyle working copy,
 * m_style. SetGrid takes a snapshot: it reads the style from the grid, keeps a second copy for
 * cancelling, saves the grid's current layout under the scratch name kScratch and fills the
 * controls. Line mode, alternating rows, dividers, marquee, fonts, colours and column caption and
 * format are written into m_style and pushed to the grid at once by showStyle. The sizing, moving
 * and navigation controls only mark the dialog as edited until apply reads them and takes a fresh
 * snapshot. done applies on accept, restores the snapshot when rejected with unapplied edits, and
 * removes the scratch layout either way.
 */
#include "frmGridLayoutN.h"

#include "clsCommonDialog.h"
#include "modLog.h"
#include "modWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Each radio button's id is its index in captions, so the style's integer fields map straight to
// buttons and back through button(id) and checkedId; for example "Variable" has id 1.
QButtonGroup* options(const QStringList& captions, QBoxLayout* into, QWidget* parent)
{
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i], parent);
        group->addButton(option, i);
        into->addWidget(option);
    }
    return group;
}

} // namespace

frmGridLayoutN::frmGridLayoutN(QWidget* parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmGridLayoutN"));
    setWindowTitle(tr("Layout Settings"));
    setModal(true);

    // General.
    auto* general = new QWidget(m_tabs);
    auto* generalLayout = new QGridLayout(general);
    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(new QLabel(tr("Multiple Lines "), general));
    // The ids 0 to 2 are what fill and apply exchange with m_style.multipleLines.
    m_lines = options({tr("No"), tr("Variable"), tr("Fixed")}, linesRow, general);
    linesRow->addStretch();
    generalLayout->addLayout(linesRow, 0, 0, 1, 2);
    m_alternating = new QCheckBox(tr("Alternating row colors"), general);
    m_columnSizing = new QCheckBox(tr("Allow colums sizing"), general);
    m_rowSizing = new QCheckBox(tr("Allow row sizing"), general);
    m_columnMoving = new QCheckBox(tr("Allow column movement"), general);
    auto* checks = new QVBoxLayout;
    for (QCheckBox* check : {m_alternating, m_columnSizing, m_rowSizing, m_columnMoving})
        checks->addWidget(check);
    generalLayout->addLayout(checks, 1, 0);
    auto* lists = new QFormLayout;
    m_dividers = new QComboBox(general);
    // The index of the chosen entry is stored as m_style.rowDivider, so the order of these entries
    // is the meaning of the stored numbers; the same holds for the marquee list below.
    m_dividers->addItems({tr("No dividers"), tr("Black line"), tr("Dark gray line"), tr("Raised"), tr("Inset"),
                          tr("Forecolor"), tr("Light gray line")});
    lists->addRow(tr("Row divider style"), m_dividers);
    m_marquee = new QComboBox(general);
    m_marquee->addItems({tr("Dotted cell border"), tr("Solid cell border"), tr("Highlight cell"), tr("Highlight row"),
                         tr("Highlight row, raise cell"), tr("No marquee"), tr("Floating Editor"),
                         tr("Dotted row border")});
    lists->addRow(tr("Marquee style"), m_marquee);
    auto* font = new QPushButton(tr("Font"), general);
    // The object name lets Button find this one, since its caption "Font" is also the caption of
    // the column font button.
    font->setObjectName(QStringLiteral("generalFont"));
    lists->addRow(font);
    generalLayout->addLayout(lists, 1, 1);
    auto* colors = new QGroupBox(tr("[Colors]"), general);
    auto* colorGrid = new QGridLayout(colors);
    // The buttons are named by their English captions in every language.
    const char* const colorCaptions[] = {
        QT_TR_NOOP("Background"),           QT_TR_NOOP("Foreground"),        QT_TR_NOOP("Selection Background"),
        QT_TR_NOOP("Selection Foreground"), QT_TR_NOOP("Even Rows Backgr."), QT_TR_NOOP("Even Rows Foregr."),
        QT_TR_NOOP("Odd Rows Backgr."),     QT_TR_NOOP("Odd Rows Foregr."),  QT_TR_NOOP("Missed Calls Foregr.")};
    for (int i = 0; i < int(std::size(colorCaptions)); ++i) {
        auto* button = new QPushButton(tr(colorCaptions[i]), colors);
        // The object name is the untranslated caption, so Button and colorButton below find it in
        // any language; buttons go two to a row, so index 4, "Even Rows Backgr.", lands in row 2,
        // column 0.
        button->setObjectName(QString::fromLatin1(colorCaptions[i]));
        colorGrid->addWidget(button, i / 2, i % 2);
    }
    generalLayout->addWidget(colors, 2, 0, 1, 2);
    m_tabs->addTab(general, tr("&General"));

    // Columns.
    auto* columnsTab = new QWidget(m_tabs);
    auto* columnsLayout = new QHBoxLayout(columnsTab);
    m_columns = new QListWidget(columnsTab);
    columnsLayout->addWidget(m_columns, 1);
    auto* columnEdits = new QFormLayout;
    m_caption = new QLineEdit(columnsTab);
    m_format = new QLineEdit(columnsTab);
    columnEdits->addRow(tr("Caption"), m_caption);
    columnEdits->addRow(tr("Format"), m_format);
    for (const char* caption : {QT_TR_NOOP("Font"), QT_TR_NOOP("Backcolor"), QT_TR_NOOP("Forecolor")}) {
        auto* button = new QPushButton(tr(caption), columnsTab);
        // Gives the names "columnFont", "columnBackcolor" and "columnForecolor" that the findChild
        // calls below look up.
        button->setObjectName(QStringLiteral("column") + QString::fromLatin1(caption));
        columnEdits->addRow(button);
    }
    columnsLayout->addLayout(columnEdits, 1);
    m_tabs->addTab(columnsTab, tr("&Columns"));

    // Navigation.
    auto* navigation = new QWidget(m_tabs);
    auto* navigationLayout = new QHBoxLayout(navigation);
    auto* tabKey = new QGroupBox(tr("[Tab key]"), navigation);
    auto* tabKeyLayout = new QVBoxLayout(tabKey);
    m_tabKey =
        options({tr("Control Navigation"), tr("Column Navigation"), tr("Grid Navigation")}, tabKeyLayout, tabKey);
    auto* selection = new QGroupBox(tr("[Multiline selection]"), navigation);
    auto* selectionLayout = new QVBoxLayout(selection);
    m_multiSelect = options({tr("None"), tr("Mouse only"), tr("Keyboard and mouse")}, selectionLayout, selection);
    navigationLayout->addWidget(tabKey);
    navigationLayout->addWidget(selection);
    m_tabs->addTab(navigation, tr("&Navigation"));

    const modWindow::DialogButtons buttons =
        modWindow::AddDialogButtons(this, QString::fromUtf8(QT_TRANSLATE_NOOP("modWindow", "&Apply")));
    QPushButton* ok = buttons.ok;
    // m_apply is disabled by snapshot and enabled again by edited.
    m_apply = buttons.store;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons.row);

    // Immediate edits.
    connect(m_lines, &QButtonGroup::idClicked, this, [this](int id) {
        m_style.multipleLines = id;
        showStyle();
        edited();
    });
    // Besides the style, alternating rows switch which colour buttons can be used.
    connect(m_alternating, &QCheckBox::clicked, this, [this](bool on) {
        m_style.alternatingRows = on;
        showStyle();
        enableColorButtons();
        edited();
    });
    // These three only mark an edit; their values reach the style in apply.
    for (QCheckBox* deferred : {m_columnSizing, m_rowSizing, m_columnMoving})
        connect(deferred, &QCheckBox::clicked, this, &frmGridLayoutN::edited);
    // activated fires on a user's choice only, not on the setCurrentIndex calls in fill.
    connect(m_dividers, &QComboBox::activated, this, [this](int index) {
        m_style.rowDivider = index;
        showStyle();
        edited();
    });
    connect(m_marquee, &QComboBox::activated, this, [this](int index) {
        m_style.marquee = index;
        showStyle();
        edited();
    });
    connect(font, &QPushButton::clicked, this, &frmGridLayoutN::chooseFont);
    // The pointer to the GridStyle member lets one chooseColor serve all nine colour buttons.
    const auto colorButton = [this](const QString& caption, QColor GridStyle::*member) {
        connect(Button(caption), &QPushButton::clicked, this, [this, member] { chooseColor(member); });
    };
    colorButton(QStringLiteral("Background"), &GridStyle::back);
    colorButton(QStringLiteral("Foreground"), &GridStyle::fore);
    colorButton(QStringLiteral("Selection Background"), &GridStyle::selectionBack);
    colorButton(QStringLiteral("Selection Foreground"), &GridStyle::selectionFore);
    colorButton(QStringLiteral("Even Rows Backgr."), &GridStyle::evenBack);
    colorButton(QStringLiteral("Even Rows Foregr."), &GridStyle::evenFore);
    colorButton(QStringLiteral("Odd Rows Backgr."), &GridStyle::oddBack);
    colorButton(QStringLiteral("Odd Rows Foregr."), &GridStyle::oddFore);
    colorButton(QStringLiteral("Missed Calls Foregr."), &GridStyle::missedFore);
    connect(findChild<QPushButton*>(QStringLiteral("columnFont")), &QPushButton::clicked, this,
            &frmGridLayoutN::chooseColumnFont);
    connect(findChild<QPushButton*>(QStringLiteral("columnBackcolor")), &QPushButton::clicked, this,
            [this] { chooseColumnColor(true); });
    connect(findChild<QPushButton*>(QStringLiteral("columnForecolor")), &QPushButton::clicked, this,
            [this] { chooseColumnColor(false); });
    connect(m_columns, &QListWidget::currentRowChanged, this, [this] {
        modLog::Guarded(QStringLiteral("GridLayout:lstCols:Click"), [this] {
            const int column = selectedColumn();
            const QSignalBlocker captionQuiet(m_caption);
            const QSignalBlocker formatQuiet(m_format);
            // The caption comes from the model's header, the format from the style; with no
            // current row (-1) both boxes are cleared.
            m_caption->setText(column < 0 ? QString() : m_grid->model()->headerData(column, Qt::Horizontal).toString());
            m_format->setText(column < 0 ? QString() : m_style.columns.value(column).format);
        });
    });
    connect(m_caption, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The new caption goes into the column's style entry and into the list entry's text;
        // returning true makes edit push the style to the grid.
        editColumn(QStringLiteral("frmGridLayoutN:txCaption:Change"), [&](GridStyle::Column& column) {
            column.caption = text;
            m_columns->currentItem()->setText(text);
            return true;
        });
    });
    connect(m_format, &QLineEdit::textEdited, this, [this](const QString& text) {
        editColumn(QStringLiteral("frmGridLayoutN:txFormat:Change"), [&](GridStyle::Column& column) {
            column.format = text;
            return true;
        });
    });
    connect(m_tabKey, &QButtonGroup::idClicked, this, &frmGridLayoutN::edited);
    connect(m_multiSelect, &QButtonGroup::idClicked, this, &frmGridLayoutN::edited);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this, ok] {
        apply();
        ok->setFocus();
    });
    resize(560, 420);
}

frmGridLayoutN::~frmGridLayoutN() = default;

QPushButton* frmGridLayoutN::Button(const QString& caption) const
{
    return findChild<QPushButton*>(caption);
}

// A check box matches if its text equals the caption as given or its translation, so callers can
// pass the English caption; the first match wins and null is returned when none matches.
QCheckBox* frmGridLayoutN::Check(const QString& caption) const
{
    for (QCheckBox* check : findChildren<QCheckBox*>()) {
        if (check->text() == caption || check->text() == tr(caption.toUtf8().constData()))
            return check;
    }
    return nullptr;
}

// Must come before the dialog is used: fill reads the grid's model and the other methods work on
// the style read here.
void frmGridLayoutN::SetGrid(QTableView* grid)
{
    m_grid = grid;
    m_tabs->setCurrentIndex(0);
    snapshot();
}

int frmGridLayoutN::selectedColumn() const
{
    const QListWidgetItem* item = m_columns->currentItem();
    // UserRole holds the model column number set by fill; -1 means no row is current.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void frmGridLayoutN::snapshot()
{
    if (!m_grid)
        return;
    // Both copies start equal; m_style takes the edits and m_snapshot is what a cancel brings
    // back.
    m_style = GridStyle::Of(m_grid);
    m_snapshot = m_style;
    m_layoutName = modWindow::GridLayoutName(m_grid);
    // The scratch copy in the layout file; a grid without a layout file has none.
    try {
        // The old scratch copy is removed before the layout is saved again under the scratch name,
        // so it always holds the state of this snapshot.
        modWindow::RemoveGridLayout(m_grid, kScratch);
        modWindow::SetGridLayoutName(m_grid, kScratch);
        modWindow::SaveGridLayout(m_grid);
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("frmGridLayoutN:Load"));
    }
    // Outside the try, so the grid gets its real layout name back even when saving failed.
    modWindow::SetGridLayoutName(m_grid, m_layoutName);
    fill();
    m_unapplied = false;
    m_apply->setEnabled(false);
}

void frmGridLayoutN::fill()
{
    m_filling = true;
    m_lines->button(m_style.multipleLines)->setChecked(true);
    m_alternating->setChecked(m_style.alternatingRows);
    m_columnSizing->setChecked(m_style.columnSizing);
    m_rowSizing->setChecked(m_style.rowSizing);
    m_columnMoving->setChecked(m_style.columnMoving);
    m_dividers->setCurrentIndex(m_style.rowDivider);
    m_marquee->setCurrentIndex(m_style.marquee);
    m_tabKey->button(m_style.tabAction)->setChecked(true);
    m_multiSelect->button(m_style.multiSelect)->setChecked(true);
    // The list is rebuilt from the header captions on each snapshot; item n carries model column n
    // in UserRole.
    m_columns->clear();
    for (int column = 0; column < m_grid->model()->columnCount(); ++column) {
        auto* item = new QListWidgetItem(m_grid->model()->headerData(column, Qt::Horizontal).toString(), m_columns);
        item->setData(Qt::UserRole, column);
    }
    // Making row 0 current fires currentRowChanged, which fills the caption and format boxes.
    if (m_columns->count() > 0)
        m_columns->setCurrentRow(0);
    enableColorButtons();
    m_filling = false;
}

// With alternating rows the four even and odd row buttons are enabled and Background and
// Foreground disabled, otherwise the reverse; the selection and missed-calls buttons stay as they
// are.
void frmGridLayoutN::enableColorButtons()
{
    const bool alternating = m_style.alternatingRows;
    for (const QString& caption : {QStringLiteral("Even Rows Backgr."), QStringLiteral("Even Rows Foregr."),
                                   QStringLiteral("Odd Rows Backgr."), QStringLiteral("Odd Rows Foregr.")})
        Button(caption)->setEnabled(alternating);
    Button(QStringLiteral("Background"))->setEnabled(!alternating);
    Button(QStringLiteral("Foreground"))->setEnabled(!alternating);
}

void frmGridLayoutN::edited()
{
    // Control updates made while fill runs are not counted as edits.
    if (m_filling)
        return;
    m_unapplied = true;
    m_apply->setEnabled(true);
}

void frmGridLayoutN::showStyle()
{
    if (m_grid)
        GridStyle::Apply(m_grid, m_style);
}

// Reads the deferred controls into the style and shows it; a failure is logged quietly and the
// snapshot is still taken, so the style is then read back from what the grid holds and becomes the
// new point a cancel returns to.
void frmGridLayoutN::apply()
{
    try {
        m_style.multipleLines = m_lines->checkedId();
        m_style.alternatingRows = m_alternating->isChecked();
        m_style.columnSizing = m_columnSizing->isChecked();
        m_style.rowSizing = m_rowSizing->isChecked();
        m_style.columnMoving = m_columnMoving->isChecked();
        m_style.tabAction = m_tabKey->checkedId();
        m_style.multiSelect = m_multiSelect->checkedId();
        showStyle();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("frmGridLayoutN:Change"));
    }
    snapshot();
}

void frmGridLayoutN::done(int result)
{
    // OK applies; Cancel, Esc and the close box bring the grid back to the last snapshot.
    if (result == QDialog::Accepted)
        apply();
    else if (m_grid && m_unapplied)
        GridStyle::Apply(m_grid, m_snapshot);
    // Cleared before QDialog::done so a later call finds nothing to restore.
    m_unapplied = false;
    if (m_grid) {
        try {
            // The scratch layout is removed whether the dialog was accepted or not.
            modWindow::RemoveGridLayout(m_grid, kScratch);
        } catch (...) {
            modLog::LogQuietly(QStringLiteral("frmGridLayoutN:Unload"));
        }
    }
    QDialog::done(result);
}

// The whole change runs guarded under errorName; the style is pushed to the grid only when change
// returns true.
void frmGridLayoutN::edit(const QString& errorName, const std::function<bool()>& change)
{
    // A dialog that was cancelled still counts as an edit.
    modLog::Guarded(errorName, [&] {
        if (change())
            showStyle();
        edited();
    });
}

// With no current column nothing happens, not even an edit mark; the entry is picked by model
// column number.
void frmGridLayoutN::editColumn(const QString& errorName, const std::function<bool(GridStyle::Column&)>& change)
{
    const int column = selectedColumn();
    if (column >= 0)
        edit(errorName, [&] { return change(m_style.columns[column]); });
}

void frmGridLayoutN::chooseColor(QColor GridStyle::*member)
{
    edit(QStringLiteral("GridLayOut"), [&] {
        // Unset, a colour starts from what the grid shows for it now.
        const QPalette::ColorRole shown =
            member == &GridStyle::selectionBack   ? QPalette::Highlight
            : member == &GridStyle::selectionFore ? QPalette::HighlightedText
            : member == &GridStyle::fore || member == &GridStyle::evenFore || member == &GridStyle::oddFore
                ? QPalette::Text
                : QPalette::Base;
        const QColor unset =
            member == &GridStyle::missedFore ? GridStyle::MissedDefault() : m_grid->palette().color(shown);
        QColor color = (m_style.*member).isValid() ? m_style.*member : unset;
        if (!clsCommonDialog().VBChooseColor(color, true, false, false, this))
            return false;
        m_style.*member = color;
        if (member == &GridStyle::back || member == &GridStyle::fore) {
            // The grid and every column take it.
            for (auto& column : m_style.columns)
                (member == &GridStyle::back ? column.back : column.fore) = QColor();
        }
        return true;
    });
}

void frmGridLayoutN::chooseFont()
{
    edit(QStringLiteral("GridLayOut"), [&] {
        QFont font = m_style.font;
        // A cancelled font dialog leaves the style as it was.
        if (!clsCommonDialog().VBChooseFont(font, this))
            return false;
        m_style.font = font;
        for (auto& column : m_style.columns)
            column.hasFont = false; // every column takes the grid's font
        return true;
    });
}

void frmGridLayoutN::chooseColumnFont()
{
    editColumn(QStringLiteral("frmGridLayoutN:SetColsFonts"), [&](GridStyle::Column& entry) {
        // A column without its own font starts from the grid's font; hasFont marks that the column
        // now has one.
        QFont font = entry.hasFont ? entry.font : m_style.font;
        if (!clsCommonDialog().VBChooseFont(font, this))
            return false;
        entry.font = font;
        entry.hasFont = true;
        return true;
    });
}

void frmGridLayoutN::chooseColumnColor(bool back)
{
    editColumn(back ? QStringLiteral("frmGridLayoutN:SetColsBackColor")
                    : QStringLiteral("frmGridLayoutN:SetColsForeColor"),
               [&](GridStyle::Column& entry) {
                   QColor color = back ? entry.back : entry.fore;
                   // An unset column colour starts from the grid palette, Base for the background
                   // and Text for the foreground.
                   if (!color.isValid())
                       color = m_grid->palette().color(back ? QPalette::Base : QPalette::Text);
                   if (!clsCommonDialog().VBChooseColor(color, true, false, false, this))
                       return false;
                   (back ? entry.back : entry.fore) = color;
                   return true;
               });
}
