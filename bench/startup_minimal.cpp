// The smallest Qt Widgets program with a window of the main window's size (WIDTHxHEIGHT
// as the argument), up to its first paint: what the program's start-up is compared with.
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "first_paint_exit.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int width = 800;
    int height = 480;
    if (argc > 1) {
        std::sscanf(argv[1], "%dx%d", &width, &height);
    }
    QWidget window;
    window.setFixedSize(width, height);
    new TFirstPaintExit(window);
    window.show();
    return QApplication::exec();
}
