#pragma once

#include <QDialog>

// The about box: the product name and the program's version, closed by Ok, Enter or Esc.
class frmAbout : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)

public:
    explicit frmAbout(QWidget* parent = nullptr);
    // "Version: 1.0 Build 0"
    static QString VersionText();
};
