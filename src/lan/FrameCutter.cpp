#include "FrameCutter.h"

#include "clsNetworkMsg.h"
#include "clsStringConcat.h"

namespace FrameCutter {

namespace {

// The six length digits; anything else reads as 0.
qint32 announcedLength(QByteArrayView buffer)
{
    qint32 value = 0;
    for (const char c : buffer.sliced(5, 6)) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

Outcome Cut(clsStringConcat& buffer, const std::function<void(const QByteArray&)>& onFrame, QByteArray* flushed,
            int maxFrames)
{
    // A header that has not fully arrived is waited for: TCP may split a frame anywhere.
    qsizetype needed = clsNetworkMsg::kHeaderLength;
    while (buffer.Length() >= needed) {
        const qint32 length = announcedLength(buffer.View());
        if (length == 0) {
            if (flushed)
                *flushed = buffer.Value();
            buffer.Clear();
            return Outcome::Flushed;
        }
        if (buffer.Length() < length)
            return Outcome::Waiting;
        const QByteArray frame = buffer.View().first(length).toByteArray();
        buffer.RemoveFront(length);
        onFrame(frame);
        if (maxFrames > 0 && --maxFrames == 0)
            return Outcome::Waiting;
        needed = clsNetworkMsg::kOverhead;
    }
    return Outcome::Waiting;
}

} // namespace FrameCutter
