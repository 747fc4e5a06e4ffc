#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "clock.h"
#include "dialogs.h"
#include "oprog.h"
#include "scripted_platform.h"
#include "times.h"

// Every box the program would have shown, in order.
class TRecordingDialogs : public TDialogs {
  public:
    struct Box {
        bool error;
        QString caption;
        QString text;
    };
    void ShowError(const QString& caption, const QString& text) override;
    void ShowMessage(const QString& caption, const QString& text) override;

    std::vector<Box> boxes;
    std::function<void()> whileOpen;  // runs inside each box, as its event loop would
};

class TFixedClock : public TClock {
  public:
    QDateTime Now() const override {
        return running_.isValid() ? now.addMSecs(running_.elapsed()) : now;
    }
    // From here on the clock moves with real time, on from `now`.
    void Run() { running_.start(); }
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));

  private:
    QElapsedTimer running_;
};

// Runs on with real time from the moment it is made or set, so the real bell timer meets the
// hour a test asks for; jumps when the test says so.
class TMovingClock : public TClock {
  public:
    explicit TMovingClock(const QTime& start = QTime(8, 0)) { Set(start); }
    QDateTime Now() const override { return from_.addMSecs(since_.elapsed()); }
    void Set(const QTime& time) { Set(QDateTime(QDate(2024, 3, 5), time)); }
    void Set(const QDateTime& moment) {
        from_ = moment;
        since_.start();
    }
    void Jump(int seconds) { from_ = from_.addSecs(seconds); }

  private:
    QDateTime from_;
    QElapsedTimer since_;
};

// A fresh working folder for the duration of a test.
class TWorkingFolder {
  public:
    TWorkingFolder();
    ~TWorkingFolder();
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QString previous_;
};

struct Timetable {
    std::array<std::string, 40> times;  // "" writes NULL
    std::array<bool, 40> flags{};
};

// A Baza.db in the working folder with the given record (or none).
void WriteDatabase(const Timetable& timetable, bool withRecords = true);

// The program's windows over the working folder's Baza.db on a simulated port.
struct TProgramFixture {
    explicit TProgramFixture(bool show = true, const TClock* clockInstead = nullptr,
                             TimeFormat format = TimeFormat::Russian());
    ~TProgramFixture();

    ScriptedPlatform platform;
    TRecordingDialogs dialogs;
    TFixedClock clock;
    // What the application gets instead of the fixed clock and the Russian settings.
    const TClock* otherClock;
    TimeFormat timeFormat;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<Toprogr> about;

    void Create(bool show = true);
    template <class T>
    T* Find(const QString& name) const {
        return form->findChild<T*>(name);
    }
    // The time text the bell timer would see at this time under Russian settings.
    void SetTime(int hour, int minute, int second);
};
