#include "Composition.h"

#include "clsConnectionManager.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "modGlobals.h"

namespace Composition {

TapiMonitor::NetworkFactory LanNetwork()
{
    return &clsConnectionManager::Start;
}

std::unique_ptr<TapiMonitor> MakeMonitor(TapiMonitor::StartKind kind, iCallTable* table,
                                         TapiMonitor::NetworkFactory network)
{
    auto monitor = std::make_unique<TapiMonitor>(kind, TapiMonitor::Parts{table, std::move(network)});
    ConnectConsumers(*monitor);
    return monitor;
}

void ConnectConsumers(TapiMonitor& monitor)
{
    TapiMonitor* const m = &monitor;
    const auto consumer = [m](auto take) { QObject::connect(m, &TapiMonitor::callChanged, m, take); };
    // The step numbers are the ones the reports have always named.
    consumer(
        [m](const CallInfoPtr& record) { TapiMonitor::ConsumerStep(50, [&] { m->Applications().Take(record); }); });
    // A server passes every call on to its clients (the sender's own too); a client passes its own
    // lines' calls to the server when it is asked to.
    consumer([m](const CallInfoPtr& record) {
        iMonitorNetwork* const network = m->Network();
        const clsSettings& settings = *modGlobals::Settings();
        if (settings.UseNetwork() && settings.IsServer()) {
            TapiMonitor::ConsumerStep(70, [&] {
                if (network)
                    network->BroadcastCallingInfo(*record);
            });
        } else if (settings.IsNetClient() && settings.SendTapiInfoToServer() && record->source() == eS_TAPI) {
            TapiMonitor::ConsumerStep(110, [&] {
                if (network)
                    network->CallInfoChanged(*record);
            });
        }
    });
    consumer([m](const CallInfoPtr& record) {
        TapiMonitor::ConsumerStep(160, [&] {
            iCallTable* const table = m->Table();
            if (table && table->Exists())
                table->AddRecord(*record);
        });
    });
    consumer([m](const CallInfoPtr& record) {
        if (!record->Done())
            return;
        bool wanted = false;
        if (TapiMonitor::ConsumerStep(180, [&] { wanted = m->CallsFile().Wants(*record); }) && wanted)
            TapiMonitor::ConsumerStep(200, [&] { m->CallsFile().Write(*record); });
    });
}

} // namespace Composition
