/*
 * Wraps Qt's file, colour, font, print and page setup dialogs behind request structs whose in/out
 * fields take the dialog's answer. Each call first resets the return and error codes with begin,
 * then builds and sets up the dialog and runs it through Run, which a program-wide hook can
 * replace. On acceptance the call sets the return code to 1 and copies the choices back. File
 * filters in the "description|patterns" form are split by SplitFilter and rebuilt into Qt's
 * "description (patterns)" form by qtFilter and patternsOf.
 */
#include "clsCommonDialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// One hook for the whole program, used by every instance and by any other code that calls Run;
// while empty, dialogs run for real.
clsCommonDialog::Hook g_hook;

// A pattern list of the Windows form ("*.HTML") matched without regard to case, as users of
// those files expect: "*.HTML" finds "calls.html" too.
QString patternsOf(const QString& patterns)
{
    QStringList out;
    // Traced: "*.HTML;*.txt;*.*" gives "*.HTML *.html *.txt *.TXT *". The lower-case form is added
    // when it differs, otherwise the upper-case one, and "*.*" becomes "*" so names without a dot
    // match too.
    for (const QString& pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == QLatin1String("*.*")) {
            out << QStringLiteral("*");
            continue;
        }
        out << trimmed;
        if (trimmed.toLower() != trimmed)
            out << trimmed.toLower();
        else if (trimmed.toUpper() != trimmed)
            out << trimmed.toUpper();
    }
    return out.join(u' ');
}

QString qtFilter(const QPair<QString, QString>& entry)
{
    QString description = entry.first;
    // A trailing parenthesised part is cut from the description, so "Internet Files (*.HTML)"
    // becomes "Internet Files (*.HTML *.html)" with only the rebuilt pattern list.
    description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
    return description.trimmed() + QStringLiteral(" (") + patternsOf(entry.second) + QLatin1Char(')');
}

} // namespace

void clsCommonDialog::SetHook(Hook hook)
{
    g_hook = std::move(hook);
}

int clsCommonDialog::Run(QDialog& dialog)
{
    // Without a hook the dialog runs modally and its own result is returned.
    if (!g_hook)
        return dialog.exec();
    // Ends the dialog as a person's answer would, so that what it does on closing happens.
    const int result = g_hook(dialog);
    dialog.done(result);
    return result;
}

QList<QPair<QString, QString>> clsCommonDialog::SplitFilter(const QString& filter)
{
    QStringList parts;
    QString current;
    bool lastWasSeparator = false;
    // Traced: "A|*.a||B|*.b" yields only ("A", "*.a"), since the second separator in a row ends
    // the scan. A trailing separator adds no empty part, and an unpaired last part is dropped.
    for (const QChar c : filter) {
        if (c == u'|' || c == u':') {
            if (lastWasSeparator)
                break;
            parts << current;
            current.clear();
            lastWasSeparator = true;
        } else {
            current += c;
            lastWasSeparator = false;
        }
    }
    if (!current.isEmpty())
        parts << current;
    QList<QPair<QString, QString>> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append({parts[i], parts[i + 1]});
    return filters;
}

QString clsCommonDialog::VBGetFileTitle(const QString& sFile)
{
    return sFile.isEmpty() ? QString() : QFileInfo(sFile).fileName();
}

bool clsCommonDialog::VBGetOpenFileName(FileRequest& request)
{
    return fileDialog(request, false);
}

bool clsCommonDialog::VBGetSaveFileName(FileRequest& request)
{
    return fileDialog(request, true);
}

bool clsCommonDialog::fileDialog(FileRequest& request, bool save)
{
    begin();
    const QList<QPair<QString, QString>> filters = SplitFilter(request.Filter);
    QStringList qtFilters;
    for (const auto& entry : filters)
        qtFilters << qtFilter(entry);

    QFileDialog dialog(request.Owner, request.DlgTitle);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.OverWritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        // Multi-selection wins over FileMustExist; an open dialog without either accepts any name,
        // even one that does not exist.
        dialog.setFileMode(request.MultiSelect     ? QFileDialog::ExistingFiles
                           : request.FileMustExist ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
        if (request.ReadOnly && !request.HideReadOnly)
            dialog.setOption(QFileDialog::ReadOnly);
    }
    if (!request.InitDir.isEmpty())
        dialog.setDirectory(request.InitDir);
    if (!request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(request.DefaultExt);
    if (!qtFilters.isEmpty()) {
        dialog.setNameFilters(qtFilters);
        // FilterIndex counts from 1 and is clamped, so 0 or less picks the first filter and 7 of 3
        // picks the third.
        const qsizetype chosen = std::clamp<qsizetype>(request.FilterIndex, 1, qtFilters.size()) - 1;
        dialog.selectNameFilter(qtFilters[chosen]);
    }
    dialog.selectFile(request.Filename.left(260));

    const bool confirmed = Run(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // A cancel, or an accept with no file, clears the in/out fields and leaves the return code at
    // 0; FilterIndex becomes 0 after a save dialog and -1 after an open one.
    if (!confirmed) {
        request.Filename.clear();
        request.FileTitle.clear();
        request.Filter.clear();
        request.flags = 0;
        request.FilterIndex = save ? 0 : -1;
        return false;
    }
    m_apiReturn = 1;
    // Several chosen files are joined with spaces, while FileTitle names only the first.
    request.Filename = dialog.selectedFiles().join(u' ');
    request.FileTitle = VBGetFileTitle(dialog.selectedFiles().constFirst());
    // The chosen filter is found by its rebuilt text; Filter then gets the original description
    // with its parentheses, not the patterns. Not found leaves both unchanged.
    const qsizetype index = qtFilters.indexOf(dialog.selectedNameFilter());
    if (index >= 0) {
        request.FilterIndex = qint32(index + 1);
        request.Filter = filters[index].first;
    }
    return true;
}

void clsCommonDialog::begin()
{
    m_apiReturn = 0;
    m_extendedError = 0;
}

QColor clsCommonDialog::CustomColor(int i) const
{
    if (i < 0 || i > 15)
        return {};
    // Until SetCustomColor is first called, reads come from the colour dialog's own custom
    // colours; afterwards from the copies here.
    return m_customFilled ? m_custom[size_t(i)] : QColorDialog::customColor(i);
}

void clsCommonDialog::SetCustomColor(int i, const QColor& color)
{
    if (i < 0 || i > 15)
        return;
    // The first write copies all 16 of the dialog's colours, so the others keep their values once
    // this object takes over.
    if (!m_customFilled) {
        for (int j = 0; j < 16; ++j)
            m_custom[size_t(j)] = QColorDialog::customColor(j);
        m_customFilled = true;
    }
    m_custom[size_t(i)] = color;
}

bool clsCommonDialog::VBChooseColor(QColor& Color, bool AnyColor, bool FullOpen, bool DisableFullOpen, QWidget* Owner)
{
    Q_UNUSED(AnyColor)
    Q_UNUSED(FullOpen)
    Q_UNUSED(DisableFullOpen)
    begin();
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, CustomColor(i));
    QColorDialog dialog(Color, Owner);
    if (Run(dialog) != QDialog::Accepted) {
        // On a cancel Color becomes an invalid QColor, while VBChooseFont leaves its font
        // unchanged.
        Color = QColor();
        return false;
    }
    m_apiReturn = 1;
    Color = dialog.selectedColor();
    return true;
}

bool clsCommonDialog::VBChooseFont(QFont& CurFont, QWidget* Owner, qint32 MinSize, qint32 MaxSize)
{
    begin();
    QFontDialog dialog(CurFont, Owner);
    if (Run(dialog) != QDialog::Accepted)
        return false;
    QFont chosen = dialog.selectedFont();
    // A bound of 0 or less is no bound: MinSize 8 lifts 6 points to 8, and a font sized in pixels,
    // whose pointSizeF is -1, is also lifted to MinSize.
    if (MinSize > 0 && chosen.pointSizeF() < MinSize)
        chosen.setPointSizeF(MinSize);
    if (MaxSize > 0 && chosen.pointSizeF() > MaxSize)
        chosen.setPointSizeF(MaxSize);
    m_apiReturn = 1;
    CurFont = chosen;
    return true;
}

bool clsCommonDialog::VBPrintDlg(PrintRequest& request)
{
    begin();
    QPrinter own;
    // Without a caller's printer a local one takes the choices and is lost on return, apart from
    // the fields copied back into the request.
    QPrinter& printer = request.Printer ? *request.Printer : own;
    QPrintDialog dialog(&printer, request.Owner);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (!request.DisablePageNumbers)
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!request.DisableSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    if (request.ShowPrintToFile && !request.DisablePrintToFile)
        options |= QAbstractPrintDialog::PrintToFile;
    options |= QAbstractPrintDialog::PrintCollateCopies;
    dialog.setOptions(options);
    // The page range is preset only for a real range; the default ToPage of -1 leaves the dialog's
    // own.
    if (request.ToPage >= request.FromPage && request.FromPage > 0)
        dialog.setFromTo(request.FromPage, request.ToPage);
    printer.setCopyCount(std::max(1, request.Copies));
    printer.setCollateCopies(request.Collate);
    if (Run(dialog) != QDialog::Accepted)
        return false;
    m_apiReturn = 1;
    request.PrintRange = dialog.printRange() == QAbstractPrintDialog::PageRange   ? 1
                         : dialog.printRange() == QAbstractPrintDialog::Selection ? 2
                                                                                  : 0;
    request.FromPage = dialog.fromPage();
    request.ToPage = dialog.toPage();
    request.Copies = printer.copyCount();
    request.Collate = printer.collateCopies();
    // Printing to a file is read from whether the printer got an output file name.
    request.PrintToFile = !printer.outputFileName().isEmpty();
    return true;
}

bool clsCommonDialog::VBPageSetupDlg(PageSetupRequest& request)
{
    begin();
    QPrinter own;
    QPrinter& printer = request.Printer ? *request.Printer : own;
    // Units other than 1 mean inches and Orientation other than 2 means portrait; margins go out
    // and come back in that same unit.
    const QPageLayout::Unit unit = request.Units == 1 ? QPageLayout::Millimeter : QPageLayout::Inch;
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(unit);
    layout.setOrientation(request.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    layout.setMargins(QMarginsF(request.LeftMargin, request.TopMargin, request.RightMargin, request.BottomMargin));
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, request.Owner);
    if (Run(dialog) != QDialog::Accepted)
        return false;
    m_apiReturn = 1;
    const QPageLayout chosen = printer.pageLayout();
    const QMarginsF margins = chosen.margins(unit);
    request.LeftMargin = margins.left();
    request.TopMargin = margins.top();
    request.RightMargin = margins.right();
    request.BottomMargin = margins.bottom();
    request.Orientation = chosen.orientation() == QPageLayout::Landscape ? 2 : 1;
    return true;
}
