#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class TApplication;

// A save that never waits on the window's thread: when another program holds the file the
// attempt is made again from the event loop, with the window taking no input meanwhile,
// until it goes through or the time since the click is up.
class TSaveRetry : public QObject {
    Q_OBJECT

  public:
    static constexpr int kRetryMs = 20;
    static constexpr int kDeadlineMs = 3000;

    // Switches the window's controls off while the save waits, and on again after.
    TSaveRetry(TApplication& application, std::function<void(bool takes)> setTakesInput,
               QObject* parent = nullptr);

    // Makes the first attempt now. An attempt returns once the file holds the save, throws
    // EDatabaseBusy to be tried again, or throws the refusal. `end` runs once the save is
    // over, whichever way, before the refusal's box shows. On the first attempt a refusal is
    // thrown to the caller; on a later one it shows in the application's box.
    void Start(std::function<void()> attempt, std::function<void()> end);
    bool Running() const { return static_cast<bool>(attempt_); }
    // Ends a save that is going on, writing nothing more: for the end of the program.
    void Abandon();

  signals:
    void Saved();

  private:
    void Try();
    void Retry();
    void End();

    TApplication& application_;
    std::function<void(bool)> setTakesInput_;
    std::function<void()> attempt_;
    std::function<void()> end_;
    QElapsedTimer sinceClick_;
    bool waiting_ = false;
};
