#pragma once

#include "GridStyle.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

// The layout settings dialog: a grid's line mode, row colours, dividers, marquee, fonts and
// colours, each column's caption, format, font and colours, and its navigation. Most edits show
// in the grid at once; sizing, moving and navigation on "&OK" or "&Apply". "&Cancel", Esc and the
// close box bring the grid back to how it was at the last snapshot (opening, or the last Apply).
class frmGridLayoutN : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGridLayoutN)

public:
    inline static const QString kScratch = QStringLiteral("$EDIT$");

    explicit frmGridLayoutN(QWidget* parent = nullptr);
    ~frmGridLayoutN() override;

    void SetGrid(QTableView* grid);
    bool Unapplied() const { return m_unapplied; }

    // For tests and the keys: the controls by their captions.
    QPushButton* Button(const QString& caption) const;
    QCheckBox* Check(const QString& caption) const;
    QComboBox* RowDividers() const { return m_dividers; }
    QComboBox* Marquee() const { return m_marquee; }
    QListWidget* ColumnList() const { return m_columns; }
    QLineEdit* Caption() const { return m_caption; }
    QLineEdit* Format() const { return m_format; }

    void done(int result) override;

private:
    void snapshot();
    void fill();
    void apply();
    void edited();
    void enableColorButtons();
    void showStyle();
    // One edit of the look: the change answers whether it changed the style (a cancelled dialog
    // does not, but is an edit all the same); a failure is reported under the name.
    void edit(const QString& errorName, const std::function<bool()>& change);
    void editColumn(const QString& errorName, const std::function<bool(GridStyle::Column&)>& change);
    void chooseColor(QColor GridStyle::*member);
    void chooseColumnColor(bool back);
    void chooseFont();
    void chooseColumnFont();
    int selectedColumn() const;

    QTableView* m_grid = nullptr;
    GridStyle m_style;
    GridStyle m_snapshot;
    QString m_layoutName;
    bool m_unapplied = false;
    bool m_filling = false;

    QTabWidget* m_tabs;
    QButtonGroup* m_lines;
    QCheckBox* m_alternating;
    QCheckBox* m_columnSizing;
    QCheckBox* m_rowSizing;
    QCheckBox* m_columnMoving;
    QComboBox* m_dividers;
    QComboBox* m_marquee;
    QListWidget* m_columns;
    QLineEdit* m_caption;
    QLineEdit* m_format;
    QButtonGroup* m_tabKey;
    QButtonGroup* m_multiSelect;
    QPushButton* m_apply;
};
