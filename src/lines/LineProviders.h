#pragma once

#include "iLineProvider.h"

#include <QString>

#include <memory>

class QObject;

// The line providers by name, and the name that the settings store chooses.
namespace LineProviders {

inline const QString kKeyPath = QStringLiteral("Software\\Morvek\\CTI");
inline const QString kValueName = QStringLiteral("Provider");
inline const QString kDefault = QStringLiteral("sim");

// The provider named in the settings store ("sim" unless it says otherwise); an unknown name is
// reported and the simulated lines are used.
std::unique_ptr<iLineProvider> Create(QObject* owner);
// The stored name, and its setter: a name other than "sim" or "sip" is refused (MorvekError with
// the reason); the same name writes nothing.
QString StoredName();
void SetStoredName(const QString& name);
// The reason SetStoredName would refuse the name, or empty text.
QString CheckName(const QString& name);

} // namespace LineProviders
