/*
 * Decides which peers may connect. Load fills m_allowed with (address, prefix) pairs, either
 * parsed from the AllowedClients setting or, when that is empty, loopback plus each local
 * interface's network. IsAllowed checks a peer against that list after unwrapping IPv4-mapped
 * addresses. ParseAllowedClients serves both Load and the setting rule that InstallSettingRules
 * registers, so the settings check and the loaded list accept the same items. Until Load runs the
 * list is empty and IsAllowed refuses every peer.
 */
#include "Admission.h"

#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QNetworkInterface>
#include <QRegularExpression>

QHostAddress Admission::Plain(const QHostAddress& address)
{
    // A dual-stack listener reports IPv4 peers as ::ffff:a.b.c.d.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

QList<QPair<QHostAddress, int>> Admission::ParseAllowedClients(const QString& text, QString* bad)
{
    QList<QPair<QHostAddress, int>> networks;
    const QStringList items = text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(item);
        // When parseSubnet yields no network, the item is tried as one address, which becomes a
        // one-host network: /32 for IPv4, /128 for IPv6.
        if (subnet.first.isNull()) {
            const QHostAddress single(item);
            if (single.isNull()) {
                // Only the first bad item is reported; later bad items are still skipped.
                if (bad && bad->isEmpty())
                    *bad = item;
                continue;
            }
            subnet = qMakePair(single, single.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32);
        }
        networks << subnet;
    }
    return networks;
}

void Admission::InstallSettingRules()
{
    clsSettings::SetTextRule(QStringLiteral("AllowedClients"), [](const QString& value) {
        QString bad;
        ParseAllowedClients(value, &bad);
        // An empty string means the value is accepted.
        return bad.isEmpty() ? QString()
                             : QStringLiteral("\"%1\" is no address or network (like 192.168.10.0/24)").arg(bad);
    });
    clsSettings::SetTextRule(QStringLiteral("ListenAddress"), [](const QString& value) {
        const QString trimmed = value.trimmed();
        // An empty ListenAddress is accepted.
        return trimmed.isEmpty() || !QHostAddress(trimmed).isNull()
                   ? QString()
                   : QStringLiteral("\"%1\" is no address of this machine's form (like 192.168.10.5)").arg(trimmed);
    });
}

void Admission::Load()
{
    m_allowed.clear();
    const QString configured = modGlobals::Settings()->AllowedClients().trimmed();
    // Interface entries with a negative prefix length are skipped, since they give no network.
    if (configured.isEmpty()) {
        m_allowed << QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8"))
                  << QHostAddress::parseSubnet(QStringLiteral("::1/128"));
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& interface : interfaces) {
            for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
                if (entry.prefixLength() >= 0)
                    m_allowed << qMakePair(entry.ip(), entry.prefixLength());
            }
        }
        return;
    }
    QString bad;
    // Valid items still apply when some are bad.
    m_allowed = ParseAllowedClients(configured, &bad);
    if (!bad.isEmpty())
        modLog::WriteLogQuietly(
            QStringLiteral("AllowedClients: \"%1\" is no address or network; it is left out").arg(bad));
}

bool Admission::IsAllowed(const QHostAddress& address) const
{
    const QHostAddress plain = Plain(address);
    for (const auto& subnet : m_allowed) {
        if (plain.isInSubnet(subnet))
            return true;
    }
    return false;
}
