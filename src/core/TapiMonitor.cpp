/*
 * Builds the monitor, runs its start steps and stops it again. The constructor sets the instance
 * id and the settings, then runs each start step under modLog::Guarded, so a step that throws is
 * reported and the next one still runs. LoadInstances relies on the line table that EnumerateLines
 * fills. Changes to the phone book come back through CallerInfoChanged. Each change of a call goes
 * to the consumers in the order they were added, unless the monitor is terminating. Shutdown stops
 * the network side before it drops the lines' adapter, then flushes the calls file and releases
 * the phone book, and runs each step quietly.
 */
#include "TapiMonitor.h"

#include "Dialler.h"
#include "LineEventAdapter.h"
#include "MorvekError.h"
#include "clsCallInfos.h"
#include "clsCaller.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "iNameLookup.h"
#include "modCallsFile.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// A step whose failure must not stop what follows is logged under this name.
const QString kQuietName = QStringLiteral("TapiMonitor");

const QString kTitle = modGlobals::kMsgBoxTitle;

} // namespace

// Delegates with empty Parts: there is no call table, and with no factory StartNetWorking makes no
// network side.
TapiMonitor::TapiMonitor(StartKind kind)
    : TapiMonitor(kind, Parts{})
{}

TapiMonitor::TapiMonitor(StartKind kind, Parts parts, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_table(parts.table)
    , m_networkFactory(std::move(parts.network))
    , m_applications([this](const QString& number, const QString& name) {
        // A name that an attached application gives to a number is stored only when the phone book
        // exists: it is made later in the constructor and dropped again by Shutdown.
        if (m_phoneBook)
            m_phoneBook->SetInfo(number, name);
    })
{
    // A failing start step is reported and the next one runs: a bad log file or a broken device
    // never keeps the monitor from starting.
    const QString name = QStringLiteral("TapiMonitor:Class_Initialize");
    // These two calls are not guarded, so a failure here leaves the constructor with an exception,
    // unlike the steps below.
    modGlobals::SetInstanceId(modHelper::NewGuidString());
    modGlobals::SetSettings(std::make_unique<clsSettings>(modGlobals::CommandLine()));
    // The adapter comes first: EnumerateLines and LoadInstances return early without it.
    modLog::Guarded(name, [&] { m_host = std::make_unique<LineEventAdapter>(*this); });
    modLog::Guarded(name, [&] {
        modLog::WriteLog(QStringLiteral("Start ") + modGlobals::kAppTitle + QLatin1Char(' ') +
                         modGlobals::AppVersion());
        const QString folder = modHelper::PrivateFolder();
        if (!folder.isEmpty()) {
            // Said once, on the folder's own line: a folder open to others is left as the user made it.
            QString note = modHelper::PrivateFolderNote();
            struct stat modes = {};
            // Only the group and other bits count. Mode 0755 gives 055, so the note names mode
            // 755; 0700 gives 0 and adds nothing. The mode is printed as three octal digits, so
            // 0007 shows as 007.
            if (::stat(QFile::encodeName(folder).constData(), &modes) == 0 && (modes.st_mode & 077) != 0)
                note += QStringLiteral("; it is open to other users (mode %1): the monitor leaves the modes of a "
                                       "folder it did not make as they are")
                            .arg(modes.st_mode & 0777, 3, 8, QLatin1Char('0'));
            modLog::WriteLog(QStringLiteral("Private folder %1 (%2)").arg(folder, note));
        }
    });
    // Must precede LoadInstances, which walks the line table built here.
    modLog::Guarded(name, [&] { EnumerateLines(); });
    modLog::Guarded(name, [&] { LoadInstances(); });
    modLog::Guarded(name, [&] {
        m_phoneBook = std::make_unique<clsIdentification>();
        m_phoneBook->SetChangedHandler([this](const clsCaller& caller) { CallerInfoChanged(caller); });
    });
    // Runs after the settings are in place (UseNetwork is read from them) and after the phone book
    // step.
    modLog::Guarded(name, [&] { StartNetWorking(); });
    // These are connected only after all start steps, and they relay the applications' signals as
    // the monitor's own.
    connect(&m_applications, &AttachedApplications::TapiMsg, this, &TapiMonitor::TapiMsg);
    connect(&m_applications, &AttachedApplications::CallArrive, this, &TapiMonitor::CallArrive);
    connect(&m_applications, &AttachedApplications::CallBackDetached, this, &TapiMonitor::CallBackDetached);
}

TapiMonitor::~TapiMonitor()
{
    // Set first, so CallChanged drops any change that arrives while the parts are torn down.
    m_terminating = true;
    m_applications.Stop();
    // Only an automation start hides the call table here; Shutdown runs for either kind.
    if (m_kind == StartKind::Automation) {
        modLog::Quietly(kQuietName, [&] { HideCallTable(); });
    }
    Shutdown();
}

clsCallInfos* TapiMonitor::OpenCalls() const
{
    return m_host ? m_host->OpenCalls() : nullptr;
}

VERazad* TapiMonitor::OutControl() const
{
    return m_host ? m_host->OutControl() : nullptr;
}

void TapiMonitor::EnumerateLines()
{
    // Control 0 answers for all lines: their count, names and capabilities.
    VERazad* control = m_host ? m_host->Control(0) : nullptr;
    if (!control)
        return;
    const qint32 count = control->LineCount();
    // A count of zero or less leaves the line table as it was. A network client gets no box,
    // because it has no local devices to expect.
    if (count <= 0) {
        if (!modGlobals::Settings()->IsNetClient())
            modLog::LogMsgBox(QStringLiteral("No TAPI devices found!"), vbCritical, kTitle);
        return;
    }
    m_lines = LineTable(count);
    for (qint32 i = 0; i < count; ++i) {
        clsLineInfo& line = m_lines[i];
        QString lineName;
        control->LineName(i, lineName);
        line.SetLineName(lineName);
        qint32 flags = 0;
        // The caller-id flag is set only when LineCaps returns 0; otherwise the line keeps its
        // default.
        if (control->LineCaps(i, flags) == 0)
            line.SetHasCallerId((flags & VERazad::kCapsCallerId) != 0);
    }
}

void TapiMonitor::LoadInstances()
{
    modLog::WriteLog(QStringLiteral("TapiMonitor:LoadInstances"));
    if (!m_host)
        return;
    qint16 k = 0;
    for (qint32 j = 0; j < m_lines.size(); ++j) {
        if (!m_lines[j].Monitor())
            continue;
        VERazad* control = m_host->Control(k);
        control->SetTag(QString::number(j));
        if (control->OpenLine(j, true) != 0)
            modLog::LogMsgBox(
                modHelper::FillTemplate(QStringLiteral("Error while activating line %s"), {m_lines[j].LineName()}),
                vbCritical, kTitle);
        ++k;
    }
}

void TapiMonitor::StartNetWorking()
{
    const clsSettings& settings = *modGlobals::Settings();
    // A network side is made only when the settings ask for one and a factory was given.
    if (!settings.UseNetwork())
        return;
    if (m_networkFactory)
        m_network = m_networkFactory(*this);
}

void TapiMonitor::ShowCallTable()
{
    iCallTable* table = m_table;
    if (!table)
        return;
    // Only the first show creates the table and fills it with recent calls; later shows only make
    // it visible. During shutdown the table is neither filled nor raised.
    if (!table->Exists()) {
        table->Create();
        if (!modGlobals::ShuttingDown())
            AddRecentCalls();
    } else {
        table->MakeVisible();
    }
    if (modGlobals::ShuttingDown())
        return;
    table->RestoreAndRaise();
}

void TapiMonitor::HideCallTable()
{
    if (m_table && m_table->Exists())
        m_table->Unload();
}

void TapiMonitor::Shutdown()
{
    // Set first: ShowCallTable reads it and skips filling and raising the table.
    modGlobals::SetShuttingDown(true);
    if (m_host) {
        // The network stops before the phone book lets go of it and before it is destroyed, and
        // the adapter is destroyed after both.
        modLog::Quietly(kQuietName, [&] {
            if (m_network)
                m_network->StopNetwork();
        });
        modLog::Quietly(kQuietName, [&] {
            if (m_phoneBook)
                m_phoneBook->SetNetwork(nullptr);
            m_network.reset();
        });
        modLog::Quietly(kQuietName, [&] { m_host.reset(); });
    }
    modLog::Quietly(kQuietName, [&] { m_callsFile.Flush(); });
    modLog::Quietly(kQuietName, [&] { modLog::CloseTraceWindow(); });
    modLog::Quietly(kQuietName, [&] {
        m_phoneBook.reset(); // saves the file when it changed
    });
    modLog::Quietly(kQuietName, [&] { m_applications.Stop(); });
}

void TapiMonitor::Free()
{
    // Does nothing after a user start.
    if (m_kind != StartKind::Automation)
        return;
    HideCallTable();
    Shutdown();
}

void TapiMonitor::CallChanged(const CallInfoPtr& record)
{
    if (m_terminating || !record)
        return;
    // std::as_const keeps the range-for from detaching the implicitly shared list.
    for (iCallConsumer* consumer : std::as_const(m_consumers))
        consumer->TakeChange(record);
}

void TapiMonitor::AddConsumer(iCallConsumer& consumer)
{
    m_consumers << &consumer;
}

void TapiMonitor::AddConsumer(std::unique_ptr<iCallConsumer> consumer)
{
    // The raw pointer joins the same list as borrowed consumers, so both kinds are called in the
    // order added; m_ownedConsumers keeps the object alive.
    m_consumers << consumer.get();
    m_ownedConsumers.push_back(std::move(consumer));
}

void TapiMonitor::SetBroker(const BrokerStatus& status)
{
    // An equal status emits nothing.
    if (status == m_broker)
        return;
    m_broker = status;
    Q_EMIT brokerStatusChanged();
}

void TapiMonitor::CallerInfoChanged(const clsCaller& caller)
{
    try {
        // The open calls of that number take the name as well: their next change rewrites their
        // rows and goes to the LAN and the calls file, and must not bring the old name back.
        if (clsCallInfos* calls = OpenCalls())
            calls->TakeName(caller.PhoneNo(), caller.Name());
        if (m_table && m_table->Exists())
            m_table->NewCallerInformation(caller);
        Q_EMIT callerInfoChanged(caller);
    } catch (...) {
        // Any exception stops here, so the phone book's caller never sees it.
        modLog::ReportError(QStringLiteral("TapiMonitor:CallerInfoChanged"));
    }
}

void TapiMonitor::AddRecentCalls()
{
    try {
        const clsSettings& settings = *modGlobals::Settings();
        // A value of zero or less turns loading off. A network client asks its network side
        // instead of reading the file, and gets nothing without one.
        if (settings.ReadOldCalls() <= 0)
            return;
        if (settings.IsNetClient()) {
            if (m_network)
                m_network->GetRecentCalls();
            return;
        }
        if (!FileExists(settings.FileSaveCalls()))
            return;
        modCallsFile::ReadRecent(settings.FileSaveCalls(), settings.ReadOldCalls(),
                                 [this](const QByteArray&, clsCallInfo& record) {
                                     // Each record takes its names from the phone book before it
                                     // becomes a row.
                                     NameLookup::TakeNames(record, m_phoneBook.get());
                                     if (m_table)
                                         m_table->AddRecord(record);
                                 });
    } catch (...) {
        // The calls file is the user's: a file that cannot be read is logged, never a box.
        const ErrorInfo error = CurrentError();
        modLog::LogErrorQuietly(error.number, QStringLiteral("TapiMonitor:AddRecentCalls ") + error.description);
    }
}

QString TapiMonitor::AttachCallBack(const std::shared_ptr<iCallBack>& cCallBack)
{
    return m_applications.Attach(cCallBack);
}

void TapiMonitor::FreeCallBack(const QString& pStrCallBackID)
{
    m_applications.Free(pStrCallBackID);
}

bool TapiMonitor::CallTableVisible() const
{
    return m_table && m_table->Exists();
}

void TapiMonitor::SetCallTableVisible(bool pBolIsVisible)
{
    if (pBolIsVisible)
        ShowCallTable();
    else
        HideCallTable();
}

void TapiMonitor::MakeCall(const QString& pStrPhoneNo)
{
    m_dialler.MakeCall(pStrPhoneNo);
}

void TapiMonitor::RaiseTestEvent()
{
    // A non-const lvalue, because CallArrive passes the name by reference so that a handler can
    // change it.
    QString name = QStringLiteral("Caller");
    Q_EMIT CallArrive(QStringLiteral("Phone"), name);
}
