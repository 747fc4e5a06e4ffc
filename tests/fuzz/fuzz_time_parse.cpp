// The time parse over any text: no crash, and every time it accepts is in range and comes
// back from its own time text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "time_format.h"
#include "time_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto time = ParseTime(text);
    if (!time) {
        return 0;
    }
    if (time->Hour < 0 || time->Hour > 23 || time->Minute < 0 || time->Minute > 59 ||
        time->Second < 0 || time->Second > 59) {
        __builtin_trap();
    }
    const auto again = ParseTime(FormatTimeText(TimeFormat::Russian(), *time));
    if (!again || !(*again == *time)) {
        __builtin_trap();
    }
    return 0;
}
