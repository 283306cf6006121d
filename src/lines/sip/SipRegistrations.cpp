/*
 * Keeps each device's registration text from the softphone's REGISTER* events and reports changes.
 * OnEvent finds the device by looking up the event's accountaor among the accounts given by
 * SetAccounts, and ignores the event when IndexOf gives a negative index. note then turns the
 * event type into the new text, and logs and emits Changed only when that text differs from the
 * stored one. Expect sets a device's text before its events arrive and starts a new retry round.
 */
#include "SipRegistrations.h"

#include "TextConvert.h"
#include "modLog.h"

SipRegistrations::SipRegistrations(QObject* parent)
    : QObject(parent)
{}

SipRegistrations::~SipRegistrations() = default;

bool SipRegistrations::IsRegistrationEvent(const QString& type)
{
    // UNREGISTERING qualifies here, and note turns it, like every type it does not name, into
    // "No".
    return type.startsWith(QLatin1String("REGISTER")) || type == QLatin1String("UNREGISTERING");
}

void SipRegistrations::Expect(qint32 device, bool registers)
{
    // A new hand-over starts a new round, so the retries after the next refusal get their one log
    // line again.
    m_retryReported.remove(device);
    m_registration.insert(device, registers ? QStringLiteral("No") : QStringLiteral("Not asked"));
}

QString SipRegistrations::Value(qint32 device, const QString& absent) const
{
    // absent comes back only for a device that neither Expect nor an event has set.
    return m_registration.value(device, absent);
}

void SipRegistrations::OnEvent(const QJsonObject& event)
{
    const qint32 device = SipAccount::IndexOf(m_accounts, event.value(QStringLiteral("accountaor")).toString());
    if (device >= 0)
        note(device, event.value(QStringLiteral("type")).toString(), event.value(QStringLiteral("param")).toString());
}

void SipRegistrations::note(qint32 device, const QString& type, const QString& reason)
{
    const QString aor = m_accounts[device].aor;
    // Empty for a device with no entry, and every text that note makes is non-empty, so the first
    // event always counts as a change.
    const QString before = m_registration.value(device);
    QString now;
    QString logged;
    if (type == QLatin1String("REGISTER_OK")) {
        now = QStringLiteral("Yes");
        logged = QStringLiteral("SIP: %1 registered").arg(aor);
    } else if (type == QLatin1String("REGISTER_FAIL")) {
        now = QStringLiteral("Failed: ") + reason;
        logged = QStringLiteral("SIP: %1 registration failed: %2").arg(aor, reason);
    } else if (type == QLatin1String("REGISTERING")) {
        // A refresh of a registration changes nothing; after a refusal the softphone tries again,
        // as often as it likes: that is said once, and the refusal stays what the line shows.
        if (before == QLatin1String("Yes"))
            return;
        // Example: with "Failed: 403" stored, three REGISTERING events write one "retrying" line
        // and leave "Failed: 403" in place.
        if (before.startsWith(QLatin1String("Failed: "))) {
            if (!m_retryReported.contains(device)) {
                m_retryReported.insert(device);
                modLog::WriteLogQuietly(QStringLiteral("SIP: %1 registration failed; retrying").arg(aor));
            }
            return;
        }
        now = QStringLiteral("Registering");
        logged = QStringLiteral("SIP: %1 registering").arg(aor);
    } else {
        now = QStringLiteral("No");
        logged = QStringLiteral("SIP: %1 not registered").arg(aor);
    }
    // Repeats, such as two REGISTER_OK in a row, neither log nor signal.
    if (now == before)
        return;
    // A real change ends the retry round, so a later refusal gets its retry line again.
    m_retryReported.remove(device);
    m_registration.insert(device, now);
    modLog::WriteLogQuietly(TextConvert::printable(logged));
    Q_EMIT Changed(device, now);
}
