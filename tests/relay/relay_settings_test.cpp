#include "relay_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Env = std::map<std::string, std::string>;
using Paths = std::vector<std::string>;

RelaySettings Parse(const std::string& file, const Env& env = {}) {
    return RelaySettings::Parse(file, [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(RelaySettings, DefaultsWithoutFileOrEnvironment) {
    const RelaySettings s = Parse("");
    EXPECT_EQ(s.BellChannel, 1);
    EXPECT_TRUE(s.SerialDevices.empty());
    EXPECT_TRUE(s.GpioChip.empty());
    EXPECT_TRUE(s.Problems.empty());
}

TEST(RelaySettings, FileWithCommentsAndRepeatedSerials) {
    const RelaySettings s = Parse(
        "# the bell\n"
        "  channel = 2   # the second relay\r\n"
        "\n"
        "serial=/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0\n"
        "serial = /dev/ttyUSB1\n"
        "gpio = gpiochip0:17\n");
    EXPECT_EQ(s.BellChannel, 2);
    EXPECT_EQ(s.SerialDevices,
              (Paths{"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "/dev/ttyUSB1"}));
    EXPECT_EQ(s.GpioChip, "gpiochip0");
    EXPECT_EQ(s.GpioLine, 17U);
    EXPECT_TRUE(s.Problems.empty());
}

TEST(RelaySettings, EnvironmentWinsOverTheFile) {
    const RelaySettings s = Parse("channel=2\nserial=/dev/ttyUSB0\ngpio=gpiochip1:5\n",
                                  {{"ZVONAR_RELAY_CHANNEL", "4"},
                                   {"ZVONAR_RELAY_SERIAL", "/dev/ttyACM0"},
                                   {"ZVONAR_RELAY_GPIO", "/dev/gpiochip0:12"}});
    EXPECT_EQ(s.BellChannel, 4);
    EXPECT_EQ(s.SerialDevices, (Paths{"/dev/ttyACM0"}));
    EXPECT_EQ(s.GpioChip, "/dev/gpiochip0");
    EXPECT_EQ(s.GpioLine, 12U);
}

TEST(RelaySettings, WhatIsNotUnderstoodIsNamedAndLeavesTheDefault) {
    const struct {
        std::string File;
        std::string Problem;
    } cases[] = {
        {"channel=0", "relay.conf line 1: the channel is 1 to 8, not \"0\""},
        {"channel=9", "relay.conf line 1: the channel is 1 to 8, not \"9\""},
        {"\nchannel=-1", "relay.conf line 2: the channel is 1 to 8, not \"-1\""},
        {"channel=99999999999999",
         "relay.conf line 1: the channel is 1 to 8, not \"99999999999999\""},
        {"channel 2", "relay.conf line 1: no '=' in \"channel 2\""},
        {"gpio=17", "relay.conf line 1: the GPIO line is CHIP:LINE, not \"17\""},
        {"gpio=:17", "relay.conf line 1: the GPIO line is CHIP:LINE, not \":17\""},
        {"gpio=gpiochip0:", "relay.conf line 1: the GPIO line is CHIP:LINE, not \"gpiochip0:\""},
        {"serial=", "relay.conf line 1: no serial device named"},
        {"chanel=2", "relay.conf line 1: unknown setting \"chanel\""},
    };
    for (const auto& c : cases) {
        const RelaySettings s = Parse(c.File);
        EXPECT_EQ(s.Problems, (Paths{c.Problem})) << c.File;
        EXPECT_EQ(s.BellChannel, 1);
        EXPECT_TRUE(s.GpioChip.empty());
    }
    EXPECT_EQ(Parse("", {{"ZVONAR_RELAY_CHANNEL", "x"}}).Problems,
              (Paths{"ZVONAR_RELAY_CHANNEL: the channel is 1 to 8, not \"x\""}));
}

}  // namespace
