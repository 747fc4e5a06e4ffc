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
            if (value > kCap) {
                value = kCap;
            }
            ++pos_;
        }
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
    if (!second || !reader.AtEnd()) {
        return std::nullopt;
    }
    if (*hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return TimeOfDay{*hour, *minute, *second};
}
