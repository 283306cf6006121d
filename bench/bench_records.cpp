// What users keep, at the sizes offices reach: the history from a calls file of 10,000,000 lines
// against an empty one, a phone book of 1,000,000 names against one of 1,000, and the whole path
// of a call (line event, call-changed step, call table, calls file) against one plain append of a
// calls-file line. Prints one line per figure: name, value, goal, ok or short.
//
//   bench_records [FOLDER]        (a folder with room for about 1 GB; default: a temporary one)
#include "BenchReport.h"
#include "Composition.h"
#include "ConsoleCallTable.h"
#include "LineEventAdapter.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "modCallsFile.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

QByteArray callsLine(qint64 i)
{
    return QByteArray("20261213090000\t20261213090500\t1\t\t\t0301") + QByteArray::number(1000000 + i % 9000000) +
           "\tAnna Berg\t0\tCall finished \t1\r\n";
}

// Median of five runs of a step, in seconds.
template <typename Step> double timed(Step step)
{
    QList<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        runs << timer.nsecsElapsed() / 1e9;
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

void history(const QString& folder)
{
    const QString big = folder + QStringLiteral("/Calls-big.TXT");
    const QString empty = folder + QStringLiteral("/Calls-empty.TXT");
    const QString hundred = folder + QStringLiteral("/Calls-100.TXT");
    {
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        QByteArray block;
        for (qint64 i = 0; i < 10000000; ++i) {
            block += callsLine(i);
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
        QFile(empty).open(QIODevice::WriteOnly);
        QFile small(hundred);
        small.open(QIODevice::WriteOnly);
        for (qint64 i = 0; i < 100; ++i)
            small.write(callsLine(i));
    }
    int shown = 0;
    const double bigSeconds = timed([&] {
        shown = 0;
        modCallsFile::ReadRecent(big, 100, [&shown](const QByteArray&, clsCallInfo&) { ++shown; });
    });
    const double emptySeconds =
        timed([&] { modCallsFile::ReadRecent(empty, 100, [](const QByteArray&, clsCallInfo&) {}); });
    const double hundredSeconds =
        timed([&] { modCallsFile::ReadRecent(hundred, 100, [](const QByteArray&, clsCallInfo&) {}); });
    qint64 bytesRead = 0;
    ReadLastLines(big, 100, &bytesRead);
    // Reading nothing at all costs the opening of the file; the lines themselves are what differs.
    const double ratio = bigSeconds / qMax(emptySeconds, 1e-6);
    info("history: last 100 of 10,000,000 lines", bigSeconds * 1000, "ms");
    info("history: last 100 of an empty file", emptySeconds * 1000, "ms");
    info("history: a file of just those 100 lines", hundredSeconds * 1000, "ms");
    info("history: bytes read from the big file", double(bytesRead), "B");
    info("history: big file / empty file", ratio, "x");
    // What the size of the file adds: against a file that holds only the lines shown.
    const double growth = bigSeconds / hundredSeconds;
    figure("history: big file / 100-line file", growth, "x", "< 1.5", growth < 1.5 && shown == 100);
    QFile::remove(big);
}

void phoneBook(const QString& folder)
{
    const auto makeBook = [&folder](int entries) {
        const QString path = folder + QStringLiteral("/LMPhone-%1.TXT").arg(entries);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray text;
        for (int i = 0; i < entries; ++i)
            text += "0301" + QByteArray::number(1000000 + i) + "\tName " + QByteArray::number(i) + "\r\n";
        file.write(text);
        return path;
    };
    // Each timed run asks for numbers that no run before it asked for (as far as the book has
    // them), so the large book's answers do not come from the cache of an earlier run.
    const auto lookups = [](clsIdentification& book, int entries, int& run) {
        int found = 0;
        const qint64 first = qint64(run++) * 100000;
        for (qint64 i = first; i < first + 100000; ++i)
            found += !book.Info(QStringLiteral("0301%1").arg(1000000 + (i * 7919) % entries)).isEmpty();
        return found;
    };
    clsSettings& settings = *modGlobals::Settings();
    settings.SetIdFile(makeBook(1000));
    clsIdentification small;
    settings.SetIdFile(makeBook(1000000));
    std::unique_ptr<clsIdentification> large;
    const double loadSeconds = timed([&] { large = std::make_unique<clsIdentification>(); });
    // Every timed run must find every name: a lookup that fails fast is no figure.
    int smallFound = 0;
    int largeFound = 0;
    int smallRun = 0;
    int largeRun = 0;
    const double smallSeconds = timed([&] { smallFound = lookups(small, 1000, smallRun); });
    const double largeSeconds = timed([&] { largeFound = lookups(*large, 1000000, largeRun); });
    const bool allFound = smallFound == 100000 && largeFound == 100000;
    if (!allFound)
        std::fprintf(stderr, "phone book: %d and %d of 100000 lookups found their name\n", smallFound, largeFound);
    info("phone book: load of 1,000,000 names", loadSeconds * 1000, "ms");
    info("phone book: lookup among 1,000", smallSeconds / 100000 * 1e9, "ns");
    info("phone book: lookup among 1,000,000", largeSeconds / 100000 * 1e9, "ns");
    const double ratio = largeSeconds / smallSeconds;
    figure("phone book: lookup 1,000,000 / 1,000", ratio, "x", "< 2", ratio < 2 && allFound);
}

void pipeline(const QString& folder)
{
    ConsoleCallTable table;
    const auto made = Composition::MakeMonitor(TapiMonitor::StartKind::Automation, &table, {});
    TapiMonitor& monitor = *made;
    monitor.ShowCallTable();
    auto* exchange = static_cast<SimLineProvider*>(monitor.Host()->Provider())->Exchange();
    constexpr int kCalls = 100000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCalls; ++i) {
        const qint32 handle = exchange->Offer(i % 3);
        exchange->CallerId(handle, QStringLiteral("0301%1").arg(1000000 + i), QString());
        exchange->State(handle, ls_Ring);
        exchange->State(handle, ls_Connected);
        exchange->State(handle, ls_Disconnected);
    }
    const double perCall = timer.nsecsElapsed() / 1e9 / kCalls;

    // One open-append-close of a calls-file line, the floor of writing a call at all.
    const QString path = folder + QStringLiteral("/Calls-append.TXT");
    const QByteArray line = callsLine(1);
    timer.restart();
    for (int i = 0; i < kCalls; ++i) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        file.write(line);
        file.close();
    }
    const double perAppend = timer.nsecsElapsed() / 1e9 / kCalls;
    info("pipeline: calls per second", 1 / perCall, "/s");
    info("pipeline: one calls-file append", perAppend * 1e6, "us");
    const double ratio = perCall / perAppend;
    figure("pipeline: a whole call / one append", ratio, "x", "< 3", ratio < 3);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // Arguments: a folder for the files (a temporary one otherwise) and the parts to run (all
    // when none is named): history, phonebook, pipeline.
    QString folder = temporary.path();
    QStringList parts;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument == u"history" || argument == u"phonebook" || argument == u"pipeline")
            parts << argument;
        else
            folder = argument;
    }
    const auto wanted = [&parts](const char* part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };
    SilentPresenter presenter;
    modLog::SetMessagePresenter(&presenter);
    qputenv("VOVOZARURA", QFile::encodeName(folder));
    mvkghlp::SetStoreFile(folder + QStringLiteral("/registry.ini"));
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sim"));
    modGlobals::SetSettings(std::make_unique<clsSettings>(QString()));
    if (wanted("history"))
        history(folder);
    if (wanted("phonebook"))
        phoneBook(folder);
    if (wanted("pipeline"))
        pipeline(folder);
    return 0;
}
