#include "verdict.h"

#include <cstdio>

bool Verdict::Check(bool ok, const std::string& check, const std::string& detail) {
    if (ok)
        std::printf("ZV PASS %s: %s\n", Scenario.c_str(), check.c_str());
    else
        std::printf("ZV FAIL %s: %s (%s)\n", Scenario.c_str(), check.c_str(), detail.c_str());
    // The console is shared with a second process and the kernel: no buffered lines.
    std::fflush(stdout);
    return ok;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}
