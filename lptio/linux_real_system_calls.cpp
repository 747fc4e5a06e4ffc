#include "linux_real_system_calls.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace {

// The signal that ends a claim's sleep. It is meant for this library alone and is sent only
// to the claiming thread.
int ClaimSignal() {
    return SIGRTMAX;
}

void OnClaimSignal(int /*signal*/) {}

timespec FromMs(long ms) {
    return timespec{ms / 1000, (ms % 1000) * 1000000L};
}

}  // namespace

int LinuxRealSystemCalls::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int LinuxRealSystemCalls::Ioctl(int fd, unsigned long request, void* argument) {
    const int result = ::ioctl(fd, request, argument);
    return result < 0 ? -errno : result;
}

int LinuxRealSystemCalls::Close(int fd) {
    return ::close(fd) < 0 ? -errno : 0;
}

// PPCLAIM sleeps, interruptibly, for as long as another device holds the port, and ppdev
// keeps one lock over all its ports meanwhile: the holder's own transfers wait too. A timer
// signals this thread once the bound is over, and again every few milliseconds, since a
// signal taken just before the sleep began would not end it. The kernel answers EINTR and
// leaves the device queued for the port, so the descriptor must be closed, never claimed
// again.
int LinuxRealSystemCalls::Claim(int fd, int boundMs) {
    const int signal = ClaimSignal();
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigset_t savedMask;
    pthread_sigmask(SIG_BLOCK, &only, &savedMask);
    struct sigaction action = {};
    action.sa_handler = OnClaimSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction savedAction = {};
    sigaction(signal, &action, &savedAction);

    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = gettid();  // glibc names no field for it
    timer_t timer = nullptr;
    int result = 0;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        result = -errno;
    } else {
        itimerspec when = {};
        when.it_value = FromMs(boundMs > 0 ? boundMs : 1);
        when.it_interval = FromMs(5);
        const int64_t start = MonotonicMs();
        timer_settime(timer, 0, &when, nullptr);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        result = ::ioctl(fd, PPCLAIM) < 0 ? -errno : 0;
        pthread_sigmask(SIG_BLOCK, &only, nullptr);
        timer_delete(timer);
        if (result == -EINTR && MonotonicMs() - start >= boundMs) {
            result = -ETIMEDOUT;
        }
        // A signal still pending would reach whatever handler is restored below.
        const timespec now = {};
        while (sigtimedwait(&only, nullptr, &now) > 0) {
        }
    }
    sigaction(signal, &savedAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    return result;
}

std::vector<std::string> LinuxRealSystemCalls::ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

bool LinuxRealSystemCalls::ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

std::string LinuxRealSystemCalls::ExecutablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

int64_t LinuxRealSystemCalls::MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void LinuxRealSystemCalls::SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LinuxRealSystemCalls& LinuxRealSystemCalls::Instance() {
    static LinuxRealSystemCalls calls;
    return calls;
}
