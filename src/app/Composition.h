#pragma once

#include "TapiMonitor.h"

#include <memory>

class iCallTable;

// How the program puts the monitor together; the tests, benchmarks and fuzzers build theirs the
// same way, so that what they try is what runs.
namespace Composition {

// The network side the program gives the monitor: the LAN layer's server or client.
TapiMonitor::NetworkFactory LanNetwork();

// The monitor with its call table (none: no rows are shown) and network side, each change of a
// call reaching its consumers in this order: the attached applications, the LAN, the call table,
// the calls file. A consumer's failure is reported with its step and costs only that consumer.
std::unique_ptr<TapiMonitor> MakeMonitor(TapiMonitor::StartKind kind, iCallTable* table,
                                         TapiMonitor::NetworkFactory network = LanNetwork());

} // namespace Composition
