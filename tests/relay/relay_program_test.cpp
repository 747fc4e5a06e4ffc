// zvonar-relay itself on a USB-serial board made of a pseudo-terminal, under a faked clock a
// little before the first lesson of a new database (08:00:00, its ring ending at 08:00:10).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "modbus_test_server.h"
#include "scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

const Bytes kOn = {0xA0, 0x01, 0x01, 0xA2};
const Bytes kOff = {0xA0, 0x01, 0x00, 0xA1};

std::string FakeTimeLibrary() {
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu"}) {
        const std::string path = std::string(folder) + "/faketime/libfaketime.so.1";
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return std::string();
}

bool EndsWith(const Bytes& bytes, const Bytes& tail) {
    return bytes.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<long>(tail.size()));
}

class RelayProgram : public testing::Test {
  protected:
    void SetUp() override {
        library_ = FakeTimeLibrary();
        if (library_.empty()) {
            GTEST_SKIP() << "libfaketime is not installed";
        }
        char name[64] = {};
        ASSERT_EQ(openpty(&master_, &terminal_, name, nullptr, nullptr), 0);
        path_ = name;
        ASSERT_EQ(
            std::system(("cd '" + folder_.Folder().string() + "' && '" ZVONAR_NEWDB "' >/dev/null")
                            .c_str()),
            0);
    }
    void TearDown() override {
        if (program_ > 0) {
            kill(program_, SIGKILL);
            waitpid(program_, nullptr, 0);
        }
        close(master_);
        close(terminal_);
    }

    void Start() {
        program_ = fork();
        if (program_ == 0) {
            if (chdir(folder_.Folder().c_str()) != 0) {
                _exit(127);
            }
            setenv("LC_ALL", "C", 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (!modbus_) {
                setenv("ZVONAR_RELAY_SERIAL", path_.c_str(), 1);
            }
            setenv("LD_PRELOAD", library_.c_str(), 1);
            setenv("FAKETIME", "@2024-03-05 07:59:57", 1);
            setenv("FAKETIME_NO_CACHE", "1", 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(ZVONAR_RELAY, ZVONAR_RELAY, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Reads what reaches the board until it ends with tail or the time is up.
    bool WaitFor(const Bytes& tail, std::chrono::seconds within) {
        const auto deadline = Clock::now() + within;
        while (Clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) == 1) {
                uint8_t buffer[64];
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    received_.insert(received_.end(), buffer, buffer + n);
                }
            }
            if (EndsWith(received_, tail)) {
                return true;
            }
        }
        return false;
    }

    // SIGTERM, and whether the program ended within the time.
    bool EndsAfterSigterm(std::chrono::seconds within) {
        kill(program_, SIGTERM);
        const auto deadline = Clock::now() + within;
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(program_, &status, WNOHANG) == program_) {
                program_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Polls until the coil reads on, and returns when.
    bool WaitForCoil(const ModbusTestServer& server, bool on, std::chrono::seconds within,
                     Clock::time_point& when) {
        const auto deadline = Clock::now() + within;
        while (Clock::now() < deadline) {
            if (server.Coil(0) == on) {
                when = Clock::now();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TScratchFolder folder_;
    bool modbus_ = false;
    std::string library_;
    std::string path_;
    int master_ = -1;
    int terminal_ = -1;
    pid_t program_ = -1;
    Bytes received_;
};

TEST_F(RelayProgram, AnAdapterThatStallsAfterTheOnNeitherFreezesTheProgramNorHoldsItsEnd) {
    Start();
    ASSERT_TRUE(WaitFor(kOn, std::chrono::seconds(15))) << "no ring at 08:00:00";
    ASSERT_EQ(tcflow(terminal_, TCOOFF), 0);
    // Mid-ring, with the line stalled: the end's off gives up, and the program ends.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(EndsAfterSigterm(std::chrono::seconds(3)));
}

TEST_F(RelayProgram, AnOffTheStalledAdapterDidNotTakeAtTheStopTickFollowsOnceItMoves) {
    Start();
    ASSERT_TRUE(WaitFor(kOn, std::chrono::seconds(15))) << "no ring at 08:00:00";
    const auto rang = Clock::now();
    ASSERT_EQ(tcflow(terminal_, TCOOFF), 0);
    // Past the stop tick at 08:00:10, whose off the line did not take.
    std::this_thread::sleep_until(rang + std::chrono::seconds(12));
    received_.clear();
    ASSERT_EQ(tcflow(terminal_, TCOON), 0);
    // Retried every second, or after 1.8 s for a line that held the last try 200 ms.
    EXPECT_TRUE(WaitFor(kOff, std::chrono::seconds(5)));
    // Whole offs only, nothing of the stalled attempts: the retry's, and a stop tick's beside
    // it when both come before the line has taken one (an off is idempotent).
    ASSERT_FALSE(received_.empty());
    ASSERT_EQ(received_.size() % kOff.size(), 0u) << "a part of a frame came through";
    for (size_t at = 0; at < received_.size(); at += kOff.size()) {
        EXPECT_EQ(Bytes(received_.begin() + static_cast<std::ptrdiff_t>(at),
                        received_.begin() + static_cast<std::ptrdiff_t>(at + kOff.size())),
                  kOff);
    }
    EXPECT_TRUE(EndsAfterSigterm(std::chrono::seconds(3)));
}

TEST_F(RelayProgram, AModbusTcpBoardOnTheNetworkRingsAtTheSecondAndStopsAtTheStopTick) {
    auto server = ModbusTestServer::Tcp();
    std::ofstream(folder_.Path("relay.conf"))
        << "modbus-tcp = 127.0.0.1:" << server->Port() << " unit 1\n";
    modbus_ = true;
    Start();
    Clock::time_point on;
    Clock::time_point off;
    // The presence test's flashes at start come first and last a moment; the ring lasts from
    // 08:00:00 to the stop tick at 08:00:10.
    do {
        ASSERT_TRUE(WaitForCoil(*server, true, std::chrono::seconds(15), on)) << "no ring";
        ASSERT_TRUE(WaitForCoil(*server, false, std::chrono::seconds(15), off)) << "no stop";
    } while (off - on < std::chrono::seconds(1));
    EXPECT_GT(off - on, std::chrono::seconds(8));
    EXPECT_TRUE(EndsAfterSigterm(std::chrono::seconds(3)));
}

}  // namespace
