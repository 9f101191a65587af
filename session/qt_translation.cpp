/*
 * Finds Qt's own message catalogue for a locale and installs it on the application; the German
 * variant fixes the locale whatever the system says.
 */
#include "session/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* install_qt_translation(QCoreApplication& app, const QLocale& locale) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleting it here also removes it from app's children.
        delete translator;
        return nullptr;
    }
    return translator;
}

QTranslator* install_german_qt_translation(QCoreApplication& app) {
    return install_qt_translation(app, QLocale(QLocale::German, QLocale::Germany));
}
