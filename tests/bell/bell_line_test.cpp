#include "bell_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "lpt_constants.h"
#include "lpt_port_connection.h"
#include "scripted_platform.h"

namespace {

// The bell line over a scripted machine with the ports at 0x378 and 0x278, the selected port
// whatever `selected` says at the moment.
struct BellLineTest : ::testing::Test {
    BellLineTest() {
        platform.SetPortPresent(kLptBase378, 0x80);
        platform.SetPortPresent(kLptBase278, 0x80);
        line.SetSwitchedOff([this](uint8_t code) { switchedOff.push_back(code); });
    }

    ScriptedPlatform platform;
    uint8_t selected = kLptPort378;
    TBellLine line{platform, [this] { return selected; }};
    std::vector<uint8_t> switchedOff;
};

TEST_F(BellLineTest, BeforeItsConnectionNoAccessTouchesAPort) {
    EXPECT_FALSE(line.IsOn());
    line.Toggle();
    line.ReleaseOtherPorts();
    line.ReleaseAll();
    EXPECT_TRUE(platform.Calls().empty());
    EXPECT_FALSE(line.TakeFailedRead());
    EXPECT_FALSE(line.TakeFailedWrite());
}

// A ring begun on one port and the port box changed: the other port's ring ends, the other
// bits stay, and the way out clears whatever this run switched on, the port now selected too.
// Every line cleared is told of, for the journal's end of the ring.
TEST_F(BellLineTest, APortChangeEndsTheRingLeftOnTheOldPort) {
    TLptPortConnection connection(platform);
    line.SetConnection(&connection);
    line.Toggle();
    ASSERT_TRUE(line.IsOn());

    selected = kLptPort278;
    EXPECT_FALSE(line.IsOn());
    line.Toggle();
    line.ReleaseOtherPorts();
    EXPECT_EQ(platform.DataRegister(kLptBase378), 0x80);
    EXPECT_EQ(platform.DataRegister(kLptBase278), 0x84);
    EXPECT_EQ(switchedOff, std::vector<uint8_t>{kLptPort378});

    line.ReleaseAll();
    EXPECT_EQ(platform.DataRegister(kLptBase278), 0x80);
    // Nothing left set: nothing more to tell.
    line.ReleaseAll();
    line.Toggle();
    line.Toggle();
    EXPECT_EQ(switchedOff, (std::vector<uint8_t>{kLptPort378, kLptPort278, kLptPort278}));
}

// Failed accesses are kept, the first of each kind, until the tick takes them; a taken one is
// gone, and a later one is kept again.
TEST_F(BellLineTest, AFailedAccessIsKeptUntilTaken) {
    TLptPortConnection connection(platform);
    line.SetConnection(&connection);
    platform.SetRegisterFails(kLptBase378, 31);
    EXPECT_FALSE(line.IsOn());
    line.Toggle();
    line.Toggle();
    selected = kLptPort278;
    platform.SetRegisterFails(kLptBase278, 5);
    line.Toggle();

    EXPECT_EQ(line.TakeFailedRead(), (TBellLine::Failure{kLptPort378, 31}));
    EXPECT_EQ(line.TakeFailedWrite(), (TBellLine::Failure{kLptPort378, 31}));
    EXPECT_FALSE(line.TakeFailedRead());
    EXPECT_FALSE(line.TakeFailedWrite());

    EXPECT_FALSE(line.IsOn());
    EXPECT_EQ(line.TakeFailedRead(), (TBellLine::Failure{kLptPort278, 5}));
}

}  // namespace
