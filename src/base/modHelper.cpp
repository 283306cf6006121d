/*
 * Text, stamp, path and window-place helpers used across the monitor, nearly all without state.
 * The private folder is the exception: PrivateFolder searches once and remembers the folder or the
 * failure in the file-level variables, and PrivateFolderNote reports how it was found. SetReadOnly
 * must come before the first PrivateFolder to keep it from making folders. ResetPrivateFolder
 * clears what was remembered, so the next call searches again.
 */
#include "modHelper.h"

#include "MorvekError.h"
#include "TextConvert.h"
#include "modFile.h"
#include "modLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

namespace modHelper {

namespace {
// The remembered result of PrivateFolder, always ending in "/"; it stays empty until a search
// succeeds.
QString g_privateFolder;
QString g_privateFolderNote;
// Set by a failed search, so later calls return empty text without searching or reporting again.
bool g_privateFolderFailed = false;
bool g_readOnly = false;
} // namespace

// Each usable value replaces the first "%s" still left, so values fill placeholders from left to
// right. Null or non-text values are passed over without using a placeholder, and values left over
// once none remain are ignored. For example, "%s-%s" with (1, null, 2) gives "1-2".
QString FillTemplate(const QString& pStrTemplate, const QVariantList& pVarValues)
{
    QString text = pStrTemplate;
    // The two characters backslash and n become CR LF before any value goes in, so the values keep
    // their own text.
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    const QLatin1String placeholder("%s");
    for (const QVariant& value : pVarValues) {
        if (value.isNull() || !value.canConvert<QString>())
            continue;
        const qsizetype at = text.indexOf(placeholder);
        if (at < 0)
            break;
        text.replace(at, placeholder.size(), value.toString());
    }
    return text;
}

QStringList SplitFields(const QString& pStrText, const QString& pStrSeparator)
{
    if (pStrSeparator.isEmpty())
        return {pStrText};
    // Empty parts are kept: "a||b" gives three fields.
    return pStrText.split(pStrSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString DateToStamp(const QVariant& pVarValue)
{
    QDateTime when;
    // Only date-time, date and string variants are read. A string is tried first as an ISO
    // date-time, then as an ISO date at midnight. Anything else gives empty text.
    switch (pVarValue.typeId()) {
    case QMetaType::QDateTime:
        when = pVarValue.toDateTime();
        break;
    case QMetaType::QDate:
        when = QDateTime(pVarValue.toDate(), QTime(0, 0));
        break;
    case QMetaType::QString: {
        const QString text = pVarValue.toString().trimmed();
        when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            when = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        break;
    }
    default:
        break;
    }
    if (!when.isValid())
        return {};
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime StampToDate(const QString& pStrStamp)
{
    if (pStrStamp.size() != 14)
        return {};
    for (const QChar c : pStrStamp) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const auto field = [&](int from, int length) { return QStringView(pStrStamp).mid(from, length).toInt(); };
    const int year = field(0, 4);
    const int month = field(4, 2);
    const int day = field(6, 2);
    const qint64 secondsOfDay = field(8, 2) * 3600LL + field(10, 2) * 60LL + field(12, 2);
    // Out-of-range fields carry over into the next larger unit: month 13 is January of the next
    // year, day 0 the last day of the month before, hour 24 the next day.
    QDate date = QDate(year, 1, 1);
    // Only the year can make the date invalid here, because QDate has no year 0. Every other field
    // is carried over instead.
    if (!date.isValid())
        return {};
    // Month 13 of year Y adds twelve months and gives January of Y+1. Hour 25 is 90000 seconds:
    // that is one extra day, and the remainder of 3600 gives 01:00.
    date = date.addMonths(month - 1).addDays(day - 1).addDays(secondsOfDay / 86400);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(secondsOfDay % 86400) * 1000);
    return QDateTime(date, time);
}

QString NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString AddBackslash(const QString& pStrPath)
{
    if (pStrPath.endsWith(u'/'))
        return pStrPath;
    return pStrPath + QLatin1Char('/');
}

QString PrivateFolder()
{
    if (!g_privateFolder.isEmpty() || g_privateFolderFailed)
        return g_privateFolder;
    try {
        const QString fromEnvironment = qEnvironmentVariable("VOVOZARURA");
        QString folder;
        // The variable counts only when it names an existing folder. It is used as it is and never
        // made.
        if (!fromEnvironment.isEmpty() && DirExists(fromEnvironment)) {
            folder = fromEnvironment;
            g_privateFolderNote = QStringLiteral("named by VOVOZARURA");
        } else {
            // Many Linux accounts have no documents folder (servers, minimal systems): it is made,
            // as the XDG user folders allow; where it cannot be, the program's data folder serves.
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            const bool hadDocuments = DirExists(documents);
            // In read-only mode the documents folder is taken even when it is missing, so nothing
            // is made. Otherwise it must exist or be made.
            if (!documents.isEmpty() && (hadDocuments || g_readOnly || QDir().mkpath(documents))) {
                folder = AddBackslash(documents) + QStringLiteral("MORVEK");
                g_privateFolderNote = hadDocuments
                                          ? QStringLiteral("in the documents folder")
                                          : QStringLiteral("in the documents folder %1, made for it").arg(documents);
            } else {
                const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
                if (data.isEmpty())
                    throw MorvekError(MorvekError::FileNotFound, QStringLiteral("MorvekTapiMonitor"),
                                      QStringLiteral("Neither a documents folder nor a data folder can be had"));
                folder = AddBackslash(data) + QStringLiteral("Morvek");
                g_privateFolderNote =
                    QStringLiteral("in the data folder: the documents folder %1 cannot be made").arg(documents);
            }
            // Only a newly made folder gets owner-only modes. In read-only mode the path is
            // returned even when the folder is not there.
            if (!g_readOnly && !DirExists(folder)) {
                if (!QDir().mkpath(folder))
                    throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                                      QStringLiteral("Path/File access error: cannot create %1").arg(folder));
                // Calls, names and traces are the user's alone. A folder that was there keeps the
                // modes its owner gave it.
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        g_privateFolder = AddBackslash(folder);
        return g_privateFolder;
    } catch (...) {
        // Once per process: every file default asks for the folder.
        g_privateFolderFailed = true;
        g_privateFolderNote.clear();
        modLog::ReportError(QStringLiteral("Helper:PrivateFolder"));
        return {};
    }
}

QString PrivateFolderNote()
{
    return g_privateFolderNote;
}

void SetReadOnly(bool readOnly)
{
    g_readOnly = readOnly;
}

void ResetPrivateFolder()
{
    g_privateFolder.clear();
    g_privateFolderNote.clear();
    g_privateFolderFailed = false;
}

bool IsDevelopmentRun(const QString& executablePath)
{
    // Only the first 100 characters are looked at, upper-cased, so the marker counts only when it
    // starts within them.
    return executablePath.left(100).toUpper().contains(kDevelopmentMarker);
}

bool IsDevelopmentRun()
{
    return IsDevelopmentRun(QCoreApplication::applicationFilePath());
}

QString WinPosText(const WinPos& pos, bool minimized)
{
    // The empty text has a single field, so ParseWinPos reads it back as std::nullopt and the
    // window keeps its place.
    if (minimized)
        return {};
    return QStringLiteral("%1|%2|%3|%4|%5").arg(pos.state).arg(pos.left).arg(pos.top).arg(pos.width).arg(pos.height);
}

std::optional<WinPos> ParseWinPos(const QString& text)
{
    const QStringList fields = SplitFields(text, QStringLiteral("|"));
    if (fields.size() != 5)
        return std::nullopt;
    // A field that TextConvert::toInt32 rejects counts as 0 rather than dropping the whole place.
    const auto number = [](const QString& field) {
        try {
            return TextConvert::toInt32(field);
        } catch (const MorvekError&) {
            return 0;
        }
    };
    WinPos pos;
    pos.state = number(fields[0]);
    // A maximised window ignores the four coordinates. Any state other than 0 or 2 gives no place.
    if (pos.state == WinPos::Maximized)
        return pos;
    if (pos.state != WinPos::Normal)
        return std::nullopt;
    pos.left = number(fields[1]);
    pos.top = number(fields[2]);
    pos.width = number(fields[3]);
    pos.height = number(fields[4]);
    return pos;
}

} // namespace modHelper
