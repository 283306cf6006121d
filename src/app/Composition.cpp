#include "Composition.h"

#include "CallActions.h"
#include "CallBlocker.h"
#include "DesktopNotifications.h"
#include "NetworkStart.h"
#include "SiteBroker.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "modGlobals.h"
#include "modLog.h"

namespace Composition {

namespace {

// A server passes every call on to its clients (the sender's own too); a client passes its own
// lines' calls to the server when it is asked to.
class LanConsumer : public iCallConsumer
{
public:
    explicit LanConsumer(const TapiMonitor& monitor)
        : m_monitor(monitor)
    {}
    void TakeChange(const CallInfoPtr& record) override
    {
        iMonitorNetwork* const network = m_monitor.Network();
        const clsSettings& settings = *modGlobals::Settings();
        if (settings.UseNetwork() && settings.IsServer()) {
            CallChangedStep(70, [&] {
                if (network)
                    network->BroadcastCallingInfo(*record);
            });
        } else if (settings.IsNetClient() && settings.SendTapiInfoToServer() && record->source() == eS_TAPI) {
            CallChangedStep(110, [&] {
                if (network)
                    network->CallInfoChanged(*record);
            });
        }
    }

private:
    const TapiMonitor& m_monitor;
};

// The call's row, while the call table is there.
class CallTableConsumer : public iCallConsumer
{
public:
    explicit CallTableConsumer(const TapiMonitor& monitor)
        : m_monitor(monitor)
    {}
    void TakeChange(const CallInfoPtr& record) override
    {
        CallChangedStep(160, [&] {
            iCallTable* const table = m_monitor.Table();
            if (table && table->Exists())
                table->AddRecord(*record);
        });
    }

private:
    const TapiMonitor& m_monitor;
};

// In the order of the behaviour: applications hear of a change before the LAN and the table, the
// desktop's notifications beside the table's own pop-up, the user's call actions after them (a
// program they start sees the call as the table shows it), the calls file last.
void ConnectConsumers(TapiMonitor& monitor, Desktop desktop)
{
    monitor.AddConsumer(monitor.Applications());
    monitor.AddConsumer(std::make_unique<LanConsumer>(monitor));
    monitor.AddConsumer(std::make_unique<CallTableConsumer>(monitor));
    if (desktop == Desktop::Windows) {
        monitor.AddConsumer(std::make_unique<DesktopNotifications>(monitor));
    } else if (desktop == Desktop::Headless) {
        const clsSettings* settings = modGlobals::Settings();
        if (settings && settings->ShowNotifications())
            modLog::WriteLogQuietly(DesktopNotifications::kNotShown.arg(DesktopNotifications::kWithoutWindows));
    }
    // An office server without windows runs them too.
    if (desktop != Desktop::None)
        monitor.AddConsumer(std::make_unique<CallActions>(monitor));
    monitor.AddConsumer(monitor.CallsFile());
    // The site's broker hears of a change last: what it publishes has been recorded here.
    modLog::Guarded(QStringLiteral("TapiMonitor:Class_Initialize"), [&] {
        if (std::unique_ptr<SiteBroker> site = SiteBroker::FromSettings(monitor))
            monitor.AddConsumer(std::move(site));
    });
}

} // namespace

TapiMonitor::NetworkFactory LanNetwork()
{
    return &NetworkStart::Start;
}

std::unique_ptr<TapiMonitor> MakeMonitor(TapiMonitor::StartKind kind, iCallTable* table,
                                         TapiMonitor::NetworkFactory network, Desktop desktop)
{
    auto monitor = std::make_unique<TapiMonitor>(kind, TapiMonitor::Parts{table, std::move(network)});
    // The block list works below the windows: a headless office server rejects the same calls.
    monitor->SetScreen(std::make_unique<CallBlocker>(*monitor));
    ConnectConsumers(*monitor, desktop);
    return monitor;
}

} // namespace Composition
