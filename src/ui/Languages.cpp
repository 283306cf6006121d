#include "Languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace {

QString& installed()
{
    static QString language;
    return language;
}

bool load(const QLocale& locale, const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), folder))
        return false;
    QCoreApplication::installTranslator(translator.release());
    return true;
}

} // namespace

namespace Languages {

void Install()
{
    // LANGUAGE may list several ("en:de"): the first that is English or has a catalogue wins, so
    // that a desktop set to English is not given German because English needs no catalogue.
    const QStringList languages = QLocale::system().uiLanguages();
    for (const QString& language : languages) {
        const QLocale locale(language);
        if (locale.language() == QLocale::English || locale.language() == QLocale::C)
            break;
        if (!load(locale, QStringLiteral("morvek-tapi-monitor"), QStringLiteral(":/i18n")))
            continue;
        // Qt's own texts (standard buttons, file and print dialogs), where the system has them.
        load(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        installed() = QLocale::languageToCode(locale.language());
        return;
    }
    // English needs only its plural forms ("1 event", "2 events"): the texts with %n.
    load(QLocale(QLocale::English), QStringLiteral("morvek-tapi-monitor"), QStringLiteral(":/i18n"));
}

QString Installed()
{
    return installed();
}

} // namespace Languages
