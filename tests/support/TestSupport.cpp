/*
 * Test fixtures that replace process-wide state. RecordingPresenter takes the message presenter's
 * place for its lifetime, and IsolatedProcess points the settings store, private folder, settings
 * object and clock at a temporary folder, undoing each step when it goes.
 */
#include "TestSupport.h"

#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>

RecordingPresenter::RecordingPresenter()
{
    // One presenter is registered at a time; the destructor resets it to none, not to any earlier
    // one.
    modLog::SetMessagePresenter(this);
}

RecordingPresenter::~RecordingPresenter()
{
    modLog::SetMessagePresenter(nullptr);
}

void RecordingPresenter::ShowErrorReport(const QString& title, const QString& text)
{
    // Error reports have no buttons, so 0 is stored.
    errorReports << Box{title, text, 0};
}

void RecordingPresenter::ShowMessage(const QString& prompt, int buttons, const QString& title, const QString&, int)
{
    messages << Box{title, prompt, buttons};
}

QStringList RecordingPresenter::reportedNames() const
{
    QStringList names;
    for (const Box& box : errorReports) {
        const QStringList lines = box.text.split(QLatin1String("\r\n"));
        // The second CRLF line has its "Function:" prefix cut by length, so "Function:OCX:Load"
        // gives "OCX:Load"; a one-line report gives an empty name, keeping the list aligned with
        // errorReports.
        names << (lines.size() > 1 ? lines[1].mid(QStringLiteral("Function:").size()) : QString());
    }
    return names;
}

IsolatedProcess::IsolatedProcess()
{
    mvkghlp::SetStoreFile(m_dir.filePath(QStringLiteral("config/Morvek/registry.ini")));
    QDir(m_dir.path()).mkpath(QStringLiteral("private"));
    qputenv("VOVOZARURA", QFile::encodeName(m_dir.filePath(QStringLiteral("private"))));
    // Reset after VOVOZARURA changes, so that no folder worked out earlier is kept.
    modHelper::ResetPrivateFolder();
    modGlobals::SetSettings(nullptr);
    modGlobals::SetShuttingDown(false);
    modGlobals::SetInstanceId(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
    Clock::Install(&clock);
}

IsolatedProcess::~IsolatedProcess()
{
    // Teardown runs roughly in the reverse order of setup, clearing the clock first and the store
    // file last.
    Clock::Install(nullptr);
    modGlobals::SetSettings(nullptr);
    modGlobals::SetShuttingDown(false);
    modLog::SetTraceWindowFactory({});
    modHelper::ResetPrivateFolder();
    qunsetenv("VOVOZARURA");
    mvkghlp::SetStoreFile({});
}

QString IsolatedProcess::storeFile() const
{
    return mvkghlp::StoreFile();
}

clsSettings& IsolatedProcess::makeSettings(const QString& commandLine)
{
    // Replaces any earlier settings object; the reference lasts until the next makeSettings or the
    // fixture's destruction, which sets the settings to null.
    modGlobals::SetSettings(std::make_unique<clsSettings>(commandLine));
    return *modGlobals::Settings();
}

QByteArray ReadFileOrEmpty(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
