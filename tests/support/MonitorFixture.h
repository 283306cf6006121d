#pragma once

#include "Composition.h"
#include "TapiMonitor.h"
#include "TestSupport.h"
#include "clsCaller.h"
#include "iCallTable.h"

#include <QStringList>

#include <memory>

class SimExchange;

// A call table that keeps its rows as text (long form) instead of showing them.
class RecordingCallTable : public iCallTable
{
public:
    bool Exists() const override { return exists; }
    void Create() override;
    void MakeVisible() override { ++madeVisible; }
    void RestoreAndRaise() override { ++raised; }
    void Unload() override;
    void AddRecord(const clsCallInfo& record) override;
    void NewCallerInformation(const clsCaller& caller) override { callers << caller.Serialize(); }

    bool exists = false;
    int created = 0;
    int madeVisible = 0;
    int raised = 0;
    int unloaded = 0;
    QStringList records; // every AddRecord, long text form
    QStringList callers; // every NewCallerInformation, number TAB name
};

// A monitor on simulated lines in folders of its own, with its log lines and call table recorded.
class MonitorFixture
{
public:
    // Store values ("Software\Morvek\CTI\Sim" etc.) may be written before start().
    explicit MonitorFixture(const QString& commandLine = QStringLiteral("debug=1"));
    ~MonitorFixture();

    // Starts the monitor with the recording call table, or the one given, and shows it as the
    // program entry does after a user start.
    TapiMonitor& start(bool showCallTable = true, iCallTable* callTable = nullptr);
    TapiMonitor& monitor() { return *m_monitor; }
    SimExchange& exchange();
    void stop();

    // The log texts without their date and time.
    QStringList log() const;
    void clearLog() { trace.lines.clear(); }
    QString callsFile() const;
    QByteArray callsFileContent() const;
    // The calls file's lines (CR LF ends), the last one whole.
    QStringList callsFileLines() const;

    IsolatedProcess process;
    RecordingTraceWindow trace;
    RecordingCallTable table;
    TapiMonitor::NetworkFactory network;                       // the real server or client unless a test sets another
    Composition::Desktop desktop = Composition::Desktop::None; // as the program's entry would say

private:
    std::unique_ptr<TapiMonitor> m_monitor;
};

// A port on 127.0.0.1 that nothing listens on just now (TCP) or that nothing has bound (UDP).
quint16 FreeTcpPort();
quint16 FreeUdpPort();
