#include "BaresipChannel.h"

#include "TextConvert.h"
#include "modLog.h"

#include <QJsonDocument>

QByteArray BaresipChannel::commandJson(const QString& command, const QString& params, const QString& token)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("command"), command},
                                     {QStringLiteral("params"), params},
                                     {QStringLiteral("token"), token}})
        .toJson(QJsonDocument::Compact);
}

void BaresipChannel::handle(const QByteArray& json, bool isEvent, bool isResponse)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        modLog::WriteLogQuietly(QStringLiteral("SIP: malformed control message skipped: ") +
                                TextConvert::fromExternal(json.left(200)));
        return;
    }
    const QJsonObject object = document.object();
    if (isEvent || object.value(QStringLiteral("event")).toBool())
        Q_EMIT Event(object);
    else if (isResponse || object.value(QStringLiteral("response")).toBool())
        Q_EMIT Response(object);
    else
        modLog::WriteLogQuietly(QStringLiteral("SIP: unexpected control message skipped: ") +
                                TextConvert::fromExternal(json.left(200)));
}
