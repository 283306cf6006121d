#include "clsMsgHook.h"

#include <QCoreApplication>
#include <QHash>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

WindowMessageEvent::WindowMessageEvent(qint32 msg, qint32 w, qint32 l)
    : QEvent(EventType())
    , message(msg)
    , wParam(w)
    , lParam(l)
{}

QEvent::Type WindowMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace MsgHookProc {

namespace {

constexpr int kFixedSlots = 9;
constexpr int kBuckets = 257;

struct HookSlot
{
    QPointer<QWidget> window;
    clsMsgHook* owner = nullptr; // not owning: a hook never keeps its owner alive
    int messageCount = 0;
    std::array<bool, kBuckets> quickFilter{};
    QSet<QString> messageSet; // "512H"
};

QObject* filterOf(int index);

struct Table
{
    std::vector<HookSlot> slots;       // index 0 unused: slots count from 1
    QHash<QWidget*, int> slotOfWindow; // slots above 9
    std::vector<std::unique_ptr<QObject>> fixedFilters;
    std::unique_ptr<QObject> sharedFilter;
};

Table& table()
{
    static Table instance;
    return instance;
}

QString keyOf(qint32 message)
{
    return QString::number(message) + QLatin1Char('H');
}

int bucketOf(qint32 message)
{
    return static_cast<int>(((message % kBuckets) + kBuckets) % kBuckets);
}

// Raises the events of one slot for a message that reaches it; true when the message was cancelled.
bool dispatch(int index, QObject* target, WindowMessageEvent* event)
{
    Table& t = table();
    if (index <= 0 || index >= static_cast<int>(t.slots.size()) || event->passedSlots.contains(index))
        return false;
    HookSlot& slot = t.slots[index];
    if (!slot.owner || slot.window != target)
        return false;
    const bool wanted = slot.messageCount == 0 ||
                        (slot.quickFilter[bucketOf(event->message)] && slot.messageSet.contains(keyOf(event->message)));
    if (!wanted)
        return false;
    clsMsgHook* owner = slot.owner;
    event->passedSlots.insert(index);
    qint32 result = 0;
    owner->RaiseBefore(event->message, event->wParam, event->lParam, result);
    if (event->message == 0) {
        event->result = result; // swallowed: the window never sees it, no After
        return true;
    }
    // The window (and any hook installed before this one) handles it now; then After.
    QCoreApplication::sendEvent(target, event);
    owner->RaiseAfter(event->message, event->wParam, event->lParam);
    return true;
}

class FixedProcedure : public QObject
{
public:
    explicit FixedProcedure(int index)
        : m_index(index)
    {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return false;
        return dispatch(m_index, watched, static_cast<WindowMessageEvent*>(event));
    }

private:
    int m_index;
};

class SharedProcedure : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return false;
        const auto found = table().slotOfWindow.constFind(static_cast<QWidget*>(watched));
        if (found == table().slotOfWindow.constEnd())
            return false;
        return dispatch(found.value(), watched, static_cast<WindowMessageEvent*>(event));
    }
};

QObject* filterOf(int index)
{
    Table& t = table();
    return index <= kFixedSlots ? t.fixedFilters[index - 1].get() : t.sharedFilter.get();
}

} // namespace

int HookWindow(clsMsgHook* owner, QWidget* window, const QList<qint32>& messages)
{
    Table& t = table();
    if (t.slots.empty()) {
        t.slots.resize(kFixedSlots + 1);
        for (int i = 1; i <= kFixedSlots; ++i)
            t.fixedFilters.push_back(std::make_unique<FixedProcedure>(i));
        t.sharedFilter = std::make_unique<SharedProcedure>();
    }
    int index = 0;
    for (int i = 1; i < static_cast<int>(t.slots.size()); ++i) {
        if (!t.slots[i].owner) {
            index = i;
            break;
        }
    }
    if (index == 0) {
        index = static_cast<int>(t.slots.size());
        t.slots.resize(1 + 2 * (t.slots.size() - 1));
    }
    HookSlot& slot = t.slots[index];
    if (index > kFixedSlots)
        t.slotOfWindow.insert(window, index);
    slot.messageCount = static_cast<int>(messages.size());
    slot.quickFilter.fill(false);
    slot.messageSet.clear();
    for (const qint32 message : messages) {
        slot.quickFilter[bucketOf(message)] = true;
        slot.messageSet.insert(keyOf(message));
    }
    slot.window = window;
    slot.owner = owner;
    window->installEventFilter(filterOf(index));
    return index;
}

void UnhookSlot(int index)
{
    Table& t = table();
    if (index <= 0 || index >= static_cast<int>(t.slots.size()))
        return;
    HookSlot& slot = t.slots[index];
    if (slot.window) {
        // The shared procedure stays on a window that another high slot still hooks.
        const bool sharedStillUsed =
            index > kFixedSlots && std::count_if(t.slotOfWindow.cbegin(), t.slotOfWindow.cend(), [&](int other) {
                                       return other != index && t.slots[other].window == slot.window;
                                   }) > 0;
        if (!sharedStillUsed)
            slot.window->removeEventFilter(filterOf(index));
    }
    slot.owner = nullptr;
    slot.quickFilter.fill(false);
    slot.messageSet.clear();
    slot.messageCount = 0;
    if (index > kFixedSlots)
        t.slotOfWindow.remove(slot.window.data());
    slot.window = nullptr;
}

int SlotCount()
{
    const auto size = table().slots.size();
    return size == 0 ? 0 : static_cast<int>(size - 1);
}

qint32 SendWindowMessage(QWidget* window, qint32 message, qint32 wParam, qint32 lParam)
{
    if (!window)
        return 0;
    WindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(window, &event);
    return event.result;
}

} // namespace MsgHookProc

clsMsgHook::clsMsgHook(QObject* parent)
    : QObject(parent)
{}

clsMsgHook::~clsMsgHook()
{
    Unhook();
}

void clsMsgHook::Hook(QWidget* hWnd, const QList<qint32>& uMsg)
{
    if (m_slot != 0)
        MsgHookProc::UnhookSlot(m_slot);
    m_slot = MsgHookProc::HookWindow(this, hWnd, uMsg);
}

void clsMsgHook::Unhook()
{
    MsgHookProc::UnhookSlot(m_slot);
    m_slot = 0;
}

void clsMsgHook::RaiseBefore(qint32& uMsg, qint32& wParam, qint32& lParam, qint32& retVal)
{
    Q_EMIT Before(uMsg, wParam, lParam, retVal);
}

void clsMsgHook::RaiseAfter(qint32& uMsg, qint32& wParam, qint32& lParam)
{
    Q_EMIT After(uMsg, wParam, lParam);
}
