#pragma once

#include <QObject>
#include <functional>

// Turns the operating system's requests to end the program (on POSIX systems SIGTERM, SIGINT
// and SIGHUP: a shutdown, a logout, Ctrl+C, a closed terminal) into the program's end request,
// made on the window's thread, so that they leave by the one way out that releases the bell.
// It exists before the start-up's first box: a request while one is open closes it and ends
// the start-up. endRequested makes the request, on the window's thread, and is the one to
// run it inside the application's guard.
class TEndWatcher : public QObject {
    Q_OBJECT

  public:
    explicit TEndWatcher(std::function<void()> endRequested, QObject* parent = nullptr);
    ~TEndWatcher() override;
    TEndWatcher(const TEndWatcher&) = delete;
    TEndWatcher& operator=(const TEndWatcher&) = delete;

  private:
    void EndRequested();

    std::function<void()> endRequested_;
};
