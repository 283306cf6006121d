#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MonitorFixture;
class SipPhone;

// Stores a setting of the "sip" line provider (the softphone's key).
void SaveSipSetting(const QString& name, const QString& value);

// sipp playing a scenario of tests/data/sipp once, on 127.0.0.1 with its media on mediaPort; extra
// says which party it is (-s and -p, an injection file). It fails when the scenario has not ended
// within 50 seconds and is stopped after 60.
std::unique_ptr<QProcess> StartSipp(const QString& scenario, quint16 mediaPort, const QStringList& extra);

// The softphone's own settings for tests on 127.0.0.1: SIP on sipPort, no DNS server to ask, no
// sound card, its control port free.
void SaveLoopbackSoftphone(quint16 sipPort);

// The softphone behind the fixture's "sip" lines.
SipPhone& PhoneOf(MonitorFixture& fixture);

// What a case left behind, even one that failed halfway: sipp processes still running are killed,
// calls still live on the softphone are hung up, and the fixture waits until none is open.
void EndSippsAndCalls(std::vector<std::unique_ptr<QProcess>>& sipps, MonitorFixture* fixture);
