#pragma once

#include <QByteArray>

#include <functional>

class clsStringConcat;

// Cuts frames from the front of a connection's receive buffer: each frame announces its whole
// length in the six characters after its first five. Transport and dispatch stay apart, so that
// byte chunks can be fed in directly.
namespace FrameCutter {

enum class Outcome
{
    Waiting, // the rest of the buffer is no whole frame yet
    Flushed  // a header without a usable length: the buffer was emptied
};

// Frames are handed to onFrame in order, each removed from the buffer before the call; with
// maxFrames, no more than that many (the rest stays for the next call). A flushed buffer's
// content is handed back in flushed.
Outcome Cut(clsStringConcat& buffer, const std::function<void(const QByteArray&)>& onFrame, QByteArray* flushed,
            int maxFrames = -1);

} // namespace FrameCutter
