#pragma once

#include <QString>

class QObject;
class VERazad;

// Makes the line controls of one kind of line device. Chosen by name in the settings store.
class iLineProvider
{
public:
    virtual ~iLineProvider() = default;
    virtual QString Name() const = 0;
    // A new control (owned by the caller) on this provider's devices.
    virtual VERazad* CreateControl(QObject* parent) = 0;
};
