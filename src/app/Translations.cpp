/*
 * Makes Brazilian Portuguese the default locale, then loads the qtbase translation for that locale
 * from folder and installs it on the application.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallPortugueseTranslations(QCoreApplication& app, const QString& folder) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto* translator = new QTranslator(&app);
    if (!translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        // The default locale stays set even when this fails.
        delete translator;
        return nullptr;
    }
    return translator;
}
