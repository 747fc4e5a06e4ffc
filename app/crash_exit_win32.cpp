// Linked into every Windows program: a crash ends the process with a non-zero status and a
// line on standard error. Left alone, a process that dies of an unhandled exception may
// leave with status 0 (so under Wine), and nobody would know it failed.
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

// Before main, so that no start-up step runs unguarded.
const bool installed = [] {
    // No system box waits for a click on a machine with nobody at it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(TerminateOnUnhandledException);
    return true;
}();

}  // namespace
