#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// The standard dialogs behind one call each, with their arguments in and out and plain results:
// open and save file, a file's title, colour (with 16 custom colours) and font. A cancelled or
// failed dialog never throws: the result is false and ExtendedError tells a failure from a cancel.
class clsCommonDialog
{
public:
    // The arguments of the file dialogs; the ones marked in/out receive the dialog's answer.
    struct FileRequest
    {
        QString Filename;  // in/out
        QString FileTitle; // in/out
        bool FileMustExist = true;
        bool MultiSelect = false;
        bool ReadOnly = false; // in/out
        bool HideReadOnly = false;
        bool OverWritePrompt = true;
        QString Filter = QStringLiteral("All (*.*)| *.*"); // in/out: the chosen filter's entry
        qint32 FilterIndex = 1;                            // in/out, from 1
        QString InitDir;
        QString DlgTitle;
        QString DefaultExt;
        QWidget* Owner = nullptr;
        qint32 flags = 0; // in/out
    };

    qint32 APIReturn() const { return m_apiReturn; }
    qint32 ExtendedError() const { return m_extendedError; }

    bool VBGetOpenFileName(FileRequest& request);
    bool VBGetSaveFileName(FileRequest& request);
    // The file's name without its folder; empty for an empty path.
    static QString VBGetFileTitle(const QString& sFile);

    bool VBChooseColor(QColor& Color, bool AnyColor = true, bool FullOpen = false, bool DisableFullOpen = false,
                       QWidget* Owner = nullptr);
    // Custom colour i (0 to 15); another index reads as an invalid colour and is not set.
    QColor CustomColor(int i) const;
    void SetCustomColor(int i, const QColor& color);

    bool VBChooseFont(QFont& CurFont, QWidget* Owner = nullptr, qint32 MinSize = 0, qint32 MaxSize = 0);

    // The print dialog: range 0 all, 1 pages, 2 selection; the printer, when given, takes the
    // choices (copies, orientation, paper).
    struct PrintRequest
    {
        qint32 PrintRange = 0; // in/out
        bool DisablePageNumbers = false;
        qint32 FromPage = 1; // in/out
        qint32 ToPage = -1;  // in/out
        bool DisableSelection = false;
        qint32 Copies = 1; // in/out
        bool ShowPrintToFile = false;
        bool DisablePrintToFile = true;
        bool PrintToFile = false; // in/out
        bool Collate = false;     // in/out
        QWidget* Owner = nullptr;
        QPrinter* Printer = nullptr;
    };
    bool VBPrintDlg(PrintRequest& request);

    // The page setup dialog: margins in millimetres (Units 1) or inches (Units 0), orientation
    // 1 portrait or 2 landscape, all in/out.
    struct PageSetupRequest
    {
        QWidget* Owner = nullptr;
        double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
        qint32 Orientation = 1;
        qint32 Units = 1;
        QPrinter* Printer = nullptr;
    };
    bool VBPageSetupDlg(PageSetupRequest& request);

    // The filter list of a "|" (or ":") separated filter text, as pairs of description and
    // patterns; two separators in a row end it.
    static QList<QPair<QString, QString>> SplitFilter(const QString& filter);

    // Tests answer the dialogs here instead of a person: the hook gets each dialog ready to show
    // and returns its result (QDialog::Accepted or Rejected) in place of running it.
    using Hook = std::function<int(QDialog&)>;
    static void SetHook(Hook hook);
    // Runs a dialog, or hands it to the hook.
    static int Run(QDialog& dialog);

private:
    bool fileDialog(FileRequest& request, bool save);
    // Every dialog call starts from "cancelled, no error".
    void begin();

    qint32 m_apiReturn = 0;
    qint32 m_extendedError = 0;
    std::array<QColor, 16> m_custom{};
    bool m_customFilled = false;
};
