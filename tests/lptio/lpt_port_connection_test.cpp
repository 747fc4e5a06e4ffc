/*
 * Checks how a TLptPortConnection finds its way to the ports and how it transfers bytes, against a
 * ScriptedPlatform that plays the operating system and records the calls. Most of the script has
 * to be in place before construction, because the constructor already opens the device, registers
 * the service if need be and tests the ports. ClearCalls then separates the step under test from
 * what went before. The address and presence tests run through Connect for both ways of access,
 * the driver and direct port I/O, and expect the same registers to be reached.
 */
#include "lpt_port_connection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "lpt_constants.h"
#include "scripted_platform.h"

namespace {

using Names = std::vector<std::string>;
using Trace = std::vector<std::string>;

// The calls up to the first register transfer: the constructor's way to its device.
Names CallsBeforeTransfers(const ScriptedPlatform& platform) {
    // Stops at the first DeviceIoControl or direct register access. A connection that does not
    // become ready makes neither, and then all its calls are returned.
    Names names;
    for (const RecordedCall& call : platform.Calls()) {
        if (call.CallKind == RecordedCall::Kind::DeviceControl) {
            names.pop_back();  // the transfer's own SetLastError
            break;
        }
        if (call.CallKind != RecordedCall::Kind::System) {
            break;
        }
        names.push_back(call.Name);
    }
    return names;
}

int CountCalls(const ScriptedPlatform& platform, const std::string& name) {
    int count = 0;
    for (const RecordedCall& call : platform.Calls()) {
        count += call.Name == name ? 1 : 0;
    }
    return count;
}

// Gives the first match, so for CreateFileA it is the first of two opens. Null means that no such
// call was made, so the tests use it for calls their path has to make.
const RecordedCall* FindCall(const ScriptedPlatform& platform, const std::string& name) {
    for (const RecordedCall& call : platform.Calls()) {
        if (call.Name == name) {
            return &call;
        }
    }
    return nullptr;
}

// The last error is cleared before the open, so that a code read after it belongs to the open.
const Names kDeviceOpen = {"SetLastError", "CreateFileA"};
// One load, then a lookup for each of the six service functions; SendsTheRegistrationValues checks
// their names and order.
const Names kLookups = {"LoadLibraryA",   "GetProcAddress", "GetProcAddress", "GetProcAddress",
                        "GetProcAddress", "GetProcAddress", "GetProcAddress"};

Names Join(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One way through the constructor. Script sets up the platform before construction; the other
// fields are the calls, the state and the destructor's calls expected from it.
struct ConstructionCase {
    const char* Label;
    std::function<void(ScriptedPlatform&)> Script;
    Names Construction;  // calls before the first register transfer
    bool Ready;
    bool ServiceStarted;
    bool AdvApiLoaded;
    bool ViaDriver;     // the presence tests go through the device
    Names Destruction;  // the destructor's calls
};

void PrintTo(const ConstructionCase& c, std::ostream* os) {
    *os << c.Label;
}

// The device is closed before its service is deleted. The manager and the service are opened
// afresh for that, which gives two handles to close, and the library goes last because the service
// functions come from it. Cases with ServiceStarted false expect none of this but the CloseHandle
// of an open device.
const Names kRemoval = {"CloseHandle",        "OpenSCManagerA",     "OpenServiceA", "DeleteService",
                        "CloseServiceHandle", "CloseServiceHandle", "FreeLibrary"};

// On NT a failed first open leads to the service steps and a second open, and that second open
// alone decides Ready. On the 9x family there is no second open: the connection is ready either
// way and uses direct port I/O when there is no device.
const ConstructionCase kConstructionCases[] = {
    {"NtDevicePresent",
     [](ScriptedPlatform&) {},
     Join({{"GetVersionExA"}, kDeviceOpen}),
     true,
     false,
     false,
     true,
     {"CloseHandle"}},
    {"NtManagerRefusedSecondOpenFails",
     [](ScriptedPlatform& p) {
         // The library loads and its functions are found, but without a manager there is nothing
         // to register, so the way leads straight to the second open.
         p.SetDeviceAtFirstOpen(false);
         p.SetServiceManagerRefused(true);
         p.SetDeviceAtSecondOpen(false, 1058);
     },
     Join({{"GetVersionExA"}, kDeviceOpen, kLookups, {"OpenSCManagerA"}, kDeviceOpen}),
     false,
     false,
     true,
     false,
     {}},
    {"NtAdvApiMissing",
     [](ScriptedPlatform& p) {
         // Without the library the lookups are left out too. The second open succeeds here, so the
         // connection is ready although no service was touched.
         p.SetDeviceAtFirstOpen(false);
         p.SetAdvApiLoadable(false);
     },
     Join({{"GetVersionExA"}, kDeviceOpen, {"LoadLibraryA"}, kDeviceOpen}),
     true,
     false,
     false,
     true,
     {"CloseHandle"}},
    {"NtServiceCreated", [](ScriptedPlatform& p) { p.SetDeviceAtFirstOpen(false); },
     Join({{"GetVersionExA"},
           kDeviceOpen,
           kLookups,
           {"OpenSCManagerA", "ModuleFileName", "CreateServiceA", "StartServiceA",
            "CloseServiceHandle", "CloseServiceHandle"},
           kDeviceOpen}),
     true, true, true, true, kRemoval},
    {"NtServiceAlreadyRegistered",
     [](ScriptedPlatform& p) {
         // CreateServiceA fails on a service that exists, and OpenServiceA takes its place; from
         // there on it goes as for a new one. The destructor removes this service as well,
         // although it was registered before.
         p.SetDeviceAtFirstOpen(false);
         p.SetServiceRegistered(true);
     },
     Join({{"GetVersionExA"},
           kDeviceOpen,
           kLookups,
           {"OpenSCManagerA", "ModuleFileName", "CreateServiceA", "OpenServiceA", "StartServiceA",
            "CloseServiceHandle", "CloseServiceHandle"},
           kDeviceOpen}),
     true, true, true, true, kRemoval},
    {"NtServiceNeitherCreatedNorOpened",
     [](ScriptedPlatform& p) {
         // Neither call gives a service handle, so there is no start and only the manager's handle
         // to close, hence a single CloseServiceHandle.
         p.SetDeviceAtFirstOpen(false);
         p.SetServiceCreateFails(true);
         p.SetDeviceAtSecondOpen(false, 2);
     },
     Join({{"GetVersionExA"},
           kDeviceOpen,
           kLookups,
           {"OpenSCManagerA", "ModuleFileName", "CreateServiceA", "OpenServiceA",
            "CloseServiceHandle"},
           kDeviceOpen}),
     false,
     false,
     true,
     false,
     {}},
    {"NtStartFailsDeviceStillOpens",
     [](ScriptedPlatform& p) {
         // ServiceStarted is expected to be true although StartServiceA fails: it tells that a
         // service was created or opened, and so that the destructor has one to remove.
         p.SetDeviceAtFirstOpen(false);
         p.SetStartFails(true, 1275);
     },
     Join({{"GetVersionExA"},
           kDeviceOpen,
           kLookups,
           {"OpenSCManagerA", "ModuleFileName", "CreateServiceA", "StartServiceA",
            "CloseServiceHandle", "CloseServiceHandle"},
           kDeviceOpen}),
     true, true, true, true, kRemoval},
    {"NtStartFailsSecondOpenFails",
     [](ScriptedPlatform& p) {
         // As before, but the device stays shut. The connection is not ready, yet the service is
         // still removed; only the leading CloseHandle falls away.
         p.SetDeviceAtFirstOpen(false);
         p.SetStartFails(true, 1275);
         p.SetDeviceAtSecondOpen(false, 1275);
     },
     Join({{"GetVersionExA"},
           kDeviceOpen,
           kLookups,
           {"OpenSCManagerA", "ModuleFileName", "CreateServiceA", "StartServiceA",
            "CloseServiceHandle", "CloseServiceHandle"},
           kDeviceOpen}),
     false,
     true,
     true,
     false,
     {"OpenSCManagerA", "OpenServiceA", "DeleteService", "CloseServiceHandle", "CloseServiceHandle",
      "FreeLibrary"}},
    {"NineXWithoutDevice",
     [](ScriptedPlatform& p) {
         // The only case that is ready without the driver, so the only one in which PortIn is
         // expected.
         p.SetFamily(false);
         p.SetDeviceAtFirstOpen(false);
     },
     Join({{"GetVersionExA"}, kDeviceOpen}),
     true,
     false,
     false,
     false,
     {}},
    {"NineXWithDevice",
     [](ScriptedPlatform& p) { p.SetFamily(false); },
     Join({{"GetVersionExA"}, kDeviceOpen}),
     true,
     false,
     false,
     true,
     {"CloseHandle"}},
};

class ConstructionTest : public ::testing::TestWithParam<ConstructionCase> {};

TEST_P(ConstructionTest, TakesItsWayAndUndoesItOnDestruction) {
    const ConstructionCase& c = GetParam();
    ScriptedPlatform platform;
    // The port has to be there before construction, since the constructor tests the ports. 0x378
    // is index 1.
    platform.SetPortPresent(kLptBase378);
    c.Script(platform);

    auto connection = std::make_unique<TLptPortConnection>(platform);
    EXPECT_EQ(CallsBeforeTransfers(platform), c.Construction);
    EXPECT_EQ(connection->IsReady(), c.Ready);
    EXPECT_EQ(connection->ServiceStarted(), c.ServiceStarted);
    EXPECT_EQ(connection->AdvApiModule() != nullptr, c.AdvApiLoaded);
    EXPECT_EQ(CountCalls(platform, "DeviceIoControl") > 0, c.ViaDriver);
    // The two ways exclude each other: port reads are expected only when the connection is ready
    // and has no device.
    EXPECT_EQ(CountCalls(platform, "PortIn") > 0, c.Ready && !c.ViaDriver);
    // With the port in place, index 1 is missed only when the connection is not ready, as no port
    // is tested then.
    EXPECT_EQ(connection->PortPresent(1), c.Ready);
    EXPECT_FALSE(connection->PortPresent(0));
    EXPECT_FALSE(connection->PortPresent(2));

    // Leaves only the destructor's calls to compare.
    platform.ClearCalls();
    connection.reset();
    EXPECT_EQ(platform.CallNames(), c.Destruction);
    EXPECT_FALSE(platform.DeviceOpen());
    // A service is gone after destruction wherever ServiceStarted was expected.
    EXPECT_FALSE(platform.ServiceRegistered() && c.ServiceStarted);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConstructionTest, ::testing::ValuesIn(kConstructionCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// Pins the exact values handed to the system. In the records of the service functions the first
// text is the function's own name, so their real arguments begin at the second; "manager" and
// "service" stand for the handles.
TEST(Construction, SendsTheRegistrationValues) {
    ScriptedPlatform platform;
    platform.SetDeviceAtFirstOpen(false);
    platform.SetModuleFileName("C:\\Program Files\\Zvonar\\zvonar.exe");
    TLptPortConnection connection(platform);

    EXPECT_EQ(FindCall(platform, "GetVersionExA")->Arguments, Names{"0x94"});
    // After the device name come access, sharing, creation and attributes, in the order of
    // CreateFileA's parameters.
    EXPECT_EQ(FindCall(platform, "CreateFileA")->Arguments,
              (Names{"\\\\.\\LptAccessAgent", "0xC0000000", "0x3", "0x3", "0x80"}));
    EXPECT_EQ(FindCall(platform, "LoadLibraryA")->Arguments, Names{"ADVAPI32.DLL"});
    EXPECT_EQ(FindCall(platform, "OpenSCManagerA")->Arguments,
              (Names{"OpenSCManagerA", "null", "null", "0xF003F"}));
    // The driver is looked for beside the executable: the path is cut after its last backslash and
    // the driver's file name is put there.
    EXPECT_EQ(connection.DriverPath(), "C:\\Program Files\\Zvonar\\LPTWDMIO.SYS");
    // The numbers are access, service type, start type and error control, in the order of
    // CreateServiceA's parameters. The five nulls at the end leave the optional ones unset.
    EXPECT_EQ(FindCall(platform, "CreateServiceA")->Arguments,
              (Names{"CreateServiceA", "manager", "lptwdmio", "LPT port direct access service",
                     "0xF01FF", "0x1", "0x3", "0x1", "C:\\Program Files\\Zvonar\\LPTWDMIO.SYS",
                     "null", "null", "null", "null", "null"}));
    EXPECT_EQ(FindCall(platform, "StartServiceA")->Arguments,
              (Names{"StartServiceA", "service", "0x0", "null"}));

    Names lookups;
    for (const RecordedCall& call : platform.Calls()) {
        if (call.Name == "GetProcAddress") {
            // The second argument of a lookup is the function name; the first is the module.
            lookups.push_back(call.Arguments.at(1));
        }
    }
    EXPECT_EQ(lookups, (Names{"OpenSCManagerA", "CloseServiceHandle", "CreateServiceA",
                              "StartServiceA", "OpenServiceA", "DeleteService"}));
}

TEST(Construction, NotReadyKeepsTheSecondOpensErrorCode) {
    ScriptedPlatform platform;
    platform.SetDeviceAtFirstOpen(false);
    platform.SetServiceManagerRefused(true);
    platform.SetDeviceAtSecondOpen(false, 1058);
    TLptPortConnection connection(platform);
    // 1058 comes from the second open. Nothing after it, such as a presence test, may overwrite
    // the code, since the caller learns from it why the connection is not ready.
    EXPECT_EQ(platform.GetLastError(), 1058u);
    // The path is worked out only after the manager has been opened, so a refused manager leaves
    // it empty.
    EXPECT_TRUE(connection.DriverPath().empty());
}

TEST(Construction, ExecutableWithoutFolderGivesBareDriverName) {
    ScriptedPlatform platform;
    platform.SetDeviceAtFirstOpen(false);
    // Without a backslash there is no folder to keep, so the driver's name stands alone.
    platform.SetModuleFileName("zvonar.exe");
    TLptPortConnection connection(platform);
    EXPECT_EQ(connection.DriverPath(), "LPTWDMIO.SYS");
}

// Both opens fail, so the connection is not ready although there is a port at 0x378. Every
// transfer then has to fail without one call to the platform, not even SetLastError.
TEST(NotReady, TouchesNoPort) {
    ScriptedPlatform platform;
    platform.SetPortPresent(kLptBase378, 0x04);
    platform.SetDeviceAtFirstOpen(false);
    platform.SetDeviceAtSecondOpen(false, 2);
    TLptPortConnection connection(platform);
    ASSERT_FALSE(connection.IsReady());
    platform.ClearCalls();

    for (const LptPort& port : kLptPorts) {
        EXPECT_FALSE(connection.DetectPort(port.Code));
    }
    EXPECT_EQ(connection.ReadPort(kLptPort378, 0), 0);
    EXPECT_FALSE(connection.WritePort(kLptPort378, 0, 0xFF));
    // 0x11 and 0x22 mark the data bytes; a refused read must leave them in the caller's buffer.
    uint8_t buffer[4] = {0x20, 0x11, 0x21, 0x22};
    EXPECT_FALSE(connection.ReadPorts(buffer, 2));
    EXPECT_FALSE(connection.WritePorts(buffer, 2));
    EXPECT_EQ(buffer[1], 0x11);
    EXPECT_EQ(buffer[3], 0x22);

    EXPECT_TRUE(platform.Calls().empty());
    EXPECT_EQ(platform.DataRegister(kLptBase378), 0x04);
}

// The two ways of access a ready connection may take.
enum class Way { Driver, Direct };

// Gives a connection whose presence tests are already done and wiped from the record, so later
// traces hold only the test's own accesses. Direct access needs the 9x family and a failing
// device, because a device that opens is preferred. Ports scripted after this call are not seen by
// the constructor's test.
std::unique_ptr<TLptPortConnection> Connect(ScriptedPlatform& platform, Way way) {
    if (way == Way::Direct) {
        platform.SetFamily(false);
        platform.SetDeviceAtFirstOpen(false);
    }
    auto connection = std::make_unique<TLptPortConnection>(platform);
    platform.ClearCalls();
    return connection;
}

std::string WayName(Way way) {
    return way == Way::Driver ? "Driver" : "Direct";
}

// An address byte and the I/O address it has to reach.
struct AddressCase {
    uint8_t AddressByte;
    uint16_t Address;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << std::hex << int{c.AddressByte} << " -> " << c.Address;
}

class AddressTest : public ::testing::TestWithParam<std::tuple<Way, AddressCase>> {};

// One pair serves for both directions: the read changes only its second byte, so the address byte
// can be used again for the write. The trace has to hold just these two accesses, at the expected
// address.
TEST_P(AddressTest, AddressByteReachesItsRegister) {
    const auto [way, c] = GetParam();
    ScriptedPlatform platform;
    for (const LptPort& port : kLptPorts) {
        platform.SetPortPresent(port.Base);
    }
    // Fixes what this one address reads as, so 0x5C can come from no other register.
    platform.SetRegisterRead(c.Address, 0x5C);
    auto connection = Connect(platform, way);

    uint8_t pair[2] = {c.AddressByte, 0x00};
    EXPECT_TRUE(connection->ReadPorts(pair, 1));
    EXPECT_EQ(pair[1], 0x5C);
    pair[1] = 0x3A;
    EXPECT_TRUE(connection->WritePorts(pair, 1));
    EXPECT_EQ(platform.RegisterTrace(),
              (Trace{ScriptedPlatform::RegisterAccessText(false, c.Address, 0x5C),
                     ScriptedPlatform::RegisterAccessText(true, c.Address, 0x3A)}));
}

// The high nibble picks the port and the low three bits the register. 0x21 is 0x378 + 1. 0x00 and
// 0x5A have no port code of their own and fall to 0x278; for 0x5A the low nibble 0xA leaves 2,
// which gives 0x27A. 0x18 drops its bit 3 and gives 0x3BC, and 0x2F gives 0x378 + 7.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressTest,
    ::testing::Combine(::testing::Values(Way::Driver, Way::Direct),
                       ::testing::Values(AddressCase{0x10, 0x3BC}, AddressCase{0x12, 0x3BE},
                                         AddressCase{0x21, 0x379}, AddressCase{0x30, 0x278},
                                         AddressCase{0x32, 0x27A}, AddressCase{0x00, 0x278},
                                         AddressCase{0x18, 0x3BC}, AddressCase{0x5A, 0x27A},
                                         AddressCase{0x2F, 0x37F})),
    [](const auto& info) {
        // Gives names such as Driver_2F: the test framework wants letters, digits and underscores,
        // and each name once.
        char name[32];
        std::snprintf(name, sizeof name, "%s_%02X", WayName(std::get<0>(info.param)).c_str(),
                      std::get<1>(info.param).AddressByte);
        return std::string(name);
    });

// One port behaviour with the answer and the full register trace expected from DetectPort.
struct PresenceCase {
    const char* Label;
    std::function<void(ScriptedPlatform&)> Port;  // the port at 0x378
    bool Present;
    Trace Accesses;
};

void PrintTo(const PresenceCase& c, std::ostream* os) {
    *os << c.Label;
}

// A trace entry is R or W, the address and the value, in hex. The test saves the data register,
// writes 00, 55 and AA, reads each back until one differs, and restores the saved value. Only
// after a mismatch does it read the control register, and the status register only if control is
// 00 or FF.
const PresenceCase kPresenceCases[] = {
    {"EchoingDataRegister",
     [](ScriptedPlatform& p) { p.SetPortPresent(kLptBase378, 0x5A); },
     true,
     {"R 378 5A", "W 378 00", "R 378 00", "W 378 55", "R 378 55", "W 378 AA", "R 378 AA",
      "W 378 5A"}},
    {"EveryReadFF",
     [](ScriptedPlatform& p) { p.SetPortAbsent(kLptBase378); },
     false,
     {"R 378 FF", "W 378 00", "R 378 FF", "W 378 55", "W 378 AA", "W 378 FF", "R 37A FF",
      "R 379 FF"}},
    {"DataStuckAtZero",
     [](ScriptedPlatform& p) {
         p.SetPortPresent(kLptBase378, 0x00, 0x78, 0x0C);
         // Every data read gives 00, so the first pattern matches by chance and 55 is the one that
         // fails. There is no read after AA, but AA is still written. Control 0C then decides, and
         // status is not read.
         p.SetRegisterRead(0x378, 0x00);
     },
     true,
     {"R 378 00", "W 378 00", "R 378 00", "W 378 55", "R 378 00", "W 378 AA", "W 378 00",
      "R 37A 0C"}},
    {"Control0C",
     [](ScriptedPlatform& p) {
         p.SetPortAbsent(kLptBase378);
         // The data register gives no echo, but a control value other than 00 and FF is enough for
         // a port.
         p.SetRegisterRead(0x37A, 0x0C);
     },
     true,
     {"R 378 FF", "W 378 00", "R 378 FF", "W 378 55", "W 378 AA", "W 378 FF", "R 37A 0C"}},
    {"ControlFFStatus78",
     [](ScriptedPlatform& p) {
         p.SetPortAbsent(kLptBase378);
         // Control reads FF and says nothing, so the status value 78 makes the difference.
         p.SetRegisterRead(0x379, 0x78);
     },
     true,
     {"R 378 FF", "W 378 00", "R 378 FF", "W 378 55", "W 378 AA", "W 378 FF", "R 37A FF",
      "R 379 78"}},
    {"Control00StatusFF",
     [](ScriptedPlatform& p) {
         p.SetPortAbsent(kLptBase378);
         // Control 00 tells as little as FF, so the status register is asked, and its FF means no
         // port.
         p.SetRegisterRead(0x37A, 0x00);
     },
     false,
     {"R 378 FF", "W 378 00", "R 378 FF", "W 378 55", "W 378 AA", "W 378 FF", "R 37A 00",
      "R 379 FF"}},
};

class PresenceTest : public ::testing::TestWithParam<std::tuple<Way, PresenceCase>> {};

TEST_P(PresenceTest, RegisterPattern) {
    const auto& [way, c] = GetParam();
    ScriptedPlatform platform;
    auto connection = Connect(platform, way);
    // The port is scripted after Connect, so the answer has to come from a new test by DetectPort
    // and not from what the constructor found.
    c.Port(platform);
    platform.ClearCalls();

    EXPECT_EQ(connection->DetectPort(kLptPort378), c.Present);
    EXPECT_EQ(platform.RegisterTrace(), c.Accesses);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PresenceTest,
                         ::testing::Combine(::testing::Values(Way::Driver, Way::Direct),
                                            ::testing::ValuesIn(kPresenceCases)),
                         [](const auto& info) {
                             return WayName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).Label;
                         });

TEST(Presence, EchoingPortKeepsItsDataRegister) {
    ScriptedPlatform platform;
    auto connection = Connect(platform, Way::Driver);
    platform.SetPortPresent(kLptBase278, 0x04);
    std::vector<uint8_t> seen;
    // Set after the port was put in place, so its first 0x04 is not among the values seen; the
    // 0x04 at the end is the restored one.
    platform.SetDataChangeListener(
        [&](uint16_t, uint8_t, uint8_t value) { seen.push_back(value); });
    EXPECT_TRUE(connection->DetectPort(kLptPort278));
    EXPECT_EQ(platform.DataRegister(kLptBase278), 0x04);
    // The bell line is set for a moment while 0x55 is in the register.
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x00, 0x55, 0xAA, 0x04}));
}

TEST(Presence, ConstructorTestsThePortsInOrder) {
    for (const Way way : {Way::Driver, Way::Direct}) {
        SCOPED_TRACE(WayName(way));
        ScriptedPlatform platform;
        platform.SetPortPresent(kLptBase3BC);
        platform.SetPortPresent(kLptBase278);
        // Scripts the direct way by hand, because Connect would clear the constructor's calls,
        // which are needed here.
        if (way == Way::Direct) {
            platform.SetFamily(false);
            platform.SetDeviceAtFirstOpen(false);
        }
        TLptPortConnection connection(platform);

        std::vector<uint16_t> order;
        for (const RecordedCall& call : platform.Calls()) {
            if (call.CallKind == RecordedCall::Kind::RegisterRead ||
                call.CallKind == RecordedCall::Kind::RegisterWrite) {
                // Clearing the low three bits brings all registers of a port to one value: 0x37A
                // gives 0x378. 0x3BC is not a multiple of 8 and gives 0x3B8, which is why that
                // value is expected below.
                const uint16_t base = static_cast<uint16_t>(call.Address & ~7);
                // Accesses in a row to one port count once; going back to an earlier port would
                // add it again and fail the comparison.
                if (order.empty() || order.back() != base) {
                    order.push_back(base);
                }
            }
        }
        EXPECT_EQ(order, (std::vector<uint16_t>{0x3B8, 0x378, 0x278}));
        EXPECT_TRUE(connection.PortPresent(0));
        EXPECT_FALSE(connection.PortPresent(1));
        EXPECT_TRUE(connection.PortPresent(2));
    }
}

// One port at a time, so that a mix-up of the three indexes shows.
TEST(Presence, EachIndexIsItsOwnPort) {
    for (int present = 0; present < 3; ++present) {
        SCOPED_TRACE(present);
        ScriptedPlatform platform;
        platform.SetPortPresent(kLptPorts[present].Base);
        TLptPortConnection connection(platform);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(connection.PortPresent(i), i == present) << i;
        }
    }
}

TEST(Transfer, ReadPortsSendsTheCallersBufferOnce) {
    ScriptedPlatform platform;
    platform.SetPortPresent(kLptBase378, 0x04, 0x78, 0x0C);
    auto connection = Connect(platform, Way::Driver);

    uint8_t buffer[6] = {0x20, 0, 0x21, 0, 0x22, 0};
    // The count is in pairs, so 3 means the 6 bytes checked below. All three go in one driver
    // call, with the caller's own buffer for input and output.
    EXPECT_TRUE(connection->ReadPorts(buffer, 3));
    EXPECT_EQ(CountCalls(platform, "DeviceIoControl"), 1);
    const RecordedCall* call = FindCall(platform, "DeviceIoControl");
    EXPECT_EQ(call->ControlCode, kLptReadControlCode);
    EXPECT_EQ(call->InBuffer, buffer);
    EXPECT_EQ(call->OutBuffer, buffer);
    EXPECT_EQ(call->InSize, 6u);
    EXPECT_EQ(call->OutSize, 6u);
    EXPECT_EQ(buffer[1], 0x04);
    EXPECT_EQ(buffer[3], 0x78);
    EXPECT_EQ(buffer[5], 0x0C);
    // The last error is cleared before the call and read after it, because that code and not the
    // returned result decides whether the transfer succeeded.
    EXPECT_EQ(platform.CallNames(), (Names{"SetLastError", "DeviceIoControl", "GetLastError"}));

    // Without this, FindCall would return the earlier read.
    platform.ClearCalls();
    uint8_t write[2] = {0x20, 0xFB};
    EXPECT_TRUE(connection->WritePorts(write, 1));
    EXPECT_EQ(FindCall(platform, "DeviceIoControl")->ControlCode, kLptWriteControlCode);
    EXPECT_EQ(platform.DataRegister(kLptBase378), 0xFB);
}

TEST(Transfer, FailingDriverCallIsReportedAndReadGivesZero) {
    ScriptedPlatform platform;
    platform.SetPortPresent(kLptBase378, 0x04);
    auto connection = Connect(platform, Way::Driver);
    // Set after Connect, so the constructor has still tested a working port.
    platform.SetRegisterFails(0x378, 31);

    EXPECT_EQ(connection->ReadPort(kLptPort378, 0), 0);
    EXPECT_EQ(platform.GetLastError(), 31u);
    EXPECT_FALSE(connection->WritePort(kLptPort378, 0, 0x00));
    uint8_t pair[2] = {0x20, 0x99};
    EXPECT_FALSE(connection->ReadPorts(pair, 1));
    // The failed read leaves the caller's byte alone; ReadPort gives 0 in the same state.
    EXPECT_EQ(pair[1], 0x99);
    EXPECT_EQ(platform.DataRegister(kLptBase378), 0x04);
}

// The simulated driver with its answer changed after the call, each part on its own: the
// result it returns, the last error it leaves and the data bytes it hands back.
class AlteredDriver : public ScriptedPlatform {
  public:
    // An unset part leaves the simulated driver's answer as it is. All three are unset during
    // construction, so the constructor meets a regular driver.
    std::optional<bool> Result;
    std::optional<uint32_t> Error;
    std::optional<uint8_t> LeftData;

    bool DeviceIoControl(LptHandle device, uint32_t controlCode, void* inBuffer, uint32_t inSize,
                         void* outBuffer, uint32_t outSize, uint32_t* bytesReturned) override {
        const bool ok = ScriptedPlatform::DeviceIoControl(device, controlCode, inBuffer, inSize,
                                                          outBuffer, outSize, bytesReturned);
        if (LeftData && controlCode == kLptReadControlCode) {
            // Data bytes are the second of each pair, at 1, 3, 5 and so on; the address bytes
            // stay.
            for (uint32_t i = 1; i < outSize; i += 2) {
                static_cast<uint8_t*>(outBuffer)[i] = *LeftData;
            }
        }
        // Has to follow the simulated call, which may set a last error of its own.
        if (Error) {
            SetLastError(*Error);
        }
        return Result ? *Result : ok;
    }
};

// The parts to alter and what follows from them: whether transfers succeed and which byte ReadPort
// gives.
struct DriverAnswer {
    const char* Label;
    std::optional<bool> Result;
    std::optional<uint32_t> Error;
    std::optional<uint8_t> LeftData;
    bool Succeeds;
    uint8_t ReadGives;
};

void PrintTo(const DriverAnswer& c, std::ostream* os) {
    *os << c.Label;
}

class DriverAnswerTest : public ::testing::TestWithParam<DriverAnswer> {};

// The last error decides, not the result; a read gives whatever byte the driver left.
TEST_P(DriverAnswerTest, TransferIsJudgedByTheLastError) {
    const DriverAnswer& c = GetParam();
    AlteredDriver platform;
    platform.SetPortPresent(kLptBase378, 0x04);
    TLptPortConnection connection(platform);
    ASSERT_TRUE(connection.IsReady());
    // The answer is altered only now, as the connection has to become ready first.
    platform.Result = c.Result;
    platform.Error = c.Error;
    platform.LeftData = c.LeftData;

    uint8_t pair[2] = {0x20, 0x00};
    EXPECT_EQ(connection.ReadPorts(pair, 1), c.Succeeds);
    // Writes the value the register already holds, so the read below still expects 0x04 whether or
    // not the write took effect.
    EXPECT_EQ(connection.WritePort(kLptPort378, 0, 0x04), c.Succeeds);
    EXPECT_EQ(connection.ReadPort(kLptPort378, 0), c.ReadGives);
}

// In the first case the read fails by its code, yet ReadPort gives the 0x04 that was transferred.
// In the second, false with code 0 counts as success. In the third, the byte left by a failed read
// is handed on, so a caller who needs to tell has to look at the last error.
INSTANTIATE_TEST_SUITE_P(
    Answers, DriverAnswerTest,
    ::testing::Values(DriverAnswer{"TrueWithAnError", true, 31u, std::nullopt, false, 0x04},
                      DriverAnswer{"FalseWithoutAnError", false, 0u, std::nullopt, true, 0x04},
                      DriverAnswer{"FailedReadLeavesAByte", false, 31u, uint8_t{0x5A}, false,
                                   0x5A}),
    [](const auto& info) { return std::string(info.param.Label); });

// No port is scripted here, so what is written is lost and each read gives 0xFF, yet both
// transfers report success: direct access has no error to judge by.
TEST(Transfer, DirectAccessAlwaysSucceeds) {
    ScriptedPlatform platform;
    auto connection = Connect(platform, Way::Direct);
    uint8_t buffer[4] = {0x10, 0x00, 0x30, 0x55};
    EXPECT_TRUE(connection->WritePorts(buffer, 2));
    EXPECT_TRUE(connection->ReadPorts(buffer, 2));
    EXPECT_EQ(buffer[1], 0xFF);
    EXPECT_EQ(buffer[3], 0xFF);
    // CallNames does not list direct register accesses, so the empty list means that neither the
    // device nor the last error was used.
    EXPECT_EQ(platform.CallNames(), Names{});
}

}  // namespace
