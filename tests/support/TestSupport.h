#pragma once

#include "Clock.h"
#include "modLog.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class clsSettings;

// The file's bytes; empty when it is missing or cannot be read (a log not yet written, say).
QByteArray ReadFileOrEmpty(const QString& path);

// Records the boxes that would have been shown, so that no test ever waits on a modal box.
class RecordingPresenter : public iMessagePresenter
{
public:
    struct Box
    {
        QString title;
        QString text;
        int buttons = 0;
    };

    RecordingPresenter();
    ~RecordingPresenter() override;
    void ShowErrorReport(const QString& title, const QString& text) override;
    void ShowMessage(const QString& prompt, int buttons, const QString& title, const QString& helpFile,
                     int helpContext) override;

    QList<Box> errorReports;
    QList<Box> messages;
    // The "Function:" line of every error report, in order.
    QStringList reportedNames() const;
};

// A trace window that only remembers its lines.
class RecordingTraceWindow : public iTraceWindow
{
public:
    void AddLine(const QString& line) override { lines << line; }
    QStringList lines;
};

// A fresh settings store, private folder and process state for one test: everything that a
// test changes is gone when the fixture goes.
class IsolatedProcess
{
public:
    IsolatedProcess();
    ~IsolatedProcess();

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString storeFile() const;
    // Makes the process-wide settings object from the current store.
    clsSettings& makeSettings(const QString& commandLine = {});

    RecordingPresenter presenter;
    TestClock clock;

private:
    QTemporaryDir m_dir;
};
