#include "locale_time_format.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// One piece of a POSIX time format: a conversion such as %-H, or literal text.
struct Piece {
    char conversion = 0;  // 0 for literal text
    std::string flags;
    std::string text;  // the literal text
};

bool IsFlag(char c) {
    return c == '-' || c == '_' || c == '0' || c == '^' || c == '#';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the conversion that starts at format[pos] == '%'; returns its end. Flags and the
// E/O modifiers are kept in flags; a field width is dropped.
std::size_t ReadConversion(std::string_view format, std::size_t pos, Piece& piece) {
    std::size_t i = pos + 1;
    while (i < format.size() && IsFlag(format[i])) {
        piece.flags += format[i++];
    }
    while (i < format.size() && IsDigit(format[i])) {
        ++i;
    }
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) {
        piece.flags += format[i++];
    }
    piece.conversion = i < format.size() ? format[i++] : '%';
    return i;
}

// %T, %r and %R stand for formats of their own; write them out first.
std::string Expand(std::string_view format) {
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        Piece piece;
        const std::size_t end = ReadConversion(format, i, piece);
        switch (piece.conversion) {
            case 'T':
                out += "%H:%M:%S";
                break;
            case 'r':
                out += "%I:%M:%S %p";
                break;
            case 'R':
                out += "%H:%M";
                break;
            default:
                out += format.substr(i, end - i);
        }
        i = end;
    }
    return out;
}

std::vector<Piece> Split(std::string_view format) {
    std::vector<Piece> pieces;
    auto literal = [&pieces](std::string_view text) {
        if (pieces.empty() || pieces.back().conversion != 0) {
            pieces.emplace_back();
        }
        pieces.back().text += text;
    };
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            literal(format.substr(i++, 1));
            continue;
        }
        Piece piece;
        i = ReadConversion(format, i, piece);
        if (piece.conversion == '%') {
            literal("%");
        } else if (piece.conversion == 'n') {
            literal("\n");
        } else if (piece.conversion == 't') {
            literal("\t");
        } else {
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

bool IsHour(char c) {
    return c == 'H' || c == 'k' || c == 'I' || c == 'l';
}

bool HasFlag(const Piece& piece, char flag) {
    return piece.flags.find(flag) != std::string::npos;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The user's LC_TIME, without touching the process's own locale.
class TimeLocale {
  public:
    TimeLocale() : locale_(newlocale(LC_TIME_MASK, "", locale_t{})) {
        if (locale_ == locale_t{}) {
            locale_ = newlocale(LC_TIME_MASK, "C", locale_t{});
        }
    }
    ~TimeLocale() {
        if (locale_ != locale_t{}) {
            freelocale(locale_);
        }
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    bool Valid() const { return locale_ != locale_t{}; }
    locale_t Get() const { return locale_; }
    std::string Info(nl_item item) const { return nl_langinfo_l(item, locale_); }

  private:
    locale_t locale_;
};

}  // namespace

TimeFormat TimeFormatFromPosix(const std::string& tFmt, const std::string& am,
                               const std::string& pm) {
    TimeFormat format;
    format.AmDesignator = am;
    format.PmDesignator = pm;
    format.LeadingZero = true;

    const std::vector<Piece> pieces = Split(Expand(tFmt));
    std::optional<std::size_t> hourAt;
    std::optional<std::size_t> designatorAt;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!hourAt && IsHour(pieces[i].conversion)) {
            hourAt = i;
        }
        if (!designatorAt && (pieces[i].conversion == 'p' || pieces[i].conversion == 'P')) {
            designatorAt = i;
        }
    }
    if (!hourAt) {
        return format;  // no hour to read: the C locale's form
    }

    const Piece& hour = pieces[*hourAt];
    const bool padded = hour.conversion == 'H' || hour.conversion == 'I';
    format.LeadingZero = padded ? !(HasFlag(hour, '-') || HasFlag(hour, '_')) : HasFlag(hour, '0');
    format.TwentyFourHour = hour.conversion == 'H' || hour.conversion == 'k';

    // The text between the hour and the minutes; when nothing follows the hour with minutes,
    // the default ":" stays.
    for (std::size_t i = *hourAt + 1; i < pieces.size(); ++i) {
        if (pieces[i].conversion == 0) {
            continue;
        }
        if (pieces[i].conversion == 'M') {
            format.Separator.clear();
            for (std::size_t j = *hourAt + 1; j < i; ++j) {
                format.Separator += pieces[j].text;
            }
        }
        break;
    }

    if (designatorAt) {
        format.DesignatorBefore = *designatorAt < *hourAt;
        if (pieces[*designatorAt].conversion == 'P') {
            format.AmDesignator = AsciiLower(am);
            format.PmDesignator = AsciiLower(pm);
        }
    }
    return format;
}

TimeFormat TimeFormatFromLocale() {
    const TimeLocale locale;
    if (!locale.Valid()) {
        return TimeFormatFromPosix("%H:%M:%S", "AM", "PM");
    }
    return TimeFormatFromPosix(locale.Info(T_FMT), locale.Info(AM_STR), locale.Info(PM_STR));
}

std::string FormatShortDate(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    const sys_days days{date};
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_wday = static_cast<int>(weekday{days}.c_encoding());
    tm.tm_yday = static_cast<int>((days - sys_days{date.year() / January / 1}).count());

    const TimeLocale locale;
    if (!locale.Valid()) {
        return {};
    }
    const std::string dFmt = locale.Info(D_FMT);
    char buffer[256];
    const std::size_t length = strftime_l(buffer, sizeof buffer, dFmt.c_str(), &tm, locale.Get());
    return std::string(buffer, length);
}
