#pragma once

#include <QDateTime>

// The source of "now" for everything that stamps or measures time, so that tests can set it.
class iClock
{
public:
    virtual ~iClock() = default;
    virtual QDateTime Now() const = 0;
};

namespace Clock {

QDateTime Now();
// Installs a clock (not owned); nullptr returns to the system clock.
void Install(const iClock* clock);
// True while no test clock is installed.
bool IsSystem();

} // namespace Clock

// A clock that stands still until it is set or advanced.
class TestClock : public iClock
{
public:
    explicit TestClock(QDateTime now = QDateTime(QDate(2011, 3, 15), QTime(14, 30, 5)));
    QDateTime Now() const override { return m_now; }
    void Set(const QDateTime& now) { m_now = now; }
    void Advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
