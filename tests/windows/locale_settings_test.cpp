// The time settings of the user's locale on the real system (Wine in CI): the time texts
// follow the user's time format, and an announced change reaches the running program. The
// announcement goes to top-level windows, which Wine makes only with a display.
#include <gtest/gtest.h>
#include <windows.h>

#include <QCoreApplication>
#include <QTime>
#include <string>

#include "locale_time_format.h"
#include "setting_change_watcher.h"
#include "time_format.h"
#include "ui_test_support.h"

namespace {

std::wstring LocaleText(LCTYPE type) {
    wchar_t buffer[128] = {};
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    return length > 0 ? std::wstring(buffer, static_cast<std::size_t>(length - 1)) : std::wstring();
}

// The user's time format (and with it, as Windows does, the leading zero, the clock, the
// separator and the designator's place) set for one test and put back after it.
class TUserTimeFormat {
  public:
    explicit TUserTimeFormat(const wchar_t* format) : saved_(LocaleText(LOCALE_STIMEFORMAT)) {
        EXPECT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format));
    }
    ~TUserTimeFormat() {
        ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved_.c_str());
    }
    TUserTimeFormat(const TUserTimeFormat&) = delete;
    TUserTimeFormat& operator=(const TUserTimeFormat&) = delete;

  private:
    std::wstring saved_;
};

std::string Text(const TimeFormat& format, int hour, int minute) {
    return FormatTimeText(format, TimeOfDay{hour, minute, 0});
}

TEST(LocaleTimeSettings, TimeTextsFollowTheUsersTimeFormat) {
    struct Case {
        const wchar_t* userFormat;
        std::string morning;    // 8:30:00
        std::string afternoon;  // 13:15:00
    };
    const std::string am = [] {
        const TUserTimeFormat twelveHour(L"h:mm:ss tt");
        return TimeFormatFromLocale().AmDesignator;
    }();
    const std::string pm = [] {
        const TUserTimeFormat twelveHour(L"h:mm:ss tt");
        return TimeFormatFromLocale().PmDesignator;
    }();
    const Case cases[] = {
        {L"H:mm:ss", "8:30:00", "13:15:00"},
        {L"HH:mm:ss", "08:30:00", "13:15:00"},
        {L"H.mm.ss", "8.30.00", "13.15.00"},
        {L"h:mm:ss tt", "8:30:00 " + am, "1:15:00 " + pm},
        {L"tt hh:mm:ss", am + " 08:30:00", pm + " 01:15:00"},
    };
    for (const Case& c : cases) {
        const TUserTimeFormat user(c.userFormat);
        const TimeFormat format = TimeFormatFromLocale();
        EXPECT_EQ(Text(format, 8, 30), c.morning) << c.morning;
        EXPECT_EQ(Text(format, 13, 15), c.afternoon) << c.afternoon;
    }
    EXPECT_FALSE(am.empty());
    EXPECT_NE(am, pm);
}

TEST(LocaleTimeSettings, AnnouncedChangeReachesTheRunningProgram) {
    const TUserTimeFormat russian(L"H:mm:ss");
    TWorkingFolder folder;
    WriteDatabase(Timetable{});
    TProgramFixture p(false);
    p.Create(false);
    const TSettingChangeWatcher watcher(p.form.get());
    p.application->SetTimeFormat(TimeFormatFromLocale());
    ASSERT_EQ(p.application->TimeText(QTime(8, 30)), QStringLiteral("8:30:00"));

    const TUserTimeFormat leadingZero(L"HH:mm:ss");
    QCoreApplication::processEvents();
    EXPECT_EQ(p.application->TimeText(QTime(8, 30)), QStringLiteral("8:30:00"))
        << "read again before the system announced the change";

    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                          SMTO_ABORTIFHUNG, 5000, &result);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.application->TimeText(QTime(8, 30)), QStringLiteral("08:30:00"));
}

}  // namespace
