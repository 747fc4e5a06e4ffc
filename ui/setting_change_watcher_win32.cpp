#include <windows.h>

#include <QCoreApplication>
#include <QEvent>

#include "setting_change_watcher.h"

namespace {

constexpr const wchar_t* kClassName = L"ZvonarSettingChangeWatcher";

LRESULT CALLBACK WatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE) {
        auto* form = reinterpret_cast<QObject*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (form != nullptr) {
            // Posted: the broadcast may arrive inside another handler, or a message box's loop.
            QCoreApplication::postEvent(form, new QEvent(QEvent::LocaleChange));
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Qt's windows do not pass the announcement on, and a message-only window never gets it:
// a hidden top-level window of our own does.
TSettingChangeWatcher::TSettingChangeWatcher(QObject* form) : form_(form) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WatcherProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    ::RegisterClassW(&windowClass);  // fails harmlessly when a second watcher registers again
    const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                          nullptr, nullptr, instance, nullptr);
    if (window != nullptr) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form_));
    }
    window_ = window;
}

TSettingChangeWatcher::~TSettingChangeWatcher() {
    if (window_ != nullptr) {
        ::DestroyWindow(static_cast<HWND>(window_));
    }
}
