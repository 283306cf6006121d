#pragma once

#include <QList>
#include <QString>

// One SIP account of the softphone, one line device: the account line as baresip reads it, and
// what the monitor needs of it.
struct SipAccount
{
    QString line; // the accounts-file line: <sip:user@host>;params
    QString aor;  // sip:user@host
    QString user;
    QString passwordFile;
    bool inKeyring = false; // the password is in the desktop keyring

    static SipAccount Parse(const QString& line);
    // The user part of a SIP address ("<sip:201@pbx;x>" → "201"); other text as it is.
    static QString UserOf(const QString& uri);
    // The device of the account with this address of record (case-insensitive), or -1.
    static qint32 IndexOf(const QList<SipAccount>& accounts, const QString& aor);
};
