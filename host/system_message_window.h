#pragma once

#include <cstdint>
#include <functional>

// A hidden top-level window of the system's own kind, on the window's thread, for the
// announcements the system sends to top-level windows only (a change of settings, the end of
// the session): Qt's windows do not pass them on, a message-only window never gets them, and
// the offscreen platform makes no system window at all.
class TSystemMessageWindow {
  public:
    // Answers a message it takes with true; the rest get the default handling.
    using Handler =
        std::function<bool(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)>;

    explicit TSystemMessageWindow(Handler handler);
    ~TSystemMessageWindow();
    TSystemMessageWindow(const TSystemMessageWindow&) = delete;
    TSystemMessageWindow& operator=(const TSystemMessageWindow&) = delete;

  private:
    Handler handler_;
    void* window_ = nullptr;
};
