#include "MessageBoxPresenter.h"

#include "KnownTexts.h"

#include <QCoreApplication>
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

// The boxes' texts as the log keeps them (in English, for whoever reads the log), with %1, %2 where
// the parts of the moment stand. A box shows its text in the user's language; a text that is none
// of these is shown as it came.
QString translated(const QString& text)
{
    return KnownTexts::Translated(
        "MessageBoxPresenter",
        {
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "Please select a row!"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "No TAPI devices found!"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "Error while activating line %1"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "Cannot connect to server %1 at port %2"),
            QT_TRANSLATE_NOOP(
                "MessageBoxPresenter",
                "There is no device defined for outgoing calls! Choose one in the call table's menu Options > "
                "Define Tapi Devices: tick \"Outgoing\" for the line that dials."),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "This number cannot be dialled: %1"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "An error occurred, unable to initiate call!"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "The manual cannot be found. It is looked for as %1."),
            QT_TRANSLATE_NOOP("MessageBoxPresenter",
                              "These settings were refused, so nothing was stored; correct them, or "
                              "Cancel to keep the settings as they are:\n\n%1"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter", "These settings were not changed:\n\n%1"),
            QT_TRANSLATE_NOOP("MessageBoxPresenter",
                              "An error occured:\nFunction:%1\nSource: %2\nDescription: %3\nNumber: %4"),
        },
        text);
}

QString plain(const QString& text)
{
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

void MessageBoxPresenter::ShowErrorReport(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, translated(plain(text)), QMessageBox::Ok);
    box.exec();
}

void MessageBoxPresenter::ShowMessage(const QString& prompt, int buttons, const QString& title, const QString&, int)
{
    // Every caller asks for OK alone; other button sets are not used by the program.
    QMessageBox box(iconOf(buttons), title, translated(plain(prompt)), QMessageBox::Ok);
    box.exec();
}

QString MessageBoxPresenter::Shown(const QString& text)
{
    return translated(plain(text));
}
