#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include "end_watcher.h"

namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte: the end request itself is made from the event loop.
std::array<int, 2> signalPipe = {-1, -1};

void OnEndSignal(int /*signal*/) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TEndWatcher::TEndWatcher(std::function<void()> endRequested, QObject* parent)
    : QObject(parent), endRequested_(std::move(endRequested)) {
    if (signalPipe[0] < 0 && pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TEndWatcher::EndRequested);

    struct sigaction action = {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) {
        sigaction(signal, &action, nullptr);
    }
}

TEndWatcher::~TEndWatcher() {
    // From here on the signals end the process at once, as they would without a watcher.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void TEndWatcher::EndRequested() {
    std::array<char, 64> drained{};
    while (read(signalPipe[0], drained.data(), drained.size()) > 0) {
    }
    endRequested_();
}
