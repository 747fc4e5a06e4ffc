#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

#include "bundled_fonts.h"

// Windows has no Liberation Sans, and its "MS Sans Serif" is a bitmap font without a bold
// face: the installer puts Liberation Sans into fonts\ beside the program.
void LoadBundledFonts() {
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        QFontDatabase::addApplicationFont(folder.filePath(name));
    }
}
