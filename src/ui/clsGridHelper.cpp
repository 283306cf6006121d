/*
 * Prints, previews and exports a QTableView, and opens its column and layout dialogs. ExportCut
 * and PrintCut pick the shown columns in screen order and the rows to use. Sheet copies those
 * cells into a PrintSheet snapshot, and PaintPages lays the snapshot out over pages with header
 * and footer lines. PrintGrid restores a window's stored page setup, lets the user change it and
 * stores it again as query text before printing directly or through a maximised preview. All
 * dialogs go through clsCommonDialog::Run, so the one test hook answers them too.
 */
#include "clsGridHelper.h"

#include "Clock.h"
#include "MorvekError.h"
#include "clsCommonDialog.h"
#include "frmGridCols.h"
#include "frmGridLayoutN.h"
#include "frmGridLayoutSL.h"
#include "modWindow.h"
#include "mvkghlp.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QUrlQuery>

#include <algorithm>

namespace {

// 1440 twips to the inch and 25.4 millimetres to the inch.
constexpr double kMillimetresPerTwip = 25.4 / 1440.0;

QList<int> shownColumns(const QTableView& grid)
{
    QList<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    // Walks the header in visual order and keeps logical indexes, so a column dragged to the front
    // comes first: with column 2 moved left the result is [2, 0, 1].
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

// The rows the user selected on purpose. Without multi-selection the highlighted row only marks
// the current row (where a call-back dials), so it is no selection: print and export take all rows.
QList<int> selectedRows(const QTableView& grid)
{
    QList<int> rows;
    const QAbstractItemView::SelectionMode mode = grid.selectionMode();
    if (mode == QAbstractItemView::SingleSelection || mode == QAbstractItemView::NoSelection)
        return rows;
    if (const QItemSelectionModel* selection = grid.selectionModel()) {
        // selectedRows lists only rows with every column selected, in the order they were picked;
        // sorting puts them back into model order.
        for (const QModelIndex& index : selection->selectedRows())
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> allRows(const QTableView& grid)
{
    QList<int> rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        rows << row;
    return rows;
}

// One line of header or footer markup, its parts left, centre and right.
void drawMarkup(QPainter& painter, const QRect& band, const QString& markup, int page, int pages)
{
    // \p becomes the page number and \P the page count, matched case-sensitively, then \t splits
    // left, centre and right parts. With "Calls\tToday\tPage \p" on page 2, "Page 2" is drawn at
    // the right; parts past the third are dropped.
    QString text = markup;
    text.replace(QLatin1String("\\p"), QString::number(page));
    text.replace(QLatin1String("\\P"), QString::number(pages));
    const QStringList parts = text.split(QLatin1String("\\t"));
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (qsizetype i = 0; i < std::min<qsizetype>(parts.size(), 3); ++i)
        painter.drawText(band, int(aligns[i] | Qt::AlignVCenter), parts[i]);
}

} // namespace

GridExport::Cut clsGridHelper::ExportCut(const QTableView& grid)
{
    const QList<int> selected = selectedRows(grid);
    // Export uses any selection, even one row; printing needs more than one selected row, else all
    // rows print.
    return {shownColumns(grid), selected.isEmpty() ? allRows(grid) : selected};
}

GridExport::Cut clsGridHelper::PrintCut(const QTableView& grid)
{
    const QList<int> selected = selectedRows(grid);
    return {shownColumns(grid), selected.size() > 1 ? selected : allRows(grid)};
}

QString clsGridHelper::PageSetupText(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    QUrlQuery block;
    // Values are percent-encoded before they enter the query, so commas, '&' or '=' in a printer
    // or file name cannot split an item; get in ApplyPageSetup undoes this.
    const auto put = [&block](const char* key, const QString& value) {
        block.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    // PDF output stores the file name and an empty printer name, other output the reverse;
    // ApplyPageSetup uses whichever is filled.
    put("printer", printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName());
    put("file", printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString());
    put("paper", layout.pageSize().key());
    put("orientation",
        layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    put("margins", QStringLiteral("%1,%2,%3,%4")
                       .arg(margins.left())
                       .arg(margins.top())
                       .arg(margins.right())
                       .arg(margins.bottom()));
    return block.toString(QUrl::FullyEncoded);
}

bool clsGridHelper::ApplyPageSetup(QPrinter& printer, const QString& text)
{
    const QUrlQuery block(text);
    // Text with no paper item is refused and the printer is left untouched, so PrintGrid falls
    // back to its defaults.
    if (!block.hasQueryItem(QStringLiteral("paper")))
        return false;
    const auto get = [&block](const char* key) {
        return QUrl::fromPercentEncoding(block.queryItemValue(QLatin1String(key), QUrl::FullyEncoded).toLatin1());
    };
    const QString file = get("file");
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else if (!get("printer").isEmpty()) {
        printer.setPrinterName(get("printer"));
    }
    QPageLayout layout = printer.pageLayout();
    // The paper is found by comparing each standard size's key; an unknown key keeps the printer's
    // current size.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == get("paper")) {
            layout.setPageSize(QPageSize(QPageSize::PageSizeId(id)));
            break;
        }
    }
    // Any value other than "portrait" gives landscape.
    layout.setOrientation(get("orientation") == QLatin1String("portrait") ? QPageLayout::Portrait
                                                                          : QPageLayout::Landscape);
    const QStringList margins = get("margins").split(u',');
    if (margins.size() == 4) {
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(
            QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(), margins[3].toDouble()));
    }
    printer.setPageLayout(layout);
    return true;
}

clsGridHelper::PrintSheet clsGridHelper::Sheet(const QTableView& grid, const GridExport::Cut& cut)
{
    PrintSheet sheet;
    const QAbstractItemModel& model = *grid.model();
    // Font and screen resolution are captured with the cells, so PaintPages can scale the widths
    // without the widget.
    sheet.font = grid.font();
    sheet.logicalDpiX = grid.logicalDpiX();
    for (const int column : cut.columns) {
        sheet.widths << grid.columnWidth(column);
        sheet.captions << model.headerData(column, Qt::Horizontal).toString();
    }
    sheet.rows.reserve(cut.rows.size());
    // Cells are read with the model's display role, one text list per row in cut column order.
    for (const int row : cut.rows) {
        QStringList texts;
        for (const int column : cut.columns)
            texts << model.data(model.index(row, column)).toString();
        sheet.rows << texts;
    }
    return sheet;
}

int clsGridHelper::PaintPages(QPrinter& printer, const QTableView& grid, const GridExport::Cut& cut,
                              const QString& header, const QString& footer)
{
    return PaintPages(printer, Sheet(grid, cut), header, footer);
}

int clsGridHelper::PaintPages(QPrinter& printer, const PrintSheet& sheet, const QString& header, const QString& footer)
{
    QPainter painter;
    // A printer that cannot be opened raises a MorvekError naming the output file, or the printer
    // when there is none.
    if (!painter.begin(&printer))
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("The printer cannot print: ") +
                              (printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
    QFont font = sheet.font;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int width = page.width();

    // The grid's column widths; a table wider than the page is printed smaller, text and all,
    // so that it reads as on the screen (down to 6 points; narrower still, cells are cut short).
    const double screenToPrinter = double(printer.logicalDpiX()) / std::max(1, sheet.logicalDpiX);
    QList<int> widths;
    double total = 0;
    for (const int columnWidth : sheet.widths) {
        widths << int(columnWidth * screenToPrinter);
        total += widths.last();
    }
    // Traced: columns of 12000 on a 9000 wide page give factor 0.75, so each width shrinks by a
    // quarter and 10 points becomes 7.5; at factor 0.5 the font would stop at 6. A pixel-sized
    // font, pointSizeF -1, is not scaled.
    if (total > width) {
        const double factor = width / total;
        for (int& w : widths)
            w = int(w * factor);
        if (font.pointSizeF() > 0)
            font.setPointSizeF(std::max(6.0, font.pointSizeF() * factor));
    }
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    // Half an average character pads each cell on every side; a header or footer band is one row
    // plus that pad.
    const int pad = metrics.averageCharWidth() / 2;
    const int rowHeight = metrics.height() + 2 * pad;
    const int bandHeight = rowHeight + pad;

    const int footerHeight = footer.isEmpty() ? 0 : bandHeight;
    // Traced: page 13000 high, rows 250, bands 300 with a footer: (13000 - 300 - 250 - 300) / 250
    // = 48 rows a page, and 100 rows need (100 + 47) / 48 = 3 pages. No rows still gives one page
    // of captions.
    const int perPage = std::max(1, (page.height() - bandHeight - rowHeight - footerHeight) / rowHeight);
    const int pages = std::max<int>(1, int((sheet.rows.size() + perPage - 1) / perPage));
    QFont bold = font;
    bold.setBold(true);

    const auto drawRow = [&](int top, const QStringList& texts, bool isHeader) {
        int left = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const QRect cell(left, top, widths[i], rowHeight);
            if (isHeader)
                painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
            painter.drawRect(cell);
            // Elides with the painter's current font, so bold captions are measured bold; a row
            // with fewer texts than columns leaves the rest blank.
            const QString text = painter.fontMetrics().elidedText(texts.value(i), Qt::ElideRight, widths[i] - 2 * pad);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(Qt::AlignLeft | Qt::AlignVCenter), text);
            left += widths[i];
        }
    };
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.setFont(font);
        drawMarkup(painter, QRect(0, 0, width, rowHeight), header, p + 1, pages);
        if (!footer.isEmpty())
            drawMarkup(painter, QRect(0, page.height() - rowHeight, width, rowHeight), footer, p + 1, pages);
        painter.setFont(bold);
        drawRow(bandHeight, sheet.captions, true);
        painter.setFont(font);
        const qsizetype first = qsizetype(p) * perPage;
        const qsizetype last = std::min<qsizetype>(sheet.rows.size(), first + perPage);
        for (qsizetype r = first; r < last; ++r)
            drawRow(bandHeight + rowHeight * int(r - first + 1), sheet.rows[r], false);
    }
    painter.end();
    return pages;
}

void clsGridHelper::PrintGrid(QTableView& pObjGrid, const QString& pStrCaption, bool pBolLandscape,
                              const QString& pStrFooter, bool pBolNoInteraction)
{
    QPrinter printer(QPrinter::HighResolution);
    QWidget* owner = pObjGrid.window();
    // A window's translated title prints; its page setup stays stored under its English name.
    const QString key = owner && pStrCaption == owner->windowTitle() ? modWindow::StoredCaption(owner) : pStrCaption;
    const QString stored = reg_GetSettingString(kPrintKey, key, QString());
    // No stored setup, or one ApplyPageSetup refuses, gives margins of 851 and 567 twips, about
    // 15.0 mm on the left and 10.0 mm elsewhere, in the orientation asked for; a stored setup
    // overrides pBolLandscape.
    if (stored.isEmpty() || !ApplyPageSetup(printer, stored)) {
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(QMarginsF(851 * kMillimetresPerTwip, 567 * kMillimetresPerTwip, 567 * kMillimetresPerTwip,
                                    567 * kMillimetresPerTwip));
        layout.setOrientation(pBolLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageLayout(layout);
    }
    if (!pBolNoInteraction) {
        QPageSetupDialog setup(&printer, owner);
        // Cancelling the page setup prints nothing and stores nothing.
        if (clsCommonDialog::Run(setup) != QDialog::Accepted)
            return;
    }
    // Stored even without interaction, so the next print of this window starts from the same
    // setup.
    reg_SaveSettingString(kPrintKey, key, PageSetupText(printer));
    // The table as it is now: calls that arrive while the preview is open are not on the paper,
    // so what is printed is what the preview showed.
    const PrintSheet sheet = Sheet(pObjGrid, PrintCut(pObjGrid));
    // Caption left, time centre, page right; the translated page text must keep \p for the number
    // to appear.
    const QString header = pStrCaption + QStringLiteral("\\t") +
                           QLocale::system().toString(Clock::Now(), QLocale::ShortFormat) + QStringLiteral("\\t") +
                           QCoreApplication::translate("clsGridHelper", "Page \\p");
    if (pBolNoInteraction) {
        // Without interaction, output to a real printer when none is installed raises an error
        // instead of painting.
        if (printer.outputFormat() != QPrinter::PdfFormat && QPrinterInfo::availablePrinterNames().isEmpty())
            throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("There is no printer"));
        PaintPages(printer, sheet, header, pStrFooter);
        return;
    }
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(PreviewTitle(pStrCaption));
    // Maximised, the preview may have no title bar to close it with.
    if (auto* toolbar = preview.findChild<QToolBar*>()) {
        toolbar->addSeparator();
        QAction* close = toolbar->addAction(QIcon::fromTheme(QStringLiteral("window-close")),
                                            QCoreApplication::translate("clsGridHelper", "Close"));
        close->setObjectName(QStringLiteral("closePreview"));
        close->setShortcut(QKeySequence(Qt::Key_Escape));
        QObject::connect(close, &QAction::triggered, &preview, &QDialog::reject);
    }
    // Maximised; sized to the screen too, for a desktop without a window manager to maximise it.
    if (const QScreen* screen = owner ? owner->screen() : nullptr)
        preview.setGeometry(screen->availableGeometry());
    preview.setWindowState(Qt::WindowMaximized);
    // The preview may ask for painting many times; each time paints the same snapshot, header and
    // footer. The references stay valid because preview is destroyed at the end of this method.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { PaintPages(*target, sheet, header, pStrFooter); });
    clsCommonDialog::Run(preview);
}

void clsGridHelper::ExportGrid(QTableView& pObjGrid, const QString& pStrCaption)
{
    try {
        clsCommonDialog dialogs;
        clsCommonDialog::FileRequest request;
        // The caption is the suggested file name; a cancelled file dialog ends the export without
        // error.
        request.Filename = pStrCaption;
        request.DlgTitle = QCoreApplication::translate("clsGridHelper", "Define Export File");
        request.Filter = QCoreApplication::translate(
            "clsGridHelper", "Internet Files (*.HTML)|*.HTML|Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*");
        request.FilterIndex = 1;
        request.OverWritePrompt = true;
        // Exports are the user's documents: start there, not in whatever folder the program runs in.
        request.InitDir = ExportFolder();
        if (!dialogs.VBGetSaveFileName(request))
            return;
        GridExport::Write(request.Filename, *pObjGrid.model(), ExportCut(pObjGrid));
    } catch (const MorvekError& error) {
        // The error is raised again with this method added to its source, keeping number and
        // description; other exceptions pass unchanged.
        throw MorvekError(error.number(), error.source() + QStringLiteral(",Sub:clsGridHelper:ExportGrid"),
                          error.description());
    }
}

QString clsGridHelper::PreviewTitle(const QString& caption)
{
    return QCoreApplication::translate("clsGridHelper", "Print preview – %1").arg(caption);
}

QString clsGridHelper::ExportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation can name a folder that does not exist yet; then the home folder is used.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void clsGridHelper::ConfigRows(QTableView& pObjGrid)
{
    frmGridCols dialog(pObjGrid.window());
    dialog.SetGrid(&pObjGrid);
    clsCommonDialog::Run(dialog);
}

void clsGridHelper::EditLayout(QTableView& pObjGrid, const QString& pStrCaption)
{
    frmGridLayoutN dialog(pObjGrid.window());
    dialog.SetGrid(&pObjGrid);
    if (!pStrCaption.isEmpty())
        dialog.setWindowTitle(pStrCaption);
    clsCommonDialog::Run(dialog);
}

void clsGridHelper::SaveLayout(QTableView& pObjGrid, const QString& pStrCaption)
{
    frmGridLayoutSL dialog(pObjGrid.window());
    dialog.Open(&pObjGrid, frmGridLayoutSL::Save, pStrCaption);
    clsCommonDialog::Run(dialog);
}

void clsGridHelper::LoadLayout(QTableView& pObjGrid, const QString& pStrCaption)
{
    frmGridLayoutSL dialog(pObjGrid.window());
    dialog.Open(&pObjGrid, frmGridLayoutSL::Load, pStrCaption);
    clsCommonDialog::Run(dialog);
}

void clsGridHelper::AdjustToSystemSettings(QTableView& pObjGrid, qint32 pLngFlexCol)
{
    // Acts only when the grid never scrolls sideways and may scroll down; otherwise widths are
    // left as they are.
    if (pObjGrid.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
        pObjGrid.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return;
    // A flex column outside the model's columns leaves every width as it is.
    if (pLngFlexCol < 0 || pLngFlexCol >= pObjGrid.model()->columnCount())
        return;
    const int scrollBar = pObjGrid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &pObjGrid);
    // Room for columns: the grid width less both frame sides and a vertical scroll bar, reserved
    // whether shown or not.
    const int available = pObjGrid.width() - 2 * pObjGrid.frameWidth() - scrollBar;
    int total = 0;
    for (int column = 0; column < pObjGrid.model()->columnCount(); ++column)
        total += pObjGrid.columnWidth(column);
    // The flex column takes the difference: width 600, frame 1 and scroll bar 17 leave 581;
    // columns totalling 500 grow a 100 wide flex column to 181, and a shortfall never makes it
    // narrower than 0.
    if (total != available)
        pObjGrid.setColumnWidth(pLngFlexCol, std::max(0, pObjGrid.columnWidth(pLngFlexCol) + available - total));
}
