#include <windows.h>

#include <QApplication>
#include <QWidget>

#include "message_box_dialogs.h"

namespace {

// The system's own message box, owned by the program's active window so that it stays in
// front of it; its loop keeps dispatching the window messages, the bell timer's among them.
void Show(UINT icon, const QString& caption, const QString& text) {
    QWidget* active = QApplication::activeWindow();
    const HWND owner = active != nullptr ? reinterpret_cast<HWND>(active->winId()) : nullptr;
    ::MessageBoxW(owner, reinterpret_cast<const wchar_t*>(text.utf16()),
                  reinterpret_cast<const wchar_t*>(caption.utf16()), MB_OK | icon);
}

}  // namespace

void TMessageBoxDialogs::ShowError(const QString& caption, const QString& text) {
    Show(MB_ICONERROR, caption, text);
}

void TMessageBoxDialogs::ShowMessage(const QString& caption, const QString& text) {
    Show(0, caption, text);
}
