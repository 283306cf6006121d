/*
 * Gives each test a monitor on simulated lines: the constructor sets the process command line and
 * routes log output into the recording trace window, and start() builds the monitor through the
 * same Composition path as the program entry, with the recording call table unless another is
 * given. The command line and trace factory are set before start() so the monitor sees them.
 * stop() or the destructor ends the monitor, and the destructor then clears the command line
 * again. log() and the calls-file helpers read back what the run left behind.
 */
#include "MonitorFixture.h"

#include "LineEventAdapter.h"
#include "NetworkStart.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsSettings.h"
#include "modGlobals.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUdpSocket>

void RecordingCallTable::Create()
{
    exists = true;
    ++created;
}

void RecordingCallTable::Unload()
{
    exists = false;
    ++unloaded;
}

void RecordingCallTable::AddRecord(const clsCallInfo& record)
{
    records << record.Serialize(true);
}

MonitorFixture::MonitorFixture(const QString& commandLine)
{
    modGlobals::SetCommandLine(commandLine.split(u' ', Qt::SkipEmptyParts));
    modLog::SetTraceWindowFactory([this] { return &trace; });
    // As the program entry does: the real server or client when the settings ask for one.
    network = Composition::LanNetwork();
}

MonitorFixture::~MonitorFixture()
{
    // The monitor goes first, while the command line it may still read is still set.
    stop();
    modGlobals::SetCommandLine({});
}

TapiMonitor& MonitorFixture::start(bool showCallTable, iCallTable* callTable)
{
    // Needs the constructor's command line and trace factory already in place; a second start()
    // replaces and destroys the previous monitor.
    m_monitor =
        Composition::MakeMonitor(TapiMonitor::StartKind::User, callTable ? callTable : &table, network, desktop);
    if (showCallTable)
        m_monitor->ShowCallTable();
    return *m_monitor;
}

SimExchange& MonitorFixture::exchange()
{
    // Only valid after start(), and only while the monitor's provider is a SimLineProvider, since
    // the cast is unchecked.
    return *static_cast<SimLineProvider*>(m_monitor->Host()->Provider())->Exchange();
}

void MonitorFixture::stop()
{
    m_monitor.reset();
}

QStringList MonitorFixture::log() const
{
    // Lazily strips everything up to the first "hh:mm:ss " group, e.g. "[7] 10:15:42 Call arrived"
    // becomes "Call arrived".
    static const QRegularExpression stamp(QStringLiteral("^.*?\\d\\d:\\d\\d:\\d\\d "));
    QStringList texts;
    for (QString line : trace.lines)
        texts << line.remove(stamp);
    return texts;
}

QString MonitorFixture::callsFile() const
{
    return modGlobals::Settings()->FileSaveCalls();
}

QByteArray MonitorFixture::callsFileContent() const
{
    QFile file(callsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList MonitorFixture::callsFileLines() const
{
    QStringList lines = QString::fromUtf8(callsFileContent()).split(QStringLiteral("\r\n"));
    // Drops the empty piece after the final CR LF; an empty file gives an empty list.
    lines.removeLast();
    return lines;
}

quint16 FreeTcpPort()
{
    // Port 0 lets the system choose; the port is released again when the probe is destroyed on
    // return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}
