#pragma once

#include <QList>
#include <QString>

// One line device: its name, whether it reports calling numbers, and the user's choices of
// watching it and dialling through it. The choices are stored under the line's name, so they
// follow a device even when its index changes. Set LineName before HasCallerId: the name is the
// value name of the stored choices.
class clsLineInfo
{
public:
    inline static const QString kMonitorLinesKey = QStringLiteral("Software\\Morvek\\CTI\\MonitorLines");
    inline static const QString kUseOutgoingKey = QStringLiteral("Software\\Morvek\\CTI\\UseOutgoing");

    QString LineName() const { return m_lineName; }
    // Stores the name and loads UseOutGoing (writes nothing).
    void SetLineName(const QString& value);
    bool HasCallerId() const { return m_hasCallerId; }
    // Stores the capability and loads Monitor, defaulting to the capability (writes nothing).
    void SetHasCallerId(bool value);
    bool Monitor() const { return m_monitor; }
    // Stores and writes a changed choice; a store failure is thrown to the caller.
    void SetMonitor(bool value);
    bool UseOutGoing() const { return m_useOutGoing; }
    void SetUseOutGoing(bool value);

private:
    QString m_lineName;
    bool m_hasCallerId = false;
    bool m_monitor = false;
    bool m_useOutGoing = false;
};

// One record per line device, indexed by the device index.
using LineTable = QList<clsLineInfo>;
