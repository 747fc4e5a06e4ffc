#include <windows.h>

#include <string>

#include "locale_time_format.h"
#include "utf16_text.h"

namespace {

// One setting of the user's locale as text; nothing when the locale does not give it.
bool LocaleText(LCTYPE type, std::string& value) {
    wchar_t buffer[128];
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    if (length <= 0) {
        return false;
    }
    value = Utf8Text(buffer, length - 1);  // without the terminating zero
    return true;
}

// A numeric setting given as "0" or "1"; the fallback when the locale does not give it.
bool LocaleFlag(LCTYPE type, bool fallback) {
    std::string value;
    if (!LocaleText(type, value) || value.empty()) {
        return fallback;
    }
    return value != "0";
}

}  // namespace

TimeFormat TimeFormatFromLocale() {
    TimeFormat format;
    format.LeadingZero = LocaleFlag(LOCALE_ITLZERO, format.LeadingZero);
    format.TwentyFourHour = LocaleFlag(LOCALE_ITIME, format.TwentyFourHour);
    format.DesignatorBefore = LocaleFlag(LOCALE_ITIMEMARKPOSN, format.DesignatorBefore);
    LocaleText(LOCALE_S1159, format.AmDesignator);
    LocaleText(LOCALE_S2359, format.PmDesignator);
    // An empty separator stays empty: the time then has none.
    LocaleText(LOCALE_STIME, format.Separator);
    return format;
}

std::string FormatShortDate(int year, int month, int day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    wchar_t buffer[128];
    const int length =
        ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, 128);
    return Utf8Text(buffer, length - 1);
}
