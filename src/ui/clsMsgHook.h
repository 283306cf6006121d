#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

// A window message as the program's own windows exchange them (the tray icon's mouse events are
// message 512 with the mouse message in lParam). Sent with MsgHookProc::SendWindowMessage, it
// passes the hooks of the window and then the window's own event handling, which may set result.
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(qint32 message, qint32 wParam, qint32 lParam);
    static QEvent::Type EventType();

    qint32 message;
    qint32 wParam;
    qint32 lParam;
    qint32 result = 0;
    QSet<int> passedSlots; // hook slots that have already seen it
};

// Lets an owner see chosen messages of a window before and after the window handles them,
// change them, or cancel them (set the message to 0 in Before).
class clsMsgHook : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(clsMsgHook)

public:
    explicit clsMsgHook(QObject* parent = nullptr);
    ~clsMsgHook() override;

    // Starts watching for the messages (all messages when the list is empty); an earlier hook goes first.
    void Hook(QWidget* hWnd, const QList<qint32>& uMsg);
    // Stops watching.
    void Unhook();
    int Slot() const { return m_slot; }

    void RaiseBefore(qint32& uMsg, qint32& wParam, qint32& lParam, qint32& retVal);
    void RaiseAfter(qint32& uMsg, qint32& wParam, qint32& lParam);

Q_SIGNALS:
    // Connect directly: the handler may change every argument; uMsg = 0 cancels the message.
    void Before(qint32& uMsg, qint32& wParam, qint32& lParam, qint32& retVal);
    void After(qint32& uMsg, qint32& wParam, qint32& lParam);

private:
    int m_slot = 0;
};

// The process-wide hook table: slots from 1, nine at first, doubled when all are taken. Slots 1 to
// 9 have a window procedure (event filter) of their own; the others share one that finds its slot
// by window. A quick filter of 257 buckets rejects most messages before the message set is asked.
namespace MsgHookProc {

int HookWindow(clsMsgHook* owner, QWidget* window, const QList<qint32>& messages);
void UnhookSlot(int index);
// The table's size (0 before the first hook).
int SlotCount();
// Delivers a message to the window through its hooks; the window's result.
qint32 SendWindowMessage(QWidget* window, qint32 message, qint32 wParam, qint32 lParam);

} // namespace MsgHookProc
