#pragma once

#include "modLog.h"

// Shows the error report box and the standard message boxes as modal Qt message boxes.
class MessageBoxPresenter : public iMessagePresenter
{
public:
    void ShowErrorReport(const QString& title, const QString& text) override;
    void ShowMessage(const QString& prompt, int buttons, const QString& title, const QString& helpFile,
                     int helpContext) override;

    // A box's text as it is shown: in the user's language where it is one of the program's own
    // (the log keeps it in English).
    static QString Shown(const QString& text);
};
