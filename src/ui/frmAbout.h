#pragma once

#include <QDialog>

// The about box: the product name and the program's version, closed by Ok, Enter or Esc. No
// caption and no taskbar entry; it draws its own frame.
class frmAbout : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)

public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;
    // The box while it is loaded; null otherwise.
    static frmAbout* Shown();
    // "Version: 1.0 Build 0"
    static QString VersionText();
};
