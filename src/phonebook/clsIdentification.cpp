#include "clsIdentification.h"

#include "MorvekError.h"
#include "PhoneNumbers.h"
#include "TextConvert.h"
#include "clsCallInfo.h"
#include "clsSettings.h"
#include "clsStringConcat.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

int g_retryDelay = 2000;
int g_saveDelay = 2000;
int g_failedSaveRetry = 30000;
qsizetype g_maxEntries = 1000000;

bool isNetClient()
{
    const clsSettings* settings = modGlobals::Settings();
    return settings && settings->IsNetClient();
}

bool isServer()
{
    const clsSettings* settings = modGlobals::Settings();
    return settings && settings->UseNetwork() && settings->IsServer();
}

QString idFile()
{
    const clsSettings* settings = modGlobals::Settings();
    return settings ? settings->IdFile() : QString();
}

MorvekError fileError(int number, const QString& path, const QString& what)
{
    return MorvekError(number, QStringLiteral("MorvekTapiMonitor"),
                       QStringLiteral("Path/File access error: %1: %2").arg(path, what));
}

} // namespace

clsIdentification::clsIdentification()
{
    if (!isNetClient())
        ReadData();
    // A change is saved soon, not only at the stop: a crash or a kill loses no name.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(g_saveDelay);
    QObject::connect(&m_saveTimer, &QTimer::timeout, &m_saveTimer, [this] {
        if (m_isChanged)
            SaveData(false);
    });
    // A failed save (a full disk) is tried again on its own: no further name needs to arrive.
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(g_failedSaveRetry);
    QObject::connect(&m_retryTimer, &QTimer::timeout, &m_retryTimer, [this] {
        if (m_isChanged)
            SaveData(false);
    });
}

clsIdentification::~clsIdentification()
{
    Save();
}

void clsIdentification::SetRetryDelay(int milliseconds)
{
    g_retryDelay = milliseconds;
}

void clsIdentification::SetSaveDelay(int milliseconds)
{
    g_saveDelay = milliseconds;
}

void clsIdentification::SetMaxEntries(qsizetype entries)
{
    g_maxEntries = entries;
}

void clsIdentification::SetFailedSaveRetry(int milliseconds)
{
    g_failedSaveRetry = milliseconds;
}

bool clsIdentification::IsFull() const
{
    return m_book.size() >= g_maxEntries;
}

bool clsIdentification::IsLocal()
{
    return !isNetClient();
}

void clsIdentification::Save()
{
    m_saveTimer.stop();
    m_retryTimer.stop();
    if (m_isChanged)
        SaveData(true);
}

void clsIdentification::changed()
{
    m_isChanged = true;
    // Counted from the first unsaved change: a steady trickle of names must not put it off for ever.
    if (!m_saveTimer.isActive() && !m_retryTimer.isActive())
        m_saveTimer.start();
}

QString clsIdentification::storedText(const QString& text)
{
    // A NUL would cut the name short in every C string and log line that shows it.
    QString stored = text;
    stored.remove(QChar(u'\0'));
    return clsCallInfo::FieldText(stored);
}

QString clsIdentification::Info(const QString& pStrId)
{
    try {
        if (isNetClient()) {
            if (m_network)
                m_network->RequestCallerInfo(pStrId);
            return {};
        }
        const QString number = storedText(pStrId);
        QString name = m_book.nameOf(number);
        // Only with a home country set: without one, numbers match exactly, as they always did.
        if (name.isNull()) {
            if (const PhoneNumbers::Rules rules = PhoneNumbers::FromSettings(); !rules.countryCode.isEmpty()) {
                const QString canonical = PhoneNumbers::Canonical(number, rules);
                if (!canonical.isEmpty() && canonical != number)
                    name = m_book.nameOf(canonical);
            }
        }
        return name;
    } catch (...) {
        modLog::ReportError(QStringLiteral("Indentification:Info:Get"));
        return {};
    }
}

void clsIdentification::SetInfo(const QString& pStrId, const QString& pStrText)
{
    try {
        const QString number = storedText(pStrId);
        const QString name = storedText(pStrText);
        const clsCaller caller(clsCallInfo::Bounded(number, clsCallInfo::kMaxNumberLength),
                               clsCallInfo::Bounded(name, clsCallInfo::kMaxTextLength));
        if (caller.PhoneNo().size() < number.size() || caller.Name().size() < name.size())
            modLog::WriteLogQuietly(QStringLiteral("Identification: a number of %1 and a name of %2 characters are "
                                                   "longer than the book keeps; stored as %3 \"%4\"")
                                        .arg(number.size())
                                        .arg(name.size())
                                        .arg(caller.PhoneNo(), caller.Name()));
        if (isNetClient()) {
            if (m_network)
                m_network->NewCallerInfo(caller);
            return;
        }
        const qsizetype row = m_book.find(caller.PhoneNo());
        if (row < 0 && m_book.size() >= g_maxEntries) {
            if (!m_fullLogged)
                modLog::WriteLogQuietly(QStringLiteral("Identification: the phone book holds %1 entries, as many as it "
                                                       "takes; names of new numbers are not stored")
                                            .arg(m_book.size()));
            m_fullLogged = true;
            return;
        }
        if (row < 0 || m_book.name(row) != caller.Name()) {
            if (row < 0 ? !m_book.append(caller.PhoneNo(), caller.Name()) : !m_book.setName(row, caller.Name()))
                throw MorvekError(MorvekError::OutOfMemory, QStringLiteral("MorvekTapiMonitor"),
                                  QStringLiteral("The phone book cannot hold more names"));
            changed();
        }
        if (isServer() && m_network)
            m_network->BroadcastCallerInformation(caller);
        if (m_changed)
            m_changed(caller);
    } catch (...) {
        modLog::ReportError(QStringLiteral("Indentification:Info:Let"));
    }
}

void clsIdentification::ReadData()
{
    m_book.clear();
    m_unreadFile.clear();
    const QString path = idFile();
    try {
        if (!FileExists(path))
            return;
        const QByteArray content = ReadWholeFile(path);
        // Lines end with CR LF, LF or CR: a book edited with any editor or made by a script reads
        // whole, its last line too.
        const QList<QByteArray> lines = SplitLines(content);
        m_book.reserve(lines.size(), content.size());
        for (const QByteArray& bytes : lines) {
            const QString line = TextConvert::fromExternal(bytes);
            const qsizetype tab = line.indexOf(u'\t');
            // A line without a number names no one; a save leaves it out.
            if (tab <= 0)
                continue;
            if (!m_book.append(QStringView(line).left(tab), QStringView(line).mid(tab + 1)))
                throw MorvekError(MorvekError::OutOfMemory, QStringLiteral("MorvekTapiMonitor"),
                                  QStringLiteral("The phone book cannot hold more names"));
        }
        m_isChanged = false;
        if (m_book.size() == 0 && !content.trimmed().isEmpty())
            m_unreadFile = path;
    } catch (...) {
        m_unreadFile = path;
        // The file is the user's: why it cannot be read goes to the log, not into a box.
        const ErrorInfo error = CurrentError();
        modLog::LogErrorQuietly(error.number, QStringLiteral("Identification:ReadData ") + error.description);
    }
    if (!m_unreadFile.isEmpty())
        modLog::WriteLogQuietly(
            QStringLiteral("Identification:ReadData %1 holds no entry that can be read; a save keeps it as %2")
                .arg(path, asideName(path)));
}

QString clsIdentification::asideName(const QString& path)
{
    QString aside = path + QStringLiteral(".unread");
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unread.%1").arg(n);
    return aside;
}

void clsIdentification::SaveData(bool pBolRetry)
{
    m_isChanged = false;
    const QString path = idFile();
    if (path.isEmpty())
        return;
    try {
        clsStringConcat text;
        for (qsizetype row = 0; row < m_book.size(); ++row) {
            if (m_book.number(row).isEmpty())
                continue;
            text.Concat(m_book.number(row).toLocal8Bit());
            text.Concat("\t", 1);
            text.Concat(m_book.name(row).toLocal8Bit());
            text.Concat("\r\n", 2);
        }
        const QByteArray content = text.Value();

        // A file that held something but gave no entry is never replaced: it moves aside first.
        if (!m_unreadFile.isEmpty() && m_unreadFile == path && QFileInfo::exists(path)) {
            const QString aside = asideName(path);
            if (!QFile::rename(path, aside))
                throw fileError(MorvekError::PathFileAccessError, path,
                                QStringLiteral("cannot keep the unread phone book as ") + aside);
            modLog::WriteLogQuietly(QStringLiteral("Identification:SaveData the unread phone book is kept as ") +
                                    aside);
        }
        m_unreadFile.clear();

        // The new file replaces the old one only when it is whole. A failed attempt is retried
        // after a pause; the fourth failure of one save ends it.
        for (int failures = 0;;) {
            try {
                WriteWholeFile(path, content);
                break;
            } catch (...) {
                // A save while running tries once: the next change or the stop tries again.
                if (++failures >= 4 || !pBolRetry)
                    throw;
                QThread::msleep(static_cast<unsigned long>(g_retryDelay));
            }
        }
        m_retryTimer.stop();
    } catch (...) {
        if (pBolRetry) {
            modLog::ReportError(kSaveReport);
        } else {
            const ErrorInfo error = CurrentError();
            modLog::LogErrorQuietly(error.number, kSaveReport + QLatin1Char(' ') + error.description);
            m_retryTimer.start();
        }
        m_isChanged = true;
    }
}
