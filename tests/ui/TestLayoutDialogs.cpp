// The column order dialog driven by its keys, the save and load dialog of named layouts on a real
// layout file, and the list type-ahead. Refusals are read from the recorded message boxes.
#include "GridStyle.h"
#include "TestSupport.h"
#include "clsCommonDialog.h"
#include "clsGridHelper.h"
#include "frmGridCols.h"
#include "frmGridLayoutN.h"
#include "frmGridLayoutSL.h"
#include "modWindow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// A grid of five columns, some hidden.
struct Grid
{
    // Labels five columns and hides the given ones on the view; the model is declared before the
    // view, so the view, destroyed first, never outlives the model it shows.
    explicit Grid(const QList<int>& hidden = {})
    {
        model.setHorizontalHeaderLabels({"In/Out", "Start", "End", "Local", "Remote"});
        view.setModel(&model);
        for (const int column : hidden)
            view.setColumnHidden(column, true);
    }
    // Walks the header's visual positions left to right, maps each to its logical column and skips
    // the hidden ones: with columns 4, 0, 1, 2, 3 laid out left to right and column 2 hidden, the
    // result is {4, 0, 1, 3}.
    QList<int> shownOrder() const
    {
        QList<int> order;
        const QHeaderView* header = view.horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                order << header->logicalIndex(visual);
        }
        return order;
    }
    QStandardItemModel model;
    QTableView view;
};

// Reads, in row order, the column number each list entry carries under Qt::UserRole, so a list can
// be compared with an expected column order.
QList<int> columnsOf(const QListWidget* list)
{
    QList<int> columns;
    for (int row = 0; row < list->count(); ++row)
        columns << list->item(row)->data(Qt::UserRole).toInt();
    return columns;
}

// Gives the row numbers of the selected entries in ascending order; the cases compare these with
// where the marks must end up after a move.
QList<int> markedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows << row;
    }
    return rows;
}

} // namespace

class TestLayoutDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnOrderKeys_data();
    void columnOrderKeys();
    void columnOrderWritesOnlyOnOkOrSave();
    void typeAhead_data();
    void typeAhead();
    void savedAndLoadedLayouts();
    void layoutSettingsEditAndCancel();
    void savedLayoutBringsTheLookBack();
};

// Each row gives the hidden columns, the rows to mark in the Available and Shown lists, the key
// and whether Ctrl is held, the expected message ("" for none, "-alt" for pressing with Alt and
// expecting none), the Shown columns afterwards and the rows still marked. For instance, rows 1
// and 2 of all five columns moved up by F5 give {1, 2, 0, 3, 4}, with the marks following to rows
// 0 and 1.
void TestLayoutDialogs::columnOrderKeys_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<int>>("markAvailable");
    QTest::addColumn<QList<int>>("markShown");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("marksAfter");

    const QList<int> all = {0, 1, 2, 3, 4};
    QTest::newRow("F3, nothing marked") << QList<int>{3} << QList<int>{} << QList<int>{} << int(Qt::Key_F3) << false
                                        << "Bitte erst einen Eintrag markieren!" << QList<int>{0, 1, 2, 4}
                                        << QList<int>{};
    // With columns 1 and 3 hidden, Available row 1 holds column 3, so only that column is appended
    // after the shown ones.
    QTest::newRow("F3 moves the marked to the end")
        << QList<int>{1, 3} << QList<int>{1} << QList<int>{} << int(Qt::Key_F3) << false << "" << QList<int>{0, 2, 4, 3}
        << QList<int>{};
    // Ctrl takes every available column in Available's order, 1 then 3, with no mark needed.
    QTest::newRow("Ctrl+F3 moves every one") << QList<int>{1, 3} << QList<int>{} << QList<int>{} << int(Qt::Key_F3)
                                             << true << "" << QList<int>{0, 2, 4, 1, 3} << QList<int>{};
    QTest::newRow("F3, all shown already") << QList<int>{} << QList<int>{} << QList<int>{} << int(Qt::Key_F3) << false
                                           << "Es werden bereits alle Spalten angezeigt!" << all << QList<int>{};
    QTest::newRow("Ctrl+F4 hides every one") << QList<int>{} << QList<int>{} << QList<int>{} << int(Qt::Key_F4) << true
                                             << "" << QList<int>{} << QList<int>{};
    // Row 0 is marked, so the block cannot rise; the order and the marks stay as they were.
    QTest::newRow("F5, first marked") << QList<int>{} << QList<int>{} << QList<int>{0, 2} << int(Qt::Key_F5) << false
                                      << "Die markierten Elemente können nicht weiter nach oben verschoben werden!"
                                      << all << QList<int>{0, 2};
    QTest::newRow("F5 moves a block of two up") << QList<int>{} << QList<int>{} << QList<int>{1, 2} << int(Qt::Key_F5)
                                                << false << "" << QList<int>{1, 2, 0, 3, 4} << QList<int>{0, 1};
    // Rows 1 and 2 step past column 3 together, and the marks follow them to rows 2 and 3.
    QTest::newRow("F6 moves a block of two down") << QList<int>{} << QList<int>{} << QList<int>{1, 2} << int(Qt::Key_F6)
                                                  << false << "" << QList<int>{0, 3, 1, 2, 4} << QList<int>{2, 3};
    QTest::newRow("F6, all marked") << QList<int>{} << QList<int>{} << all << int(Qt::Key_F6) << false
                                    << "Es sind alle Elemente markiert, deswegen kann keines verschoben werden!" << all
                                    << all;
    QTest::newRow("F6, last marked") << QList<int>{} << QList<int>{} << QList<int>{4} << int(Qt::Key_F6) << false
                                     << "Die markierten Elemente können nicht weiter nach unten verschoben werden!"
                                     << all << QList<int>{4};
    // Alt with the key must move nothing, show no message and leave the dialog unchanged.
    QTest::newRow("F5 with Alt does nothing")
        << QList<int>{} << QList<int>{} << QList<int>{1} << int(Qt::Key_F5) << false << "-alt" << all << QList<int>{1};
}

void TestLayoutDialogs::columnOrderKeys()
{
    QFETCH(QList<int>, hidden);
    QFETCH(QList<int>, markAvailable);
    QFETCH(QList<int>, markShown);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(QString, refusal);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, marksAfter);
    IsolatedProcess process;
    Grid grid(hidden);
    frmGridCols dialog;
    dialog.SetGrid(&grid.view);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Column Order"));
    // Shown entries read as the three-digit, 1-based column number followed by the caption, so
    // column 1 reads "002) Start"; this is checked only while that column is shown.
    if (!hidden.contains(1))
        QVERIFY(dialog.Shown()->findItems(QStringLiteral("002) Start"), Qt::MatchExactly).size() == 1);
    for (const int row : markAvailable)
        dialog.Available()->item(row)->setSelected(true);
    for (const int row : markShown)
        dialog.Shown()->item(row)->setSelected(true);

    // The "-alt" sentinel selects Alt; otherwise the ctrl flag picks Ctrl or no modifier.
    const Qt::KeyboardModifiers modifiers = refusal == QLatin1String("-alt") ? Qt::AltModifier
                                            : ctrl                           ? Qt::ControlModifier
                                                                             : Qt::NoModifier;
    // Only a key release is sent, on the Shown list, and every case expects the dialog to act on
    // it.
    QTest::keyRelease(dialog.Shown(), Qt::Key(key), modifiers);

    // The process's presenter records message boxes instead of showing them; the last recorded
    // text is the refusal, or empty if none was raised.
    const QString said = process.presenter.messages.isEmpty() ? QString() : process.presenter.messages.last().text;
    QCOMPARE(said, refusal.startsWith(u'-') ? QString() : refusal);
    if (!said.isEmpty())
        QCOMPARE(process.presenter.messages.last().title, QStringLiteral("Dravik"));
    QCOMPARE(columnsOf(dialog.Shown()), shown);
    QCOMPARE(markedRows(dialog.Shown()), marksAfter);
    // A refusal or the Alt case changes nothing, so only a key that succeeds marks the dialog
    // dirty.
    QCOMPARE(dialog.Dirty(), said.isEmpty() && modifiers != Qt::AltModifier);
}

// Cancel after moving leaves the grid as it was; Save and then Cancel keeps what was saved; OK
// after hiding every column hides every column.
void TestLayoutDialogs::columnOrderWritesOnlyOnOkOrSave()
{
    // The three dialogs share one grid, so the order saved in the second block, {0, 1, 2, 4, 3},
    // is what the third block starts from before it hides every column.
    IsolatedProcess process;
    Grid grid;
    {
        frmGridCols dialog;
        dialog.SetGrid(&grid.view);
        // All columns are shown, so Shown row 4 is column 4; moving it up places it before column
        // 3.
        dialog.Shown()->item(4)->setSelected(true);
        dialog.MoveUp();
        dialog.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        QCOMPARE(grid.shownOrder(), (QList<int>{0, 1, 2, 3, 4}));
    }
    {
        frmGridCols dialog;
        dialog.SetGrid(&grid.view);
        auto* save = dialog.findChild<QPushButton*>(QStringLiteral("Save"));
        // Save is enabled only by an unsaved change, and it is disabled again once it has written
        // to the grid.
        QVERIFY(!save->isEnabled());
        dialog.Shown()->item(4)->setSelected(true);
        dialog.MoveUp();
        QVERIFY(save->isEnabled());
        save->click();
        QVERIFY(!save->isEnabled());
        dialog.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        QCOMPARE(grid.shownOrder(), (QList<int>{0, 1, 2, 4, 3}));
    }
    {
        frmGridCols dialog;
        dialog.SetGrid(&grid.view);
        // Moves every shown column to Available, as Ctrl+F4 does, so OK leaves the grid with no
        // visible column.
        dialog.MoveToAvailable(true);
        dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        QCOMPARE(grid.shownOrder(), QList<int>{});
    }
}

// Each row gives the current row (-1 for none), the typed character, the row expected to be
// current afterwards and whether the key was consumed. Matching is on the caption after the
// numbered prefix and ignores case: from row 2, "B" wraps past the end and finds "002) Beta" at
// row 1.
void TestLayoutDialogs::typeAhead_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("no current item: from the top") << -1 << "b" << 1 << true;
    QTest::newRow("the next one after the current") << 1 << "b" << 2 << true;
    QTest::newRow("capital letter, round to the top") << 2 << "B" << 1 << true;
    QTest::newRow("from the last item round to the top") << 4 << "a" << 0 << true;
    QTest::newRow("the only match is the current item") << 3 << "c" << 3 << true;
    // With no match, the key is left for the list's own handling and the current row stays where
    // it was.
    QTest::newRow("no match: the list's own") << 1 << "x" << 1 << false;
    QTest::newRow("a space never matches") << 1 << " " << 1 << false;
}

void TestLayoutDialogs::typeAhead()
{
    QFETCH(int, current);
    QFETCH(QString, typed);
    QFETCH(int, found);
    QFETCH(bool, consumed);
    QListWidget list;
    // Multi-selection with row 0 preselected shows that a match leaves only the found entry
    // selected.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({"001) Alpha", "002) Beta", "003) Bravo", "004) Charlie", "005) 7"});
    list.setCurrentRow(current);
    if (current >= 0)
        list.item(0)->setSelected(true);
    // The key code is passed as a variable that the search sets to 0 when it takes the key, which
    // is what consumed checks.
    int key = typed.at(0).unicode();
    modWindow::ListBoxKeySearch(&list, key, 6);
    QCOMPARE(key == 0, consumed);
    QCOMPARE(list.currentRow(), found);
    if (consumed)
        QCOMPARE(list.selectedItems(), QList<QListWidgetItem*>{list.item(found)});
}

// A layout saved under a new name is listed and loads back; internal names never show; saving
// under an existing name replaces it without a question.
void TestLayoutDialogs::savedAndLoadedLayouts()
{
    IsolatedProcess process;
    Grid grid;
    // Loads the DEFAULT layout of the CallTable set onto the grid and saves it, then saves two
    // more under names starting with "$"; the Load list below must show neither of these.
    modWindow::LoadGridLayout(&grid.view, QStringLiteral("CallTable"), QStringLiteral("DEFAULT"));
    modWindow::SaveGridLayout(&grid.view); // DEFAULT
    modWindow::SetGridLayoutName(&grid.view, QStringLiteral("$EDIT$"));
    modWindow::SaveGridLayout(&grid.view);
    modWindow::SetGridLayoutName(&grid.view, QStringLiteral("$x"));
    modWindow::SaveGridLayout(&grid.view);
    // Switching back to DEFAULT makes it the name the Save dialog proposes.
    modWindow::SetGridLayoutName(&grid.view, QStringLiteral("DEFAULT"));

    grid.view.setColumnHidden(2, true);
    grid.view.horizontalHeader()->moveSection(4, 0);
    // This is the state saved as Mine; the grid is put back before loading, so only the load can
    // restore it.
    const QList<int> mine = grid.shownOrder();
    {
        frmGridLayoutSL dialog;
        dialog.Open(&grid.view, frmGridLayoutSL::Save, {});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Layout speichern"));
        QCOMPARE(dialog.SaveName()->currentText(), QStringLiteral("DEFAULT"));
        dialog.SaveName()->setEditText(QStringLiteral("Mine"));
        // The lookup without a name returns the dialog's first push button, which the test uses as
        // OK.
        dialog.findChild<QPushButton*>()->click(); // OK
    }
    // Saving under a new name also makes it the grid's current layout name.
    QCOMPARE(modWindow::GridLayoutName(&grid.view), QStringLiteral("Mine"));
    grid.view.setColumnHidden(2, false);
    // Moving visual position 0 back to 4 restores the original order, so the grid no longer
    // matches Mine.
    grid.view.horizontalHeader()->moveSection(0, 4);
    {
        frmGridLayoutSL dialog;
        // In Load mode, the third argument becomes the window title.
        dialog.Open(&grid.view, frmGridLayoutSL::Load, QStringLiteral("Call table"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Call table"));
        QStringList listed;
        for (int i = 0; i < dialog.LoadName()->count(); ++i)
            listed << dialog.LoadName()->itemText(i);
        QCOMPARE(listed, (QStringList{"DEFAULT", "Mine"}));
        // The grid's current layout is preselected, so OK loads Mine.
        QCOMPARE(dialog.LoadName()->currentText(), QStringLiteral("Mine"));
        dialog.findChild<QPushButton*>()->click();
    }
    QCOMPARE(grid.shownOrder(), mine);

    // The same name again: replaced, still one entry of that name.
    grid.view.setColumnHidden(3, true);
    {
        frmGridLayoutSL dialog;
        dialog.Open(&grid.view, frmGridLayoutSL::Save, {});
        // The Save dialog proposes the current name, Mine, so OK overwrites that entry without
        // asking.
        dialog.findChild<QPushButton*>()->click();
    }
    QCOMPARE(modWindow::GridLayoutNames(&grid.view).count(QStringLiteral("Mine")), 1);
    grid.view.setColumnHidden(3, false);
    // Reloading Mine from the file shows that the replacement carried the newly hidden column 3.
    modWindow::LoadCurrentGridLayout(&grid.view);
    QVERIFY(grid.view.isColumnHidden(3));
}

// Marquee at once with Apply enabled; the even/odd colour buttons follow "Alternating row
// colors"; a cancelled colour dialog changes nothing but still counts as an edit; Cancel brings
// the grid back to the snapshot and the scratch layout is gone.
void TestLayoutDialogs::layoutSettingsEditAndCancel()
{
    IsolatedProcess process;
    Grid grid;
    // Three rows give the model real cells for the colour checks below.
    grid.model.setRowCount(3);
    GridPresentation::Of(&grid.view);
    modWindow::LoadGridLayout(&grid.view, QStringLiteral("CallTable"), QStringLiteral("DEFAULT"));
    const QAbstractItemView::SelectionBehavior before = grid.view.selectionBehavior();
    QCOMPARE(before, QAbstractItemView::SelectItems);

    frmGridLayoutN dialog;
    dialog.SetGrid(&grid.view);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Layout Settings"));
    // Opening the dialog saves a scratch layout whose name is listed only when internal names are
    // asked for with true; Cancel must remove it.
    QVERIFY(modWindow::GridLayoutNames(&grid.view, true).contains(frmGridLayoutN::kScratch));
    auto* apply = dialog.Button(QStringLiteral("Apply"));
    QVERIFY(!apply->isEnabled());
    dialog.Marquee()->setCurrentIndex(3);
    // setCurrentIndex emits no activated signal, so the test emits it as a user's pick would; the
    // change takes effect at once.
    Q_EMIT dialog.Marquee()->activated(3); // "Highlight row"
    QCOMPARE(grid.view.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(apply->isEnabled());

    QCheckBox* alternating = dialog.Check(QStringLiteral("Alternating row colors"));
    // Turning alternating colours on enables the even/odd buttons and disables plain Background;
    // the second click reverses both.
    alternating->click();
    QVERIFY(dialog.Button(QStringLiteral("Even Rows Backgr."))->isEnabled());
    QVERIFY(!dialog.Button(QStringLiteral("Background"))->isEnabled());
    alternating->click();
    for (const char* caption : {"Even Rows Backgr.", "Even Rows Foregr.", "Odd Rows Backgr.", "Odd Rows Foregr."})
        QVERIFY(!dialog.Button(QLatin1String(caption))->isEnabled());
    QVERIFY(dialog.Button(QStringLiteral("Background"))->isEnabled());
    QVERIFY(dialog.Button(QStringLiteral("Foreground"))->isEnabled());

    // The Foreground colour dialog starts from the text colour; cancelled, no cell's colour changes.
    const QVariant foreBefore = grid.view.model()->index(1, 1).data(Qt::ForegroundRole);
    QColor offered;
    // The hook stands in for showing the chooser: it records the colour offered and cancels, and
    // it accepts any other dialog.
    clsCommonDialog::SetHook([&offered](QDialog& colorDialog) {
        if (auto* colors = qobject_cast<QColorDialog*>(&colorDialog)) {
            offered = colors->currentColor();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted);
    });
    // A failed QCOMPARE returns from the test early, and the guard still clears the hook so it
    // does not stay set for later tests.
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    dialog.Button(QStringLiteral("Foreground"))->click();
    QCOMPARE(offered, grid.view.palette().color(QPalette::Text));
    // Cancelling the colour dialog leaves the cell's foreground as it was.
    QCOMPARE(grid.view.model()->index(1, 1).data(Qt::ForegroundRole), foreBefore);

    dialog.Button(QStringLiteral("Cancel"))->click();
    // Cancel restores the selection behaviour from the snapshot taken when the dialog opened.
    QCOMPARE(grid.view.selectionBehavior(), before);
    QVERIFY(!modWindow::GridLayoutNames(&grid.view, true).contains(frmGridLayoutN::kScratch));
}

// Captions, colours and fonts chosen in the dialog are part of a saved layout: a new grid that
// loads it looks the same.
void TestLayoutDialogs::savedLayoutBringsTheLookBack()
{
    IsolatedProcess process;
    const QColor blue(QStringLiteral("#336699"));
    QFont chosenFont(QStringLiteral("DejaVu Serif"));
    chosenFont.setPointSize(14);
    // Every chooser is accepted, with colour dialogs set to the blue and font dialogs set to the
    // serif font at 14 points.
    clsCommonDialog::SetHook([&](QDialog& chooser) {
        if (auto* colors = qobject_cast<QColorDialog*>(&chooser))
            colors->setCurrentColor(blue);
        else if (auto* fonts = qobject_cast<QFontDialog*>(&chooser))
            fonts->setCurrentFont(chosenFont);
        return int(QDialog::Accepted);
    });
    const auto hookOff = qScopeGuard([] { clsCommonDialog::SetHook({}); });
    {
        // The grid and the dialog end with this block, so the fresh grid below can get its look
        // only from the saved file.
        Grid grid;
        grid.model.setRowCount(3);
        GridPresentation::Of(&grid.view);
        modWindow::LoadGridLayout(&grid.view, QStringLiteral("CallTable"), QStringLiteral("DEFAULT"));
        frmGridLayoutN dialog;
        dialog.SetGrid(&grid.view);
        // Row 1 of the column list is the Start column.
        dialog.ColumnList()->setCurrentRow(1);
        QCOMPARE(dialog.Caption()->text(), QStringLiteral("Start"));
        dialog.Caption()->selectAll();
        // Each keystroke updates the header caption and the list entry at once, as the next two
        // checks show.
        QTest::keyClicks(dialog.Caption(), QStringLiteral("Beginn"));
        QCOMPARE(grid.view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Beginn"));
        QCOMPARE(dialog.ColumnList()->item(1)->text(), QStringLiteral("Beginn"));
        // Through the hook, Background sets the blue; the fresh grid checks it on cell (2, 3).
        dialog.Button(QStringLiteral("Background"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("generalFont"))->click();
        dialog.Button(QStringLiteral("OK"))->click();
        // OK applies the choices, then the grid's layout is written under its current name,
        // DEFAULT.
        modWindow::SaveGridLayout(&grid.view);
    }
    Grid fresh;
    fresh.model.setRowCount(3);
    GridPresentation::Of(&fresh.view);
    // Only the file written above can supply the caption, colour and font, so a failed load fails
    // the test here.
    QVERIFY(modWindow::LoadGridLayout(&fresh.view, QStringLiteral("CallTable"), QStringLiteral("DEFAULT")));
    QCOMPARE(fresh.view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Beginn"));
    QCOMPARE(fresh.view.model()->index(2, 3).data(Qt::BackgroundRole).value<QColor>(), blue);
    QCOMPARE(fresh.view.font().family(), chosenFont.family());
    QCOMPARE(fresh.view.font().pointSize(), 14);
}

QTEST_MAIN(TestLayoutDialogs)
#include "TestLayoutDialogs.moc"
