#include "clsSystray.h"

#include "clsMsgHook.h"

#include <QSystemTrayIcon>
#include <QWidget>

clsSystray::~clsSystray()
{
    CleanUp();
}

void clsSystray::ToSystray(QWidget* hWnd, const QIcon& hIcon, const QString& pStrToolTip)
{
    CleanUp();
    m_toolTip = pStrToolTip.left(kMaxToolTip);
    auto* icon = new QSystemTrayIcon(hIcon);
    icon->setToolTip(m_toolTip);
    QPointer<QWidget> window = hWnd;
    QObject::connect(icon, &QSystemTrayIcon::activated, icon, [window](QSystemTrayIcon::ActivationReason reason) {
        qint32 mouse = 0;
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            mouse = 514;
            break;
        case QSystemTrayIcon::DoubleClick:
            mouse = 515;
            break;
        case QSystemTrayIcon::Context:
            mouse = 517;
            break;
        case QSystemTrayIcon::MiddleClick:
            mouse = 520;
            break;
        default:
            return;
        }
        MsgHookProc::SendWindowMessage(window, kNotifyMessage, 1, mouse);
    });
    icon->show();
    m_icon = icon;
    m_shown = true;
}

void clsSystray::CleanUp()
{
    if (!m_shown)
        return;
    if (m_icon) {
        m_icon->hide();
        delete m_icon.data();
    }
    m_shown = false;
}

QSystemTrayIcon* clsSystray::Icon() const
{
    return m_icon;
}

namespace {
std::optional<bool> g_availableForTests;
}

bool clsSystray::Available()
{
    return g_availableForTests ? *g_availableForTests : QSystemTrayIcon::isSystemTrayAvailable();
}

void clsSystray::SetAvailableForTests(std::optional<bool> available)
{
    g_availableForTests = available;
}
