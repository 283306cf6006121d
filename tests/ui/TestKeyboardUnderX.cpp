// The keyboard through a real X server's XTest extension: what SendKeys types arrives in the
// focused Qt line edit as a user's keys would.
#include "clsKeyboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestKeyboardUnderX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendKeysTypesIntoTheFocusedField();
};

void TestKeyboardUnderX::sendKeysTypesIntoTheFocusedField()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "this test runs under Xvfb");
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    QSignalSpy entered(&edit, &QLineEdit::returnPressed);

    clsKeyboard keyboard;
    keyboard.SendKeys(QStringLiteral("+(ab)c{ENTER}"));
    QTRY_COMPARE(edit.text(), QStringLiteral("ABc"));
    QTRY_COMPARE(entered.count(), 1);

    // Characters that need Shift on this layout, and a key by its code.
    keyboard.SendString(QStringLiteral(" {x}!"));
    keyboard.SendKey(8); // Backspace
    QTRY_COMPARE(edit.text(), QStringLiteral("ABc {x}"));
}

QTEST_MAIN(TestKeyboardUnderX)
#include "TestKeyboardUnderX.moc"
