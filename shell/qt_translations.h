#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

// Qt's own texts (an edit's context menu, the standard buttons) in the locale's language,
// from the translations installed with Qt. The texts apply while the result lives; null
// when Qt has none for that language.
std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale);
