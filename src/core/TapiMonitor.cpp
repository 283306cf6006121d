#include "TapiMonitor.h"

#include "MorvekError.h"
#include "clsCallInfos.h"
#include "clsCaller.h"
#include "clsIdentification.h"
#include "clsMakeCall.h"
#include "clsSettings.h"
#include "frmOCX.h"
#include "iCallTable.h"
#include "iNameLookup.h"
#include "modCallsFile.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <QFile>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kTitle = modGlobals::kMsgBoxTitle;

// A step whose failure must not stop what follows (the shutdown's steps, the applications' turn).
template <typename Step> void quietStep(Step step)
{
    try {
        step();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("TapiMonitor"));
    }
}

} // namespace

TapiMonitor::TapiMonitor(StartKind kind)
    : TapiMonitor(kind, Parts{})
{}

TapiMonitor::TapiMonitor(StartKind kind, Parts parts, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_table(parts.table)
    , m_networkFactory(std::move(parts.network))
{
    // A failing start step is reported and the next one runs: a bad log file or a broken device
    // never keeps the monitor from starting.
    const QString name = QStringLiteral("TapiMonitor:Class_Initialize");
    modGlobals::SetInstanceId(modHelper::NewGuidString());
    modGlobals::SetSettings(std::make_unique<clsSettings>(modGlobals::CommandLine()));
    modLog::Guarded(name, [&] { m_host = std::make_unique<frmOCX>(*this); });
    modLog::Guarded(name, [&] {
        modLog::WriteLog(QStringLiteral("Start ") + modGlobals::kAppTitle + QLatin1Char(' ') +
                         modGlobals::AppVersion());
        const QString folder = modHelper::PrivateFolder();
        if (!folder.isEmpty()) {
            // Said once, on the folder's own line: a folder open to others is left as the user made it.
            QString note = modHelper::PrivateFolderNote();
            struct stat modes = {};
            if (::stat(QFile::encodeName(folder).constData(), &modes) == 0 && (modes.st_mode & 077) != 0)
                note += QStringLiteral("; it is open to other users (mode %1): the monitor leaves the modes of a "
                                       "folder it did not make as they are")
                            .arg(modes.st_mode & 0777, 3, 8, QLatin1Char('0'));
            modLog::WriteLog(QStringLiteral("Private folder %1 (%2)").arg(folder, note));
        }
    });
    modLog::Guarded(name, [&] { EnumerateLines(); });
    modLog::Guarded(name, [&] { LoadInstances(); });
    m_calls = std::make_unique<clsCallInfos>();
    modLog::Guarded(name, [&] {
        m_phoneBook = std::make_unique<clsIdentification>();
        m_phoneBook->SetChangedHandler([this](const clsCaller& caller) { CallerInfoChanged(caller); });
    });
    modLog::Guarded(name, [&] { StartNetWorking(); });
    m_callBacks = std::make_unique<QList<QPair<QString, std::shared_ptr<iCallBack>>>>();
    m_callsRetry.setInterval(30000);
    connect(&m_callsRetry, &QTimer::timeout, this, [this] { writeWaitingCalls(); });
    // The bus's own timeout answers a silent application; this one is for an application object
    // that never answers at all.
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kApplicationAnswerTime);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        modLog::Guarded(QStringLiteral("TapiMonitor:PromoteToCallBacks"), [this] {
            if (m_awaitingAnswer && m_notification && m_notification->next > 0)
                applicationAnswered(
                    ownerOf(m_notification->callBacks[m_notification->next - 1]),
                    {false, {}, MorvekError::InvalidArgument, QStringLiteral("an application did not answer")});
        });
    });
}

TapiMonitor::~TapiMonitor()
{
    m_terminating = true;
    if (m_kind == StartKind::Automation) {
        quietStep([&] { HideCallTable(); });
    }
    Shutdown();
}

VERazad* TapiMonitor::OutControl() const
{
    return m_host ? m_host->OutControl() : nullptr;
}

void TapiMonitor::EnumerateLines()
{
    VERazad* control = m_host ? m_host->Control(0) : nullptr;
    if (!control)
        return;
    const qint32 count = control->LineCount();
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
    modGlobals::SetShuttingDown(true);
    if (m_host) {
        quietStep([&] {
            if (m_network)
                m_network->StopNetwork();
        });
        quietStep([&] {
            if (m_phoneBook)
                m_phoneBook->SetNetwork(nullptr);
            m_network.reset();
        });
        quietStep([&] { m_host.reset(); });
    }
    quietStep([&] {
        m_callsRetry.stop();
        if (!m_unwrittenCalls.isEmpty() && !writeWaitingCalls())
            modLog::LogError(m_callsError.number(), QStringLiteral("TapiMonitor:Shutdown %1 finished calls could not "
                                                                   "be written to the calls file: %2")
                                                        .arg(m_unwrittenCalls.size())
                                                        .arg(m_callsError.description()));
    });
    quietStep([&] { modLog::CloseTraceWindow(); });
    quietStep([&] { m_calls.reset(); });
    quietStep([&] {
        m_phoneBook.reset(); // saves the file when it changed
    });
    quietStep([&] {
        m_answerTimer.stop();
        m_notification.reset();
        m_waitingNotifications.clear();
        m_awaitingAnswer = false;
        m_callBackFailures.clear();
        m_callBacks.reset();
    });
}

void TapiMonitor::Free()
{
    if (m_kind != StartKind::Automation)
        return;
    HideCallTable();
    Shutdown();
}

void TapiMonitor::CallChanged(const CallInfoPtr& record)
{
    if (m_terminating || !record)
        return;
    // The consumers in turn; a failing one is reported under its step's number (as the reports
    // have always named them) and ends the flow for this change.
    const auto step = [](int number, const auto& action) {
        try {
            action();
            return true;
        } catch (...) {
            modLog::ReportError(QStringLiteral("TapiMonitor:CallChanged(%1)").arg(number));
            return false;
        }
    };
    if (!step(50, [&] { PromoteToCallBacks(record); }))
        return;
    const clsSettings& settings = *modGlobals::Settings();
    if (settings.UseNetwork() && settings.IsServer()) {
        if (!step(70, [&] {
                if (m_network)
                    m_network->BroadcastCallingInfo(*record);
            }))
            return;
    } else if (settings.IsNetClient() && settings.SendTapiInfoToServer() && record->source() == eS_TAPI) {
        if (!step(110, [&] {
                if (m_network)
                    m_network->CallInfoChanged(*record);
            }))
            return;
    }
    if (!step(160, [&] {
            if (m_table && m_table->Exists())
                m_table->AddRecord(*record);
        }))
        return;
    if (!record->Done())
        return;
    bool write = false;
    if (!step(180, [&] { write = !record->NoInfo() && settings.MustLogCalls() && firstTimeWritten(*record); }))
        return;
    if (write) {
        bool written = false;
        if (!step(200, [&] { written = writeCall(modCallsFile::LineOf(*record)); }) || !written)
            return; // reported once an outage (the log has the rest); the record waits with its line
    }
    step(280, [&] {
        if (m_calls)
            m_calls->Remove(*record);
    });
}

bool TapiMonitor::writeCall(const QByteArray& line)
{
    // Calls that found no room wait here, in order, and go out with the next one that does.
    constexpr qsizetype kMostWaiting = 100000;
    if (m_unwrittenCalls.size() >= kMostWaiting) {
        m_unwrittenCalls.removeFirst();
        modLog::LogErrorQuietly(
            MorvekError::DiskFull,
            QStringLiteral("TapiMonitor:CallChanged(200) the oldest of %1 unwritten calls is lost").arg(kMostWaiting));
    }
    m_unwrittenCalls.append(line);
    const bool firstFailure = m_unwrittenCalls.size() == 1;
    if (writeWaitingCalls())
        return true;
    m_callsRetry.start();
    if (firstFailure)
        throw MorvekError(m_callsError);
    // Reported once an outage; the log has the rest.
    modLog::LogErrorQuietly(m_callsError.number(), QStringLiteral("TapiMonitor:CallChanged(200) ") +
                                                       m_callsError.description() +
                                                       QStringLiteral("; %1 calls wait").arg(m_unwrittenCalls.size()));
    return false;
}

bool TapiMonitor::writeWaitingCalls()
{
    if (m_unwrittenCalls.isEmpty())
        return true;
    try {
        modCallsFile::Append(modGlobals::Settings()->FileSaveCalls(), m_unwrittenCalls.join());
    } catch (const MorvekError& error) {
        m_callsError = error;
        return false;
    }
    if (m_unwrittenCalls.size() > 1)
        modLog::WriteLogQuietly(
            QStringLiteral("TapiMonitor: %1 waiting calls written to the calls file").arg(m_unwrittenCalls.size()));
    m_unwrittenCalls.clear();
    m_callsRetry.stop();
    return true;
}

bool TapiMonitor::firstTimeWritten(const clsCallInfo& record)
{
    // A client may send the final state of one call more than once; the calls file gets it once.
    if (record.source() != eS_Network)
        return true;
    if (m_networkCallsWritten.contains(record.ID()))
        return false;
    constexpr qsizetype kRemembered = 4096;
    if (m_networkCallOrder.size() >= kRemembered)
        m_networkCallsWritten.remove(m_networkCallOrder.dequeue());
    m_networkCallsWritten.insert(record.ID());
    m_networkCallOrder.enqueue(record.ID());
    return true;
}

void TapiMonitor::storeNameIfChanged(const QString& number, const QString& name, QString& stored)
{
    if (name == stored)
        return;
    if (m_phoneBook)
        m_phoneBook->SetInfo(number, name);
    stored = name;
}

void TapiMonitor::PromoteToCallBacks(const CallInfoPtr& record)
{
    // The change waits its turn: the call goes on to the LAN, the call table and the calls file at
    // once, whatever the applications do; they are told in the order the changes happened.
    constexpr qsizetype kMostWaiting = 10000;
    if (record->source() == eS_Network || record->Promoted())
        return;
    // Programs that only listen to the signal hear of the change at once, whatever the callbacks do.
    Q_EMIT TapiMsg(record);
    if (m_waitingNotifications.size() >= kMostWaiting) {
        m_waitingNotifications.dequeue();
        quietStep([&] {
            modLog::WriteLogQuietly(QStringLiteral("TapiMonitor:PromoteToCallBacks %1 changes wait for the "
                                                   "applications; the oldest is not told")
                                        .arg(kMostWaiting));
        });
    }
    Notification change;
    change.record = record;
    if (record->Incoming()) {
        change.number = record->CallingID();
        change.name = record->CallingName();
    }
    m_waitingNotifications.enqueue(change);
    runNotifications();
}

void TapiMonitor::runNotifications()
{
    // An application may answer at once (in this process): its answer comes back into this loop.
    if (m_notifying)
        return;
    const QScopedValueRollback notifying(m_notifying, true);
    while (!m_awaitingAnswer && !m_terminating) {
        if (!m_notification) {
            if (m_waitingNotifications.isEmpty())
                break;
            m_notification = m_waitingNotifications.dequeue();
            if (m_notification->record->Promoted()) {
                m_notification.reset(); // an application promoted the call: it is told nothing more of it
                continue;
            }
            if (m_callBacks)
                m_notification->callBacks = *m_callBacks;
        }
        Notification& told = *m_notification;
        if (told.next < told.callBacks.size()) {
            const auto entry = told.callBacks[told.next++];
            const bool attached = m_callBacks && std::any_of(m_callBacks->cbegin(), m_callBacks->cend(),
                                                             [&](const auto& e) { return e.first == entry.first; });
            // An application that failed this change is not asked again for it through another
            // of its callbacks.
            if (attached && !told.failed.contains(ownerOf(entry)))
                askApplication(entry);
            continue;
        }
        if (told.arriving) {
            m_notification.reset();
            continue;
        }
        // Every application has heard of the change; a new incoming call with a number arrives once.
        const CallInfoPtr record = told.record;
        if (record->Promoted() || told.number.isEmpty()) {
            m_notification.reset();
            continue;
        }
        record->SetPromoted(true);
        told.stored = told.name;
        Q_EMIT CallArrive(told.number, told.name);
        quietStep([&] { storeNameIfChanged(told.number, told.name, told.stored); });
        told.arriving = true;
        told.next = 0;
    }
}

QString TapiMonitor::ownerOf(const QPair<QString, std::shared_ptr<iCallBack>>& entry)
{
    const QString owner = entry.second ? entry.second->Owner() : QString();
    return owner.isEmpty() ? entry.first : owner;
}

void TapiMonitor::askApplication(const QPair<QString, std::shared_ptr<iCallBack>>& entry)
{
    m_awaitingAnswer = true;
    const quint64 question = ++m_question;
    m_answerTimer.start();
    QPointer<TapiMonitor> self(this);
    const QString owner = ownerOf(entry);
    auto done = [self, question, owner](const CallBackAnswer& answer) {
        if (self && self->m_awaitingAnswer && self->m_question == question)
            self->applicationAnswered(owner, answer);
    };
    try {
        if (m_notification->arriving)
            entry.second->CallArrive(m_notification->number, m_notification->name, done);
        else
            entry.second->TAPIMessageArrived(m_notification->record, done);
    } catch (...) {
        const ErrorInfo error = CurrentError();
        done({false, {}, error.number, error.description});
    }
}

void TapiMonitor::applicationAnswered(const QString& owner, const CallBackAnswer& answer)
{
    m_answerTimer.stop();
    m_awaitingAnswer = false;
    if (answer.ok) {
        m_callBackFailures.remove(owner);
        if (m_notification && m_notification->arriving) {
            Notification& told = *m_notification;
            told.name = answer.name;
            quietStep([&] { storeNameIfChanged(told.number, told.name, told.stored); });
        }
    } else {
        quietStep([&] {
            modLog::LogError(answer.errorNumber, QStringLiteral("TapiMonitor:PromoteToCallBacks ") + answer.error);
        });
        // One application's failure costs only that application; one that keeps failing goes,
        // with every callback it attached.
        if (m_notification)
            m_notification->failed.insert(owner);
        constexpr int kMostFailures = 3;
        if (++m_callBackFailures[owner] >= kMostFailures) {
            m_callBackFailures.remove(owner);
            QStringList detached;
            if (m_callBacks) {
                for (const auto& entry : std::as_const(*m_callBacks)) {
                    if (ownerOf(entry) == owner)
                        detached << entry.first;
                }
            }
            quietStep([&] {
                modLog::WriteLogQuietly(
                    QStringLiteral("TapiMonitor: the callback %1 failed %2 times in a row; it is detached")
                        .arg(detached.join(QStringLiteral(", ")), QString::number(kMostFailures)));
            });
            for (const QString& id : std::as_const(detached)) {
                FreeCallBack(id);
                Q_EMIT CallBackDetached(id);
            }
        }
    }
    // On with the next application (an answer given at once is taken up by the running loop).
    runNotifications();
}

void TapiMonitor::CallerInfoChanged(const clsCaller& caller)
{
    try {
        // The open calls of that number take the name as well: their next change rewrites their
        // rows and goes to the LAN and the calls file, and must not bring the old name back.
        if (m_calls)
            m_calls->TakeName(caller.PhoneNo(), caller.Name());
        if (m_table && m_table->Exists())
            m_table->NewCallerInformation(caller);
    } catch (...) {
        modLog::ReportError(QStringLiteral("TapiMonitor:CallerInfoChanged"));
    }
}

void TapiMonitor::AddRecentCalls()
{
    try {
        const clsSettings& settings = *modGlobals::Settings();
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
    if (!m_callBacks || !cCallBack)
        return {};
    const QString id = modHelper::NewGuidString();
    m_callBacks->append({id, cCallBack});
    return id;
}

void TapiMonitor::FreeCallBack(const QString& pStrCallBackID)
{
    if (pStrCallBackID.isEmpty() || !m_callBacks)
        return;
    for (qsizetype i = 0; i < m_callBacks->size(); ++i) {
        if (m_callBacks->at(i).first == pStrCallBackID) {
            m_callBacks->removeAt(i);
            return;
        }
    }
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
    QString name = QStringLiteral("Caller");
    Q_EMIT CallArrive(QStringLiteral("Phone"), name);
}
