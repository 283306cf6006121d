#pragma once

#include "KeyInjector.h"

#include <QString>
#include <QVariant>

#include <memory>

// Types keys into the window that has the keyboard focus, as if the user pressed them: single keys
// with modifiers and repeats, characters through the keyboard layout, coded keystrokes, and the
// key-string language of SendKeys ("^{F4}", "+(ab)c{ENTER}"). Key codes are the Windows virtual-key
// codes; the injector translates them. Errors (a "{" without "}", a code out of range, no way to
// inject here) are thrown to the caller as MorvekError.
class clsKeyboard
{
public:
    enum ShiftStateConstants
    {
        skShiftStateShift = 256,
        skShiftStateCtrl = 512,
        skShiftStateAlt = 1024,
        skShiftStateOn = 2048,
        skShiftStateOff = 4096,
        skShiftStateAscii = 8192,
        skShiftStateShiftOn = 2304,
        skShiftStateCtrlOn = 2560,
        skShiftStateAltOn = 3072,
        skShiftStateShiftOff = 4352,
        skShiftStateCtrlOff = 4608,
        skShiftStateAltOff = 5120,
    };

    // The desktop's injector (XTest).
    clsKeyboard();
    // Another injector (not owned), for example a recording one.
    explicit clsKeyboard(iKeyInjector* injector);
    ~clsKeyboard();

    void SendChar(const QString& Char, int Shift = 0, int Repeats = 1);
    void SendAscii(int Ascii, int Shift = 0, int Repeats = 1);
    void SendString(const QString& Str, int ShiftState = 0);
    void SendKey(int KeyCode, int Shift = 0, int Repeats = 1);
    int GetKeyCodeFromAscii(int KeyAscii, int& ShiftState);
    int GetKeyCodeFromChar(const QString& Char, int& ShiftState);
    // A coded keystroke (a whole number), a text, or a list of them (recursively).
    void SendKeystrokes(const QVariant& Keystroke, int ShiftState = 0);
    void SendKeystrokesArr(const QVariantList& Keystrokes, int ShiftState = 0);
    void SendKeystrokesColl(const QVariantList& Keystrokes, int ShiftState = 0);
    void SendKeystrokesList(const QVariantList& Keystrokes);
    void SendKeys(const QString& Keys);

    // The key name's virtual-key code, or 0.
    static int KeyOfName(const QString& name);

private:
    iKeyInjector& injector();

    std::unique_ptr<iKeyInjector> m_own;
    iKeyInjector* m_injector;
};
