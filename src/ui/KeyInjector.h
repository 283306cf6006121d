#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Where typed keys go: one press or release of a key by its (Windows) virtual-key code, and the
// layout's answer to "which key, under which modifiers, types this 8-bit character".
class iKeyInjector
{
public:
    virtual ~iKeyInjector() = default;
    // False, with the reason, when keys cannot be injected here.
    virtual bool Available(QString* pWhy) = 0;
    virtual void Key(int virtualKey, bool down) = 0;
    // (modifiers << 8) | virtual-key code, modifiers 1 Shift, 2 Ctrl, 4 Alt; -1: no key types it.
    virtual int KeyScan(unsigned char character) = 0;
};

namespace KeyInjectors {

// The answer of a US keyboard layout, as the system's lookup gives it.
int UsKeyScan(unsigned char character);

// The desktop's: the X server's XTest extension (also XWayland's). Under Wayland it can only
// reach X windows; with a native window focused it says that it cannot inject.
std::unique_ptr<iKeyInjector> CreateX11();

// Remembers every key event as "down 16" / "up 65"; types through the US layout.
class Recording : public iKeyInjector
{
public:
    bool Available(QString*) override { return true; }
    void Key(int virtualKey, bool down) override
    {
        events << (down ? QStringLiteral("down %1") : QStringLiteral("up %1")).arg(virtualKey);
    }
    int KeyScan(unsigned char character) override { return UsKeyScan(character); }
    QStringList events;
};

} // namespace KeyInjectors
