#pragma once

#include <QDBusObjectPath>
#include <QObject>

// An iTapiMonitor object: it only defines the interface, and its members do nothing.
class AutomationInterfaceOnly : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationInterfaceOnly)
    Q_PROPERTY(bool CallTableVisible READ CallTableVisible WRITE SetCallTableVisible)

public:
    using QObject::QObject;
    bool CallTableVisible() const { return false; }
    void SetCallTableVisible(bool) {}

public Q_SLOTS:
    QString AttachCallBack(const QDBusObjectPath&) { return {}; }
    void FreeCallBack(const QString&) {}
    void MakeCall(const QString&) {}
};
