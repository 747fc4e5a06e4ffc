/*
 * Finds the catalogue by locale in Qt's own translations folder and installs it application-wide.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the widgets' texts; Debian ships it in qt6-translations-l10n.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    // The application keeps only a raw pointer; the translator's destructor uninstalls it.
    return translator;
}
