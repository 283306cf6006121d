#pragma once

#include <QDialog>
#include <QStringList>

class QTextBrowser;

// The manual: the README that is installed beside the program, shown in a window of its own
// with its headings, tables and links. Links to the web open in the desktop's browser.
class frmHelp : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmHelp)

public:
    inline static const QString kCaption = QStringLiteral("Morvek TAPI Monitor \u2013 Help");

    explicit frmHelp(const QString& manual, QWidget* parent = nullptr);
    ~frmHelp() override;

    QTextBrowser* Browser() const { return m_browser; }

    // Where the manual is looked for: the documentation folder beside the program's folder (the
    // build tree has a copy at the same place).
    static QStringList ManualCandidates();
    // Opens (or raises) the help window; without a manual says where it was looked for and
    // answers false.
    static bool ShowManual(QWidget* owner);
    static frmHelp* Shown();

private:
    QTextBrowser* m_browser;
};
