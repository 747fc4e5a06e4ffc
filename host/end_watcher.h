#pragma once

#include <QObject>

class TApplication;

// Turns the operating system's requests to end the program (on POSIX systems SIGTERM, SIGINT
// and SIGHUP: a shutdown, a logout, Ctrl+C, a closed terminal) into the program's end request,
// made on the window's thread, so that they leave by the one way out that releases the bell.
// It exists before the start-up's first box: a request while one is open closes it and ends
// the start-up.
class TEndWatcher : public QObject {
    Q_OBJECT

  public:
    explicit TEndWatcher(TApplication& application, QObject* parent = nullptr);
    ~TEndWatcher() override;
    TEndWatcher(const TEndWatcher&) = delete;
    TEndWatcher& operator=(const TEndWatcher&) = delete;

  private:
    void EndRequested();

    TApplication& application_;
};
