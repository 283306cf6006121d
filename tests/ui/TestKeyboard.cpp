// The keyboard on the recording injector (a US layout): every member's key events, the key-string
// language case by case, and its errors.
#include "MorvekError.h"
#include "clsKeyboard.h"

#include <QTest>

namespace {

// Key events in short: "+16" down, "-16" up.
QString shorten(const QStringList& events)
{
    // Each event becomes + for one starting with down and - for any other, followed by its second
    // blank-separated field; an empty list gives an empty string.
    QStringList out;
    for (const QString& event : events)
        out << (event.startsWith(QLatin1String("down")) ? u'+' : u'-') + event.section(u' ', 1);
    return out.join(u' ');
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendKeys_data();
    void sendKeys();
    void members();
    void keystrokes_data();
    void keystrokes();
    void errorsReachTheCaller();
};

// Each row pairs a key string with the key codes it must press and release on the US layout: 16 is
// Shift, 17 Ctrl, 18 Alt and 13 Enter, as the row names show.
void TestKeyboard::sendKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("events");
    QTest::newRow("characters and ~") << "ab~"
                                      << "+65 -65 +66 -66 +13 -13";
    QTest::newRow("+a types A") << "+a"
                                << "+16 +65 -65 -16";
    QTest::newRow("a capital needs Shift") << "A"
                                           << "+16 +65 -65 -16";
    QTest::newRow("{ENTER 3}") << "{ENTER 3}"
                               << "+13 -13 +13 -13 +13 -13";
    QTest::newRow("{enter} as {ENTER}") << "{enter}"
                                        << "+13 -13";
    QTest::newRow("{~} types a tilde") << "{~}"
                                       << "+16 +192 -192 -16";
    // With a count inside braces, ~ stands for Enter, while {~} alone types the tilde itself.
    QTest::newRow("{~ 2} presses Enter twice") << "{~ 2}"
                                               << "+13 -13 +13 -13";
    QTest::newRow("{}} types a closing brace") << "{}}"
                                               << "+16 +221 -221 -16";
    QTest::newRow("{{} types an opening brace") << "{{}"
                                                << "+16 +219 -219 -16";
    QTest::newRow("{+} types a plus") << "{+}"
                                      << "+16 +187 -187 -16";
    QTest::newRow("^{F4}") << "^{F4}"
                           << "+17 +115 -115 -17";
    QTest::newRow("+{TAB 2} holds Shift throughout") << "+{TAB 2}"
                                                     << "+16 +9 -9 +9 -9 -16";
    // A modifier before a group is pressed and released around each character of the group.
    QTest::newRow("%(fd): Alt around each") << "%(fd)"
                                            << "+18 +70 -70 -18 +18 +68 -68 -18";
    // The Shift covers only the group; the c after it is typed plain.
    QTest::newRow("+(ab)c") << "+(ab)c"
                            << "+16 +65 -65 -16 +16 +66 -66 -16 +67 -67";
    QTest::newRow("( ab ) without the blanks") << "( ab )"
                                               << "+65 -65 +66 -66";
    QTest::newRow("modifiers cleared after a token") << "^ab"
                                                     << "+17 +65 -65 -17 +66 -66";
    QTest::newRow("an empty token sends nothing") << "{}a"
                                                  << "+65 -65";
    QTest::newRow("{x 0} sends nothing") << "{x 0}"
                                         << "";
    // Counts are rounded: 2.6 gives three presses and 1.6 gives two.
    QTest::newRow("{x 2.6} rounds the count") << "{x 2.6}"
                                              << "+88 -88 +88 -88 +88 -88";
    QTest::newRow("a key name's count rounds") << "{BS 1.6}"
                                               << "+8 -8 +8 -8";
    // A count that is not a number leaves a single press of the key.
    QTest::newRow("{TAB x}: no count, the key once") << "{TAB x}"
                                                     << "+9 -9";
    QTest::newRow("other text: its first character") << "{hello}"
                                                     << "+72 -72";
    QTest::newRow("German names") << "{UMSCH}{STRG}"
                                  << "+16 -16 +17 -17";
    // F16 follows on from F4's 115 twelve codes later, giving 127.
    QTest::newRow("F16") << "{F16}"
                         << "+127 -127";
}

void TestKeyboard::sendKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, events);
    // The recording injector collects the events instead of sending them, so they can be compared.
    KeyInjectors::Recording recording;
    clsKeyboard keyboard(&recording);
    keyboard.SendKeys(keys);
    QCOMPARE(shorten(recording.events), events);
}

void TestKeyboard::members()
{
    KeyInjectors::Recording recording;
    clsKeyboard keyboard(&recording);
    // The third argument is the repeat count; the shift state 3 held by the next call means Shift
    // and Ctrl.
    keyboard.SendKey(65, 3, 0); // no repeats: not even the modifiers
    QCOMPARE(shorten(recording.events), QString());
    keyboard.SendKey(65, 3, 2);
    // Modifiers are pressed in the order Shift, Ctrl, held through every repeat, and released in
    // reverse.
    QCOMPARE(shorten(recording.events), QStringLiteral("+16 +17 +65 -65 +65 -65 -17 -16"));
    recording.events.clear();
    keyboard.SendString(QStringLiteral("Ab"));
    QCOMPARE(shorten(recording.events), QStringLiteral("+16 +65 -65 -16 +66 -66"));
    recording.events.clear();
    keyboard.SendChar(QStringLiteral("xyz"), 2, 2); // the first character, under Ctrl
    QCOMPARE(shorten(recording.events), QStringLiteral("+17 +88 -88 +88 -88 -17"));
    recording.events.clear();
    keyboard.SendAscii('?', 4);
    // On this layout ? needs Shift, which is added to the Alt of shift state 4.
    QCOMPARE(shorten(recording.events), QStringLiteral("+16 +18 +191 -191 -18 -16"));
    int shift = 4;
    QCOMPARE(keyboard.GetKeyCodeFromAscii('!', shift), int('1'));
    // Shift state 4 is Alt; the ! key needs Shift, giving 4 + 1 = 5.
    QCOMPARE(shift, 5); // Alt kept, Shift added
    shift = 0;
    QCOMPARE(keyboard.GetKeyCodeFromChar(QStringLiteral("q"), shift), int('Q'));
    QCOMPARE(shift, 0);
}

void TestKeyboard::keystrokes_data()
{
    // A numeric keystroke holds the key code in its low byte; from the rows, 256 adds Shift, 512
    // Ctrl, 2048 the caller's shift state, and 8192 makes the code a character.
    QTest::addColumn<QVariant>("keystroke");
    QTest::addColumn<int>("shiftState");
    QTest::addColumn<QString>("events");
    QTest::newRow("Shift+A") << QVariant(65 + 256) << 0 << "+16 +65 -65 -16";
    QTest::newRow("the character a") << QVariant(97 + 8192) << 0 << "+65 -65";
    QTest::newRow("On adds the caller's Ctrl") << QVariant(65 + 2048) << 2 << "+17 +65 -65 -17";
    // With 4096 set and a caller state of 3, only Ctrl is held.
    QTest::newRow("Off takes the keystroke's Shift away") << QVariant(65 + 256 + 4096) << 3 << "+17 +65 -65 -17";
    QTest::newRow("a text") << QVariant(QStringLiteral("aB")) << 0 << "+65 -65 +16 +66 -66 -16";
    QTest::newRow("a list, recursively") << QVariant(QVariantList{66, QVariantList{67 + 512}, QStringLiteral("d")}) << 0
                                         << "+66 -66 +17 +67 -67 -17 +68 -68";
    // A fraction or an empty value sends nothing.
    QTest::newRow("a fraction: nothing") << QVariant(65.5) << 0 << "";
    QTest::newRow("empty: nothing") << QVariant() << 0 << "";
}

void TestKeyboard::keystrokes()
{
    QFETCH(QVariant, keystroke);
    QFETCH(int, shiftState);
    QFETCH(QString, events);
    KeyInjectors::Recording recording;
    clsKeyboard keyboard(&recording);
    keyboard.SendKeystrokes(keystroke, shiftState);
    QCOMPARE(shorten(recording.events), events);
    recording.events.clear();
    // The list form takes no shift state, so its events are compared only for rows with a state of
    // 0.
    keyboard.SendKeystrokesList({keystroke});
    if (shiftState == 0)
        QCOMPARE(shorten(recording.events), events);
}

void TestKeyboard::errorsReachTheCaller()
{
    KeyInjectors::Recording recording;
    clsKeyboard keyboard(&recording);
    // numberOf answers the number of a thrown MorvekError, or 0 when the step throws none.
    const auto numberOf = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const MorvekError& error) {
            return error.number();
        }
        return 0;
    };
    // The keys before the fault have gone out.
    QCOMPARE(numberOf([&] { keyboard.SendKeys(QStringLiteral("a{")); }), int(MorvekError::InvalidArgument));
    QCOMPARE(shorten(recording.events), QStringLiteral("+65 -65"));
    QCOMPARE(numberOf([&] { keyboard.SendKeys(QStringLiteral("(ab")); }), int(MorvekError::InvalidArgument));
    // 32768 lies outside the range of a keystroke, and 256 outside a single byte.
    QCOMPARE(numberOf([&] { keyboard.SendKeystrokes(32768); }), int(MorvekError::Overflow));
    int shift = 0;
    QCOMPARE(numberOf([&] { keyboard.GetKeyCodeFromAscii(256, shift); }), int(MorvekError::Overflow));
    // An empty string has no first character to look up.
    QCOMPARE(numberOf([&] { keyboard.GetKeyCodeFromChar(QString(), shift); }), int(MorvekError::InvalidArgument));
    // A character the layout has no key for.
    QCOMPARE(numberOf([&] { keyboard.SendAscii(0xE4); }), int(MorvekError::InvalidArgument));

    // Without an X display (or under Wayland with a native window focused) it says so.
    qunsetenv("DISPLAY");
    // A keyboard built without an injector sends to the desktop; without DISPLAY the send fails
    // with PermissionDenied, and the unset variable affects everything after it in this process.
    clsKeyboard desktop;
    QCOMPARE(numberOf([&] { desktop.SendKeys(QStringLiteral("a")); }), int(MorvekError::PermissionDenied));
}

QTEST_MAIN(TestKeyboard)
#include "TestKeyboard.moc"
