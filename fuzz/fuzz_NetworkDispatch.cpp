// Feeds arbitrary bytes, in arbitrary chunks, to the frame cutter and from there to the server's
// and the client's dispatch, as a hostile peer could. Nothing may crash, hang or grow a buffer
// beyond one frame and one chunk.
#include "Composition.h"
#include "FrameCutter.h"
#include "FuzzWorld.h"
#include "NetworkStart.h"
#include "TapiMonitor.h"
#include "clsNetClient.h"
#include "clsNetServer.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "clsStringConcat.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World
{
    World()
    {
        const QString key = clsSettings::kKeyPath;
        reg_SaveSettingString(key, QStringLiteral("UseNetwork"), QStringLiteral("1"));
        reg_SaveSettingString(key, QStringLiteral("IsServer"), QStringLiteral("1"));
        reg_SaveSettingString(key, QStringLiteral("NetworkPort"), QStringLiteral("0"));
        reg_SaveSettingString(key, QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
        restart();
    }

    // A fresh monitor now and then, so the phone book the inputs fill does not grow without end.
    void restart()
    {
        client.reset();
        monitor.reset();
        modGlobals::SetShuttingDown(false);
        monitor = Composition::MakeMonitor(TapiMonitor::StartKind::Automation, nullptr);
        server = dynamic_cast<clsNetServer*>(monitor->Network());
        client = std::make_unique<clsNetClient>(*monitor);
        runs = 0;
    }

    FuzzWorld base;
    std::unique_ptr<TapiMonitor> monitor;
    clsNetServer* server = nullptr;
    std::unique_ptr<clsNetClient> client;
    int runs = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (++world.runs > 20000)
        world.restart();
    if (!world.server)
        __builtin_trap();

    // The first byte chooses the chunk size, the rest is the stream.
    const size_t chunk = size > 0 ? (data[0] % 64) + 1 : 1;
    clsStringConcat serverBuffer;
    clsStringConcat clientBuffer;
    qint32 largest = 0;
    for (size_t at = size > 0 ? 1 : 0; at < size; at += chunk) {
        const size_t length = std::min(chunk, size - at);
        const char* bytes = reinterpret_cast<const char*>(data + at);
        serverBuffer.Concat(bytes, static_cast<qsizetype>(length));
        FrameCutter::Cut(
            serverBuffer,
            [&](const QByteArray& frame) {
                QByteArray reply;
                world.server->Dispatch(frame, reply);
            },
            nullptr);
        clientBuffer.Concat(bytes, static_cast<qsizetype>(length));
        FrameCutter::Cut(
            clientBuffer, [&](const QByteArray& frame) { world.client->Dispatch(frame); }, nullptr);
        largest = std::max({largest, serverBuffer.Length(), clientBuffer.Length()});
    }
    if (largest > clsNetworkMsg::kMaxFrameLength + 64)
        __builtin_trap();
    return 0;
}
