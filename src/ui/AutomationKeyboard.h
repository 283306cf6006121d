#pragma once

#include "AutomationMonitor.h"
#include "AutomationService.h"
#include "clsKeyboard.h"

#include <QDBusVariant>

// A TapiMonitor object on the bus of a monitor with windows: the monitor's interfaces, and the
// keyboard (com.morvek.TapiMonitor.clsKeyboard) for applications that type into the focused window.
class AutomationKeyboard : public AutomationMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationKeyboard)

public:
    AutomationKeyboard(AutomationService& service, QObject* parent);
    // Makes the bus's TapiMonitor objects of this kind.
    static AutomationService::MonitorObjectFactory Factory();

public Q_SLOTS:
    void SendChar(const QString& Char, int Shift, int Repeats);
    void SendAscii(int Ascii, int Shift, int Repeats);
    void SendString(const QString& Str, int ShiftState);
    void SendKey(int KeyCode, int Shift, int Repeats);
    int GetKeyCodeFromAscii(int KeyAscii, int ShiftState, int& ShiftStateOut);
    int GetKeyCodeFromChar(const QString& Char, int ShiftState, int& ShiftStateOut);
    void SendKeystrokes(const QDBusVariant& Keystroke, int ShiftState);
    void SendKeystrokesArr(const QVariantList& Keystrokes, int ShiftState);
    void SendKeystrokesColl(const QVariantList& Keystrokes, int ShiftState);
    void SendKeystrokesList(const QVariantList& Keystrokes);
    void SendKeys(const QString& Keys);

private:
    clsKeyboard m_keyboard;
};
