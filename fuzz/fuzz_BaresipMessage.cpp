// Feeds arbitrary bytes, in arbitrary chunks, to the softphone's control link and its events to
// the SIP telephone, as a broken or hostile softphone could send them. Nothing may crash, and the
// link's buffer never holds more than one largest message and one chunk.
#include "BaresipLink.h"
#include "FuzzWorld.h"
#include "SipPhone.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzWorld world;
    static SipPhone* phone = [] {
        world.makeSettings();
        auto* made = new SipPhone();
        made->SetAccounts({SipPhone::ParseAccount(QStringLiteral("<sip:line1@127.0.0.1:5090>")),
                           SipPhone::ParseAccount(QStringLiteral("<sip:line2@127.0.0.1:5090>"))});
        return made;
    }();
    BaresipLink link;
    QObject::connect(&link, &BaresipChannel::Event, phone, &SipPhone::OnEvent);
    QObject::connect(&link, &BaresipChannel::Response, phone, &SipPhone::OnResponse);
    const size_t chunk = size > 0 ? (data[0] % 64) + 1 : 1;
    for (size_t at = size > 0 ? 1 : 0; at < size; at += chunk) {
        const size_t length = std::min(chunk, size - at);
        link.Feed(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(length)));
    }
    return 0;
}
