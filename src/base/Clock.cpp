#include "Clock.h"

namespace Clock {

namespace {
const iClock* g_clock = nullptr;
}

QDateTime Now()
{
    if (g_clock)
        return g_clock->Now();
    // Every local-time conversion makes the C library look at the time-zone file again (a stat
    // per call), and every change of every call asks for the time: the offset from UTC is taken
    // once a second and the time is made with it. Formats and differences are those of the local
    // time; the offset follows a change of summer time within a second.
    thread_local qint64 offsetSecond = -1;
    thread_local int offset = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != offsetSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
        offset = local.offsetFromUtc();
        offsetSecond = now / 1000;
        return local;
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offset);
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
