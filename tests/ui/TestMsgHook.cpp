/*
 * Exercises window-message hooking: a clsMsgHook attached to a widget emits Before, lets the
 * widget's event handler answer, then emits After, and MsgHookProc::SendWindowMessage drives a
 * message through that chain and returns its result. Before's handlers get the message, its
 * parameters and the result by reference, so they can alter what the widget sees or cancel
 * delivery. Each hook takes a numbered slot in a table shared by all hooks; the table grows when
 * needed and freed slots are reused, and hooking again or unhooking frees a slot. A last case
 * covers showing and removing a tray icon.
 */
#include "clsMsgHook.h"
#include "clsSystray.h"

#include <QTest>
#include <QWidget>

namespace {

// A window that answers message 36 with 7 and counts what reaches it.
class Window : public QWidget
{
public:
    // Messages arrive as WindowMessageEvent; the handler records each one, sets its result and
    // returns true, so QWidget never sees them.
    bool event(QEvent* event) override
    {
        if (event->type() == WindowMessageEvent::EventType()) {
            auto* message = static_cast<WindowMessageEvent*>(event);
            seen << message->message;
            message->result = message->message == 36 ? 7 : 0;
            return true;
        }
        return QWidget::event(event);
    }
    QList<qint32> seen;
};

struct Recorder
{
    explicit Recorder(clsMsgHook& hook)
    {
        // The hook is the connections' context object, so the handlers are disconnected when the
        // hook is destroyed. Setting message to 0 together with a result cancels delivery, as
        // cancelSwallowsTheMessage checks.
        QObject::connect(&hook, &clsMsgHook::Before, &hook,
                         [this](qint32& message, qint32&, qint32& lParam, qint32& result) {
                             before << message;
                             if (cancel) {
                                 message = 0;
                                 result = 99;
                             }
                             lParam += 1; // a handler may change what the window sees
                         });
        QObject::connect(&hook, &clsMsgHook::After, &hook,
                         [this](qint32& message, qint32&, qint32&) { after << message; });
    }
    QList<qint32> before;
    QList<qint32> after;
    bool cancel = false;
};

} // namespace

class TestMsgHook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chosenMessagesOnly();
    void everyMessageWhenNoneChosen();
    void cancelSwallowsTheMessage();
    void tableGrowsAndReusesSlots();
    void hookingAgainRemovesTheOldHook();
    void trayIcon();
};

void TestMsgHook::chosenMessagesOnly()
{
    Window window;
    clsMsgHook hook;
    Recorder recorder(hook);
    hook.Hook(&window, {512});
    MsgHookProc::SendWindowMessage(&window, 512, 1, 514);
    MsgHookProc::SendWindowMessage(&window, 255, 0, 0); // the same bucket: 512 mod 257
    QCOMPARE(recorder.before, QList<qint32>{512});
    QCOMPARE(recorder.after, QList<qint32>{512});
    // The unchosen 255 still reaches the window, only without Before or After.
    QCOMPARE(window.seen, (QList<qint32>{512, 255}));
}

void TestMsgHook::everyMessageWhenNoneChosen()
{
    Window window;
    clsMsgHook hook;
    Recorder recorder(hook);
    hook.Hook(&window, {});
    QCOMPARE(MsgHookProc::SendWindowMessage(&window, 36, 0, 0), 7);
    MsgHookProc::SendWindowMessage(&window, 1000, 0, 0);
    QCOMPARE(recorder.before, (QList<qint32>{36, 1000}));
    QCOMPARE(recorder.after, (QList<qint32>{36, 1000}));
    // After Unhook, the message bypasses the handlers, so Before's count stays at two.
    hook.Unhook();
    MsgHookProc::SendWindowMessage(&window, 36, 0, 0);
    QCOMPARE(recorder.before.size(), 2);
}

void TestMsgHook::cancelSwallowsTheMessage()
{
    Window window;
    clsMsgHook hook;
    Recorder recorder(hook);
    recorder.cancel = true;
    hook.Hook(&window, {36});
    // With the message cleared, neither the window nor After sees it, and the caller gets 99.
    QCOMPARE(MsgHookProc::SendWindowMessage(&window, 36, 0, 0), 99); // the handler's retVal
    QVERIFY(window.seen.isEmpty());
    QVERIFY(recorder.after.isEmpty());
}

void TestMsgHook::tableGrowsAndReusesSlots()
{
    std::vector<std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<clsMsgHook>> hooks;
    for (int i = 0; i < 10; ++i) {
        windows.push_back(std::make_unique<Window>());
        hooks.push_back(std::make_unique<clsMsgHook>());
        hooks.back()->Hook(windows.back().get(), {512});
    }
    // Slots are counted from 1, so the tenth hook holds slot 10, and the table has grown to at
    // least 18.
    QCOMPARE(hooks[9]->Slot(), 10);
    QVERIFY(MsgHookProc::SlotCount() >= 18);
    // The tenth window is served through the shared procedure.
    Recorder tenth(*hooks[9]);
    MsgHookProc::SendWindowMessage(windows[9].get(), 512, 1, 514);
    QCOMPARE(tenth.before, QList<qint32>{512});
    // A freed slot is taken by the next hook.
    hooks[2]->Unhook();
    Window another;
    clsMsgHook next;
    next.Hook(&another, {512});
    // Slot 3, freed by the third hook, is the only free one, so the new hook takes it.
    QCOMPARE(next.Slot(), 3);
    hooks.clear(); // destroying the hooks removes them
}

void TestMsgHook::hookingAgainRemovesTheOldHook()
{
    Window first;
    Window second;
    clsMsgHook hook;
    Recorder recorder(hook);
    hook.Hook(&first, {512});
    const int slot = hook.Slot();
    hook.Hook(&second, {512});
    QCOMPARE(hook.Slot(), slot); // its old slot was freed and taken again
    MsgHookProc::SendWindowMessage(&first, 512, 1, 514);
    QVERIFY(recorder.before.isEmpty());
    MsgHookProc::SendWindowMessage(&second, 512, 1, 514);
    QCOMPARE(recorder.before, QList<qint32>{512});
}

void TestMsgHook::trayIcon()
{
    Window window;
    clsSystray tray;
    // An 80-character tooltip is cut to 63 characters.
    tray.ToSystray(&window, QIcon(), QString(80, u'x'));
    QVERIFY(tray.Shown());
    QCOMPARE(tray.ToolTip().size(), 63);
    tray.CleanUp();
    QVERIFY(!tray.Shown());
    tray.CleanUp(); // a second time does nothing
    QVERIFY(!tray.Icon());
}

QTEST_MAIN(TestMsgHook)
#include "TestMsgHook.moc"
