#pragma once

#include "modLog.h"

// Shows the error report box and the standard message boxes as modal Qt message boxes.
class MessageBoxPresenter : public iMessagePresenter
{
public:
    void ShowErrorReport(const QString& title, const QString& text) override;
    void ShowMessage(const QString& prompt, int buttons, const QString& title, const QString& helpFile,
                     int helpContext) override;
};
