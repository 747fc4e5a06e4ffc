#include <windows.h>

#include <QApplication>
#include <QWidget>
#include <array>
#include <string_view>

#include "message_box_dialogs.h"

namespace {

bool allClosed = false;

// The system's own message box, owned by the program's active window so that it stays in
// front of it; its loop keeps dispatching the window messages, the bell timer's among them.
void Show(UINT icon, const QString& caption, const QString& text) {
    if (allClosed) {
        return;
    }
    QWidget* active = QApplication::activeWindow();
    const HWND owner = active != nullptr ? reinterpret_cast<HWND>(active->winId()) : nullptr;
    ::MessageBoxW(owner, reinterpret_cast<const wchar_t*>(text.utf16()),
                  reinterpret_cast<const wchar_t*>(caption.utf16()), MB_OK | icon);
}

// Message boxes are dialogs of the system's dialog class; the program opens no others.
BOOL CALLBACK CloseIfMessageBox(HWND window, LPARAM /*unused*/) {
    std::array<wchar_t, 16> className{};
    if (::GetClassNameW(window, className.data(), static_cast<int>(className.size())) > 0 &&
        std::wstring_view(className.data()) == L"#32770") {
        ::EndDialog(window, IDOK);
    }
    return TRUE;
}

}  // namespace

void TMessageBoxDialogs::ShowError(const QString& caption, const QString& text) {
    Show(MB_ICONERROR, caption, text);
}

void TMessageBoxDialogs::ShowMessage(const QString& caption, const QString& text) {
    Show(0, caption, text);
}

void TMessageBoxDialogs::CloseAll() {
    allClosed = true;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseIfMessageBox, 0);
}
