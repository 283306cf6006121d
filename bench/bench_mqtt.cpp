// The site's broker link against a real mosquitto on 127.0.0.1, started here on a free port.
//   - Throughput: the call events that the monitor made of N calls on the simulated lines wait in a
//     link's queue (the broker away), then the link sends them all at QoS 1 until the broker has
//     acknowledged the last; the same payloads, one a line, go through `mosquitto_pub -l -q 1`.
//     The ratio of the two rates (medians of the rounds) is the figure. Also the rate of the whole path while
//     connected: line event, record, consumers, JSON, queue on disk, publish, acknowledgement.
//   - Latency: from a line event to a subscriber's receipt (libmosquitto in a thread of its own),
//     one event at a time: median and 99th percentile.
//
//   bench_mqtt [CALLS] [LATENCY SAMPLES] [ROUNDS]        (defaults 5000, 1000 and 5)
#include "BenchReport.h"
#include "BrokerLink.h"
#include "BrokerQueue.h"
#include "Composition.h"
#include "LineEventAdapter.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "SiteBroker.h"
#include "TapiMonitor.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool startBroker(QProcess& broker, const QString& folder, quint16 port)
{
    QFile config(folder + QStringLiteral("/mosquitto.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("listener " + QByteArray::number(port) +
                 " 127.0.0.1\nallow_anonymous true\npersistence false\nmax_queued_messages 0\nlog_dest none\n");
    config.close();
    QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
    broker.start(program, {QStringLiteral("-c"), config.fileName()});
    if (!broker.waitForStarted(10000))
        return false;
    for (int i = 0; i < 200; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(500))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Waits on the event loop until done() holds (false after the timeout).
template <typename Done> bool waitUntil(Done&& done, int milliseconds = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void playCalls(SimExchange& exchange, int calls, int first)
{
    for (int i = 0; i < calls; ++i) {
        const qint32 handle = exchange.Offer(i % 3);
        exchange.CallerId(handle, QStringLiteral("0301%1").arg(first + i), QString());
        exchange.State(handle, ls_Connected);
        exchange.State(handle, ls_Disconnected);
    }
}

// A subscriber in a thread of its own: when each message arrived.
struct Subscriber
{
    std::mutex mutex;
    std::vector<qint64> arrivals;
    std::atomic<int> count{0};
    std::atomic<bool> subscribed{false};
};

void onSubscribe(mosquitto*, void* self, int, int, const int*)
{
    static_cast<Subscriber*>(self)->subscribed = true;
}

void onMessage(mosquitto*, void* self, const mosquitto_message*)
{
    auto* subscriber = static_cast<Subscriber*>(self);
    const qint64 at = nowNs();
    {
        std::lock_guard lock(subscriber->mutex);
        subscriber->arrivals.push_back(at);
    }
    ++subscriber->count;
    // Wakes the main thread's event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int calls = app.arguments().value(1, QStringLiteral("5000")).toInt();
    const int samples = app.arguments().value(2, QStringLiteral("1000")).toInt();
    const int rounds = std::max(1, app.arguments().value(3, QStringLiteral("5")).toInt());
    SilentPresenter presenter;
    modLog::SetMessagePresenter(&presenter);
    QTemporaryDir folder;
    const quint16 port = freePort();
    QProcess broker;
    if (!startBroker(broker, folder.path(), port)) {
        std::fprintf(stderr, "mosquitto cannot be started\n");
        return 1;
    }
    qputenv("VOVOZARURA", QFile::encodeName(folder.path()));
    mvkghlp::SetStoreFile(folder.filePath(QStringLiteral("registry.ini")));
    const QString key = clsSettings::kKeyPath;
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sim"));
    reg_SaveSettingString(key, QStringLiteral("MqttHost"), QStringLiteral("127.0.0.1"));
    reg_SaveSettingString(key, QStringLiteral("MqttPort"), QString::number(port));
    reg_SaveSettingString(key, QStringLiteral("MqttSite"), QStringLiteral("bench"));
    reg_SaveSettingString(key, QStringLiteral("MqttQueueLimit"), QString::number(calls * 10 + 1000));
    const auto made = Composition::MakeMonitor(TapiMonitor::StartKind::Automation, nullptr, {});
    TapiMonitor& monitor = *made;
    auto* exchange = static_cast<SimLineProvider*>(monitor.Host()->Provider())->Exchange();
    // Wired as the program does when UseMqtt is on, here with the part at hand.
    SiteBroker::Config config = SiteBroker::ConfigFromSettings(*modGlobals::Settings());
    auto owned = std::make_unique<SiteBroker>(monitor, config);
    SiteBroker& site = *owned;
    monitor.AddConsumer(std::move(owned));
    const auto queueEmpty = [&site] { return site.Queue().IsEmpty(); };
    const auto connected = [&site] { return site.Link().CurrentState() == BrokerLink::State::Connected; };
    if (!waitUntil(connected) || !waitUntil(queueEmpty)) {
        std::fprintf(stderr, "the link does not reach the broker\n");
        return 1;
    }

    // Rounds of the backlog, the events waiting while the link is stopped and then going out at
    // once, each followed by the same payloads through mosquitto_pub: the medians make the figure,
    // so that a moment's load on the machine weighs on both alike.
    std::vector<double> linkRates;
    std::vector<double> pubRates;
    qsizetype events = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // The call events that the monitor made of the calls, as its link would send them.
        site.Link().Stop();
        playCalls(*exchange, calls, round * calls);
        BrokerQueue backlog(folder.filePath(QStringLiteral("backlog-%1.journal").arg(round)), site.Queue().Size());
        backlog.Load();
        QByteArray lines;
        for (qsizetype i = 0; i < site.Queue().Size(); ++i) {
            const BrokerQueue::Event& event = site.Queue().At(i);
            if (!event.topic.contains("/calls/"))
                continue;
            backlog.Append(event.topic, event.payload, event.retain);
            lines += event.payload + '\n';
        }
        events = backlog.Size();
        site.Link().Start(config.broker);
        if (!waitUntil(queueEmpty))
            return 1;
        BrokerLink link(backlog);
        timer.start();
        link.Start(config.broker);
        if (!waitUntil([&backlog] { return backlog.IsEmpty(); })) {
            std::fprintf(stderr, "the backlog was not acknowledged\n");
            return 1;
        }
        linkRates.push_back(events / (timer.nsecsElapsed() / 1e9));
        link.Stop();

        QProcess pub;
        pub.setProcessChannelMode(QProcess::ForwardedChannels);
        timer.restart();
        pub.start(QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub")),
                  {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                   QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), QStringLiteral("morvek/bench/pub"),
                   QStringLiteral("-l")});
        if (!pub.waitForStarted(10000)) {
            std::fprintf(stderr, "mosquitto_pub cannot be started (package mosquitto-clients)\n");
            return 1;
        }
        pub.write(lines);
        pub.closeWriteChannel();
        if (!pub.waitForFinished(300000) || pub.exitCode() != 0) {
            std::fprintf(stderr, "mosquitto_pub failed\n");
            return 1;
        }
        pubRates.push_back(events / (timer.nsecsElapsed() / 1e9));
    }
    const double linkRate = median(linkRates);
    const double pubRate = median(pubRates);

    // The whole path while connected.
    const qsizetype before = events;
    timer.restart();
    playCalls(*exchange, calls, rounds * calls);
    if (!waitUntil(queueEmpty)) {
        std::fprintf(stderr, "the live events were not acknowledged\n");
        return 1;
    }
    const double liveRate = before / (timer.nsecsElapsed() / 1e9);

    // Latency, one event at a time.
    mosquitto_lib_init();
    Subscriber subscriber;
    subscriber.arrivals.reserve(size_t(samples) + 16);
    mosquitto* client = mosquitto_new(nullptr, true, &subscriber);
    mosquitto_subscribe_callback_set(client, &onSubscribe);
    mosquitto_message_callback_set(client, &onMessage);
    if (mosquitto_connect(client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS || mosquitto_loop_start(client) != 0) {
        std::fprintf(stderr, "the subscriber cannot connect\n");
        return 1;
    }
    mosquitto_subscribe(client, nullptr, "morvek/bench/calls/+", 1);
    if (!waitUntil([&] { return subscriber.subscribed.load(); }))
        return 1;
    std::vector<qint64> latencies;
    qint32 handle = 0;
    for (int i = 0; i < samples; ++i) {
        const int seen = subscriber.count;
        const qint64 start = nowNs();
        switch (i % 3) {
        case 0:
            handle = exchange->Offer(i % 3);
            break;
        case 1:
            exchange->State(handle, ls_Connected);
            break;
        default:
            exchange->State(handle, ls_Disconnected);
            break;
        }
        if (!waitUntil([&] { return subscriber.count > seen; }, 10000)) {
            std::fprintf(stderr, "event %d did not arrive\n", i);
            return 1;
        }
        std::lock_guard lock(subscriber.mutex);
        latencies.push_back(subscriber.arrivals[size_t(seen)] - start);
    }
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
    std::sort(latencies.begin(), latencies.end());
    const double medianMs = latencies[latencies.size() / 2] / 1e6;
    const double p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)] / 1e6;

    info("mqtt: link, queued events sent (msg/s)", linkRate, "/s");
    info("mqtt: mosquitto_pub -l -q 1 (msg/s)", pubRate, "/s");
    info("mqtt: events a round", double(events), "");
    figure("mqtt: link / mosquitto_pub", linkRate / pubRate, "x", ">= 1", linkRate >= pubRate);
    info("mqtt: line event to acknowledged (events/s)", liveRate, "/s");
    info("mqtt: line event to subscriber, median", medianMs, "ms");
    info("mqtt: line event to subscriber, p99", p99Ms, "ms");
    made->Shutdown();
    broker.terminate();
    broker.waitForFinished(5000);
    return 0;
}
