// Feeds arbitrary files to the calls-file reader, as a damaged disk or another tool could leave
// them. Nothing may crash; every line handed on must read as a call and hold no line break, and
// reading whole or from the end must agree.
#include "FuzzWorld.h"
#include "TextConvert.h"
#include "clsCallInfo.h"
#include "modCallsFile.h"
#include "modFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzWorld world;
    static const bool settingsMade = (world.makeSettings(), true);
    Q_UNUSED(settingsMade)
    const QString path = world.path(QStringLiteral("Calls.TXT"));
    FuzzWorld::write(path, data, size);
    const int count = size > 0 ? data[0] % 40 : 1;

    int taken = 0;
    modCallsFile::ReadRecent(path, count, [&taken](const QByteArray& line, clsCallInfo& record) {
        ++taken;
        if (line.contains('\r') || line.contains('\n') || line.isEmpty())
            __builtin_trap();
        clsCallInfo again;
        if (!again.ReadText(TextConvert::fromExternal(line), false) || record.Serialize() != again.Serialize())
            __builtin_trap();
    });
    if (taken > count)
        __builtin_trap();

    // Read from the end, the last lines are those of the whole text.
    const QList<QByteArray> all = SplitLines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QList<QByteArray> last = ReadLastLines(path, count);
    if (last != all.mid(qMax<qsizetype>(0, all.size() - count)))
        __builtin_trap();
    return 0;
}
