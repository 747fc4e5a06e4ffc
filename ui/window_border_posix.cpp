#include "window_border.h"

// The window manager draws the frame from the fixed size Qt announces.
void UseSingleBorder(QWidget& /*window*/) {}

bool FitWholeWindow(QWidget& window, const QRect& whole) {
    return FitWholeWindowToReportedFrame(window, whole);
}
