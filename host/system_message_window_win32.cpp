#include <windows.h>

#include "system_message_window.h"

namespace {

constexpr const wchar_t* kClassName = L"ZvonarSystemMessages";

LRESULT CALLBACK MessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* handler = reinterpret_cast<TSystemMessageWindow::Handler*>(
        ::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (handler != nullptr && (*handler)(message, wParam, lParam)) {
        return message == WM_QUERYENDSESSION ? TRUE : 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TSystemMessageWindow::TSystemMessageWindow(Handler handler) : handler_(std::move(handler)) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MessageProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    ::RegisterClassW(&windowClass);  // fails harmlessly for every window after the first
    const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                          nullptr, nullptr, instance, nullptr);
    if (window != nullptr) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&handler_));
    }
    window_ = window;
}

TSystemMessageWindow::~TSystemMessageWindow() {
    if (window_ != nullptr) {
        ::DestroyWindow(static_cast<HWND>(window_));
    }
}
