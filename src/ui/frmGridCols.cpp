/*
 * Lets the user choose and order a table's columns. The left list holds the hidden columns and the
 * right list the shown ones in display order; each entry carries its logical column index in
 * Qt::UserRole. Buttons and F3 to F6 move marked entries between the lists or up and down. An
 * event filter on the dialog and all its children catches these keys and notes whether Ctrl was
 * held during a mouse press on a move button, which means "all entries". The table itself is
 * untouched until Store hides, shows and reorders its header sections; OK stores only when
 * something changed.
 */
#include "frmGridCols.h"

#include "modLog.h"
#include "modWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Dravik");
const QString kMarkFirst = QStringLiteral("Bitte erst einen Eintrag markieren!");
const QString kNothingToMove = QStringLiteral("Es sind keine Einträge vorhanden, die verschoben werden können!");

// Every refusal is shown as a critical message box through modLog with the dialog's fixed title.
void refuse(const QString& text)
{
    modLog::LogMsgBox(text, vbCritical, kTitle);
}

QListWidget* list(QWidget* parent)
{
    auto* widget = new QListWidget(parent);
    // MultiSelection: a click toggles one entry without clearing the others, so several entries
    // can be marked for one move.
    widget->setSelectionMode(QAbstractItemView::MultiSelection);
    return widget;
}

QPushButton* moveButton(const QString& key, QStyle::StandardPixmap picture, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(parent->style()->standardIcon(picture), key, parent);
    button->setToolTip(tip);
    // Not auto-default, so Enter goes to the dialog's default button and not to whichever move
    // button last had focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmGridCols::frmGridCols(QWidget* parent)
    // No close box, no minimise or maximise button, no taskbar entry.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_available(list(this))
    , m_shown(list(this))
{
    setObjectName(QStringLiteral("frmGridCols"));
    setWindowTitle(tr("Column Order"));
    setModal(true);
    m_toShown = moveButton(QStringLiteral("F3"), QStyle::SP_ArrowRight,
                           QStringLiteral("Ausgewählte Datenfelder übernehmen. Zusammen mit <Strg> werden *alle* "
                                          "Felder angezeigt"),
                           this);
    m_toAvailable = moveButton(QStringLiteral("F4"), QStyle::SP_ArrowLeft,
                               QStringLiteral("Ausgewählte Datenfelder nicht mehr anzeigen (Mit <Ctrl> werden *alle* "
                                              "Werte ausgeblendet"),
                               this);
    m_up = moveButton(QStringLiteral("F5"), QStyle::SP_ArrowUp,
                      QStringLiteral("Markierte Elemente nach oben verschieben"), this);
    m_down = moveButton(QStringLiteral("F6"), QStyle::SP_ArrowDown,
                        QStringLiteral("Markierte Elemente nach unten verschieben"), this);
    const modWindow::DialogButtons buttons =
        modWindow::AddDialogButtons(this, QString::fromUtf8(QT_TRANSLATE_NOOP("modWindow", "&Save")));
    m_ok = buttons.ok;
    m_save = buttons.store;
    // Each move button's object name is its key text, F3 to F6.
    for (QPushButton* button : {m_toShown, m_toAvailable, m_up, m_down})
        button->setObjectName(button->text());

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Available"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Shown"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_toShown);
    middle->addWidget(m_toAvailable);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_shown, 1, 2);
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_up);
    right->addWidget(m_down);
    right->addStretch();
    grid->addLayout(right, 1, 3);
    grid->addLayout(buttons.row, 2, 0, 1, 4);

    // exchange reads the Ctrl flag the event filter set on mouse press and clears it, so a later
    // plain click moves only the marked entries.
    connect(m_toShown, &QPushButton::clicked, this, [this] { MoveToShown(std::exchange(m_allToShown, false)); });
    connect(m_toAvailable, &QPushButton::clicked, this,
            [this] { MoveToAvailable(std::exchange(m_allToAvailable, false)); });
    connect(m_up, &QPushButton::clicked, this, &frmGridCols::MoveUp);
    connect(m_down, &QPushButton::clicked, this, &frmGridCols::MoveDown);
    // OK stores only when there are unsaved moves. Save stores at once and keeps the dialog open,
    // then passes focus to OK.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_dirty)
            Store();
        accept();
    });
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        Store();
        m_ok->setFocus();
    });
    // The dialog sees every key first, and a press on F3 or F4 tells whether Ctrl was held.
    installEventFilter(this);
    // Filters every child that exists at this point, so the keys reach the filter whichever widget
    // has focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    resize(560, 360);
}

frmGridCols::~frmGridCols() = default;

void frmGridCols::SetGrid(QTableView* grid)
{
    m_grid = grid;
    m_available->clear();
    m_shown->clear();
    if (!grid || !grid->model())
        return;
    const QHeaderView* header = grid->horizontalHeader();
    const auto entry = [&](int column) {
        // Example: logical column 4 with header "Name" becomes "005) Name", numbered from 1 and
        // padded to three digits.
        auto* item = new QListWidgetItem(QStringLiteral("%1) ").arg(column + 1, 3, 10, QLatin1Char('0')) +
                                         grid->model()->headerData(column, Qt::Horizontal).toString());
        item->setData(Qt::UserRole, column);
        return item;
    };
    // Available in the columns' own order, Shown in the order the grid shows them.
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            m_available->addItem(entry(column));
    }
    for (int visual = 0; visual < header->count(); ++visual) {
        // logicalIndex turns each visual position into its column, so Shown lists the columns in
        // the order the user currently sees them.
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            m_shown->addItem(entry(column));
    }
    // Lists freshly read from the grid have nothing to save, so Save starts disabled.
    setDirty(false);
}

void frmGridCols::setDirty(bool dirty)
{
    m_dirty = dirty;
    m_save->setEnabled(dirty);
}

void frmGridCols::move(QListWidget* from, QListWidget* to, bool& allMark, const QString& emptyText)
{
    // With the all flag, every entry is marked first, so Ctrl+F3 or Ctrl+F4 moves the whole list.
    if (std::exchange(allMark, false)) {
        for (int row = 0; row < from->count(); ++row)
            from->item(row)->setSelected(true);
    }
    if (from->count() == 0) {
        refuse(emptyText);
        return;
    }
    // Marked items are collected before any are taken, because takeItem shifts the rows that
    // follow it.
    QList<QListWidgetItem*> marked;
    for (int row = 0; row < from->count(); ++row) {
        if (from->item(row)->isSelected())
            marked << from->item(row);
    }
    if (marked.isEmpty()) {
        refuse(kMarkFirst);
        return;
    }
    setDirty(true);
    // Marked entries keep their relative order and are appended to the end of the target list,
    // with their marks cleared.
    for (QListWidgetItem* item : marked) {
        QListWidgetItem* taken = from->takeItem(from->row(item));
        taken->setSelected(false);
        to->addItem(taken);
        taken->setSelected(false);
    }
}

void frmGridCols::MoveToShown(bool all)
{
    // move takes the flag by reference and resets it, so a local copy is passed.
    bool mark = all;
    move(m_available, m_shown, mark, QStringLiteral("Es werden bereits alle Spalten angezeigt!"));
}

void frmGridCols::MoveToAvailable(bool all)
{
    bool mark = all;
    move(m_shown, m_available, mark, kNothingToMove);
}

void frmGridCols::MoveUp()
{
    shift(true);
}

void frmGridCols::MoveDown()
{
    shift(false);
}

void frmGridCols::shift(bool up)
{
    const int count = m_shown->count();
    if (count == 0) {
        refuse(kNothingToMove);
        return;
    }
    int marked = 0;
    for (int row = 0; row < count; ++row)
        marked += m_shown->item(row)->isSelected() ? 1 : 0;
    if (marked == 0) {
        refuse(kMarkFirst);
        return;
    }
    // When every entry is marked, there is no unmarked entry for them to pass, so nothing can
    // move.
    if (marked == count) {
        refuse(QStringLiteral("Es sind alle Elemente markiert, deswegen kann keines verschoben werden!"));
        return;
    }
    // A marked entry already at the top (or, below, at the bottom) blocks the whole move, so a
    // marked block never loses its shape.
    if (up && m_shown->item(0)->isSelected()) {
        refuse(QStringLiteral("Die markierten Elemente können nicht weiter nach oben verschoben werden!"));
        return;
    }
    if (!up && m_shown->item(count - 1)->isSelected()) {
        refuse(QStringLiteral("Die markierten Elemente können nicht weiter nach unten verschoben werden!"));
        return;
    }
    setDirty(true);
    // A block of marked entries moves one place as a whole; the marks move with it.
    const auto swapDown = [this](int row) { // the entry at row changes places with the one below
        // Takes the entry below row and reinserts it at row, so the two entries swap places.
        QListWidgetItem* lower = m_shown->takeItem(row + 1);
        m_shown->insertItem(row, lower);
    };
    if (up) {
        // Walks downward while moving up, so each marked entry swaps with the unmarked entry just
        // above it. Example with a,b,c,d and c,d marked: row 2 swaps with row 1 giving a,c,b,d,
        // then row 3 swaps with row 2 giving a,c,d,b, with the marks now on rows 1 and 2.
        for (int row = 1; row < count; ++row) {
            if (m_shown->item(row)->isSelected()) {
                swapDown(row - 1);
                m_shown->item(row)->setSelected(false);
                m_shown->item(row - 1)->setSelected(true);
            }
        }
    } else {
        // Mirrors the upward pass, starting at the bottom: it begins at count - 2 because the last
        // entry is known to be unmarked.
        for (int row = count - 2; row >= 0; --row) {
            if (m_shown->item(row)->isSelected()) {
                swapDown(row);
                m_shown->item(row)->setSelected(false);
                m_shown->item(row + 1)->setSelected(true);
            }
        }
    }
}

void frmGridCols::Store()
{
    if (m_grid) {
        QHeaderView* header = m_grid->horizontalHeader();
        // Hides every available column first, then shows each listed column and moves it to its
        // list position. Working from the top, each column comes from a visual position at or
        // after its target, so placing it only shifts sections at later positions and the places
        // already set stay fixed.
        for (int row = 0; row < m_available->count(); ++row)
            header->setSectionHidden(m_available->item(row)->data(Qt::UserRole).toInt(), true);
        for (int row = 0; row < m_shown->count(); ++row) {
            const int column = m_shown->item(row)->data(Qt::UserRole).toInt();
            header->setSectionHidden(column, false);
            header->moveSection(header->visualIndex(column), row);
        }
    }
    setDirty(false);
    m_ok->setFocus();
}

bool frmGridCols::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_toShown || watched == m_toAvailable)) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Only a left press with Ctrl and nothing else counts as "all"; any other press on the
        // button clears the flag.
        const bool all = press->button() == Qt::LeftButton && press->modifiers() == Qt::ControlModifier;
        (watched == m_toShown ? m_allToShown : m_allToAvailable) = all;
    } else if (event->type() == QEvent::KeyPress && (watched == m_available || watched == m_shown)) {
        // Type-ahead on the caption, after the "000) " prefix.
        auto* press = static_cast<QKeyEvent*>(event);
        if (press->modifiers() == Qt::NoModifier && press->text().size() == 1) {
            int key = press->text().at(0).unicode();
            // When the key value is 0 after the search, the press is swallowed and the list does
            // not handle it.
            modWindow::ListBoxKeySearch(static_cast<QListWidget*>(watched), key, 6);
            if (key == 0)
                return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // The move keys act on key release. F3 and F4 work plain or with Ctrl alone, and F5 and F6
        // only plain; a handled key is consumed so no child acts on it as well.
        const auto* release = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = release->modifiers();
        const bool plain = modifiers == Qt::NoModifier;
        const bool ctrl = modifiers == Qt::ControlModifier;
        switch (release->key()) {
        case Qt::Key_F3:
            if (plain || ctrl)
                MoveToShown(ctrl);
            return plain || ctrl;
        case Qt::Key_F4:
            if (plain || ctrl)
                MoveToAvailable(ctrl);
            return plain || ctrl;
        case Qt::Key_F5:
            if (plain)
                MoveUp();
            return plain;
        case Qt::Key_F6:
            if (plain)
                MoveDown();
            return plain;
        default:
            break;
        }
    }
    // Events not handled above go on to their target as usual.
    return QDialog::eventFilter(watched, event);
}
