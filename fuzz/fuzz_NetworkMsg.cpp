// Parses arbitrary bytes as a frame. A frame that parses must build back to the same bytes, and
// a failed parse must leave the fields as the error codes promise.
#include "clsNetworkMsg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    clsNetworkMsg msg;
    msg.SetMessage(input);
    const int error = msg.MsgError();
    if (error < 0 || error > 4)
        __builtin_trap();
    if (error == clsNetworkMsg::meNone) {
        if (msg.Message() != input || msg.VarData().size() != input.size() - clsNetworkMsg::kOverhead)
            __builtin_trap();
    } else {
        if (!msg.VarData().isEmpty() || msg.CommandNumber() != 0)
            __builtin_trap();
        if (error == clsNetworkMsg::meTooShort && size >= 15)
            __builtin_trap();
    }
    return 0;
}
