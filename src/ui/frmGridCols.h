#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QTableView;

// The column order dialog: which columns of a grid are shown, and in which order. Entries read
// "002) Start" (the column's number and caption); F3 and F4 move the marked entries between
// "Available" and "Shown" (with Ctrl: all of them), F5 and F6 move marked shown entries up and
// down. The grid changes on "&OK" (when something moved) and "&Save" only.
class frmGridCols : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGridCols)

public:
    explicit frmGridCols(QWidget* parent = nullptr);
    ~frmGridCols() override;

    void SetGrid(QTableView* grid);

    QListWidget* Available() const { return m_available; }
    QListWidget* Shown() const { return m_shown; }
    bool Dirty() const { return m_dirty; }

    // The four move buttons; withCtrl sets the "all" mark of F3 and F4.
    void MoveToShown(bool all = false);
    void MoveToAvailable(bool all = false);
    void MoveUp();
    void MoveDown();
    // Writes the lists to the grid.
    void Store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move(QListWidget* from, QListWidget* to, bool& allMark, const QString& emptyText);
    void shift(bool up);
    void setDirty(bool dirty);

    QTableView* m_grid = nullptr;
    QListWidget* m_available;
    QListWidget* m_shown;
    QPushButton* m_toShown;
    QPushButton* m_toAvailable;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_ok;
    QPushButton* m_save;
    bool m_dirty = false;
    bool m_allToShown = false;
    bool m_allToAvailable = false;
};
