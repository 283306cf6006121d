#include "BaresipChannel.h"

#include "TextConvert.h"
#include "modLog.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace {

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // the decoding is done only when it is taken as text
    return !utf8.hasError();
}

// The softphone passes the bytes of SIP headers through into its JSON: a caller's name from an
// older gateway arrives in Latin-1 or Windows-1252, which a JSON reader refuses. Each string
// that is not UTF-8 is read as outside text everywhere is (UTF-8, else Windows-1252) and
// written back as UTF-8; the JSON syntax around it is ASCII and stays as it is.
QByteArray asUtf8Json(const QByteArray& json)
{
    if (isUtf8(json))
        return json;
    QByteArray fixed;
    fixed.reserve(json.size() + json.size() / 4);
    qsizetype i = 0;
    while (i < json.size()) {
        if (json[i] != '"') {
            fixed += json[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < json.size() && json[end] != '"')
            end += json[end] == '\\' ? 2 : 1;
        const QByteArrayView inner = QByteArrayView(json).sliced(i + 1, std::min(end, json.size()) - i - 1);
        fixed += '"';
        fixed += isUtf8(inner) ? inner.toByteArray() : TextConvert::fromExternal(inner).toUtf8();
        if (end < json.size())
            fixed += '"';
        i = end + 1;
    }
    return fixed;
}

} // namespace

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
    const QJsonDocument document = QJsonDocument::fromJson(asUtf8Json(json), &error);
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
