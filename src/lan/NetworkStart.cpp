/*
 * Builds the network side chosen by the settings: nothing without UseNetwork, otherwise a
 * clsNetServer or clsNetClient, registered with the phone book when the monitor has one, and then
 * started.
 */
#include "NetworkStart.h"

#include "clsIdentification.h"
#include "clsNetClient.h"
#include "clsNetServer.h"
#include "clsSettings.h"
#include "modGlobals.h"

namespace NetworkStart {

std::unique_ptr<iMonitorNetwork> Start(iMonitorForNetwork& monitor)
{
    const clsSettings& settings = *modGlobals::Settings();
    if (!settings.UseNetwork())
        return nullptr;
    clsIdentification* book = monitor.PhoneBook();
    if (settings.IsServer()) {
        auto server = std::make_unique<clsNetServer>(monitor);
        // SetNetwork runs before Start, so the phone book has the network before it begins.
        if (book)
            book->SetNetwork(server.get());
        server->Start();
        return server;
    }
    auto client = std::make_unique<clsNetClient>(monitor);
    if (book)
        book->SetNetwork(client.get());
    client->Start();
    return client;
}

} // namespace NetworkStart
