/*
 * Helpers for tests that run the softphone against sipp on the loopback address. They store the
 * softphone's settings, start sipp scenarios, reach the softphone behind a fixture and tear down
 * what a case left. The processes StartSipp returns belong to the caller, who hands them back to
 * EndSippsAndCalls when the case ends.
 */
#include "SipTestSupport.h"

#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SipLineProvider.h"
#include "SipPhone.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "mvkghlp.h"

#include <QTest>

void SaveSipSetting(const QString& name, const QString& value)
{
    reg_SaveSettingString(SipPhone::kKeyPath, name, value);
}

std::unique_ptr<QProcess> StartSipp(const QString& scenario, quint16 mediaPort, const QStringList& extra)
{
    auto process = std::make_unique<QProcess>();
    // Merging the channels puts sipp's errors and its ordinary output into one readable stream.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The command is timeout 60 sipp …, so timeout ends sipp after 60 seconds, while -timeout 50
    // with -timeout_error makes sipp fail on its own first; -m 1 plays the scenario once and
    // -nostdin stops it reading the terminal.
    QStringList arguments{QStringLiteral("60"),       QStringLiteral("sipp"),
                          QStringLiteral("-sf"),      QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/sipp/") + scenario,
                          QStringLiteral("-i"),       QStringLiteral("127.0.0.1"),
                          QStringLiteral("-mi"),      QStringLiteral("127.0.0.1"),
                          QStringLiteral("-mp"),      QString::number(mediaPort),
                          QStringLiteral("-m"),       QStringLiteral("1"),
                          QStringLiteral("-nostdin"), QStringLiteral("-timeout"),
                          QStringLiteral("50"),       QStringLiteral("-timeout_error")};
    arguments << extra;
    process->start(QStringLiteral("timeout"), arguments);
    return process;
}

void SaveLoopbackSoftphone(quint16 sipPort)
{
    SaveSipSetting(QStringLiteral("SipListen"), QStringLiteral("127.0.0.1:%1").arg(sipPort));
    SaveSipSetting(QStringLiteral("NetInterface"), QStringLiteral("127.0.0.1"));
    SaveSipSetting(QStringLiteral("DnsServer"), QStringLiteral("127.0.0.1:53"));
    SaveSipSetting(QStringLiteral("ControlAddress"), QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()));
    SaveSipSetting(QStringLiteral("Audio"), QStringLiteral("alsa,null"));
}

SipPhone& PhoneOf(MonitorFixture& fixture)
{
    // The fixture's provider must be a SipLineProvider; static_cast does not check it.
    return *static_cast<SipLineProvider*>(fixture.monitor().Host()->Provider())->Phone();
}

void EndSippsAndCalls(std::vector<std::unique_ptr<QProcess>>& sipps, MonitorFixture* fixture)
{
    for (auto& process : sipps) {
        // Each running process is killed and waited for, so none outlives the case.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    sipps.clear();
    // With no fixture only the sipp processes are ended.
    if (!fixture)
        return;
    clsCallInfos* calls = fixture->monitor().OpenCalls();
    for (const qint32 handle : calls->Handles()) {
        // Only handles still live on the softphone are hung up, through the control of the line
        // named in the call's record.
        if (PhoneOf(*fixture).IsLive(handle))
            fixture->monitor().Host()->Control(calls->GetCallInfo(handle)->LineIx())->HangUp(handle);
    }
    // The open-call list is polled for up to 40 seconds until it is empty; if it is not, the case
    // fails.
    QTRY_COMPARE_WITH_TIMEOUT(calls->Count(), 0, 40000);
}
