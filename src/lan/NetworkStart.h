#pragma once

#include <memory>

class iMonitorForNetwork;
class iMonitorNetwork;

// The monitor's network side as the settings ask for it: the server or the client, started and
// installed in the phone book. Nothing when the settings use no network. The program entry hands
// this to the monitor as its network factory.
namespace NetworkStart {

std::unique_ptr<iMonitorNetwork> Start(iMonitorForNetwork& monitor);

} // namespace NetworkStart
