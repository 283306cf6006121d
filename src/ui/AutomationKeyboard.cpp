#include "AutomationKeyboard.h"

#include "MorvekError.h"
#include "adaptor_keyboard.h"

#include <QDBusArgument>

namespace {

// What the bus hands in as a variant, as plain values: numbers, texts and lists of them.
QVariant plain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        QVariantList items;
        if (argument.currentType() == QDBusArgument::ArrayType) {
            argument.beginArray();
            while (!argument.atEnd())
                items << plain(argument.asVariant());
            argument.endArray();
        }
        return items;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList items;
        for (const QVariant& item : value.toList())
            items << plain(item);
        return items;
    }
    return value;
}

QVariantList plainList(const QVariantList& values)
{
    return plain(QVariant(values)).toList();
}

} // namespace

AutomationKeyboard::AutomationKeyboard(AutomationService& service, QObject* parent)
    : AutomationMonitor(service, parent)
{
    new ClsKeyboardAdaptor(this);
}

AutomationService::MonitorObjectFactory AutomationKeyboard::Factory()
{
    return [](AutomationService& service, QObject* parent) -> AutomationMonitor* {
        return new AutomationKeyboard(service, parent);
    };
}

void AutomationKeyboard::SendChar(const QString& Char, int Shift, int Repeats)
{
    answer([&] { m_keyboard.SendChar(Char, Shift, Repeats); });
}

void AutomationKeyboard::SendAscii(int Ascii, int Shift, int Repeats)
{
    answer([&] { m_keyboard.SendAscii(Ascii, Shift, Repeats); });
}

void AutomationKeyboard::SendString(const QString& Str, int ShiftState)
{
    answer([&] { m_keyboard.SendString(Str, ShiftState); });
}

void AutomationKeyboard::SendKey(int KeyCode, int Shift, int Repeats)
{
    answer([&] { m_keyboard.SendKey(KeyCode, Shift, Repeats); });
}

int AutomationKeyboard::GetKeyCodeFromAscii(int KeyAscii, int ShiftState, int& ShiftStateOut)
{
    ShiftStateOut = ShiftState;
    return answer([&] { return m_keyboard.GetKeyCodeFromAscii(KeyAscii, ShiftStateOut); });
}

int AutomationKeyboard::GetKeyCodeFromChar(const QString& Char, int ShiftState, int& ShiftStateOut)
{
    ShiftStateOut = ShiftState;
    return answer([&] { return m_keyboard.GetKeyCodeFromChar(Char, ShiftStateOut); });
}

void AutomationKeyboard::SendKeystrokes(const QDBusVariant& Keystroke, int ShiftState)
{
    answer([&] { m_keyboard.SendKeystrokes(plain(Keystroke.variant()), ShiftState); });
}

void AutomationKeyboard::SendKeystrokesArr(const QVariantList& Keystrokes, int ShiftState)
{
    answer([&] { m_keyboard.SendKeystrokesArr(plainList(Keystrokes), ShiftState); });
}

void AutomationKeyboard::SendKeystrokesColl(const QVariantList& Keystrokes, int ShiftState)
{
    answer([&] { m_keyboard.SendKeystrokesColl(plainList(Keystrokes), ShiftState); });
}

void AutomationKeyboard::SendKeystrokesList(const QVariantList& Keystrokes)
{
    answer([&] { m_keyboard.SendKeystrokesList(plainList(Keystrokes)); });
}

void AutomationKeyboard::SendKeys(const QString& Keys)
{
    answer([&] { m_keyboard.SendKeys(Keys); });
}
