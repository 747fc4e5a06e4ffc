#include "fonts.h"

#include "bundled_fonts.h"

QFont MsSansSerif(int pointSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"), pointSize);
    font.setBold(bold);
    // Where "MS Sans Serif" is the bitmap font, which has no bold face, its substitute.
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

QFont TimesNewRoman(int pointSize, bool bold, bool italic) {
    QFont font(QStringLiteral("Times New Roman"), pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void InstallFontSubstitutes() {
    LoadBundledFonts();
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
}
