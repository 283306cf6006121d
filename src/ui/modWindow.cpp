/*
 * Gathers window helpers: twip and pixel conversion by the screen's logical DPI, storing and
 * restoring a window's place under its stored caption, grid layouts kept as JSON, menu icons,
 * dialog buttons, list key search, shell and mail opening, and a replaceable input box. A grid's
 * layout file and current layout name live as dynamic properties on the grid. LoadGridLayout sets
 * both; SaveGridLayout, LoadCurrentGridLayout, GridLayoutNames and RemoveGridLayout read them, so
 * LoadGridLayout has to run first. Each layout file holds an object under "layouts" whose keys are
 * layout names, matched without regard to case.
 */
#include "modWindow.h"

#include "GridStyle.h"
#include "MorvekError.h"
#include "modFile.h"
#include "modHelper.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QWidget>

namespace modWindow {

namespace {

// Empty until SetInputBox sets it; InputBox then uses QInputDialog.
InputBoxFunction g_inputBox;

constexpr const char* kLayoutFileProperty = "morvekLayoutFile";
constexpr const char* kLayoutNameProperty = "morvekLayoutName";
constexpr const char* kStoredCaptionProperty = "morvekStoredCaption";

double dotsPerInch(const QWidget* window, bool horizontal)
{
    // Without a window or screen, or with a non-positive DPI, 96 is used.
    const QScreen* screen = window && window->screen() ? window->screen() : nullptr;
    if (!screen)
        return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

QJsonObject readLayouts(const QString& path)
{
    // A missing file reads as an empty document, that is, no layouts; a damaged one throws.
    if (!FileExists(path))
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(ReadWholeFile(path), &error);
    if (error.error != QJsonParseError::NoError)
        throw MorvekError(MorvekError::TypeMismatch, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("The layout file %1 is damaged: %2").arg(path, error.errorString()));
    // A valid JSON document whose top level is not an object gives an empty object here.
    return document.object();
}

void writeLayouts(const QString& path, const QJsonObject& document)
{
    WriteWholeFile(path, QJsonDocument(document).toJson());
}

// Layout names match without regard to case; true when one was there.
bool removeNamed(QJsonObject& layouts, const QString& name)
{
    bool removed = false;
    // keys() is a copy, so entries can be removed while looping; every case variant goes, e.g.
    // both "default" and "Default".
    for (const QString& key : layouts.keys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            layouts.remove(key);
            removed = true;
        }
    }
    return removed;
}

// The layout names in a file; internal ones ("$...") only when asked for.
QStringList namesIn(const QString& path, bool withInternal)
{
    QStringList names;
    if (path.isEmpty())
        return names;
    const QJsonObject layouts = readLayouts(path).value(QStringLiteral("layouts")).toObject();
    for (const QString& key : layouts.keys()) {
        // Keys starting with '$' are internal and are left out unless withInternal is set.
        if (withInternal || !key.startsWith(u'$'))
            names << key;
    }
    return names;
}

QJsonObject layoutOf(const QTableView* grid)
{
    const QHeaderView* header = grid->horizontalHeader();
    QJsonArray columns;
    for (int logical = 0; logical < header->count(); ++logical) {
        // One entry per logical column: its visual position, width and hidden flag.
        columns.append(QJsonObject{{QStringLiteral("column"), logical},
                                   {QStringLiteral("position"), header->visualIndex(logical)},
                                   {QStringLiteral("width"), header->sectionSize(logical)},
                                   {QStringLiteral("hidden"), header->isSectionHidden(logical)}});
    }
    QJsonObject layout{{QStringLiteral("columns"), columns},
                       {QStringLiteral("rowHeight"), grid->verticalHeader()->defaultSectionSize()},
                       {QStringLiteral("gridLines"), grid->showGrid()}};
    // Fonts, colours, captions and the rest, for a grid that shows them through its presentation.
    if (const auto* presentation = qobject_cast<const GridPresentation*>(grid->model()))
        layout.insert(QStringLiteral("style"), presentation->Style().toJson());
    return layout;
}

void applyLayout(QTableView* grid, const QJsonObject& layout)
{
    QHeaderView* header = grid->horizontalHeader();
    const QJsonArray columns = layout.value(QStringLiteral("columns")).toArray();
    for (const QJsonValue& value : columns) {
        const QJsonObject column = value.toObject();
        const int logical = column.value(QStringLiteral("column")).toInt(-1);
        // Entries for columns this grid lacks are skipped, e.g. column 7 on a grid with 5 columns.
        if (logical < 0 || logical >= header->count())
            continue;
        header->setSectionHidden(logical, column.value(QStringLiteral("hidden")).toBool());
        const int width = column.value(QStringLiteral("width")).toInt();
        // A width of 0 or a missing width keeps the current size.
        if (width > 0)
            header->resizeSection(logical, width);
        const int position = column.value(QStringLiteral("position")).toInt(-1);
        if (position >= 0 && position < header->count())
            header->moveSection(header->visualIndex(logical), position);
    }
    const int rowHeight = layout.value(QStringLiteral("rowHeight")).toInt();
    if (rowHeight > 0)
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    if (layout.contains(QStringLiteral("gridLines")))
        grid->setShowGrid(layout.value(QStringLiteral("gridLines")).toBool());
    if (layout.contains(QStringLiteral("style")))
        GridStyle::Apply(grid,
                         GridStyle::fromJson(layout.value(QStringLiteral("style")).toObject(), GridStyle::Of(grid)));
}

// A picture from the desktop's icon theme, or our own. Drawn at the usual sizes with a disabled
// form of our making: greyed and faded, whatever the style or theme would do with it.
QIcon picture(const QString& themeName, const QString& own, QStyle::StandardPixmap standard = QStyle::SP_CustomBase)
{
    QIcon source = QIcon::fromTheme(themeName);
    if (source.isNull())
        source = own.isEmpty() ? QApplication::style()->standardIcon(standard)
                               : QIcon(QStringLiteral(":/icons/") + own + QStringLiteral(".svg"));
    QIcon icon;
    // Sizes the source cannot draw are skipped, so the icon may hold fewer than five sizes.
    for (const int size : {16, 22, 24, 32, 48}) {
        const QPixmap normal = source.pixmap(size, size);
        if (normal.isNull())
            continue;
        icon.addPixmap(normal, QIcon::Normal);
        QImage faded = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < faded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
            for (int x = 0; x < faded.width(); ++x) {
                const int grey = qGray(line[x]);
                // Disabled form: the colour becomes its grey value and the alpha is cut to 2/5,
                // e.g. alpha 255 becomes 510 / 5 = 102.
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
            }
        }
        icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    }
    return icon;
}

} // namespace

// Any index outside 0..15 gives a null icon.
QIcon MenuImage(int index)
{
    switch (index) {
    case 0:
        return picture(QStringLiteral("document-print"), QStringLiteral("print"));
    case 1:
        return picture(QStringLiteral("document-export"), QStringLiteral("export"));
    case 2:
        return picture(QStringLiteral("application-exit"), QStringLiteral("exit"));
    case 3:
        // With no own picture, the style's standard icon is the fallback when the theme has none.
        return picture(QStringLiteral("mail-send"), {}, QStyle::SP_MessageBoxInformation);
    case 4:
        return picture(QStringLiteral("go-home"), {}, QStyle::SP_DirHomeIcon);
    case 5:
        return picture(QStringLiteral("help-about"), {}, QStyle::SP_MessageBoxQuestion);
    case 6:
        return picture(QStringLiteral("network-wired"), {}, QStyle::SP_DriveNetIcon);
    case 7:
        return picture(QStringLiteral("preferences-system"), {}, QStyle::SP_FileDialogContentsView);
    case 8:
        return picture(QStringLiteral("document-save"), {}, QStyle::SP_DialogSaveButton);
    case 9:
        return picture(QStringLiteral("document-properties"), {}, QStyle::SP_FileDialogListView);
    case 10:
        return picture(QStringLiteral("view-sort-ascending"), {}, QStyle::SP_ArrowRight);
    case 11:
        return picture(QStringLiteral("call-start"), QStringLiteral("call"));
    case 12:
        return picture(QStringLiteral("contact-new"), QStringLiteral("edit-name"));
    case 13:
        return picture(QStringLiteral("help-browser"), {}, QStyle::SP_DialogHelpButton);
    case 14:
        return picture(QStringLiteral("call-start"), QStringLiteral("answer"));
    case 15:
        return picture(QStringLiteral("call-stop"), QStringLiteral("hangup"));
    default:
        return {};
    }
}

int PixelsToTwips(const QWidget* window, int pixels, bool horizontal)
{
    // 1440 twips per inch: at 96 dpi, 150 pixels give 150 * 1440 / 96 = 2250 twips.
    return qRound(pixels * 1440.0 / dotsPerInch(window, horizontal));
}

int TwipsToPixels(const QWidget* window, int twips, bool horizontal)
{
    return qRound(twips * dotsPerInch(window, horizontal) / 1440.0);
}

void StoreWinPosSize(QWidget* window)
{
    // A null or invisible window stores nothing.
    if (!window || !window->isVisible())
        return;
    try {
        modHelper::WinPos pos;
        pos.state = window->isMaximized() ? modHelper::WinPos::Maximized : modHelper::WinPos::Normal;
        // normalGeometry keeps the restored place of a maximized window, so un-maximizing later
        // returns there.
        const QRect place = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        pos.left = PixelsToTwips(window, place.x(), true);
        pos.top = PixelsToTwips(window, place.y(), false);
        pos.width = PixelsToTwips(window, place.width(), true);
        pos.height = PixelsToTwips(window, place.height(), false);
        // The entry is keyed by the stored caption; the minimized state is passed to WinPosText
        // separately.
        reg_SaveSettingString(modHelper::kWinPosKey, StoredCaption(window),
                              modHelper::WinPosText(pos, window->isMinimized()));
    } catch (...) {
        modLog::ReportError(QStringLiteral("Helper:StoreWinPosSize:") + window->objectName());
    }
}

bool LoadWinPosSize(QWidget* window)
{
    if (!window)
        return false;
    try {
        const std::optional<modHelper::WinPos> pos =
            modHelper::ParseWinPos(reg_GetSettingString(modHelper::kWinPosKey, StoredCaption(window), QString()));
        if (!pos)
            return false;
        // A maximized window only gets the state; the stored geometry is not applied.
        if (pos->state == modHelper::WinPos::Maximized) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
            return true;
        }
        // The maximized and minimized bits are cleared before the geometry is set.
        window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        window->setGeometry(TwipsToPixels(window, pos->left, true), TwipsToPixels(window, pos->top, false),
                            TwipsToPixels(window, pos->width, true), TwipsToPixels(window, pos->height, false));
        return true;
    } catch (...) {
        modLog::ReportError(QStringLiteral("Helper:StoreWinPosSize:") + window->objectName());
    }
    return false;
}

QString LayoutFile(const QString& gridName)
{
    return modHelper::PrivateFolder() + gridName + QStringLiteral(".Layout");
}

bool LoadGridLayout(QTableView* grid, const QString& gridName, const QString& layoutName)
{
    if (!grid)
        return false;
    try {
        // The grid keeps its layout file and name for every later save, reload, listing and
        // removal.
        grid->setProperty(kLayoutFileProperty, LayoutFile(gridName));
        grid->setProperty(kLayoutNameProperty, layoutName);
        return LoadCurrentGridLayout(grid);
    } catch (...) {
        modLog::ReportError(QStringLiteral("Helper:LoadGridLayout:") + gridName);
    }
    return false;
}

void SaveGridLayout(QTableView* grid)
{
    const QString path = grid->property(kLayoutFileProperty).toString();
    const QString name = grid->property(kLayoutNameProperty).toString();
    // Throws InvalidArgument when LoadGridLayout never ran for this grid.
    if (path.isEmpty() || name.isEmpty())
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("The grid has no layout file"));
    QJsonObject document;
    try {
        // A damaged file is treated like a missing one: the write replaces it with a document
        // holding only this layout.
        document = readLayouts(path);
    } catch (const MorvekError&) {
        // A damaged file is replaced by one that holds this layout.
    }
    QJsonObject layouts = document.value(QStringLiteral("layouts")).toObject();
    // Removing first drops every case variant, so the name occurs once, spelled as it is now.
    removeNamed(layouts, name);
    layouts.insert(name, layoutOf(grid));
    document.insert(QStringLiteral("layouts"), layouts);
    writeLayouts(path, document);
}

QString GridLayoutName(const QTableView* grid)
{
    return grid ? grid->property(kLayoutNameProperty).toString() : QString();
}

void SetGridLayoutName(QTableView* grid, const QString& name)
{
    if (grid)
        grid->setProperty(kLayoutNameProperty, name);
}

QStringList GridLayoutNames(const QTableView* grid, bool withInternal)
{
    return grid ? namesIn(grid->property(kLayoutFileProperty).toString(), withInternal) : QStringList();
}

bool LoadCurrentGridLayout(QTableView* grid)
{
    if (!grid)
        return false;
    const QString name = GridLayoutName(grid);
    const QJsonObject layouts =
        readLayouts(grid->property(kLayoutFileProperty).toString()).value(QStringLiteral("layouts")).toObject();
    // The first key matching without regard to case is applied, and true is returned even if that
    // layout is empty.
    for (auto it = layouts.constBegin(); it != layouts.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            applyLayout(grid, it.value().toObject());
            return true;
        }
    }
    return false;
}

void RemoveGridLayout(QTableView* grid, const QString& name)
{
    const QString path = grid ? grid->property(kLayoutFileProperty).toString() : QString();
    // A missing file does nothing; a damaged one throws from readLayouts.
    if (path.isEmpty() || !FileExists(path))
        return;
    QJsonObject document = readLayouts(path);
    QJsonObject layouts = document.value(QStringLiteral("layouts")).toObject();
    // Nothing is written when no layout of that name was there.
    if (!removeNamed(layouts, name))
        return;
    document.insert(QStringLiteral("layouts"), layouts);
    writeLayouts(path, document);
}

DialogButtons AddDialogButtons(QWidget* dialog, const QString& storeCaption)
{
    // The button's name is its English caption in every language.
    const auto button = [dialog](const QString& caption, const char* tip) {
        // Captions and tips are translated in the "modWindow" context; QT_TRANSLATE_NOOP only
        // marks the English text for extraction.
        auto* made = new QPushButton(QCoreApplication::translate("modWindow", caption.toUtf8().constData()), dialog);
        // The object name is the English caption without '&', e.g. "&OK" becomes "OK".
        made->setObjectName(QString(caption).remove(u'&'));
        made->setToolTip(QCoreApplication::translate("modWindow", tip));
        // No button becomes default on focus, so Enter stays with OK.
        made->setAutoDefault(false);
        return made;
    };
    DialogButtons buttons{button(QString::fromUtf8(QT_TRANSLATE_NOOP("modWindow", "&OK")),
                                 QT_TRANSLATE_NOOP("modWindow", "Close window, changes are stored")),
                          button(QString::fromUtf8(QT_TRANSLATE_NOOP("modWindow", "&Cancel")),
                                 QT_TRANSLATE_NOOP("modWindow", "Close window, changes are dismissed")),
                          button(storeCaption, QT_TRANSLATE_NOOP("modWindow", "Save data")), new QHBoxLayout};
    buttons.ok->setDefault(true);
    // The store button starts disabled; the dialog enables it.
    buttons.store->setEnabled(false);
    // The stretch comes first and pushes the three buttons to the right.
    buttons.row->addStretch();
    for (QPushButton* made : {buttons.ok, buttons.cancel, buttons.store})
        buttons.row->addWidget(made);
    return buttons;
}

void ListBoxKeySearch(QListWidget* list, int& key, int position)
{
    // position is a 1-based character index; the space key and positions below 1 do nothing.
    if (!list || key == Qt::Key_Space || position < 1)
        return;
    const QChar pressed(key);
    if (!pressed.isPrint())
        return;
    const QChar lower = pressed.toLower();
    const QChar upper = pressed.toUpper();
    const int count = list->count();
    const int current = list->currentRow();
    for (int step = 1; step <= count; ++step) {
        // The search starts after the current row and wraps around: with 5 rows and row 3 current
        // it checks 4, 0, 1, 2, 3. With no current row it starts at 0.
        const int row = current < 0 ? step - 1 : (current + step) % count;
        const QString text = list->item(row)->text();
        if (text.size() < position)
            continue;
        const QChar at = text.at(position - 1);
        // The character at the position must match the key in either case; a space there never
        // matches.
        if (at == u' ' || (at != lower && at != upper))
            continue;
        list->clearSelection();
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
        // Setting key to 0 tells the caller the key press was used.
        key = 0;
        return;
    }
}

QStringList LayoutNames(const QString& gridName, bool withInternal)
{
    return namesIn(LayoutFile(gridName), withInternal);
}

bool ShellOpen(const QString& target)
{
    // A relative path is taken as a local file under the current folder.
    return QDesktopServices::openUrl(QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile));
}

QString MailToAddress(const QString& address, const QString& subject, const QString& body, const QString& copy,
                      const QString& blindCopy)
{
    QString mail = QStringLiteral("mailto:") + address;
    // The subject opens the query with '?', and the later parts follow with '&', e.g.
    // "mailto:x?Subject=Hi&Cc=y".
    if (!subject.isEmpty())
        mail += QStringLiteral("?Subject=") + subject;
    if (!body.isEmpty())
        mail += QStringLiteral("&Body=") + body;
    if (!copy.isEmpty())
        mail += QStringLiteral("&Cc=") + copy;
    if (!blindCopy.isEmpty())
        mail += QStringLiteral("&Bcc=") + blindCopy;
    return mail;
}

int OpenMailTo(const QString& address, const QString& subject, const QString& body, const QString& copy,
               const QString& blindCopy, QWidget*)
{
    // The widget argument is not used.
    return QDesktopServices::openUrl(QUrl(MailToAddress(address, subject, body, copy, blindCopy))) ? 33 : 2;
}

void SetShowInTaskbar(QWidget* window, bool show)
{
    if (!window)
        return;
    // The window is shown again after the flag change, because changing window flags hides a
    // widget.
    window->hide();
    // A tool window gets no taskbar entry on the desktops we know (it is what the flag means to them).
    window->setWindowFlag(Qt::Tool, !show);
    window->show();
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& proposal)
{
    if (g_inputBox)
        return g_inputBox(prompt, title, proposal);
    bool ok = false;
    const QString answer = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, proposal, &ok);
    // Cancel gives nullopt; an accepted empty text gives an empty string.
    return ok ? std::optional<QString>(answer) : std::nullopt;
}

void SetStoredCaption(QWidget* window, const QString& caption)
{
    window->setProperty(kStoredCaptionProperty, caption);
}

QString StoredCaption(const QWidget* window)
{
    const QVariant stored = window->property(kStoredCaptionProperty);
    // Without a stored caption, the window title is used.
    return stored.isValid() ? stored.toString() : window->windowTitle();
}

void SetInputBox(InputBoxFunction box)
{
    g_inputBox = std::move(box);
}

} // namespace modWindow
