#include <gtest/gtest.h>

#include <QApplication>

#include "classic_style.h"
#include "fonts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    InstallClassicStyle();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
