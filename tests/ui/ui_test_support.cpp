#include "ui_test_support.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QTest>

#include "timetable_file.h"

void TRecordingDialogs::ShowError(const QString& caption, const QString& text) {
    boxes.push_back({true, caption, text});
    if (whileOpen) {
        whileOpen();
    }
}

void TRecordingDialogs::ShowMessage(const QString& caption, const QString& text) {
    boxes.push_back({false, caption, text});
    if (whileOpen) {
        whileOpen();
    }
}

TWorkingFolder::TWorkingFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

TWorkingFolder::~TWorkingFolder() {
    QDir::setCurrent(previous_);
}

void WriteDatabase(const Timetable& timetable, bool withRecords) {
    SQLite::Database db("Baza.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    TimetableRecord record{timetable.times, timetable.flags};
    CreateTimetableTables(db, withRecords ? &record : nullptr);
}

TProgramFixture::TProgramFixture(bool show, const TClock* clockInstead, TimeFormat format)
    : otherClock(clockInstead), timeFormat(std::move(format)) {
    platform.SetPortPresent(0x378);
    Create(show);
}

TProgramFixture::~TProgramFixture() {
    about.reset();
    form.reset();
}

void TProgramFixture::Create(bool show) {
    about.reset();
    form.reset();
    application = std::make_unique<TApplication>(
        dialogs, otherClock != nullptr ? *otherClock : clock, timeFormat, QStringLiteral("Zvonar"));
    // The Russian short date, whatever this machine's locale.
    application->SetShortDateFormatter(
        [](const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); });
    form = std::make_unique<TForm1>(*application, platform);
    about = std::make_unique<Toprogr>();
    form->SetAboutWindow(about.get());
    TForm1* main = form.get();
    application->RegisterForm(main, [main] { main->FormActivate(); });
    application->RegisterForm(about.get());
    if (show) {
        form->show();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        QCoreApplication::processEvents();
    }
}

void TProgramFixture::SetTime(int hour, int minute, int second) {
    clock.now.setTime(QTime(hour, minute, second));
}
