#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>

#include <optional>

class QSystemTrayIcon;
class QWidget;

// One icon for a window in the desktop's tray. Mouse events over the icon reach the window as
// message 512 (wParam 1, lParam the mouse message: 514 left button released, 515 double click,
// 517 right button released, 520 middle button released), through the window's message hooks.
class clsSystray
{
public:
    static constexpr qint32 kNotifyMessage = 512;
    static constexpr int kMaxToolTip = 63;

    clsSystray() = default;
    ~clsSystray();
    clsSystray(const clsSystray&) = delete;
    clsSystray& operator=(const clsSystray&) = delete;

    void ToSystray(QWidget* hWnd, const QIcon& hIcon, const QString& pStrToolTip = {});
    void CleanUp();
    bool Shown() const { return m_shown; }
    QString ToolTip() const { return m_toolTip; }
    QSystemTrayIcon* Icon() const;

    // Whether the desktop shows a tray at all (GNOME without its extension, a bare X server do
    // not). Tests that play a tray say so.
    static bool Available();
    static void SetAvailableForTests(std::optional<bool> available);

private:
    QPointer<QSystemTrayIcon> m_icon;
    QString m_toolTip;
    bool m_shown = false;
};
