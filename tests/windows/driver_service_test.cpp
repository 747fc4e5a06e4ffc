// The connection's NT path end to end: the real service manager registers and starts the
// stand-in driver (LPTWDMIO.SYS beside this program), and every transfer goes through the
// driver's device. Two runs, as two processes in this order: the first registers the
// service, as the program's first start on a machine does, and leaves it registered; the
// second finds it registered but not running, as after a restart, and cleans up with the
// connection's destructor.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "recording_platform.h"

namespace {

// The stand-in driver's simulated machine: nothing at 0x3BC, a latching data register at
// 0x378 (status 0x78, control 0x0C), and at 0x278 only a control register that reads 0x0C.
constexpr bool kExpectedPresent[3] = {false, true, true};

// The registration, written out here rather than taken from the library's constants, so that
// a wrong constant fails the test.
constexpr const char* kServiceName = "lptwdmio";
constexpr const char* kDisplayName = "LPT port direct access service";
constexpr const char* kDriverFileName = "LPTWDMIO.SYS";
constexpr DWORD kServiceAccess = 0xF01FF;

struct ScHandleCloser {
    void operator()(SC_HANDLE handle) const { ::CloseServiceHandle(handle); }
};
using ScOwner = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ScHandleCloser>;

ScOwner OpenManager() {
    return ScOwner(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

ScOwner OpenDriverService(SC_HANDLE manager) {
    return ScOwner(::OpenServiceA(manager, kServiceName, kServiceAccess));
}

DWORD StateOf(SC_HANDLE service) {
    SERVICE_STATUS status{};
    return ::QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

bool WaitForState(SC_HANDLE service, DWORD state) {
    for (int i = 0; i < 100 && StateOf(service) != state; ++i) {
        ::Sleep(50);
    }
    return StateOf(service) == state;
}

bool WaitUntilGone(SC_HANDLE manager) {
    for (int i = 0; i < 100; ++i) {
        if (!OpenDriverService(manager) && ::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) {
            return true;
        }
        ::Sleep(50);
    }
    return false;
}

bool DeviceOpens() {
    const HANDLE device = ::CreateFileA("\\\\.\\LptAccessAgent", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(device);
    return true;
}

std::string ExpectedDriverPath() {
    char path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string program(path, length);
    return program.substr(0, program.find_last_of('\\') + 1) + kDriverFileName;
}

std::string TextOrEmpty(const char* text) {
    return text ? text : "";
}

// The registration as the service manager holds it.
void ExpectRegistration(SC_HANDLE service) {
    DWORD needed = 0;
    ::QueryServiceConfigA(service, nullptr, 0, &needed);
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::unique_ptr<char[]> storage(new char[needed]);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(storage.get());
    ASSERT_TRUE(::QueryServiceConfigA(service, config, needed, &needed)) << ::GetLastError();
    EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_KERNEL_DRIVER));
    EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_STREQ(config->lpBinaryPathName, ExpectedDriverPath().c_str());
    EXPECT_EQ(TextOrEmpty(config->lpLoadOrderGroup), "");
    EXPECT_EQ(config->dwTagId, 0u);
    EXPECT_EQ(TextOrEmpty(config->lpDependencies), "");
    EXPECT_STREQ(config->lpDisplayName, kDisplayName);
}

// What the connection handed the service manager beyond what it keeps: the nulls.
void ExpectCreationArguments(const RecordingPlatform::ServiceCreation& creation) {
    EXPECT_EQ(creation.ServiceName, kServiceName);
    EXPECT_EQ(creation.DisplayName, kDisplayName);
    EXPECT_EQ(creation.DesiredAccess, kServiceAccess);
    EXPECT_EQ(creation.BinaryPathName, ExpectedDriverPath());
    EXPECT_TRUE(creation.NoLoadOrderGroup);
    EXPECT_TRUE(creation.NoTag);
    EXPECT_TRUE(creation.NoDependencies);
    EXPECT_TRUE(creation.NoServiceStartName);
    EXPECT_TRUE(creation.NoPassword);
}

void ExpectStartedWithoutArguments(const RecordingPlatform& platform) {
    ASSERT_EQ(platform.Starts.size(), 1u);
    EXPECT_EQ(platform.Starts[0].ArgCount, 0u);
    EXPECT_TRUE(platform.Starts[0].ArgVectorGiven);
    EXPECT_TRUE(platform.Starts[0].ArgVectorEmpty);
    EXPECT_TRUE(platform.Starts[0].Started);
}

void ExpectReadyThroughTheDriver(const TLptPortConnection& connection,
                                 const RecordingPlatform& platform) {
    ASSERT_EQ(platform.DeviceOpens.size(), 2u) << "the device opens once more after the start";
    EXPECT_FALSE(platform.DeviceOpens[0]);
    EXPECT_TRUE(platform.DeviceOpens[1]);
    ASSERT_TRUE(connection.IsReady());
    EXPECT_TRUE(connection.IsNT());
    EXPECT_TRUE(connection.ServiceStarted());
    EXPECT_NE(connection.AdvApiModule(), nullptr);
    EXPECT_EQ(connection.DriverPath(), ExpectedDriverPath());
    ASSERT_EQ(platform.LoadedLibraries.size(), 1u);
    EXPECT_EQ(platform.LoadedLibraries[0], "ADVAPI32.DLL");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(connection.PortPresent(i), kExpectedPresent[i]) << "port " << i;
    }
}

// The bell line is switched by a read, a change of bit 2 and a write of the whole byte.
void ToggleTheBell(TLptPortConnection& connection) {
    const uint8_t before = connection.ReadPort(kLptPort378, kLptDataRegister);
    EXPECT_EQ(before & 4, 0);
    ASSERT_TRUE(connection.WritePort(kLptPort378, kLptDataRegister, before | 4));
    EXPECT_EQ(::GetLastError(), 0u);
    EXPECT_EQ(connection.ReadPort(kLptPort378, kLptDataRegister), before | 4);
    ASSERT_TRUE(connection.WritePort(kLptPort378, kLptDataRegister, before & ~4));
    EXPECT_EQ(connection.ReadPort(kLptPort378, kLptDataRegister), before);
}

class DriverService : public testing::Test {
  protected:
    void SetUp() override {
        Manager = OpenManager();
        ASSERT_TRUE(Manager) << "service manager: " << ::GetLastError();
    }

    ScOwner Manager;
    RecordingPlatform Platform{DefaultLptPlatform()};
};

// A run that stopped half way leaves the service registered in the prefix; remove it, or
// the first open would not be the first on this machine.
void RemoveLeftService(SC_HANDLE manager) {
    const ScOwner left = OpenDriverService(manager);
    if (!left) {
        return;
    }
    SERVICE_STATUS status{};
    ::ControlService(left.get(), SERVICE_CONTROL_STOP, &status);
    WaitForState(left.get(), SERVICE_STOPPED);
    ::DeleteService(left.get());
}

TEST_F(DriverService, FirstRunRegistersAndStartsTheDriver) {
    RemoveLeftService(Manager.get());
    ASSERT_FALSE(OpenDriverService(Manager.get()));
    ASSERT_FALSE(DeviceOpens());

    // Never destroyed, as in the program: the service stays registered for the second run.
    auto* connection = new TLptPortConnection(Platform);

    ExpectReadyThroughTheDriver(*connection, Platform);
    ASSERT_TRUE(Platform.Creation.has_value());
    EXPECT_TRUE(Platform.Creation->Created);
    ExpectCreationArguments(*Platform.Creation);
    EXPECT_TRUE(Platform.ServiceOpens.empty());
    ExpectStartedWithoutArguments(Platform);

    const ScOwner service = OpenDriverService(Manager.get());
    ASSERT_TRUE(service);
    ExpectRegistration(service.get());
    EXPECT_EQ(StateOf(service.get()), static_cast<DWORD>(SERVICE_RUNNING));

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(connection->DetectPort(kLptPorts[i].Code), kExpectedPresent[i]) << "port " << i;
    }
    ToggleTheBell(*connection);

    // Three registers in one call, the buffer both in and out.
    uint8_t pairs[6] = {kLptPort378 | kLptDataRegister,    0xEE,
                        kLptPort378 | kLptStatusRegister,  0xEE,
                        kLptPort378 | kLptControlRegister, 0xEE};
    Platform.Controls.clear();
    ASSERT_TRUE(connection->ReadPorts(pairs, 3));
    ASSERT_EQ(Platform.Controls.size(), 1u);
    const RecordingPlatform::DeviceControl& call = Platform.Controls[0];
    EXPECT_EQ(call.ControlCode, 0x220050u);
    EXPECT_EQ(call.InBuffer, pairs);
    EXPECT_EQ(call.OutBuffer, pairs);
    EXPECT_EQ(call.InSize, 6u);
    EXPECT_EQ(call.OutSize, 6u);
    EXPECT_EQ(call.LastError, 0u);
    EXPECT_EQ(pairs[1], 0x00);
    EXPECT_EQ(pairs[3], 0x78);
    EXPECT_EQ(pairs[5], 0x0C);
}

TEST_F(DriverService, SecondRunFindsTheServiceRegistered) {
    ScOwner service = OpenDriverService(Manager.get());
    ASSERT_TRUE(service) << "the first run left no service";
    // The machine restarted: the demand-start driver is registered but not running.
    SERVICE_STATUS status{};
    ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_STOPPED));
    ASSERT_FALSE(DeviceOpens());

    auto connection = std::make_unique<TLptPortConnection>(Platform);

    ExpectReadyThroughTheDriver(*connection, Platform);
    ASSERT_TRUE(Platform.Creation.has_value());
    EXPECT_FALSE(Platform.Creation->Created);
    ExpectCreationArguments(*Platform.Creation);
    ASSERT_EQ(Platform.ServiceOpens.size(), 1u);
    EXPECT_TRUE(Platform.ServiceOpens[0]);
    ExpectStartedWithoutArguments(Platform);
    EXPECT_EQ(StateOf(service.get()), static_cast<DWORD>(SERVICE_RUNNING));
    ToggleTheBell(*connection);

    // The destructor closes the device and deletes the service without stopping it; the
    // service manager drops it once it has stopped and its last handle is closed.
    connection.reset();
    EXPECT_EQ(Platform.HandlesClosed, 1);
    EXPECT_EQ(Platform.Deletions, 1);
    ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    EXPECT_TRUE(WaitForState(service.get(), SERVICE_STOPPED));
    EXPECT_FALSE(DeviceOpens());
    service.reset();
    EXPECT_TRUE(WaitUntilGone(Manager.get()));
}

}  // namespace
