/*
 * Tests the Linux side of the port access against a fake kernel. FakeCalls takes the system calls,
 * answers from maps that a test fills, and records what it was asked; the fixture builds a small
 * procfs tree under a scratch root and hands both to a LinuxPlatform. The tests then open the
 * device, transfer pairs of address and data bytes, and compare handles, last errors and recorded
 * requests. Waits run on the fake's clock and cost no real time. One test uses the real calls, to
 * check the signal state around a claim.
 */
#include "linux_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "linux_real_system_calls.h"
#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The kernel as the platform sees it: ppdev nodes with registers, and ioperm. The procfs
// tree is real files under a temporary root, except each port's holder, which follows a
// clock that only the platform's pauses move.
class FakeCalls : public LinuxRealSystemCalls {
  public:
    struct Ioctl_ {
        int Fd;
        unsigned long Request;
    };

    std::map<std::string, int> OpenResults;    // by path; a missing path gives -ENOENT
    std::map<int, int> ClaimResults;           // by descriptor; 0 when not given
    std::map<int, int> ClaimBounds;            // the bound each claim was given, by descriptor
    std::map<std::string, int64_t> HeldUntil;  // by parport name: another holder until then
    int64_t Now = 5000;
    std::map<int, int> AccessResults;  // a register ioctl's result, by descriptor
    // Data, status and control by descriptor; a descriptor seen for the first time gets three
    // zeros.
    std::map<int, std::array<uint8_t, 3>> Registers;
    std::vector<Ioctl_> Ioctls;
    std::vector<int> Closed;
    int IopermResult = -EPERM;
    std::vector<unsigned long> IopermFrom;
    std::vector<std::string> PortIo;

    int Open(const std::string& path) override {
        const auto it = OpenResults.find(path);
        return it == OpenResults.end() ? -ENOENT : it->second;
    }

    // Every request is recorded, also one that fails. Claim and release are answered before
    // AccessResults is looked at, so a descriptor with failing registers can still be opened and
    // closed.
    int Ioctl(int fd, unsigned long request, void* argument) override {
        Ioctls.push_back({fd, request});
        auto* value = static_cast<unsigned char*>(argument);
        auto& registers = Registers[fd];
        if (request == PPCLAIM) {
            return ClaimResults.count(fd) ? ClaimResults[fd] : 0;
        }
        if (request == PPRELEASE) {
            return 0;
        }
        if (AccessResults.count(fd)) {
            return AccessResults[fd];
        }
        if (request == PPRDATA || request == PPRSTATUS || request == PPRCONTROL) {
            *value = registers[request == PPRDATA ? 0 : request == PPRSTATUS ? 1 : 2];
            return 0;
        }
        if (request == PPWDATA || request == PPWCONTROL) {
            registers[request == PPWDATA ? 0 : 2] = *value;
            return 0;
        }
        return -ENOTTY;
    }

    int Close(int fd) override {
        Closed.push_back(fd);
        return 0;
    }

    // Goes through Ioctl so that RequestsOn shows the claim; null will do as the argument because
    // the PPCLAIM branch does not read it.
    int Claim(int fd, int boundMs) override {
        ClaimBounds[fd] = boundMs;
        return Ioctl(fd, PPCLAIM, nullptr);
    }

    // Matches on the end of the path, so the root does not matter: with parport1 in HeldUntil, a
    // path ending in /parport1/devices/active is answered here. Other paths are read as real
    // files.
    bool ReadTextFile(const std::string& path, std::string& text) override {
        for (const auto& held : HeldUntil) {
            const std::string tail = "/" + held.first + "/devices/active";
            if (path.size() >= tail.size() &&
                path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
                // When Now equals the end time, the port is already free.
                text = Now < held.second ? "ppdev0\n" : "none\n";
                return true;
            }
        }
        return LinuxRealSystemCalls::ReadTextFile(path, text);
    }

    int64_t MonotonicMs() override { return Now; }
    void SleepMs(int ms) override { Now += ms; }

    // Each base is recorded and gets the same result; the count is not checked.
    int Ioperm(unsigned long from, unsigned long /*count*/) override {
        IopermFrom.push_back(from);
        return IopermResult;
    }

    // A fixed byte that differs from 0xFF, which the platform gives for a port it may not read.
    uint8_t Inb(uint16_t port) override {
        PortIo.push_back("in " + std::to_string(port));
        return 0x5A;
    }

    // Port and value are recorded in decimal: 4 to 0x278 becomes "out 632 4".
    void Outb(uint16_t port, uint8_t value) override {
        PortIo.push_back("out " + std::to_string(port) + " " + std::to_string(value));
    }

    std::vector<unsigned long> RequestsOn(int fd) const {
        std::vector<unsigned long> requests;
        for (const Ioctl_& call : Ioctls) {
            if (call.Fd == fd) {
                requests.push_back(call.Request);
            }
        }
        return requests;
    }
};

class LinuxPlatformTest : public ::testing::Test {
  protected:
    // The default folder is an entry that is no port, so a scan of the tree has to pass it over.
    void SetUp() override { fs::create_directories(Root + "/proc/sys/dev/parport/default"); }

    // A port as parport_pc lists it: "base ecr" in decimal.
    void AddParport(int number, const std::string& baseAddr) {
        const std::string folder = Root + "/proc/sys/dev/parport/parport" + std::to_string(number);
        fs::create_directories(folder);
        std::ofstream(folder + "/base-addr") << baseAddr << "\n";
    }

    std::string Node(int number) const { return Root + "/dev/parport" + std::to_string(number); }

    // The last error is cleared first, so a code found afterwards comes from this open.
    LptHandle OpenDevice(LinuxPlatform& platform) {
        platform.SetLastError(0);
        return platform.CreateFileA(kLptDevicePath, kLptGenericReadWrite, kLptFileShareReadWrite,
                                    kLptOpenExisting, kLptFileAttributeNormal);
    }

    // ports at 0x378 (parport1, fd 11) and 0x278 (parport0, fd 10), in reverse order as
    // parport_pc numbers them
    void TwoPorts() {
        // 632 is 0x278 and 888 is 0x378, so parport0 lands in the last slot and parport1 in the
        // middle one.
        AddParport(0, "632\t1656");
        AddParport(1, "888\t1912");
        Calls.OpenResults[Node(0)] = 10;
        Calls.OpenResults[Node(1)] = 11;
    }

    TScratchFolder Scratch;
    // Scratch has to stay declared above Root: members are initialised in this order, and Root
    // takes its path from it.
    std::string Root = Scratch.Folder().string();
    FakeCalls Calls;
};

// 956 is 0x3BC, so the slots for 0x3BC, 0x378 and 0x278 hold parport3, parport1 and parport0.
// 53264 is 0xD010 and fits no slot, so parport2 is left out.
TEST_F(LinuxPlatformTest, MapsPortsByBaseAddressNotByNumber) {
    AddParport(0, "632\t1656");
    AddParport(1, "888\t1912");
    AddParport(2, "53264\t-1");  // a PCI card elsewhere
    AddParport(3, "956\t-1");
    LinuxPlatform platform(Calls, Root);
    EXPECT_EQ(platform.PortNodes(), (std::array<std::string, 3>{Node(3), Node(1), Node(0)}));
}

// One way for an open to fail. OpenResult is a descriptor or a negative errno, ClaimResult is what
// a claim on that descriptor returns, and Code is the last error expected.
struct OpenFailure {
    const char* Label;
    int OpenResult;
    int ClaimResult;
    int64_t HeldFor;  // another device holds the port for this long; 0 for none
    uint32_t Code;
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.Label;
}

class OpenFailureTest : public LinuxPlatformTest,
                        public ::testing::WithParamInterface<OpenFailure> {};

// There is one port, at 0x378, so its failure is the failure of the whole open. ClaimResult has no
// effect when the open or the wait fails before the claim.
TEST_P(OpenFailureTest, LastErrorIsTheErrno) {
    const OpenFailure& c = GetParam();
    AddParport(0, "888 1912");
    Calls.OpenResults[Node(0)] = c.OpenResult;
    Calls.ClaimResults[7] = c.ClaimResult;
    if (c.HeldFor > 0) {
        Calls.HeldUntil["parport0"] = Calls.Now + c.HeldFor;
    }
    const int64_t start = Calls.Now;
    LinuxPlatform platform(Calls, Root);

    EXPECT_EQ(OpenDevice(platform), kInvalidHandleValue);
    EXPECT_EQ(platform.GetLastError(), c.Code);
    // A descriptor that was opened is closed again, whether its claim failed or was not tried.
    if (c.OpenResult >= 0) {
        EXPECT_EQ(Calls.Closed, std::vector<int>{c.OpenResult});
    }
    // A held port is never claimed: the claim would sleep and stall the holder.
    EXPECT_EQ(Calls.RequestsOn(7).size(), c.OpenResult >= 0 && c.HeldFor == 0 ? 1u : 0u);
    // A held port is waited for at least 100 ms of fake time, and 10 ms of slack are left for the
    // last pause.
    EXPECT_LE(Calls.Now - start, 110);
    if (c.HeldFor > 0) {
        EXPECT_GE(Calls.Now - start, 100);
    }
}

// The codes are positive Linux errno values: 2 is ENOENT, 13 EACCES, 6 ENXIO and 110 ETIMEDOUT.
// The last two cases share 110, but in one the port looks free and the claim itself times out,
// while in the other the wait runs out and no claim is made.
INSTANTIATE_TEST_SUITE_P(Errno, OpenFailureTest,
                         ::testing::Values(OpenFailure{"NoNode", -ENOENT, 0, 0, 2},
                                           OpenFailure{"NoPermission", -EACCES, 0, 0, 13},
                                           OpenFailure{"ExclusiveHolder", 7, -ENXIO, 0, 6},
                                           OpenFailure{"HolderCameInBetween", 7, -ETIMEDOUT, 0,
                                                       110},
                                           OpenFailure{"HeldPastTheBound", 7, 0, 1000000, 110}),
                         [](const auto& info) { return std::string(info.param.Label); });

// One bound for the whole open, however many ports are held; a port let go opens beside
// them, even once the bound is spent.
TEST_F(LinuxPlatformTest, HeldPortsShareOneBound) {
    TwoPorts();
    AddParport(2, "956");
    Calls.OpenResults[Node(2)] = 12;
    Calls.HeldUntil["parport2"] = Calls.Now + 1000000;  // 0x3BC
    // This port comes free 40 ms into the wait, inside the bound of about 100 ms.
    Calls.HeldUntil["parport1"] = Calls.Now + 40;       // 0x378
    Calls.HeldUntil["parport0"] = Calls.Now + 1000000;  // 0x278
    const int64_t start = Calls.Now;
    LinuxPlatform platform(Calls, Root);

    const LptHandle device = OpenDevice(platform);
    ASSERT_NE(device, kInvalidHandleValue);
    // With a bound for each port, the two that stay held would take about 200 ms.
    EXPECT_LE(Calls.Now - start, 110);
    EXPECT_EQ(Calls.RequestsOn(11), std::vector<unsigned long>{PPCLAIM});
    EXPECT_TRUE(Calls.RequestsOn(10).empty());
    EXPECT_TRUE(Calls.RequestsOn(12).empty());
    // The ports still held are given up in slot order, 0x3BC before 0x278.
    EXPECT_EQ(Calls.Closed, (std::vector<int>{12, 10}));
    EXPECT_EQ(Calls.ClaimBounds[11], 10);
}

// With no port open, the code is the first that tells more than a missing node, not the
// last one seen.
TEST_F(LinuxPlatformTest, ReportsTheFirstTellingError) {
    TwoPorts();
    AddParport(2, "956");
    Calls.OpenResults[Node(2)] = -EACCES;               // 0x3BC
    Calls.OpenResults[Node(1)] = -ENOENT;               // 0x378, its node gone
    Calls.HeldUntil["parport0"] = Calls.Now + 1000000;  // 0x278
    LinuxPlatform platform(Calls, Root);
    EXPECT_EQ(OpenDevice(platform), kInvalidHandleValue);
    // In slot order the answers are 13, 2 and 110. The missing node tells least, and 13 comes
    // before 110.
    EXPECT_EQ(platform.GetLastError(), 13u);
}

TEST_F(LinuxPlatformTest, NoParportTreeMeansNoDevice) {
    // Without the tree there are no ports to try, which is reported as ENOENT.
    fs::remove_all(Root + "/proc");
    LinuxPlatform platform(Calls, Root);
    EXPECT_EQ(OpenDevice(platform), kInvalidHandleValue);
    EXPECT_EQ(platform.GetLastError(), 2u);
}

TEST_F(LinuxPlatformTest, OpensNoOtherDevice) {
    // Both ports could be opened, so the refusal is about the request and not the hardware, and it
    // comes before a claim.
    TwoPorts();
    LinuxPlatform platform(Calls, Root);
    EXPECT_EQ(platform.CreateFileA("\\\\.\\LPT1", 0, 0, 0, 0), kInvalidHandleValue);
    EXPECT_EQ(platform.GetLastError(), 2u);
    EXPECT_TRUE(Calls.Ioctls.empty());
}

// A node that may not be opened does not fail the open as long as another can be claimed.
TEST_F(LinuxPlatformTest, OpensAndClaimsEveryStandardPortItMay) {
    TwoPorts();
    AddParport(2, "956");
    Calls.OpenResults[Node(2)] = -EACCES;
    LinuxPlatform platform(Calls, Root);

    const LptHandle device = OpenDevice(platform);
    ASSERT_NE(device, kInvalidHandleValue);
    EXPECT_EQ(Calls.RequestsOn(10), std::vector<unsigned long>{PPCLAIM});
    EXPECT_EQ(Calls.RequestsOn(11), std::vector<unsigned long>{PPCLAIM});
    for (const auto& call : Calls.Ioctls) {
        // PPEXCL would ask for sole use of the port and shut out other drivers on it.
        EXPECT_NE(call.Request, static_cast<unsigned long>(PPEXCL));
    }

    EXPECT_TRUE(platform.CloseHandle(device));
    EXPECT_EQ(Calls.RequestsOn(10), (std::vector<unsigned long>{PPCLAIM, PPRELEASE}));
    EXPECT_EQ(Calls.Closed.size(), 2u);
    // The handle is spent after the first close, so a second close is refused.
    EXPECT_FALSE(platform.CloseHandle(device));
}

TEST_F(LinuxPlatformTest, EachPairIsOneRegisterIoctl) {
    TwoPorts();
    Calls.Registers[11] = {0x04, 0x78, 0xCC};
    LinuxPlatform platform(Calls, Root);
    const LptHandle device = OpenDevice(platform);
    Calls.Ioctls.clear();

    // Each pair is an address byte and a data byte: 0x21 is port code 2, which is 0x378, and
    // register 1, its status. A read fills in the second byte.
    uint8_t reads[6] = {0x20, 0, 0x21, 0, 0x22, 0};
    EXPECT_TRUE(platform.DeviceIoControl(device, kLptReadControlCode, reads, 6, reads, 6, nullptr));
    EXPECT_EQ(Calls.RequestsOn(11), (std::vector<unsigned long>{PPRDATA, PPRSTATUS, PPRCONTROL}));
    EXPECT_EQ(reads[1], 0x04);
    EXPECT_EQ(reads[3], 0x78);
    EXPECT_EQ(reads[5], 0xCC);

    // 0x30 and 0x32 are data and control of 0x278, which is descriptor 10.
    uint8_t writes[4] = {0x30, 0xFB, 0x32, 0x0C};
    EXPECT_TRUE(
        platform.DeviceIoControl(device, kLptWriteControlCode, writes, 4, writes, 4, nullptr));
    EXPECT_EQ(Calls.RequestsOn(10), (std::vector<unsigned long>{PPWDATA, PPWCONTROL}));
    EXPECT_EQ(Calls.Registers[10][0], 0xFB);
    EXPECT_EQ(Calls.Registers[10][2], 0x0C);
    // Three reads and two writes make five, so no pair costs an extra request such as a new claim.
    EXPECT_EQ(Calls.Ioctls.size(), 5u);
}

struct Unreachable {
    const char* Label;
    uint32_t Code;
    uint8_t AddressByte;
};

void PrintTo(const Unreachable& c, std::ostream* os) {
    *os << c.Label;
}

class UnreachableTest : public LinuxPlatformTest,
                        public ::testing::WithParamInterface<Unreachable> {};

// The bad pair comes first and a good one for 0x378 follows. The call has to fail, yet the second
// pair is still done, which gives exactly one ioctl on descriptor 11. The 0x33 has to survive, so
// a failed read leaves its byte alone.
TEST_P(UnreachableTest, LeavesAnErrorAndDoesTheOtherPairs) {
    const Unreachable& c = GetParam();
    TwoPorts();
    LinuxPlatform platform(Calls, Root);
    const LptHandle device = OpenDevice(platform);
    Calls.Ioctls.clear();

    uint8_t pairs[4] = {c.AddressByte, 0x33, 0x20, 0x00};
    platform.SetLastError(0);
    EXPECT_FALSE(platform.DeviceIoControl(device, c.Code, pairs, 4, pairs, 4, nullptr));
    EXPECT_NE(platform.GetLastError(), 0u);
    ASSERT_EQ(Calls.Ioctls.size(), 1u);
    EXPECT_EQ(Calls.Ioctls[0].Fd, 11);
    EXPECT_EQ(pairs[1], 0x33);
}

// 0x10 and 0x12 point at 0x3BC, which has no node here. 0x21 is the status register, which can be
// read but not written. 0x23 and 0x2F lie beyond data, status and control.
INSTANTIATE_TEST_SUITE_P(
    Pairs, UnreachableTest,
    ::testing::Values(Unreachable{"ReadPortWithoutNode", kLptReadControlCode, 0x10},
                      Unreachable{"WritePortWithoutNode", kLptWriteControlCode, 0x12},
                      Unreachable{"WriteStatus", kLptWriteControlCode, 0x21},
                      Unreachable{"ReadEcpRegister", kLptReadControlCode, 0x23},
                      Unreachable{"WriteEcpRegister", kLptWriteControlCode, 0x2F}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST_F(LinuxPlatformTest, FailingIoctlGivesItsErrno) {
    TwoPorts();
    LinuxPlatform platform(Calls, Root);
    const LptHandle device = OpenDevice(platform);
    Calls.AccessResults[11] = -EIO;
    uint8_t pair[2] = {0x20, 0};
    EXPECT_FALSE(platform.DeviceIoControl(device, kLptReadControlCode, pair, 2, pair, 2, nullptr));
    // The fake returns -EIO, and the platform keeps it as a positive code.
    EXPECT_EQ(platform.GetLastError(), static_cast<uint32_t>(EIO));
    EXPECT_FALSE(platform.DeviceIoControl(device, 0x220054, pair, 2, pair, 2, nullptr));
    EXPECT_FALSE(platform.DeviceIoControl(nullptr, kLptReadControlCode, pair, 2, pair, 2, nullptr));
}

// The reported family is Win32Windows when ioperm succeeds and NT otherwise; the first is what
// lets a connection without a device use port I/O.
TEST_F(LinuxPlatformTest, VersionFollowsIoperm) {
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        // Each round needs a new fake, as the recorded calls have to start empty.
        FakeCalls calls;
        calls.IopermResult = granted ? 0 : -EPERM;
        LinuxPlatform platform(calls, Root);
        LptOsVersionInfo info;
        info.OSVersionInfoSize = kLptOsVersionInfoSize;
        ASSERT_TRUE(platform.GetVersionExA(info));
        EXPECT_EQ(info.PlatformId, granted ? kLptPlatformWin32Windows : kLptPlatformWin32NT);
        // All three bases are asked for even when the first is refused.
        EXPECT_EQ(calls.IopermFrom, (std::vector<unsigned long>{0x3BC, 0x378, 0x278}));

        // 0x379 is 889 and lies in the range from 0x378. Without the grant the read gives 0xFF and
        // does not reach Inb.
        EXPECT_EQ(platform.PortIn(0x379), granted ? 0x5A : 0xFF);
        platform.PortOut(0x278, 4);
        EXPECT_EQ(platform.PortIn(0x37B), 0xFF);  // outside the granted range
        platform.PortOut(0x3BF, 4);
        // Of the four accesses only two may arrive: 0x37B and 0x3BF are each a base plus 3, one
        // past its three registers.
        EXPECT_EQ(calls.PortIo, granted ? (std::vector<std::string>{"in 889", "out 632 4"})
                                        : std::vector<std::string>{});
    }
}

TEST_F(LinuxPlatformTest, HasNoServiceManager) {
    LinuxPlatform platform(Calls, Root);
    // A connection that gets null here skips the service steps and goes on to its second open.
    EXPECT_EQ(platform.LoadLibraryA(kLptServiceLibrary), nullptr);
}

TEST_F(LinuxPlatformTest, LastErrorIsPerThread) {
    LinuxPlatform platform(Calls, Root);
    platform.SetLastError(13);
    // Starting from 99 shows that the 0 was really read in the other thread, where nothing had
    // been set. The 16 stored there must not replace the 13 here.
    uint32_t seen = 99;
    std::thread other([&] {
        seen = platform.GetLastError();
        platform.SetLastError(16);
    });
    other.join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(platform.GetLastError(), 13u);
}

// Does nothing: only its address counts, to recognise the handler again.
void OwnHandler(int /*signal*/) {}

// The bounded claim borrows a signal for its timer: afterwards the process has the handler
// and the thread the mask they had. Against a node that is no port, the claim fails at once.
TEST(LinuxRealSystemCalls, ClaimLeavesTheSignalAsItFoundIt) {
    // SIGRTMAX gets a known handler and SIGRTMAX - 1 is blocked, so a claim that left a default
    // handler or an empty mask behind would show.
    struct sigaction own = {};
    own.sa_handler = OwnHandler;
    sigemptyset(&own.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGRTMAX, &own, &before), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGRTMAX - 1);
    sigset_t maskBefore;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore), 0);

    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(LinuxRealSystemCalls::Instance().Claim(fd, 100), -ENOTTY);
    close(fd);

    struct sigaction after = {};
    // One call puts the old handler back and fetches the one the claim left; the mask is treated
    // likewise below.
    sigaction(SIGRTMAX, &before, &after);
    EXPECT_EQ(after.sa_handler, &OwnHandler);
    sigset_t maskAfter;
    pthread_sigmask(SIG_SETMASK, &maskBefore, &maskAfter);
    EXPECT_EQ(sigismember(&maskAfter, SIGRTMAX - 1), 1);
    EXPECT_EQ(sigismember(&maskAfter, SIGRTMAX), 0);
}

TEST_F(LinuxPlatformTest, ConnectionThroughPpdev) {
    TwoPorts();
    Calls.Registers[11] = {0x04, 0x78, 0x0C};  // 0x378 present
    Calls.AccessResults[10] = -EIO;            // 0x278 answers nothing
    LinuxPlatform platform(Calls, Root);
    TLptPortConnection connection(platform);

    ASSERT_TRUE(connection.IsReady());
    EXPECT_TRUE(connection.IsNT());
    // 0x3BC has no node, and descriptor 10 can be claimed but fails at each register access, so
    // only the middle index is present.
    EXPECT_FALSE(connection.PortPresent(0));
    EXPECT_TRUE(connection.PortPresent(1));
    EXPECT_FALSE(connection.PortPresent(2));
    // The presence test wrote its patterns over 0x04 and put it back.
    EXPECT_EQ(Calls.Registers[11][0], 0x04);
    EXPECT_TRUE(connection.WritePort(kLptPort378, 0, 0x00));
    EXPECT_EQ(Calls.Registers[11][0], 0x00);
}

TEST_F(LinuxPlatformTest, ConnectionWithoutPpdev) {
    AddParport(0, "888\t1912");
    for (const bool root : {false, true}) {
        SCOPED_TRACE(root);
        FakeCalls calls;
        calls.IopermResult = root ? 0 : -EPERM;
        LinuxPlatform platform(calls, Root);
        TLptPortConnection connection(platform);
        const uint32_t error = platform.GetLastError();

        EXPECT_EQ(connection.IsReady(), root);
        if (root) {
            EXPECT_FALSE(calls.PortIo.empty());
            // 956 is 0x3BC: the first access reads the first port's data register, which the
            // presence test saves.
            EXPECT_EQ(calls.PortIo.front(), "in 956");
        } else {
            // parport0 is listed, but OpenResults has no entry for its node, which gives ENOENT.
            EXPECT_EQ(error, 2u);
            EXPECT_TRUE(calls.PortIo.empty());
        }
    }
}

}  // namespace
