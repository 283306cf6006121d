// The call statistics of a calls file of 1,000,000 lines (about six years of a busy office): how
// long the read takes on its worker thread, and how long the main thread, which keeps the windows
// going, is ever held up meanwhile (a 5 ms timer measures its longest gap). Prints one line per
// figure: name, value, goal, ok or short.
//
//   bench_statistics [FOLDER]     (a folder with room for about 120 MB; default: a temporary one)
#include "BenchReport.h"
#include "CallStatisticsReader.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray callsLine(qint64 i)
{
    // Calls through six years, some 450 a day, from 5,000 numbers; every tenth one missed.
    const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(i * 190);
    const QByteArray stamp = start.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    const QByteArray finish = start.addSecs(120).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    const bool incoming = i % 3 != 0;
    const QByteArray number = "0301" + QByteArray::number(100000 + (i * 7919) % 5000);
    return stamp + '\t' + finish + '\t' +
           (incoming ? "1\t\t\t" + number + "\tAnna Berg" : "0\t" + number + "\tAnna Berg\t\t") +
           "\t0\tCall finished \t" + (i % 10 == 0 ? "0" : "1") + "\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    mvkghlp::SetStoreFile(folder + QStringLiteral("/registry.ini"));
    modGlobals::SetSettings(std::make_unique<clsSettings>(QString()));

    const QString path = folder + QStringLiteral("/Calls-statistics.TXT");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block;
        for (qint64 i = 0; i < 1000000; ++i) {
            block += callsLine(i);
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
    }

    CallStatisticsReader reader;
    QElapsedTimer elapsed;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    int total = 0;
    QObject::connect(&reader, &CallStatisticsReader::finished, [&](const CallStatisticsFigures& figures) {
        total = figures.totals.Total();
        app.quit();
    });
    elapsed.start();
    sinceTick.start();
    tick.start();
    reader.Start(path, QDate(2020, 1, 1), QDate(2026, 12, 31), 10);
    app.exec();
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    figure("statistics of 1,000,000 calls: read (s)", seconds, "s", "< 10", seconds < 10 && total == 1000000);
    const double gap = longestGap / 1e6;
    figure("statistics: main thread's longest wait (ms)", gap, "ms", "< 50", gap < 50);
    modGlobals::SetSettings(nullptr);
    return 0;
}
