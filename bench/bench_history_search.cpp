// The call history's search against grep: a calls file of 1,000,000 lines in which one number is
// in exactly 50 lines, searched for by the history's reader (time to its first result and to the
// whole count) and by `grep -c NUMBER FILE` on the same file in the same run. Prints one line
// per figure (name, value, goal, ok or short) and PASS or FAIL: the reader must reach at least
// half of grep's throughput.
//
//   bench_history_search [FOLDER]        (a folder with room for about 120 MB; default: a temporary one)
#include "CallsFileSearch.h"
#include "modGlobals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kLines = 1000000;
constexpr qint64 kHits = 50;
const QByteArray kNeedle = "01795551234";

void figure(const char* name, double value, const char* unit, const char* goal, const char* verdict)
{
    std::printf("%-44s %11.3f %-5s %14s  %s\n", name, value, unit, goal, verdict);
    std::fflush(stdout);
}

// A realistic mix: both directions, missed and answered calls, names with and without umlauts.
QByteArray line(qint64 i)
{
    static const char* const names[] = {
        "Anna Berg", "J\xc3\xbcrgen M\xc3\xbcller", "Office", "", "Zo\xc3\xab Smith", "Dr. Ralf Krause", "Pizza Roma",
        ""};
    const bool incoming = i % 3 != 0;
    const bool connected = i % 5 != 0;
    const QByteArray remote = i % (kLines / kHits) == 7 ? kNeedle : "0401" + QByteArray::number(1000000 + i % 8999999);
    const QByteArray own = "03012345" + QByteArray::number(60 + i % 4);
    const QByteArray day = QByteArray::number(20200101 + (i / 2000) % 28 + ((i / 56000) % 12) * 100);
    const QByteArray start = day + "0915" + QByteArray::number(10 + i % 50);
    const QByteArray finish = day + "0921" + QByteArray::number(10 + i % 50);
    QByteArray text = start + '\t' + finish + '\t' + (incoming ? "1" : "0") + '\t';
    text += incoming ? own + "\t\t" + remote + '\t' + names[i % 8] : remote + '\t' + names[i % 8] + '\t' + own + '\t';
    text += connected ? "\t0\tCall finished \t1\r\n" : "\t0\tDisconnected\t0\r\n";
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    modGlobals::SetInstanceId(QStringLiteral("{BENCH}"));
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = folder + QStringLiteral("/history-calls.TXT");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 2;
        }
        QByteArray chunk;
        for (qint64 i = 0; i < kLines; ++i) {
            chunk += line(i);
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    }
    const double megabytes = double(QFile(path).size()) / (1024.0 * 1024.0);
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grep.isEmpty()) {
        std::fprintf(stderr, "grep is not installed\n");
        return 2;
    }

    const auto runGrep = [&] {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(grep, {QStringLiteral("-c"), QString::fromLatin1(kNeedle), path});
        process.waitForFinished(-1);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const qint64 count = process.readAllStandardOutput().trimmed().toLongLong();
        return std::make_pair(seconds, count);
    };
    const auto runSearch = [&](const QString& text, double* first) {
        CallsFileSearch::Query query;
        query.text = text;
        QElapsedTimer timer;
        timer.start();
        *first = -1;
        qint64 count = 0;
        const CallsFileSearch::Summary summary = CallsFileSearch::Scan(
            path, query, 0, -1,
            [&](CallsFileSearch::Batch&& batch) {
                if (*first < 0 && !batch.entries.isEmpty())
                    *first = double(timer.nsecsElapsed()) / 1e9;
                count += batch.entries.size();
            },
            nullptr);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        return std::make_pair(seconds, summary.matched == count ? count : -1);
    };

    // Both read from the page cache: the first runs warm it.
    runGrep();
    double first = 0;
    runSearch(QString::fromLatin1(kNeedle), &first);
    std::vector<double> grepTimes, searchTimes, firstTimes;
    bool counted = true;
    for (int run = 0; run < 7; ++run) {
        const auto [grepSeconds, grepCount] = runGrep();
        const auto [searchSeconds, searchCount] = runSearch(QString::fromLatin1(kNeedle), &first);
        counted = counted && grepCount == kHits && searchCount == kHits;
        grepTimes.push_back(grepSeconds);
        searchTimes.push_back(searchSeconds);
        firstTimes.push_back(first);
    }
    // A name without regard to case (the bytes are folded first), and everything read as calls,
    // as the window does when it opens.
    double unused = 0;
    const auto [nameSeconds, nameCount] = runSearch(QStringLiteral("RALF kr"), &unused);
    const auto [allSeconds, allCount] = runSearch(QString(), &unused);

    const double grepRate = megabytes / median(grepTimes);
    const double searchRate = megabytes / median(searchTimes);
    const double ratio = searchRate / grepRate;
    const bool pass = counted && ratio >= 0.5;
    figure("calls file (1,000,000 lines)", megabytes, "MB", "-", "-");
    figure("history search: first result", median(firstTimes) * 1000, "ms", "-", "-");
    figure("history search: whole count", median(searchTimes) * 1000, "ms", "-", "-");
    figure("grep -c: whole count", median(grepTimes) * 1000, "ms", "-", "-");
    figure("history search throughput", searchRate, "MB/s", "-", "-");
    figure("grep -c throughput", grepRate, "MB/s", "-", "-");
    figure("history search / grep -c", ratio, "", ">= 0.5", pass ? "ok" : "short");
    figure("history search for a name, any case", nameSeconds * 1000, "ms", "-",
           nameCount == kLines / 8 ? "-" : "short");
    figure("history, every call read (no search)", allSeconds * 1000, "ms", "-", allCount == kLines ? "-" : "short");
    if (!counted)
        std::printf("the counts differ from %lld\n", static_cast<long long>(kHits));
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
