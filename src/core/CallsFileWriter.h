#pragma once

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "iCallConsumer.h"

#include <QByteArrayList>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QTimer>

// The calls file as the monitor keeps it: each finished call worth keeping once, in the order
// the calls ended. Lines the file cannot take (a full disk, a folder gone) wait here, are tried
// again every 30 s and go out first with the next line that fits, or at the stop.
class CallsFileWriter : public QObject, public iCallConsumer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallsFileWriter)

public:
    explicit CallsFileWriter(QObject* parent = nullptr);

    // A finished call that is wanted is written.
    void TakeChange(const CallInfoPtr& record) override;

    // Whether this finished call goes into the file: one with something to keep, while calls are
    // logged, and a client's call only the first time its final state arrives.
    bool Wants(const clsCallInfo& record);
    // Appends the call's line after any that wait. False when the line must wait too; the first
    // failure of an outage throws the file's error, later ones are log lines.
    bool Write(const clsCallInfo& record);
    // At the stop: one more try for the lines that wait; a log line says how many are lost.
    void Flush();
    qsizetype Waiting() const { return m_unwritten.size(); }

private:
    bool writeWaiting();

    QSet<QString> m_networkCallsWritten; // IDs of client calls in the file, the newest few
    QQueue<QString> m_networkCallOrder;
    QByteArrayList m_unwritten;
    MorvekError m_error{0, {}, {}};
    QTimer m_retry;
};
