// The main of every Windows test program. A crash must fail the test: under Wine a process
// that dies of an unhandled exception may exit with status 0, so the filter ends it with a
// non-zero status itself.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kCrashExitCode = 3;

LONG WINAPI TerminateOnUnhandledException(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "unhandled exception 0x%08lX at %p\n",
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), kCrashExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    // No box waits for a click on a machine with nobody at it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(TerminateOnUnhandledException);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
