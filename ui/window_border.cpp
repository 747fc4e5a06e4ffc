/*
 * Subtracts the frame Qt reports from the wanted outer size.
 */
#include "window_border.h"

#include <QWidget>

bool FitWholeWindowToReportedFrame(QWidget& window, const QRect& whole) {
    const QSize frame = window.frameGeometry().size() - window.size();
    if (frame.isNull()) {
        return false;
    }
    // An 800x600 whole with a 16x39 frame gives 784x561.
    window.resize(whole.size() - frame);
    return true;
}
