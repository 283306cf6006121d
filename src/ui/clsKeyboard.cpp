#include "clsKeyboard.h"

#include "MorvekError.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>

namespace {

constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kEnter = 13;

[[noreturn]] void fail(int number, const QString& text)
{
    throw MorvekError(number, QStringLiteral("clsKeyboard"), text);
}

} // namespace

clsKeyboard::clsKeyboard()
    : m_own(KeyInjectors::CreateX11())
    , m_injector(m_own.get())
{}

clsKeyboard::clsKeyboard(iKeyInjector* injector)
    : m_injector(injector)
{}

clsKeyboard::~clsKeyboard() = default;

iKeyInjector& clsKeyboard::injector()
{
    QString why;
    if (!m_injector || !m_injector->Available(&why))
        fail(MorvekError::PermissionDenied, QStringLiteral("Keys cannot be typed here: %1").arg(why));
    return *m_injector;
}

int clsKeyboard::KeyOfName(const QString& name)
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> table{
            {QStringLiteral("SHIFT"), 16},    {QStringLiteral("UMSCHALT"), 16}, {QStringLiteral("UMSCH"), 16},
            {QStringLiteral("CTRL"), 17},     {QStringLiteral("STRG"), 17},     {QStringLiteral("CONTROL"), 17},
            {QStringLiteral("ALT"), 18},      {QStringLiteral("BACKSPACE"), 8}, {QStringLiteral("BS"), 8},
            {QStringLiteral("BKSP"), 8},      {QStringLiteral("BACK"), 8},      {QStringLiteral("BREAK"), 19},
            {QStringLiteral("CAPSLOCK"), 20}, {QStringLiteral("DELETE"), 46},   {QStringLiteral("DEL"), 46},
            {QStringLiteral("DOWN"), 40},     {QStringLiteral("END"), 35},      {QStringLiteral("ENTER"), 13},
            {QStringLiteral("ESC"), 27},      {QStringLiteral("ESCAPE"), 27},   {QStringLiteral("HOME"), 36},
            {QStringLiteral("INSERT"), 45},   {QStringLiteral("INS"), 45},      {QStringLiteral("LEFT"), 37},
            {QStringLiteral("NUMLOCK"), 144}, {QStringLiteral("PGDN"), 34},     {QStringLiteral("PGUP"), 33},
            {QStringLiteral("PRTSC"), 44},    {QStringLiteral("RIGHT"), 39},    {QStringLiteral("SCROLLLOCK"), 145},
            {QStringLiteral("TAB"), 9},       {QStringLiteral("UP"), 38},
        };
        for (int i = 1; i <= 16; ++i)
            table.insert(QStringLiteral("F%1").arg(i), 111 + i);
        return table;
    }();
    return names.value(name.toUpper(), 0);
}

void clsKeyboard::SendKey(int KeyCode, int Shift, int Repeats)
{
    if (Repeats <= 0)
        return;
    iKeyInjector& keys = injector();
    const bool shift = Shift & kShift;
    const bool ctrl = Shift & kCtrl;
    const bool alt = Shift & kAlt;
    if (shift)
        keys.Key(16, true);
    if (ctrl)
        keys.Key(17, true);
    if (alt)
        keys.Key(18, true);
    for (int i = 0; i < Repeats; ++i) {
        keys.Key(KeyCode, true);
        keys.Key(KeyCode, false);
    }
    if (alt)
        keys.Key(18, false);
    if (ctrl)
        keys.Key(17, false);
    if (shift)
        keys.Key(16, false);
}

int clsKeyboard::GetKeyCodeFromAscii(int KeyAscii, int& ShiftState)
{
    if (KeyAscii < 0 || KeyAscii > 255)
        fail(MorvekError::Overflow,
             QStringLiteral("Overflow: the character code %1 is outside 0 to 255").arg(KeyAscii));
    const int scan = injector().KeyScan(static_cast<unsigned char>(KeyAscii));
    if (scan < 0)
        fail(MorvekError::InvalidArgument,
             QStringLiteral("The keyboard layout has no key that types the character %1").arg(KeyAscii));
    ShiftState |= (scan >> 8) & 0xFF;
    return scan & 0xFF;
}

int clsKeyboard::GetKeyCodeFromChar(const QString& Char, int& ShiftState)
{
    if (Char.isEmpty())
        fail(MorvekError::InvalidArgument, QStringLiteral("Invalid procedure call or argument: no character"));
    const QByteArray bytes = Char.left(1).toLatin1();
    return GetKeyCodeFromAscii(static_cast<unsigned char>(bytes.at(0)), ShiftState);
}

void clsKeyboard::SendChar(const QString& Char, int Shift, int Repeats)
{
    int shift = Shift;
    const int key = GetKeyCodeFromChar(Char, shift);
    SendKey(key, shift, Repeats);
}

void clsKeyboard::SendAscii(int Ascii, int Shift, int Repeats)
{
    int shift = Shift;
    const int key = GetKeyCodeFromAscii(Ascii, shift);
    SendKey(key, shift, Repeats);
}

void clsKeyboard::SendString(const QString& Str, int ShiftState)
{
    for (const QChar character : Str)
        SendChar(QString(character), ShiftState);
}

void clsKeyboard::SendKeystrokes(const QVariant& Keystroke, int ShiftState)
{
    switch (Keystroke.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        SendKeystrokesArr(Keystroke.toList(), ShiftState);
        return;
    case QMetaType::QString:
        SendString(Keystroke.toString(), ShiftState);
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong value = Keystroke.toLongLong();
        if (value > 32767 || value < -32768)
            fail(MorvekError::Overflow, QStringLiteral("Overflow: the keystroke %1 is above 32767").arg(value));
        const int stroke = static_cast<quint16>(static_cast<qint16>(value));
        const int code = stroke & 0xFF;
        const int flags = stroke >> 8;
        int modifiers = flags & 7;
        if (stroke & skShiftStateOn)
            modifiers |= ShiftState;
        else if (stroke & skShiftStateOff)
            modifiers = ShiftState & ~modifiers;
        if (stroke & skShiftStateAscii)
            SendAscii(code, modifiers, 1);
        else
            SendKey(code, modifiers, 1);
        return;
    }
    default:
        return; // empty, a fraction, a date: nothing to type
    }
}

void clsKeyboard::SendKeystrokesArr(const QVariantList& Keystrokes, int ShiftState)
{
    for (const QVariant& keystroke : Keystrokes)
        SendKeystrokes(keystroke, ShiftState);
}

void clsKeyboard::SendKeystrokesColl(const QVariantList& Keystrokes, int ShiftState)
{
    SendKeystrokesArr(Keystrokes, ShiftState);
}

void clsKeyboard::SendKeystrokesList(const QVariantList& Keystrokes)
{
    SendKeystrokesArr(Keystrokes, 0);
}

void clsKeyboard::SendKeys(const QString& Keys)
{
    int pending = 0;
    qsizetype i = 0;
    while (i < Keys.size()) {
        // The program's windows stay responsive while a long string is typed.
        QCoreApplication::processEvents();
        const QChar c = Keys.at(i);
        if (c == u'+' || c == u'^' || c == u'%') {
            pending |= c == u'+' ? kShift : c == u'^' ? kCtrl : kAlt;
            ++i;
            continue;
        }
        if (c == u'~') {
            SendKey(kEnter, pending);
            ++i;
        } else if (c == u'(') {
            const qsizetype close = Keys.indexOf(u')', i + 1);
            if (close < 0)
                fail(MorvekError::InvalidArgument,
                     QStringLiteral("Invalid procedure call or argument: \"(\" without \")\" at %1").arg(i + 1));
            for (const QChar character : Keys.mid(i + 1, close - i - 1).trimmed())
                SendChar(QString(character), pending);
            i = close + 1;
        } else if (c == u'{') {
            const qsizetype close = Keys.indexOf(u'}', i + 1);
            if (close < 0)
                fail(MorvekError::InvalidArgument,
                     QStringLiteral("Invalid procedure call or argument: \"{\" without \"}\" at %1").arg(i + 1));
            const QString token = Keys.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
            if (token.isEmpty()) {
                if (i < Keys.size() && Keys.at(i) == u'}') { // {}} is a closing brace
                    SendChar(QString(u'}'), pending);
                    ++i;
                }
            } else if (const int key = KeyOfName(token)) {
                SendKey(key, pending);
            } else if (token.size() == 1 && QStringLiteral("{}[]+^%").contains(token)) {
                SendChar(QString(token.at(0)), pending);
            } else if (const qsizetype blank = token.indexOf(u' '); blank > 0) {
                const QString name = token.left(blank);
                bool number = false;
                const double count = token.mid(blank + 1).trimmed().toDouble(&number);
                // A count that is no number: the token is typed as its first character once.
                const int repeats = number ? static_cast<int>(std::lround(count)) : 1;
                if (const int named = KeyOfName(name))
                    SendKey(named, pending, repeats);
                else if (number && name == QLatin1String("~"))
                    SendKey(kEnter, pending, repeats);
                else if (repeats > 0)
                    SendChar(QString(name.at(0)), pending, repeats);
            } else {
                SendChar(QString(token.at(0)), pending);
            }
        } else {
            SendChar(QString(c), pending);
            ++i;
        }
        pending = 0;
    }
}
