#include "first_paint_exit.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

TFirstPaintExit::TFirstPaintExit(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

bool TFirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        // Once this paint has been handled and flushed.
        QTimer::singleShot(0, this, [this] { Report(); });
    }
    return false;
}

void TFirstPaintExit::Report() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const char* t0 = std::getenv("ZVONAR_BENCH_T0");
    const double launchedMs = t0 != nullptr ? static_cast<double>(std::atoll(t0)) / 1e6 : 0;
    std::printf("first-paint-ms %.1f size %dx%d\n", t0 != nullptr ? now - launchedMs : -1.0,
                window_.width(), window_.height());
    std::fflush(stdout);
    // No teardown: the figure is the start-up, and the peak memory has been reached.
    std::_Exit(0);
}
