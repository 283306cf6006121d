#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// Text, date and system helpers shared by every part of the monitor.
namespace modHelper {

inline const QString kWinPosKey = QStringLiteral("Software\\Morvek\\RaruDozeruv\\Settings\\WinPos");

// Fills "%s" placeholders in order; "\n" (backslash, n) in the template becomes CR LF.
QString FillTemplate(const QString& pStrTemplate, const QVariantList& pVarValues = {});
// n separators give n + 1 fields; an empty separator gives the whole text as one field.
QStringList SplitFields(const QString& pStrText, const QString& pStrSeparator);
// "YYYYMMDDHHNNSS" of a date value, or empty text when the value is no date.
QString DateToStamp(const QVariant& pVarValue);
// The date of a 14-digit stamp, out-of-range fields carried over; an invalid QDateTime (null) otherwise.
QDateTime StampToDate(const QString& pStrStamp);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString NewGuidString();
// The path with the native separator at its end.
QString AddBackslash(const QString& pStrPath);
// $VOVOZARURA when it names a folder, else the documents folder followed by "MORVEK/" (both made
// if missing), else $XDG_DATA_HOME/Morvek/ when no documents folder can be made; always ends with
// "/"; empty text (after one report per process) when none can be had.
QString PrivateFolder();
// How the private folder was found, for the start's log line (empty before PrivateFolder).
QString PrivateFolderNote();
// A process that only reads (a listing of the settings): PrivateFolder names the folder without
// making it or the documents folder.
void SetReadOnly(bool readOnly);
// True when the running program is a development build (its path holds the folder marker).
bool IsDevelopmentRun();
bool IsDevelopmentRun(const QString& executablePath);

inline const QString kDevelopmentMarker = QStringLiteral("/DEVBUILD/");

// The stored text of a window's place: state|left|top|width|height, empty for a minimised window.
struct WinPos
{
    enum State
    {
        Normal = 0,
        Maximized = 2
    };
    int state = Normal;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
QString WinPosText(const WinPos& pos, bool minimized);
// What a stored text asks for: nothing (std::nullopt: the window keeps its place), maximised only,
// or a normal window at a place.
std::optional<WinPos> ParseWinPos(const QString& text);

// Forgets the remembered private folder (tests only).
void ResetPrivateFolder();

} // namespace modHelper
