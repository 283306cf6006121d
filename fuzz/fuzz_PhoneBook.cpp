// Feeds arbitrary files to the phone book, as editors, scripts and other systems write them.
// Nothing may crash; a name stored and saved is found again after reading the file back, and
// every number found before the save is found after it with the same name.
#include "FuzzWorld.h"
#include "clsIdentification.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzWorld world;
    static const bool settingsMade = [] {
        reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("IDFile"),
                              world.path(QStringLiteral("LMPhone.TXT")));
        world.makeSettings();
        clsIdentification::SetRetryDelay(0);
        return true;
    }();
    Q_UNUSED(settingsMade)
    const QString path = world.path(QStringLiteral("LMPhone.TXT"));
    QFile::remove(path + QStringLiteral(".unread"));
    FuzzWorld::write(path, data, size);

    QStringList numbers;
    QStringList names;
    {
        clsIdentification book;
        // The numbers the file holds, as the lookups see them.
        const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        for (const QByteArray& line : bytes.split('\n').mid(0, 50)) {
            const QString number = QString::fromUtf8(line.split('\t').value(0)).trimmed();
            if (number.isEmpty() || number.contains(QChar(u'\0')) || number.contains(u'\r'))
                continue;
            numbers << number;
            names << book.Info(number);
        }
        book.SetInfo(QStringLiteral("fuzz-number"), QStringLiteral("Fuzz Name"));
    } // saves
    clsIdentification reread;
    if (reread.Info(QStringLiteral("fuzz-number")) != QStringLiteral("Fuzz Name"))
        __builtin_trap();
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != QStringLiteral("fuzz-number") && !names[i].isEmpty() && reread.Info(numbers[i]) != names[i] &&
            !QFile::exists(path + QStringLiteral(".unread")))
            __builtin_trap();
    }
    return 0;
}
