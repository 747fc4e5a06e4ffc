#include <windows.h>

#include <QGuiApplication>
#include <QWidget>

#include "window_border.h"

// Qt gives a fixed-size window either a resizing border or no maximise button: the style is
// set on the native window itself, once it exists.
void UseSingleBorder(QWidget& window) {
    window.setWindowFlags(window.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint);
    if (QGuiApplication::platformName() != QStringLiteral("windows")) {
        return;
    }
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = ::GetWindowLongPtrW(handle, GWL_STYLE);
    ::SetWindowLongPtrW(handle, GWL_STYLE,
                        (style & ~static_cast<LONG_PTR>(WS_THICKFRAME)) | WS_MINIMIZEBOX |
                            WS_MAXIMIZEBOX);
    ::SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
