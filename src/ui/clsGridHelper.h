#pragma once

#include "GridExport.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class QTableView;
class QWidget;

// The same printing, export and column fitting for every grid of the program: a window makes
// one for each menu command and passes its grid and caption. It keeps nothing between calls;
// the page setup of each title is kept in the settings store.
class clsGridHelper
{
public:
    inline static const QString kPrintKey = QStringLiteral("Software\\MORVEK\\PRINT-GRID");

    // Page setup (unless pBolNoInteraction), stored under the title, then a maximised preview
    // from which the user prints, or straight to the stored printer or PDF file.
    void PrintGrid(QTableView& pObjGrid, const QString& pStrCaption, bool pBolLandscape = true,
                   const QString& pStrFooter = {}, bool pBolNoInteraction = false);
    // Asks for a file ("Define Export File") and writes the rows to it; a cancel does nothing.
    void ExportGrid(QTableView& pObjGrid, const QString& pStrCaption);
    // With only a vertical scroll bar: one column takes up what the columns lack or exceed of
    // the grid's width.
    void AdjustToSystemSettings(QTableView& pObjGrid, qint32 pLngFlexCol);

    // The column order dialog, and the save and load dialog of named layouts, on the grid (modal).
    void ConfigRows(QTableView& pObjGrid);
    // The layout settings dialog on the grid (modal), captioned with the title.
    void EditLayout(QTableView& pObjGrid, const QString& pStrCaption);
    void SaveLayout(QTableView& pObjGrid, const QString& pStrCaption);
    void LoadLayout(QTableView& pObjGrid, const QString& pStrCaption);

    // The columns shown, in the order shown; the rows: for export the selection as soon as one
    // row is selected, for print only when more than one is; otherwise all rows. Only a grid in a
    // multi-selection mode has a selection: in single mode the highlighted row is the current row.
    static GridExport::Cut ExportCut(const QTableView& grid);
    static GridExport::Cut PrintCut(const QTableView& grid);

    // The page-setup block as stored: printer or PDF file, paper, orientation, margins.
    static QString PageSetupText(const QPrinter& printer);
    static bool ApplyPageSetup(QPrinter& printer, const QString& text);
    // Draws the rows on the printer's pages, the header and footer markup ("\t" left, centre,
    // right; "\p" the page, "\P" the pages) on each and the column captions repeated; returns
    // the number of pages.
    static int PaintPages(QPrinter& printer, const QTableView& grid, const GridExport::Cut& cut, const QString& header,
                          const QString& footer);

    // What a print puts on paper, taken from the grid once: the texts, captions, widths and font.
    struct PrintSheet
    {
        QFont font;
        int logicalDpiX = 96;
        QList<int> widths;
        QStringList captions;
        QList<QStringList> rows;
    };
    static PrintSheet Sheet(const QTableView& grid, const GridExport::Cut& cut);
    static int PaintPages(QPrinter& printer, const PrintSheet& sheet, const QString& header, const QString& footer);
    // "Print preview – <caption>"
    static QString PreviewTitle(const QString& caption);
    // Where the export's file dialog opens: the documents folder, else the home folder.
    static QString ExportFolder();
};
