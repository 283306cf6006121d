#pragma once

#include "ActionRunner.h"
#include "CallActionRules.h"
#include "iCallConsumer.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QUrl;
class TapiMonitor;

// Starts what the user's rules ask for at the events of a call: a program with the call's values
// as its arguments, or an address with them (percent-encoded) opened on the desktop. Each event
// of a call fires once however often the call is reported (offered, once its number is known;
// connected; ended; missed at the end of an incoming call that nobody took). The rules come from a JSON file of their
// own in the settings folder, read again whenever it changes on disk (an editor's replacing it too); a damaged file is
// one log line and no rules. The setting CallActions switches it all off, ActionTimeLimit and ActionsAtOnce bound the
// programs (ActionRunner).
class CallActions : public QObject, public iCallConsumer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallActions)

public:
    // Opens an address on the desktop; false with the reason when it cannot.
    using UrlOpener = std::function<bool(const QUrl& url, QString* why)>;
    struct Options
    {
        QString rulesFile; // empty: CallActionRules::DefaultFile()
        UrlOpener opener;  // empty: DesktopOpener()
    };
    // Changes of the file that come close together are read once, this long after the first.
    static constexpr int kReadDelay = 200; // ms
    // An offered call's number may come a moment after the offer: the offer waits for it this
    // long at most (or until the call is connected or ends).
    static constexpr int kNumberWait = 2000; // ms
    // The calls whose fired events are remembered; the oldest are forgotten past it.
    static constexpr qsizetype kMostRemembered = 2000;

    explicit CallActions(TapiMonitor& monitor, Options options = {}, QObject* parent = nullptr);
    ~CallActions() override;

    void TakeChange(const CallInfoPtr& record) override;

    // xdg-open with the address as its one argument, left to run by itself.
    static UrlOpener DesktopOpener();

    QString RulesFile() const { return m_file; }
    const QList<CallActionRule>& Rules() const { return m_rules; }
    const ActionRunner& Runner() const { return m_runner; }
    // Reads the rules file now (else it is read at the start and when it changes).
    void ReadRules();

Q_SIGNALS:
    // The rules file was read anew because its content changed (or it came or went).
    void rulesRead();
    // An address was handed to the opener.
    void opened(const QUrl& url);

private:
    void fire(const clsCallInfo& record, CallActionRule::Event event);
    bool matches(const CallActionRule& rule, const clsCallInfo& record, const QString& lineName) const;
    QString lineName(const clsCallInfo& record) const;
    void watch();
    void remember(const QString& callId, quint8 fired);
    void waitForNumber(const QString& callId, const CallInfoPtr& record);
    void stopWaiting(const QString& callId);

    TapiMonitor& m_monitor;
    QString m_file;
    UrlOpener m_opener;
    QList<CallActionRule> m_rules;
    ActionRunner m_runner;
    QFileSystemWatcher m_watcher;
    QTimer m_readLater;
    // What was read last (size and content), so that a change elsewhere in the folder reads nothing anew.
    bool m_readOnce = false;
    bool m_existed = false;
    QByteArray m_content;
    QHash<QString, quint8> m_fired;  // by call ID, one bit per event
    QList<QString> m_order;          // the calls in m_fired, oldest first
    QHash<QString, QTimer*> m_waits; // offers waiting for their number, by call ID
};
