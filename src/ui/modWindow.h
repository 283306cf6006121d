#pragma once

#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QIcon;
class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

// The window side of the helpers: window places in the settings store, the grid layout files,
// the desktop's open and mail handlers, the taskbar button, and the input box.
namespace modWindow {

// Twips (1/1440 inch) on the window's screen.
// The menu pictures by their fixed indices (0 print, 1 export, 2 exit, 3 mail, 4 homepage,
// 5 about, 6 devices, 7 settings, 8 save layout, 9 edit layout, 10 column order, 11 call, 12 edit
// name, 13 help, 14 answer, 15 hang up): the desktop's icon theme first, our own pictures
// otherwise, each with a disabled form that looks disabled whatever the style does.
QIcon MenuImage(int index);

int PixelsToTwips(const QWidget* window, int pixels, bool horizontal);
int TwipsToPixels(const QWidget* window, int twips, bool horizontal);

// Stores state|left|top|width|height under the window's caption (empty while minimised); only a
// visible window is stored.
void StoreWinPosSize(QWidget* window);
// Restores what StoreWinPosSize kept: maximised only, or normal at the stored place. False when
// nothing was stored.
bool LoadWinPosSize(QWidget* window);

// The grid's layout file is <private folder><gridName>.Layout; the named layout is loaded when
// the file holds it (names compared without case), else the grid keeps its design. True when a
// stored layout was applied.
bool LoadGridLayout(QTableView* grid, const QString& gridName, const QString& layoutName);
// Stores the grid's current layout in its file under its current layout name.
void SaveGridLayout(QTableView* grid);
// The layout names in a grid's file; names starting with "$" are internal and left out unless asked for.
QStringList LayoutNames(const QString& gridName, bool withInternal = false);
QString LayoutFile(const QString& gridName);
// The grid's own layout file and current layout name (set by LoadGridLayout).
QString GridLayoutName(const QTableView* grid);
void SetGridLayoutName(QTableView* grid, const QString& name);
// The layout names in the grid's own file; internal ones ("$...") only when asked for.
QStringList GridLayoutNames(const QTableView* grid, bool withInternal = false);
// Loads the grid's current layout from its file; false when the file does not hold it.
bool LoadCurrentGridLayout(QTableView* grid);
// Removes a layout from the grid's file; a name that is not there is no error.
void RemoveGridLayout(QTableView* grid, const QString& name);

// The buttons under a grid dialog: "&OK" (the default), "&Cancel" and the one that stores
// without closing ("&Save", "&Apply"), disabled until there is something to store; each is named
// by its caption without the "&", and the row puts them at the right.
struct DialogButtons
{
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* store;
    QHBoxLayout* row;
};
// storeCaption is the English caption, marked for the "modWindow" catalogue context.
DialogButtons AddDialogButtons(QWidget* dialog, const QString& storeCaption);
// The name a window's place and print setup are stored under: its English caption where its title
// is translated, so that the stored settings keep their names in every language.
void SetStoredCaption(QWidget* window, const QString& caption);
QString StoredCaption(const QWidget* window);

// Type-ahead in a list: the next item (after the current one, round to it) whose character at
// the 1-based position is the key's letter becomes the only selected and current item, and the
// key is consumed (set to 0). A space never matches; without a match the key is left as it is.
void ListBoxKeySearch(QListWidget* list, int& key, int position);

// Opens a document, an address or a program with the desktop's handler.
bool ShellOpen(const QString& target);
// "mailto:" with the parts given, inserted as they are; a result above 32 means success.
int OpenMailTo(const QString& address, const QString& subject, const QString& body = {}, const QString& copy = {},
               const QString& blindCopy = {}, QWidget* owner = nullptr);
QString MailToAddress(const QString& address, const QString& subject, const QString& body = {},
                      const QString& copy = {}, const QString& blindCopy = {});
// Gives the window a taskbar button or takes it away; the window is visible afterwards.
void SetShowInTaskbar(QWidget* window, bool show);

// The input box: prompt, title and proposed answer; nothing when cancelled. Tests install their own.
using InputBoxFunction =
    std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& proposal)>;
std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& proposal);
void SetInputBox(InputBoxFunction box);

} // namespace modWindow
