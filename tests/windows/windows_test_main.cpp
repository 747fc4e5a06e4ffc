// The main of every Windows test program. A crash must fail the test: under Wine a process
// that dies of an unhandled exception may exit with status 0, so the crash exit linked in
// beside this main ends it with a non-zero status itself.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
