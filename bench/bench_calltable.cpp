// The call table's cost per AddRecord on a table of 5,000 rows against one of 10 rows, and the
// trace window's lines per second with the window shown (100,000 lines) and the resident memory
// at the end. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   bench_calltable
#include "CallTableModel.h"
#include "TraceModel.h"
#include "clsCallInfo.h"
#include "frmTrace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

// Per-call cost of a realistic stream: each new call gets four updates (ring, number, connected,
// finished) while the table already holds `rows` older calls.
double nanosecondsPerCall(int rows, int calls, bool withView)
{
    CallTableModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 400);
    if (withView)
        view.show();
    for (int i = 0; i < rows; ++i) {
        clsCallInfo old;
        old.SetLineState(ls_Offering);
        old.SetCallingID(QString::number(i));
        model.AddRecord(old, 1000000);
    }
    QApplication::processEvents();
    std::vector<std::unique_ptr<clsCallInfo>> stream;
    for (int i = 0; i < calls; ++i) {
        auto call = std::make_unique<clsCallInfo>();
        call->SetLineState(ls_Offering);
        call->SetCallingID(QStringLiteral("0301%1").arg(i));
        stream.push_back(std::move(call));
    }
    QElapsedTimer timer;
    timer.start();
    for (auto& call : stream) {
        model.AddRecord(*call, 1000000);
        call->SetLineState(ls_Ring);
        model.AddRecord(*call, 1000000);
        call->SetLineState(ls_Connected);
        model.AddRecord(*call, 1000000);
        call->SetLineState(ls_Disconnected);
        model.AddRecord(*call, 1000000);
        view.setCurrentIndex(model.index(0, 0));
        QApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / calls;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    constexpr int kCalls = 2000;
    nanosecondsPerCall(10, 200, true); // warm up
    for (const bool withView : {true, false}) {
        const double small = nanosecondsPerCall(10, kCalls, withView);
        const double large = nanosecondsPerCall(5000, kCalls, withView);
        out << "AddRecord, 4 changes per call, " << kCalls << " calls, "
            << (withView ? "shown in a table view that repaints after each call" : "row store and view, not shown")
            << '\n';
        out << "  table of 10 rows:    " << small / 1000.0 << " us per call\n";
        out << "  table of 5,000 rows: " << large / 1000.0 << " us per call\n";
        out << "  ratio: " << large / small << '\n';
    }

    frmTrace trace;
    trace.show();
    QApplication::processEvents();
    const qint64 before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    constexpr int kLines = 100000;
    for (int i = 0; i < kLines; ++i) {
        trace.AddLine(
            QStringLiteral("12/12/26 22:50:%1 65537 Simulated line 1 Caller ID Number: 0301234567 Caller ÌD Name: %2")
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i));
        if (i % 100 == 0)
            QApplication::processEvents(); // the window paints as it would between events
    }
    QApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    out << "Trace window, " << kLines << " lines (limit 5000): " << qRound64(kLines / seconds) << " lines/s, "
        << "resident memory " << residentKiB() / 1024 << " MiB (" << before / 1024 << " MiB before), "
        << trace.Model()->rowCount() << " lines kept\n";
    return 0;
}
