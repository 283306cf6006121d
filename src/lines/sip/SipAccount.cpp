/*
 * Reads an accounts-file line into its address of record and user part, and finds an account by
 * that address; the line itself is kept trimmed, as it is handed on.
 */
#include "SipAccount.h"

#include <QRegularExpression>

SipAccount SipAccount::Parse(const QString& line)
{
    SipAccount account;
    account.line = line.trimmed();
    // Takes the sip: or sips: URI up to the first '>' or ';', e.g. "<sip:201@pbx>;auth_user=x"
    // gives "sip:201@pbx"; a line without one keeps the whole line as its address.
    static const QRegularExpression uri(QStringLiteral("<?(sips?:[^>;]+)"));
    const QRegularExpressionMatch match = uri.match(account.line);
    account.aor = match.hasMatch() ? match.captured(1) : account.line;
    account.user = UserOf(account.aor);
    return account;
}

QString SipAccount::UserOf(const QString& uri)
{
    QString text = uri.trimmed();
    if (text.startsWith(u'<'))
        text = text.mid(1);
    const qsizetype colon = text.indexOf(u':');
    if (text.startsWith(QLatin1String("sip")) && colon >= 0)
        text = text.mid(colon + 1);
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0)
        text = text.left(at);
    // Cuts the parameters and a closing '>' left over, e.g. "sip:201;x>" gives "201".
    return text.section(u';', 0, 0).section(u'>', 0, 0);
}

qint32 SipAccount::IndexOf(const QList<SipAccount>& accounts, const QString& aor)
{
    for (qint32 i = 0; i < accounts.size(); ++i) {
        if (accounts[i].aor.compare(aor, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
