/*
 * Proves that Qt's own texts follow an installed translation by reading the first entry of a line
 * edit's context menu before, during and after the translation's lifetime.
 */
#include "qt_translations.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <memory>
#include <string>

namespace {

// The first entry of a real edit's context menu as the user reads it, without its shortcut.
std::string FirstContextMenuEntry() {
    QLineEdit edit;
    // The caller owns this menu; declared after the edit, it is deleted first.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0).toStdString();
}

TEST(QtTranslations, EditMenuFollowsTheLocaleWhileTheTranslationLives) {
    const std::string english = FirstContextMenuEntry();
    ASSERT_EQ(english, "&Undo");
    {
        // The returned object keeps the translation installed, so leaving this block must bring
        // English back.
        const auto russian = InstallQtTranslations(QLocale(QLocale::Russian, QLocale::Russia));
        ASSERT_NE(russian, nullptr) << "no qtbase_ru.qm: install qt6-translations-l10n";
        EXPECT_EQ(FirstContextMenuEntry(), "&Отменить действие");
    }
    EXPECT_EQ(FirstContextMenuEntry(), english);
}

TEST(QtTranslations, EnglishAndTheCLocaleInstallNothing) {
    // Qt's source texts are already English.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        EXPECT_EQ(InstallQtTranslations(locale), nullptr) << locale.name().toStdString();
        EXPECT_EQ(FirstContextMenuEntry(), "&Undo");
    }
}

}  // namespace
