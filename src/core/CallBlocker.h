#pragma once

#include "BlockList.h"
#include "iCallScreen.h"

#include <QHash>
#include <QObject>

class TapiMonitor;

// The block list at work on this monitor's lines. While the list has entries, an offered incoming
// call on a line that reports callers is held back from the consumers until its caller is known
// (at most kHoldMs). A call from a listed number is then marked blocked (its message reads
// "Blocked" for as long as nobody answers it) and, where its line can control calls and the
// settings ask for it, rejected at once; elsewhere it only rings on quietly. Outgoing calls are
// never blocked.
class CallBlocker : public QObject, public iCallScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallBlocker)

public:
    // How long an offered call waits for its caller's number before it is shown all the same.
    static constexpr int kHoldMs = 5000;

    CallBlocker(TapiMonitor& monitor, const QString& listFile = BlockList::DefaultFile());
    ~CallBlocker() override;

    bool Admit(const CallInfoPtr& record, bool callerKnown) override;
    bool WaitsForCaller(const clsCallInfo& record) const override;

    BlockList& List() { return m_list; }
    // The calls held back now.
    qsizetype Held() const;

private:
    enum class Verdict
    {
        Held,
        Passed,
        Blocked
    };
    struct Call
    {
        Verdict verdict = Verdict::Passed;
        CallInfoPtr record; // while held
    };

    static bool offered(const clsCallInfo& record);
    bool active();
    bool reportsCallers(const clsCallInfo& record) const;
    void judge(const CallInfoPtr& record, Call& call);
    void reject(const QString& id);
    void releaseHeld(const QString& id);

    TapiMonitor& m_monitor;
    BlockList m_list;
    QHash<QString, Call> m_calls; // by record ID: the calls screened, while they are open
};
