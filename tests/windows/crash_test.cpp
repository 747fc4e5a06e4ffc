#include <gtest/gtest.h>

#include <cstdint>

// Run on its own by tests that expect it to fail: it shows that a crash is not mistaken for a
// pass. The address is in the kernel's half: under Wine the page at 0 may be mapped.
TEST(Crash, DISABLED_AccessViolationFailsTheRun) {
    int* volatile nowhere = reinterpret_cast<int*>(~uintptr_t{0xFFF});
    *nowhere = 1;
}
