#include <csignal>

#include "bell_release.h"

void TBellRelease::InstallSystemHooks() {
    // A crash is the last chance to open the relay. The handler is reset first, so that a
    // fault inside the release, or the signal raised again, ends the process as it would have.
    struct sigaction action = {};
    action.sa_handler = [](int signal) {
        ReleaseActive();
        std::raise(signal);
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaction(signal, &action, nullptr);
    }
}
