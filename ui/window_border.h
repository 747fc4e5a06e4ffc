#pragma once

class QRect;
class QWidget;

// A fixed single border with the minimise and maximise buttons, for a window whose size
// never changes. Where the window manager draws the frame, the fixed size is all it needs.
void UseSingleBorder(QWidget& window);

// Gives a shown top-level window, placed at whole's corner, whole's size frame included.
// False while the window system has not reported the frame yet: call again on its next move
// or resize.
bool FitWholeWindow(QWidget& window, const QRect& whole);
// The same from the frame Qt reports.
bool FitWholeWindowToReportedFrame(QWidget& window, const QRect& whole);
