#pragma once

#include "TapiMonitor.h"

#include <memory>

class iCallTable;

// How the program puts the monitor together; the tests, benchmarks and fuzzers build theirs the
// same way, so that what they try is what runs.
namespace Composition {

// The network side the program gives the monitor: the LAN layer's server or client.
TapiMonitor::NetworkFactory LanNetwork();

// Where the monitor runs: with windows on a desktop, whose notification service is told of
// incoming calls; without windows, which says once in the log that no notifications are shown;
// or inside a test or a benchmark, which has neither.
enum class Desktop
{
    None,
    Headless,
    Windows
};

// The monitor with its call table (none: no rows are shown) and network side, each change of a
// call reaching its consumers in this order: the attached applications, the LAN, the call table,
// the desktop's notifications (with windows), the call actions (with or without windows), the
// calls file, the site's message broker (when UseMqtt is on); the block list screens the own
// lines' calls before any of them hears of a change. A consumer's failure is reported
// with its step and costs only that consumer.
std::unique_ptr<TapiMonitor> MakeMonitor(TapiMonitor::StartKind kind, iCallTable* table,
                                         TapiMonitor::NetworkFactory network = LanNetwork(),
                                         Desktop desktop = Desktop::None);

} // namespace Composition
