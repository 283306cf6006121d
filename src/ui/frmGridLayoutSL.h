#pragma once

#include <QDialog>

class QComboBox;
class QTableView;

// Saves the grid's current layout under a name, or loads a named layout, in the grid's layout
// file. Internal layouts ("$...") are never listed. Acts on "&OK" only; errors leave the grid as
// it was.
class frmGridLayoutSL : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGridLayoutSL)

public:
    enum Mode
    {
        Save = 0,
        Load = 1
    };

    explicit frmGridLayoutSL(QWidget* parent = nullptr);
    ~frmGridLayoutSL() override;

    // Hands over the grid and fills the list; an empty caption becomes the mode's own title.
    void Open(QTableView* grid, Mode mode, const QString& caption);

    QComboBox* SaveName() const { return m_saveName; }
    QComboBox* LoadName() const { return m_loadName; }

private:
    void onOk();

    QTableView* m_grid = nullptr;
    Mode m_mode = Save;
    QComboBox* m_saveName;
    QComboBox* m_loadName;
};
