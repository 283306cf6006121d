#include "MessageBoxPresenter.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon iconOf(int buttons)
{
    switch (buttons & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

void MessageBoxPresenter::ShowErrorReport(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok);
    box.exec();
}

void MessageBoxPresenter::ShowMessage(const QString& prompt, int buttons, const QString& title, const QString&, int)
{
    // Every caller asks for OK alone; other button sets are not used by the program.
    QMessageBox box(iconOf(buttons), title, QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok);
    box.exec();
}
