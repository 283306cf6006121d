#pragma once

#include <QDialog>

class QFontMetrics;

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
    // The path in lines of at most width pixels, broken after a folder separator where it can be.
    static QString WrapPath(const QString& path, const QFontMetrics& metrics, int width);
    static constexpr int kPathWidth = 300;
};
