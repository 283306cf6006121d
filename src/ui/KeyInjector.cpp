#include "KeyInjector.h"

#include <QHash>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace KeyInjectors {

int UsKeyScan(unsigned char character)
{
    constexpr int shift = 0x100;
    if (character >= 'a' && character <= 'z')
        return character - 'a' + 'A';
    if (character >= 'A' && character <= 'Z')
        return shift | character;
    if (character >= '0' && character <= '9')
        return character;
    static const QHash<unsigned char, int> others{
        {' ', 0x20},         {'\t', 0x09},        {'\r', 0x0D},        {'\n', 0x200 | 0x0D}, {'\b', 0x08},
        {27, 0x1B},          {'!', shift | '1'},  {'@', shift | '2'},  {'#', shift | '3'},   {'$', shift | '4'},
        {'%', shift | '5'},  {'^', shift | '6'},  {'&', shift | '7'},  {'*', shift | '8'},   {'(', shift | '9'},
        {')', shift | '0'},  {';', 0xBA},         {':', shift | 0xBA}, {'=', 0xBB},          {'+', shift | 0xBB},
        {',', 0xBC},         {'<', shift | 0xBC}, {'-', 0xBD},         {'_', shift | 0xBD},  {'.', 0xBE},
        {'>', shift | 0xBE}, {'/', 0xBF},         {'?', shift | 0xBF}, {'`', 0xC0},          {'~', shift | 0xC0},
        {'[', 0xDB},         {'{', shift | 0xDB}, {'\\', 0xDC},        {'|', shift | 0xDC},  {']', 0xDD},
        {'}', shift | 0xDD}, {'\'', 0xDE},        {'"', shift | 0xDE},
    };
    return others.value(character, -1);
}

namespace {

// The keys by virtual-key code, as X key symbols.
const QHash<int, KeySym>& keySyms()
{
    static const QHash<int, KeySym> table = [] {
        QHash<int, KeySym> keys{
            {0x08, XK_BackSpace}, {0x09, XK_Tab},          {0x0D, XK_Return},     {0x10, XK_Shift_L},
            {0x11, XK_Control_L}, {0x12, XK_Alt_L},        {0x13, XK_Pause},      {0x14, XK_Caps_Lock},
            {0x1B, XK_Escape},    {0x20, XK_space},        {0x21, XK_Prior},      {0x22, XK_Next},
            {0x23, XK_End},       {0x24, XK_Home},         {0x25, XK_Left},       {0x26, XK_Up},
            {0x27, XK_Right},     {0x28, XK_Down},         {0x2C, XK_Print},      {0x2D, XK_Insert},
            {0x2E, XK_Delete},    {0x5B, XK_Super_L},      {0x5D, XK_Menu},       {0x6A, XK_KP_Multiply},
            {0x6B, XK_KP_Add},    {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},
            {0x90, XK_Num_Lock},  {0x91, XK_Scroll_Lock},  {0xA0, XK_Shift_L},    {0xA1, XK_Shift_R},
            {0xA2, XK_Control_L}, {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},      {0xA5, XK_Alt_R},
            {0xBA, XK_semicolon}, {0xBB, XK_equal},        {0xBC, XK_comma},      {0xBD, XK_minus},
            {0xBE, XK_period},    {0xBF, XK_slash},        {0xC0, XK_grave},      {0xDB, XK_bracketleft},
            {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
        };
        for (int i = 0; i < 26; ++i)
            keys.insert('A' + i, XK_a + i);
        for (int i = 0; i < 10; ++i) {
            keys.insert('0' + i, XK_0 + i);
            keys.insert(0x60 + i, XK_KP_0 + i);
        }
        for (int i = 0; i < 16; ++i)
            keys.insert(0x70 + i, XK_F1 + i);
        return keys;
    }();
    return table;
}

class X11Injector : public iKeyInjector
{
public:
    X11Injector()
        : m_display(XOpenDisplay(nullptr))
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        m_xtest = m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
        for (auto it = keySyms().cbegin(); it != keySyms().cend(); ++it)
            m_virtualKeyOf.insert(it.value(), it.key());
    }
    ~X11Injector() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool Available(QString* pWhy) override
    {
        QString why;
        if (!m_display)
            why = QStringLiteral("there is no X display to type into (a Wayland session without XWayland "
                                 "does not take injected keys)");
        else if (!m_xtest)
            why = QStringLiteral("the X server has no XTest extension");
        else if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")) {
            // XWayland only sees its own windows: with a native Wayland window focused, X has none.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_display, &focus, &revert);
            if (focus == None || focus == PointerRoot)
                why = QStringLiteral("the focused window is a Wayland window, which does not take injected keys");
        }
        if (pWhy)
            *pWhy = why;
        return why.isEmpty();
    }

    void Key(int virtualKey, bool down) override
    {
        KeyCode code = m_extraKeys.value(virtualKey, 0);
        if (!code) {
            const KeySym sym = keySyms().value(virtualKey, NoSymbol);
            code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
        }
        if (!code)
            return; // the keyboard has no such key
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XFlush(m_display);
    }

    int KeyScan(unsigned char character) override
    {
        KeySym sym = character;
        switch (character) {
        case '\b':
            sym = XK_BackSpace;
            break;
        case '\t':
            sym = XK_Tab;
            break;
        case '\r':
        case '\n':
            sym = XK_Return;
            break;
        case 27:
            sym = XK_Escape;
            break;
        default:
            if (character < 0x20 || (character >= 0x7F && character < 0xA0))
                return -1;
        }
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code)
            return -1;
        int modifiers = 0;
        if (XkbKeycodeToKeysym(m_display, code, 0, 0) != sym) {
            if (XkbKeycodeToKeysym(m_display, code, 0, 1) != sym)
                return -1; // only at a level we do not press (AltGr)
            modifiers = 1;
        }
        if (character == '\n')
            modifiers |= 2;
        // The key's virtual-key code is that of its unshifted symbol; a key of this layout that
        // has none (an umlaut) gets one of the codes that no key of ours uses.
        const KeySym base = XkbKeycodeToKeysym(m_display, code, 0, 0);
        int virtualKey = m_virtualKeyOf.value(base, 0);
        if (!virtualKey) {
            virtualKey = m_extraKeys.key(code, 0);
            if (!virtualKey && m_nextExtra <= 0xF5) {
                virtualKey = m_nextExtra++;
                m_extraKeys.insert(virtualKey, code);
            }
        }
        return virtualKey ? (modifiers << 8) | virtualKey : -1;
    }

private:
    Display* m_display;
    bool m_xtest = false;
    QHash<KeySym, int> m_virtualKeyOf;
    QHash<int, KeyCode> m_extraKeys;
    int m_nextExtra = 0xE9;
};

} // namespace

std::unique_ptr<iKeyInjector> CreateX11()
{
    return std::make_unique<X11Injector>();
}

} // namespace KeyInjectors
