#include "Clock.h"

namespace Clock {

namespace {
const iClock* g_clock = nullptr;
}

QDateTime Now()
{
    return g_clock ? g_clock->Now() : QDateTime::currentDateTime();
}

void Install(const iClock* clock)
{
    g_clock = clock;
}

bool IsSystem()
{
    return g_clock == nullptr;
}

} // namespace Clock

TestClock::TestClock(QDateTime now)
    : m_now(std::move(now))
{}
