/*
 * Turns time texts back into times of day in two ways. ParseTime accepts blanks around the numbers
 * and always expects colons, while ParseTimeText follows the separator, clock and designator of
 * the settings. ClockCanShow builds on the second: it parses a text, formats the result and
 * compares.
 */
#include "time_parse.h"

#include <cstddef>

namespace {

// Walks the text: blanks, a run of digits, blanks. Values past kCap stay at kCap, so a long
// run of digits cannot overflow and still reads as out of range.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<int> Number() {
        SkipBlanks();
        const std::size_t start = pos_;
        int value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            // Clamping after each digit keeps the largest intermediate value at 1000 * 10 + 9 =
            // 10009, and 1000 is still beyond the limits of 23 and 59.
            if (value > kCap) {
                value = kCap;
            }
            ++pos_;
        }
        // No digit at all is no number, which is different from a 0.
        if (pos_ == start) {
            return std::nullopt;
        }
        SkipBlanks();
        return value;
    }

    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool AtEnd() const { return pos_ == text_.size(); }

  private:
    static constexpr int kCap = 1000;

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<TimeOfDay> ParseTime(std::string_view text) {
    Reader reader(text);
    const std::optional<int> hour = reader.Number();
    if (!hour || !reader.Take(':')) {
        return std::nullopt;
    }
    const std::optional<int> minute = reader.Number();
    if (!minute || !reader.Take(':')) {
        return std::nullopt;
    }
    const std::optional<int> second = reader.Number();
    // Number has already skipped the blanks behind the seconds, so "8:00:00 " passes and
    // "8:00:00x" does not.
    if (!second || !reader.AtEnd()) {
        return std::nullopt;
    }
    if (*hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return TimeOfDay{*hour, *minute, *second};
}

namespace {

// Takes the designator off the text where the settings put it, with its one blank.
bool TakeDesignator(std::string_view& text, const std::string& designator, bool before) {
    // An empty designator would leave a lone blank to look for; the caller settles that case
    // itself.
    if (designator.empty()) {
        return false;
    }
    const std::string marked = before ? designator + " " : " " + designator;
    // The text is shortened only on a match: "8:05:00 PM" becomes "8:05:00", and otherwise it
    // stays as it was for the next attempt.
    if (before ? text.starts_with(marked) : text.ends_with(marked)) {
        text = before ? text.substr(marked.size()) : text.substr(0, text.size() - marked.size());
        return true;
    }
    return false;
}

// Stricter than Reader: blanks, signs and a third digit are refused, so "005" is no number.
std::optional<int> TwoDigitsAtMost(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<TimeOfDay> ParseTimeText(std::string_view text, const TimeFormat& format) {
    bool afternoon = false;
    if (!format.TwentyFourHour) {
        if (TakeDesignator(text, format.PmDesignator, format.DesignatorBefore)) {
            afternoon = true;
        } else if (!TakeDesignator(text, format.AmDesignator, format.DesignatorBefore)) {
            // No designator: the half of the day whose designator is empty, if one is.
            if (!format.AmDesignator.empty() && !format.PmDesignator.empty()) {
                return std::nullopt;
            }
            // With only the afternoon's designator empty, a bare text means afternoon; with the
            // morning's empty, or both, it means morning.
            afternoon = !format.AmDesignator.empty();
        }
    }

    std::string_view parts[3];
    const std::string separator = format.SeparatorCharacter();
    if (separator.empty()) {
        // Without a separator only the minutes and seconds have a fixed width.
        if (text.size() < 5) {
            return std::nullopt;
        }
        parts[0] = text.substr(0, text.size() - 4);
        parts[1] = text.substr(text.size() - 4, 2);
        parts[2] = text.substr(text.size() - 2);
    } else {
        for (int i = 0; i < 2; ++i) {
            const std::size_t at = text.find(separator);
            if (at == std::string_view::npos) {
                return std::nullopt;
            }
            parts[i] = text.substr(0, at);
            // Steps over the separator's full length, which can be more than one byte. What
            // follows the second separator goes whole into the last part, where TwoDigitsAtMost
            // judges it.
            text = text.substr(at + separator.size());
        }
        parts[2] = text;
    }
    const std::optional<int> hour = TwoDigitsAtMost(parts[0]);
    const std::optional<int> minute = TwoDigitsAtMost(parts[1]);
    const std::optional<int> second = TwoDigitsAtMost(parts[2]);
    if (!hour || !minute || !second || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    if (format.TwentyFourHour) {
        if (*hour > 23) {
            return std::nullopt;
        }
        return TimeOfDay{*hour, *minute, *second};
    }
    if (*hour < 1 || *hour > 12) {
        return std::nullopt;
    }
    // The remainder turns 12 into 0 first, so 12 in the morning is hour 0, 12 in the afternoon is
    // 12 and 1 in the afternoon is 13.
    return TimeOfDay{*hour % 12 + (afternoon ? 12 : 0), *minute, *second};
}

bool ClockCanShow(std::string_view text, const TimeFormat& format) {
    const std::optional<TimeOfDay> time = ParseTimeText(text, format);
    // The round trip catches texts that parse but are written differently: "08:05:00" reads as
    // 8:05:00, yet without a leading zero the clock shows "8:05:00", so that slot cannot ring.
    return time && FormatTimeText(format, *time) == text;
}
