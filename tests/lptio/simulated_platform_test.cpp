/*
 * Drives a simulated parallel-port machine from both sides: port instructions through PortIn and
 * PortOut, and driver requests through an opened device handle. Both paths reach the same
 * registers, so a value written on one is read back on the other. ScriptedPlatform adds a trace of
 * the accesses where their order or number matters. The driver's service state decides whether the
 * device opens, which TLptPortConnection has to cope with.
 */
#include "simulated_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "scripted_platform.h"

namespace {

using Change = std::tuple<uint16_t, uint8_t, uint8_t>;

LptHandle OpenDevice(LptPlatform& platform) {
    return platform.CreateFileA(kLptDevicePath, kLptGenericReadWrite, kLptFileShareReadWrite,
                                kLptOpenExisting, kLptFileAttributeNormal);
}

TEST(SimulatedPlatform, RegistersOfPresentAndAbsentPorts) {
    SimulatedPlatform platform;
    // The start values differ from what is written below: 0x42 and 0x04 must come from the writes,
    // while 0x78 must survive one.
    platform.SetPortPresent(kLptBase378, 0x01, 0x78, 0x0C);

    platform.PortOut(0x378, 0x42);
    platform.PortOut(0x379, 0x00);  // status is read-only
    platform.PortOut(0x37A, 0x04);
    platform.PortOut(0x278, 0x42);  // absent: lost
    EXPECT_EQ(platform.PortIn(0x378), 0x42);
    EXPECT_EQ(platform.PortIn(0x379), 0x78);
    EXPECT_EQ(platform.PortIn(0x37A), 0x04);
    // One past the three registers of base 0x378; it reads 0xFF just as an absent port does.
    EXPECT_EQ(platform.PortIn(0x37B), 0xFF);
    EXPECT_EQ(platform.PortIn(0x278), 0xFF);
    EXPECT_EQ(platform.PortIn(0x3BC), 0xFF);
    EXPECT_EQ(platform.PortIn(0x080), 0xFF);
}

// The scripted machine, for its record of the accesses.
TEST(SimulatedPlatform, DriverAndPortInstructionsShareRegisters) {
    ScriptedPlatform platform;
    platform.SetPortPresent(kLptBase3BC);
    const LptHandle device = OpenDevice(platform);
    ASSERT_NE(device, kInvalidHandleValue);

    // The first byte selects the register, here the data register at 0x3BC, and the second carries
    // the value. The read below reuses the buffer, so the selector must still be 0x10 after the
    // write.
    uint8_t pairs[2] = {0x10, 0x77};
    EXPECT_TRUE(
        platform.DeviceIoControl(device, kLptWriteControlCode, pairs, 2, pairs, 2, nullptr));
    EXPECT_EQ(platform.PortIn(0x3BC), 0x77);
    platform.PortOut(0x3BC, 0x12);
    EXPECT_TRUE(platform.DeviceIoControl(device, kLptReadControlCode, pairs, 2, pairs, 2, nullptr));
    EXPECT_EQ(pairs[1], 0x12);
    EXPECT_EQ(platform.RegisterTrace(),
              (std::vector<std::string>{"W 3BC 77", "R 3BC 77", "W 3BC 12", "R 3BC 12"}));

    // The handle is still open here, so the refusal is due to the control code; after CloseHandle
    // even a known code fails.
    EXPECT_FALSE(platform.DeviceIoControl(device, 0x220054, pairs, 2, pairs, 2, nullptr));
    EXPECT_TRUE(platform.CloseHandle(device));
    EXPECT_FALSE(
        platform.DeviceIoControl(device, kLptReadControlCode, pairs, 2, pairs, 2, nullptr));
}

TEST(SimulatedPlatform, ListenerHearsDataChangesOnly) {
    ScriptedPlatform platform;
    platform.SetPortPresent(kLptBase378);
    platform.SetPortAbsent(kLptBase278);
    std::vector<Change> changes;
    platform.SetDataChangeListener(
        [&](uint16_t base, uint8_t from, uint8_t to) { changes.emplace_back(base, from, to); });
    const LptHandle device = OpenDevice(platform);

    platform.PortOut(0x378, 0x04);
    platform.PortOut(0x378, 0x04);  // no change
    platform.PortOut(0x37A, 0x05);  // control
    platform.PortOut(0x278, 0x04);  // absent
    // Selector 0x20 reaches the data register at 0x378, so this driver write is heard as the
    // change from 0x04 to 0x00.
    uint8_t pairs[2] = {0x20, 0x00};
    platform.DeviceIoControl(device, kLptWriteControlCode, pairs, 2, pairs, 2, nullptr);
    platform.SetDataRegister(kLptBase378, 0x80);  // behind the platform's back

    EXPECT_EQ(changes, (std::vector<Change>{{0x378, 0x00, 0x04}, {0x378, 0x04, 0x00}}));
    EXPECT_EQ(platform.DataRegister(kLptBase378), 0x80);
    // Four PortOut calls and one driver write: the repeated and the absent write are traced too,
    // SetDataRegister is not.
    EXPECT_EQ(platform.RegisterTrace().size(), 5u);
}

// A machine whose driver does not run: the connection registers and starts it through the
// service manager and removes it again at its end; one registered by an earlier run and not
// started is started.
TEST(SimulatedPlatform, TheConnectionStartsADriverThatDoesNotRun) {
    SimulatedPlatform platform;
    // The arguments are registered and running, in that order.
    platform.SetDriverService(false, false);
    platform.SetPortPresent(kLptBase378, 0x00);
    EXPECT_EQ(OpenDevice(platform), kInvalidHandleValue);
    {
        const TLptPortConnection connection(platform);
        ASSERT_TRUE(connection.IsReady());
        EXPECT_TRUE(platform.ServiceRegistered());
        EXPECT_TRUE(platform.DeviceOpen());
    }
    EXPECT_FALSE(platform.ServiceRegistered());
    EXPECT_FALSE(platform.DeviceOpen());
    EXPECT_FALSE(platform.LibraryLoaded());

    platform.SetDriverService(true, false);
    TLptPortConnection again(platform);
    ASSERT_TRUE(again.IsReady());
    EXPECT_TRUE(again.WritePort(kLptPort378, kLptDataRegister, 0x04));
    EXPECT_EQ(platform.DataRegister(kLptBase378), 0x04);
}

TEST(SimulatedPlatform, RejectsAnUnknownBase) {
    SimulatedPlatform platform;
    // 0x3BD lies among the registers of 0x3BC but is not a base itself.
    EXPECT_THROW(platform.SetPortPresent(0x3BD), std::invalid_argument);
}

}  // namespace
