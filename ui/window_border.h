#pragma once

class QWidget;

// A fixed single border with the minimise and maximise buttons, for a window whose size
// never changes. Where the window manager draws the frame, the fixed size is all it needs.
void UseSingleBorder(QWidget& window);
