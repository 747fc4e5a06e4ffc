#include <windows.h>

#include <csignal>

#include "bell_release.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

}  // namespace

void TBellRelease::InstallSystemHooks() {
    // A crash is the last chance to open the relay; then the filter that was there before
    // (the one that ends a crashed program with a failure status) has its say.
    previousFilter = ::SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* info) -> LONG {
        ReleaseActive();
        return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
    });
    // The C library's signals: abort() raises SIGABRT, and the library turns a fault into
    // its signal where a handler is set. The handler is reset first, so that a fault inside
    // the release, or the signal raised again, ends the process as it would have.
    for (const int signal : {SIGSEGV, SIGILL, SIGFPE, SIGABRT}) {
        std::signal(signal, [](int raised) {
            ReleaseActive();
            std::signal(raised, SIG_DFL);
            std::raise(raised);
        });
    }
}
