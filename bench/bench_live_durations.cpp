// The call table's live durations: with 5,000 rows and 20 connected calls, what one tick of the
// second's timer changes (the model's dataChanged ranges) and what it costs the main thread,
// counting the repaint of a shown table. Prints the figures in run-all.sh's format.
//
//   bench_live_durations
#include "CallTableModel.h"
#include "Clock.h"
#include "GridStyle.h"
#include "clsCallInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void figure(const char* name, const QString& value, const char* goal, bool ok)
{
    std::printf("%-44s %14s %14s  %s\n", name, qPrintable(value), goal, ok ? "ok" : "short");
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestClock clock;
    Clock::Install(&clock);

    constexpr int kRows = 5000;
    constexpr int kConnected = 20;
    CallTableModel model;
    model.SetLiveDurations(true);
    model.SetMarkMissed(true);
    QTableView view;
    view.setModel(&model);
    GridPresentation::Of(&view);
    view.resize(1200, 800); // the connected calls are the newest: all of them on the screen
    view.show();
    std::vector<std::unique_ptr<clsCallInfo>> calls;
    for (int i = 0; i < kRows; ++i) {
        auto call = std::make_unique<clsCallInfo>();
        call->SetLineState(ls_Offering);
        call->SetCallingID(QStringLiteral("0301%1").arg(i));
        call->SetCallingName(QStringLiteral("Caller %1").arg(i));
        // The newest are connected now; the others ended, answered or missed.
        call->SetLineState(i >= kRows - kConnected || i % 3 ? ls_Connected : ls_Ring);
        if (i < kRows - kConnected)
            call->SetLineState(ls_Disconnected);
        model.AddRecord(*call, 1000000);
        calls.push_back(std::move(call));
    }
    QApplication::processEvents();

    int ranges = 0;
    int cells = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        ++ranges;
        cells += (to.row() - from.row() + 1) * (to.column() - from.column() + 1);
    });
    constexpr int kTicks = 300;
    std::vector<double> costs;
    for (int tick = 0; tick < kTicks; ++tick) {
        clock.Advance(1);
        QElapsedTimer timer;
        timer.start();
        model.Tick(clock.Now());
        QApplication::processEvents(); // the view repaints what changed
        costs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(costs.begin(), costs.end());
    const double median = costs[costs.size() / 2];
    const double p99 = costs[costs.size() * 99 / 100];
    const double perTickRanges = double(ranges) / kTicks;
    const double perTickCells = double(cells) / kTicks;
    figure("live durations: dataChanged ranges per tick", QString::number(perTickRanges), "= 20",
           perTickRanges == kConnected);
    figure("live durations: cells changed per tick", QString::number(perTickCells), "= 20", perTickCells == kConnected);
    figure("live durations: main thread per tick (ms)", QString::number(median, 'f', 3), "< 1", median < 1.0);
    figure("live durations: main thread p99 (ms)", QString::number(p99, 'f', 3), "-", true);
    Clock::Install(nullptr);
    return 0;
}
