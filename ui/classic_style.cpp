#include "classic_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

void InstallClassicStyle() {
    // Built into Qt Widgets, so it is always there; should it not be, the default stays.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
    }
}
