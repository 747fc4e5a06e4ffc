#include <windows.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "end_watcher.h"
#include "system_message_window.h"

namespace {

// Makes the end request on the window's thread; set while a watcher exists.
std::function<void()> requestEnd;
// Set once the program is through its way out, the bell released.
HANDLE programEnded = nullptr;
std::unique_ptr<TSystemMessageWindow> sessionWindow;

constexpr DWORD kEndWaitMs = 10000;

// Console events arrive on a thread of their own. After a close, a logoff or a shutdown the
// system ends the process as soon as this returns, so it waits for the way out first.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), requestEnd, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        ::WaitForSingleObject(programEnded, kEndWaitMs);
    }
    return TRUE;
}

}  // namespace

TEndWatcher::TEndWatcher(std::function<void()> endRequested, QObject* parent)
    : QObject(parent), endRequested_(std::move(endRequested)) {
    requestEnd = [this] { EndRequested(); };
    programEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    sessionWindow = std::make_unique<TSystemMessageWindow>(
        [this](unsigned message, std::uintptr_t wParam, std::intptr_t) {
            if (message == WM_QUERYENDSESSION) {
                return true;  // the session may end
            }
            if (message == WM_ENDSESSION && wParam != 0) {
                // The system ends the process once this returns and the event loop gets no
                // further turn: the request is made, and exit() runs the bell's release.
                EndRequested();
                std::exit(0);
            }
            return false;
        });
}

TEndWatcher::~TEndWatcher() {
    sessionWindow.reset();
    // From here on the console events end the process at once, as they would without a
    // watcher; a handler still waiting may let the system go on.
    ::SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
    ::SetEvent(programEnded);
}

void TEndWatcher::EndRequested() {
    endRequested_();
}
