#pragma once

#include <QString>

// How the site's message broker is reached, as the call table's status bar shows it.
struct BrokerStatus
{
    enum class State
    {
        Off,
        Connecting,
        Connected,
        Refused
    };
    State state = State::Off;
    qint64 queued = 0; // events that wait for the broker's acknowledgement
    QString broker;    // host:port
    bool operator==(const BrokerStatus&) const = default;
};
