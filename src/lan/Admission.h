#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// Who may connect to the server: the addresses and networks of the AllowedClients setting, or,
// when it is empty, loopback and the networks of this machine's own interfaces.
class Admission
{
public:
    // Reads the setting (a bad item is logged and left out).
    void Load();
    bool IsAllowed(const QHostAddress& address) const;

    // An IPv4 peer of a dual-stack listener as the plain IPv4 address.
    static QHostAddress Plain(const QHostAddress& address);
    // The networks of an AllowedClients text; bad names the first item that is none.
    static QList<QPair<QHostAddress, int>> ParseAllowedClients(const QString& text, QString* bad = nullptr);
    // The checks of AllowedClients and ListenAddress, for the command line and the settings window.
    static void InstallSettingRules();

private:
    QList<QPair<QHostAddress, int>> m_allowed;
};
