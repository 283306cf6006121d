#pragma once

// What every fuzz target needs around the code it feeds: an application object, a presenter
// that shows nothing, a private folder and settings store of its own, and the settings object.
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class FuzzWorld
{
public:
    FuzzWorld()
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        modLog::SetMessagePresenter(&presenter);
        qputenv("VOVOZARURA", QFile::encodeName(folder.path()));
        mvkghlp::SetStoreFile(folder.filePath(QStringLiteral("registry.ini")));
    }

    // The settings object, made anew from the store.
    void makeSettings() { modGlobals::SetSettings(std::make_unique<clsSettings>(QString())); }

    QString path(const QString& name) const { return folder.filePath(name); }

    static void write(const QString& path, const uint8_t* data, size_t size)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

private:
    class SilentPresenter : public iMessagePresenter
    {
    public:
        void ShowErrorReport(const QString&, const QString&) override {}
        void ShowMessage(const QString&, int, const QString&, const QString&, int) override {}
    };

    std::unique_ptr<QCoreApplication> app;
    SilentPresenter presenter;
    QTemporaryDir folder;
};
