#include "bell_output_lock.h"

std::string BellOutputLockName(const std::string& output) {
    std::string name = output;
    for (char& c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!safe) {
            c = '_';
        }
    }
    return "zvonar-" + name;
}
