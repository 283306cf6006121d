#include "clsIdentification.h"

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "clsSettings.h"
#include "clsStringConcat.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QSaveFile>
#include <QThread>

namespace {

int g_retryDelay = 2000;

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
}

clsIdentification::~clsIdentification()
{
    Save();
}

void clsIdentification::SetRetryDelay(int milliseconds)
{
    g_retryDelay = milliseconds;
}

void clsIdentification::Save()
{
    if (m_isChanged)
        SaveData();
}

qsizetype clsIdentification::find(const QString& number) const
{
    return m_firstRow.value(number, -1);
}

QString clsIdentification::Info(const QString& pStrId)
{
    try {
        if (isNetClient()) {
            if (m_network)
                m_network->RequestCallerInfo(pStrId);
            return {};
        }
        const qsizetype row = find(clsCallInfo::FieldText(pStrId));
        return row < 0 ? QString() : m_rows[row].second;
    } catch (...) {
        modLog::ReportError(QStringLiteral("Indentification:Info:Get"));
        return {};
    }
}

void clsIdentification::SetInfo(const QString& pStrId, const QString& pStrText)
{
    try {
        const clsCaller caller(clsCallInfo::FieldText(pStrId), clsCallInfo::FieldText(pStrText));
        if (isNetClient()) {
            if (m_network)
                m_network->NewCallerInfo(caller);
            return;
        }
        const qsizetype row = find(caller.PhoneNo());
        if (row < 0) {
            m_isChanged = true;
            m_rows.append({caller.PhoneNo(), caller.Name()});
            m_firstRow.insert(caller.PhoneNo(), m_rows.size() - 1);
        } else if (m_rows[row].second != caller.Name()) {
            m_isChanged = true;
            m_rows[row].second = caller.Name();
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
    try {
        m_rows.clear();
        m_firstRow.clear();
        const QString path = idFile();
        if (!FileExists(path))
            return;
        const QString text = QString::fromLocal8Bit(ReadWholeFile(path));
        const QStringList lines = text.split(QLatin1String("\r\n"));
        // The piece after the last CR LF is no complete line.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString& line = lines[i];
            const qsizetype tab = line.indexOf(u'\t');
            QPair<QString, QString> row;
            if (tab >= 0)
                row = {line.left(tab), line.mid(tab + 1)};
            m_rows.append(row);
            if (!m_firstRow.contains(row.first))
                m_firstRow.insert(row.first, m_rows.size() - 1);
        }
        m_isChanged = false;
    } catch (...) {
        modLog::ReportError(QStringLiteral("Identification:ReadData"));
    }
}

void clsIdentification::SaveData()
{
    m_isChanged = false;
    const QString path = idFile();
    if (path.isEmpty())
        return;
    try {
        clsStringConcat text;
        for (const auto& row : std::as_const(m_rows)) {
            if (row.first.isEmpty())
                continue;
            text.Concat(row.first.toLocal8Bit());
            text.Concat("\t", 1);
            text.Concat(row.second.toLocal8Bit());
            text.Concat("\r\n", 2);
        }
        const QByteArray content = text.Value();

        // The new file replaces the old one only when it is whole. A failed attempt is retried
        // after a pause; the fourth failure of one save ends it.
        for (int failures = 0;;) {
            try {
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    throw fileError(MorvekError::PathFileAccessError, path, file.errorString());
                // Qt's commit takes a file whose flush failed (a full disk) for whole: flush first.
                if (file.write(content) != content.size() || !file.flush())
                    throw fileError(MorvekError::DiskFull, path, file.errorString());
                if (!file.commit())
                    throw fileError(MorvekError::PathFileAccessError, path, file.errorString());
                break;
            } catch (...) {
                if (++failures >= 4)
                    throw;
                QThread::msleep(static_cast<unsigned long>(g_retryDelay));
            }
        }
    } catch (...) {
        modLog::ReportError(kSaveReport);
        m_isChanged = true;
    }
}
