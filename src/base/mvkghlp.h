#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The per-user store of text values by key path and value name that all stored choices go
// through (settings, window positions, line flags). One INI file per user,
// $XDG_CONFIG_HOME/Morvek/registry.ini by default; key paths keep their backslash names and are
// stored as groups. Key path segments and value names match without regard to case.
//
// A store file that cannot be read, or whose content is damaged, is reported once and read as
// empty, so every value gives its default; a damaged file is first moved aside to
// "registry.ini.damaged" so that nothing of it is lost by the next write. A write or delete that
// cannot be stored throws MorvekError to the caller.

QString reg_GetSettingString(const QString& pStrKeyPath, const QString& pStrValueName, const QString& pStrDefault);
void reg_SaveSettingString(const QString& pStrKeyPath, const QString& pStrValueName, const QString& pStrText);
void reg_DeleteKey(const QString& pStrKeyPath, const QString& pStrValueName);
// The names of the values stored under a key path, as they were stored.
QStringList reg_GetValueNames(const QString& pStrKeyPath);

namespace mvkghlp {

// The store file in use (the default until SetStoreFile is called).
QString StoreFile();
// Use another store file from now on (tests; an empty path returns to the default).
void SetStoreFile(const QString& path);
// Told of every value written, after it is stored (tests see the order of a dialog's writes).
void SetWriteWatcher(std::function<void(const QString& keyPath, const QString& valueName)> watcher);

} // namespace mvkghlp
