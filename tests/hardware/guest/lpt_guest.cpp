// The guest side of the emulated-PC test: runs one scenario of the port connection on the
// Linux platform against the kernel's parallel-port drivers and prints a line per check.
//
//   lpt_guest driver|denied|nodriver-user|direct|two-copies PORTS
//
// PORTS names the emulated ports, "378,278", or "-" for none.

#include <fcntl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guest_ports.h"
#include "linux_platform.h"
#include "linux_real_system_calls.h"
#include "lpt_port_connection.h"
#include "port_probe.h"
#include "run_as_user.h"
#include "verdict.h"

namespace {

// A member of group lp, which owns the /dev/parportN nodes, and a user who is not.
const GuestUser kBellUser = {1000, 1000, {7}};
const GuestUser kStranger = {1001, 1001, {}};

constexpr uint32_t kNoPortDevice = 2;        // ENOENT
constexpr uint32_t kNoPermission = 13;       // EACCES
constexpr uint32_t kHeldElsewhere = 110;     // ETIMEDOUT
constexpr uint32_t kExclusiveElsewhere = 6;  // ENXIO

// The first copy's transfers run this long while a second copy tries; no gap between two
// of them may reach kMaxGapMs. The second copy's whole construction (two opens) has
// kSecondCopyMs.
constexpr int64_t kTickForMs = 1000;
constexpr int64_t kTickEveryMs = 20;
constexpr int64_t kMaxGapMs = 300;
constexpr int64_t kSecondCopyMs = 500;
constexpr int kClaimBoundMs = 100;
constexpr int kGiveUpMs = 2000;  // a process still trying then counts as hung

std::set<uint16_t> ParsePorts(const char* text) {
    std::set<uint16_t> ports;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ','))
        if (item != "-" && !item.empty())
            ports.insert(static_cast<uint16_t>(std::stoul(item, nullptr, 16)));
    return ports;
}

// DetectPort for the three codes in the port box's order, and the list that box would show.
void CheckPresence(TLptPortConnection& connection, const PortProbe& probe,
                   const std::set<uint16_t>& expected, Verdict& verdict) {
    std::string box;
    std::string expectedBox;
    for (const GuestPort& port : kGuestPorts) {
        const bool there = expected.count(port.Base) != 0;
        const uint8_t before = probe.In(port.Base);
        const bool present = connection.DetectPort(port.Code);
        const uint8_t after = probe.In(port.Base);
        verdict.Check(present == there,
                      std::string("DetectPort(") + Hex(port.Code) + ") finds " + port.Label +
                          (there ? " present" : " absent"),
                      present ? "found present" : "found absent");
        if (there)
            verdict.Check(after == before,
                          std::string("presence test restores the data register of ") + port.Label,
                          Hex(before) + " became " + Hex(after));
        if (present)
            box += std::string(box.empty() ? "" : " ") + port.Label;
        if (there)
            expectedBox += std::string(expectedBox.empty() ? "" : " ") + port.Label;
    }
    verdict.Check(box == expectedBox, "port box lists [" + expectedBox + "]",
                  "it lists [" + box + "]");
}

// Reads back a port's data register both through the connection and by the probe.
bool CheckData(TLptPortConnection& connection, const PortProbe& probe, const GuestPort& port,
               uint8_t want, const std::set<uint16_t>& others, const uint8_t* othersBefore,
               std::string& detail) {
    const uint8_t viaConnection = connection.ReadPort(port.Code, 0);
    const uint8_t viaProbe = probe.In(port.Base);
    if (viaConnection != want || viaProbe != want) {
        detail = "want " + Hex(want) + ", connection reads " + Hex(viaConnection) + ", inb reads " +
                 Hex(viaProbe);
        return false;
    }
    int i = 0;
    for (uint16_t other : others) {
        const uint8_t now = probe.In(other);
        if (now != othersBefore[i++]) {
            detail = "the port at " + Hex(other) + " changed to " + Hex(now);
            return false;
        }
    }
    return true;
}

// The bell line as the main window switches it: read, change D2, write the whole byte. Run
// from several starting bytes, each with D2 clear, so every other bit is seen both ways.
void CheckBellToggle(TLptPortConnection& connection, const PortProbe& probe,
                     const std::set<uint16_t>& expected, Verdict& verdict) {
    static const uint8_t kStarts[] = {0x00, 0xFB, 0xA3, 0x5A};
    for (const GuestPort& port : kGuestPorts) {
        if (expected.count(port.Base) == 0)
            continue;
        std::set<uint16_t> others = expected;
        others.erase(port.Base);
        for (uint8_t start : kStarts) {
            uint8_t othersBefore[3] = {};
            int i = 0;
            for (uint16_t other : others)
                othersBefore[i++] = probe.In(other);
            std::string detail;
            bool ok = connection.WritePort(port.Code, 0, start);
            if (!ok)
                detail = "writing " + Hex(start) + " failed";
            ok = ok && CheckData(connection, probe, port, start, others, othersBefore, detail);
            ok = ok && connection.WritePort(port.Code, 0, connection.ReadPort(port.Code, 0) | 4);
            ok = ok && CheckData(connection, probe, port, start | 4, others, othersBefore, detail);
            ok = ok && connection.WritePort(port.Code, 0, connection.ReadPort(port.Code, 0) & ~4);
            ok = ok && CheckData(connection, probe, port, start, others, othersBefore, detail);
            if (detail.empty() && !ok)
                detail = "a write of the bell line failed";
            verdict.Check(ok,
                          std::string("bell on and off at ") + port.Label + " from " + Hex(start) +
                              " changes D2 only",
                          detail);
        }
    }
}

void CheckNotReady(uint32_t wantError, Verdict& verdict) {
    LinuxPlatform platform;
    TLptPortConnection connection(platform);
    const uint32_t error = platform.GetLastError();
    verdict.Check(!connection.IsReady(), "not ready", "IsReady is true");
    verdict.Check(error == wantError, "last error " + std::to_string(wantError),
                  "last error " + std::to_string(error));
}

void CheckReady(const PortProbe& probe, const std::set<uint16_t>& expected, bool driver,
                Verdict& verdict) {
    LinuxPlatform platform;
    TLptPortConnection connection(platform);
    if (!verdict.Check(connection.IsReady(), "ready",
                       "last error " + std::to_string(platform.GetLastError())))
        return;
    CheckPresence(connection, probe, expected, verdict);
    CheckBellToggle(connection, probe, expected, verdict);
    if (!driver)
        return;
    // ppdev has no node for these: the transfer must fail, not vanish.
    for (const GuestPort& port : kGuestPorts)
        if (expected.count(port.Base) == 0)
            verdict.Check(!connection.WritePort(port.Code, 0, 0) && platform.GetLastError() != 0,
                          std::string("a write to absent ") + port.Label + " fails",
                          "it succeeded");
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct TickReport {
    int Ticks = 0;
    int Failures = 0;
    int64_t Times[kTickForMs / kTickEveryMs + 1] = {};  // when each transfer ended
};

// The longest time between two transfers that overlaps [from, to].
int64_t LongestGap(const TickReport& report, int64_t from, int64_t to) {
    int64_t longest = 0;
    for (int i = 1; i < report.Ticks; ++i)
        if (report.Times[i] >= from && report.Times[i - 1] <= to)
            longest = std::max(longest, report.Times[i] - report.Times[i - 1]);
    return longest;
}

// The first copy: holds the ports through its own connection and switches the bell line of
// one port, reading it back, every kTickEveryMs.
[[noreturn]] void RunFirstCopy(const GuestPort& port, int readyFd, int reportFd) {
    LinuxPlatform platform;
    TLptPortConnection connection(platform);
    const char ready = connection.IsReady() ? 1 : 0;
    TickReport report;
    if (write(readyFd, &ready, 1) == 1 && ready) {
        const int64_t end = NowMs() + kTickForMs;
        uint8_t value = 0;
        const int most = static_cast<int>(sizeof report.Times / sizeof report.Times[0]);
        while (report.Ticks < most && NowMs() < end) {
            value ^= 4;
            if (!connection.WritePort(port.Code, 0, value) ||
                connection.ReadPort(port.Code, 0) != value)
                ++report.Failures;
            report.Times[report.Ticks++] = NowMs();
            usleep(kTickEveryMs * 1000);
        }
    }
    const bool sent = write(reportFd, &report, sizeof report) == sizeof report;
    _exit(sent ? 0 : 1);
}

using Answer = std::array<int64_t, 2>;

// Runs body in a child process and waits for its answer at most kGiveUpMs; a child still
// busy then is killed, so that a claim that sleeps for good ends the check, not the boot.
bool RunWithin(const std::function<Answer()>& body, Answer& answer) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const Answer result = body();
        _exit(write(pipeFds[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    close(pipeFds[1]);
    pollfd wait = {pipeFds[0], POLLIN, 0};
    const bool answered = child > 0 && poll(&wait, 1, kGiveUpMs) == 1 &&
                          read(pipeFds[0], &answer, sizeof answer) == sizeof answer;
    if (child > 0) {
        if (!answered)
            kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(pipeFds[0]);
    return answered;
}

// A copy of the program opening the ports: whether it is ready, and its last error.
Answer OpenAsACopy() {
    LinuxPlatform platform;
    TLptPortConnection connection(platform);
    return Answer{connection.IsReady() ? 1 : 0, platform.GetLastError()};
}

// Two copies of the program on one port: the second gives up within its bound, and the
// first's transfers stay on time meanwhile. A claim made past the open's own wait (a holder
// that came in between) gives up at its bound as well.
void CheckTwoCopies(const std::set<uint16_t>& expected, Verdict& verdict) {
    const GuestPort* port = nullptr;
    for (const GuestPort& candidate : kGuestPorts)
        if (port == nullptr && expected.count(candidate.Base) != 0)
            port = &candidate;
    if (port == nullptr)
        return;
    int ready[2];
    int report[2];
    if (pipe(ready) != 0 || pipe(report) != 0) {
        verdict.Check(false, "pipes for the first copy", "pipe failed");
        return;
    }
    std::fflush(stdout);
    const pid_t first = fork();
    if (first == 0)
        RunFirstCopy(*port, ready[1], report[1]);
    close(ready[1]);
    close(report[1]);
    char firstReady = 0;
    if (!verdict.Check(first > 0 && read(ready[0], &firstReady, 1) == 1 && firstReady,
                       "the first copy opens the ports", "it did not"))
        return;
    usleep(100 * 1000);

    const int64_t secondFrom = NowMs();
    Answer second = {};
    const bool secondEnded = RunWithin(OpenAsACopy, second);
    const int64_t secondTo = NowMs();
    const int64_t secondTook = secondTo - secondFrom;
    verdict.Check(
        secondEnded && second[0] == 0 && second[1] == kHeldElsewhere,
        "a second copy is not ready, last error " + std::to_string(kHeldElsewhere),
        secondEnded
            ? "ready " + std::to_string(second[0]) + ", last error " + std::to_string(second[1])
            : "still in its constructor after " + std::to_string(kGiveUpMs) + " ms");
    verdict.Check(secondEnded && secondTook <= kSecondCopyMs,
                  "the second copy gives up in " + std::to_string(secondTook) + " ms (at most " +
                      std::to_string(kSecondCopyMs) + ")",
                  "it took that long");

    usleep(100 * 1000);  // keeps the two windows of the first copy's ticks apart
    const int index = static_cast<int>(port - kGuestPorts);
    const std::string node = LinuxPlatform().PortNodes()[index];
    const int64_t claimFrom = NowMs();
    Answer claim = {};
    const bool claimEnded = RunWithin(
        [&node] {
            const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
            const int claimed =
                fd < 0 ? -errno : LinuxRealSystemCalls::Instance().Claim(fd, kClaimBoundMs);
            return Answer{claimed, 0};
        },
        claim);
    const int64_t claimTo = NowMs();
    const int64_t took = claimTo - claimFrom;
    verdict.Check(claimEnded && claim[0] == -ETIMEDOUT && took < kClaimBoundMs + 200,
                  "a claim of the held " + std::string(port->Label) + " gives up in " +
                      std::to_string(took) + " ms (bound " + std::to_string(kClaimBoundMs) + ")",
                  claimEnded ? "result " + std::to_string(claim[0])
                             : "still claiming after " + std::to_string(kGiveUpMs) + " ms");

    TickReport ticks;
    const bool reported = read(report[0], &ticks, sizeof ticks) == sizeof ticks;
    int status = 0;
    waitpid(first, &status, 0);
    verdict.Check(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                  "the first copy ends normally", "status " + std::to_string(status));
    verdict.Check(ticks.Ticks > 0 && ticks.Failures == 0,
                  "the first copy's " + std::to_string(ticks.Ticks) + " transfers all succeed",
                  std::to_string(ticks.Failures) + " failed");
    // The second copy never enters a claim, so the first should not even notice it; the
    // bounded claim stalls the first for its bound, ppdev's lock being held meanwhile.
    const int64_t whileSecond = LongestGap(ticks, secondFrom, secondTo);
    const int64_t whileClaim = LongestGap(ticks, claimFrom, claimTo);
    verdict.Check(whileSecond < kMaxGapMs && whileClaim < kMaxGapMs,
                  "the first copy's longest gap is " + std::to_string(whileSecond) +
                      " ms while the second copy starts, " + std::to_string(whileClaim) +
                      " ms during the claim (under " + std::to_string(kMaxGapMs) + ")",
                  "too long");

    // Nothing of the given-up claims is left on the port.
    LinuxPlatform platform;
    TLptPortConnection third(platform);
    verdict.Check(third.IsReady() && third.PortPresent(index),
                  std::string("once the first copy is gone, a copy opens ") + port->Label,
                  "last error " + std::to_string(platform.GetLastError()));
    close(ready[0]);
    close(report[0]);
}

// Another program that took every port exclusively: while it holds the claim, a copy waits
// out its bound (110); once it holds only the registration, the kernel refuses the claim at
// once (6).
void CheckExclusiveHolder(const std::set<uint16_t>& expected, Verdict& verdict) {
    if (expected.empty())
        return;
    std::vector<int> held;
    for (const std::string& node : LinuxPlatform().PortNodes()) {
        if (node.empty())
            continue;
        const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && ioctl(fd, PPEXCL) == 0 && ioctl(fd, PPCLAIM) == 0)
            held.push_back(fd);
        else
            verdict.Check(false, "an exclusive holder takes " + node, std::strerror(errno));
    }
    for (const bool claimed : {true, false}) {
        if (!claimed)
            for (const int fd : held)
                ioctl(fd, PPRELEASE);
        Answer answer = {};
        const int64_t from = NowMs();
        const bool ended = RunWithin(OpenAsACopy, answer);
        const int64_t took = NowMs() - from;
        const int64_t want = claimed ? kHeldElsewhere : kExclusiveElsewhere;
        verdict.Check(ended && answer[0] == 0 && answer[1] == want,
                      std::string("beside an exclusive holder ") + (claimed ? "with" : "without") +
                          " the claim, a copy is not ready, last error " + std::to_string(want) +
                          " (" + std::to_string(took) + " ms)",
                      ended ? "ready " + std::to_string(answer[0]) + ", last error " +
                                  std::to_string(answer[1])
                            : "it hung");
    }
    for (const int fd : held)
        close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s driver|denied|nodriver-user|direct|two-copies PORTS\n",
                     argv[0]);
        return 2;
    }
    const std::string scenario = argv[1];
    const std::set<uint16_t> expected = ParsePorts(argv[2]);
    Verdict verdict(scenario);

    if (scenario == "driver") {
        RunAsUser(
            kBellUser,
            [&](const PortProbe& probe) {
                // ppdev makes no node without a port: nothing to open.
                if (expected.empty())
                    CheckNotReady(kNoPortDevice, verdict);
                else
                    CheckReady(probe, expected, true, verdict);
            },
            verdict);
    } else if (scenario == "denied") {
        // Without a port there is no node to be refused.
        const uint32_t want = expected.empty() ? kNoPortDevice : kNoPermission;
        RunAsUser(
            kStranger, [&](const PortProbe&) { CheckNotReady(want, verdict); }, verdict);
    } else if (scenario == "nodriver-user") {
        RunAsUser(
            kBellUser, [&](const PortProbe&) { CheckNotReady(kNoPortDevice, verdict); }, verdict);
    } else if (scenario == "two-copies") {
        RunAsUser(
            kBellUser,
            [&](const PortProbe&) {
                CheckTwoCopies(expected, verdict);
                CheckExclusiveHolder(expected, verdict);
            },
            verdict);
    } else if (scenario == "direct") {
        const PortProbe probe = PortProbe::Local();
        if (verdict.Check(probe.Usable(), "ioperm as root", std::strerror(errno)))
            CheckReady(probe, expected, false, verdict);
    } else {
        std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    return 0;
}
