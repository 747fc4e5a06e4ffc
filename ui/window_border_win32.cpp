#include <windows.h>

#include <QGuiApplication>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "window_border.h"

namespace {

bool Native() {
    return QGuiApplication::platformName() == QStringLiteral("windows");
}

}  // namespace

// Qt gives a fixed-size window either a resizing border or no maximise button: the style is
// set on the native window itself, once it exists.
void UseSingleBorder(QWidget& window) {
    window.setWindowFlags(window.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint);
    if (!Native()) {
        return;
    }
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = ::GetWindowLongPtrW(handle, GWL_STYLE);
    ::SetWindowLongPtrW(
        handle, GWL_STYLE,
        (style & ~static_cast<LONG_PTR>(WS_THICKFRAME)) | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    ::SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Qt takes a resizing border for invisible, as Windows 10 draws it, and leaves it out of the
// frame; the whole window is what the system itself measures, border and all.
bool FitWholeWindow(QWidget& window, const QRect& whole) {
    if (!Native()) {
        return FitWholeWindowToReportedFrame(window, whole);
    }
    // Once Qt's own showing has put its geometry on the window, which it does after the show
    // event.
    QTimer::singleShot(0, &window, [&window, whole] {
        ::SetWindowPos(reinterpret_cast<HWND>(window.winId()), nullptr, whole.x(), whole.y(),
                       whole.width(), whole.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    });
    return true;
}
