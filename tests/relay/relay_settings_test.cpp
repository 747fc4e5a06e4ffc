/*
 * Checks how relay settings are built from the text of relay.conf and from ZVONAR_RELAY_
 * environment variables. Most tests go through a local helper that hands the parser a string and a
 * map, so neither the disk nor the real environment is involved; the Load test alone writes a
 * file. The resulting fields are compared together with the Problems list, whose texts and order
 * are matched exactly, so rewording a message means changing the tests too.
 */
#include "relay_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

using Env = std::map<std::string, std::string>;
using Paths = std::vector<std::string>;

// The lookup hands out pointers into the strings of env. They stay valid for the whole parse
// because even a map built in the call's argument list lives until the full expression ends.
RelaySettings Parse(const std::string& file, const Env& env = {}) {
    return RelaySettings::Parse(file, [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        // An absent name gives null, as std::getenv does, so a variable that is not set stays
        // distinct from one set to an empty string.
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
    // The variable replaces the file's list instead of adding to it: /dev/ttyUSB0 is gone.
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
        // Comparing whole vectors also proves that one bad line yields exactly one problem.
        EXPECT_EQ(s.Problems, (Paths{c.Problem})) << c.File;
        EXPECT_EQ(s.BellChannel, 1);
        EXPECT_TRUE(s.GpioChip.empty());
    }
    // A bad variable is reported under its own name, with no file or line number.
    EXPECT_EQ(Parse("", {{"ZVONAR_RELAY_CHANNEL", "x"}}).Problems,
              (Paths{"ZVONAR_RELAY_CHANNEL: the channel is 1 to 8, not \"x\""}));
}

TEST(RelaySettings, ProblemsReachTheTerminalEscapedAndCutShort) {
    // The doubled backslashes in the expected texts mean a printed backslash and hex digits, so
    // ESC [ 2 J, which clears a terminal, arrives as plain characters. The last case has 200
    // letters, of which 80 are quoted, followed by three dots.
    const struct {
        std::string File;
        std::string Problem;
    } cases[] = {
        {"\x1b[2Jx", "relay.conf line 1: no '=' in \"\\x1b[2Jx\""},
        {"chan\x9bnel=1", "relay.conf line 1: unknown setting \"chan\\x9bnel\""},
        {"channel=\xff\xfe", "relay.conf line 1: the channel is 1 to 8, not \"\\xff\\xfe\""},
        // Letters are letters, whatever the script; a C1 control in UTF-8 is not.
        {"канал=1", "relay.conf line 1: unknown setting \"канал\""},
        {"a\xc2\x9b=1", "relay.conf line 1: unknown setting \"a\\xc2\\x9b\""},
        {std::string(200, 'x'), "relay.conf line 1: no '=' in \"" + std::string(80, 'x') + "...\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.File).Problems, (Paths{c.Problem})) << c.File;
    }
}

TEST(RelaySettings, AWrongFileGivesTenProblemsAndACountOfTheRest) {
    std::string file;
    for (int i = 0; i < 2500; ++i) {
        file += "junk\n";
    }
    file += "channel = 3\n";
    const RelaySettings s = Parse(file, {{"ZVONAR_RELAY_CHANNEL", "x"}});
    // Ten problems quoted in full, one line counting the other 2500 - 10 = 2490, and one for the
    // variable, which the cap on file problems does not swallow. Fatal, because the indexes below
    // rely on it.
    ASSERT_EQ(s.Problems.size(), 12U);
    EXPECT_EQ(s.Problems[9], "relay.conf line 10: no '=' in \"junk\"");
    EXPECT_EQ(s.Problems[10], "relay.conf: 2490 more lines not understood");
    EXPECT_EQ(s.Problems[11], "ZVONAR_RELAY_CHANNEL: the channel is 1 to 8, not \"x\"");
    EXPECT_EQ(s.BellChannel, 3);  // the good lines still count
}

TEST(RelaySettings, AFileOver64KiBIsRefusedWhole) {
    std::string file = "channel = 2\n";
    // Fills the file to exactly the limit: 12 bytes of setting, limit - 13 of '#', and a newline.
    // The filler is a comment, so it adds no problem of its own.
    file += std::string(RelaySettings::kMaxFileSize - file.size() - 1, '#') + "\n";
    ASSERT_EQ(file.size(), RelaySettings::kMaxFileSize);
    const RelaySettings fits = Parse(file);
    EXPECT_EQ(fits.BellChannel, 2);
    EXPECT_TRUE(fits.Problems.empty());

    // One more newline would be a harmless blank line, so size alone causes the refusal.
    const RelaySettings refused = Parse(file + "\n", {{"ZVONAR_RELAY_SERIAL", "/dev/ttyUSB0"}});
    EXPECT_EQ(refused.Problems, (Paths{"relay.conf is larger than 64 KiB: not read"}));
    EXPECT_EQ(refused.BellChannel, 1);
    EXPECT_EQ(refused.SerialDevices, (Paths{"/dev/ttyUSB0"}));  // the launcher's still count
}

TEST(RelaySettings, LoadReadsNoMoreThanTheBound) {
    const TScratchFolder folder;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path(""));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(RelaySettings::kFileName) << "channel = 2\n" << std::string(5'000'000, 'z');
    const RelaySettings s = RelaySettings::Load();
    // Put back before the checks, since the current directory belongs to the whole process and
    // later tests share it.
    std::filesystem::current_path(before);
    EXPECT_EQ(s.Problems, (Paths{"relay.conf is larger than 64 KiB: not read"}));
    EXPECT_EQ(s.BellChannel, 1);
}

TEST(RelaySettings, ModbusBoards) {
    const RelaySettings s = Parse(
        "modbus = /dev/serial/by-id/usb-1a86-port0\n"
        "modbus = /dev/ttyUSB1 19200 8E2 address 17\n"
        "modbus = /dev/ttyUSB2 address 247\n"
        "modbus-tcp = 10.0.0.7\n"
        "modbus-tcp = relay.school.lan:5020 unit 0\n"
        "modbus-tcp = [fe80::1]:502 unit 255\n");
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(s.Problems.empty()) << s.Problems.front();
    ASSERT_EQ(s.ModbusBoards.size(), 6U);
    // Prints every field for both kinds of board, so the defaults are pinned too: a serial board
    // still carries port 502, and a TCP one 9600 8N1.
    const auto text = [](const ModbusTarget& t) {
        return (t.Tcp ? "tcp " : "rtu ") + t.Device + " " + t.Port + " " + std::to_string(t.Baud) +
               " " + std::to_string(t.DataBits) + t.Parity + std::to_string(t.StopBits) + " " +
               std::to_string(t.Unit);
    };
    // Without an address or unit the number is 1. The brackets round fe80::1 separate its colons
    // from the port's and are not kept.
    const Paths expected = {
        "rtu /dev/serial/by-id/usb-1a86-port0 502 9600 8N1 1",
        "rtu /dev/ttyUSB1 502 19200 8E2 17",
        "rtu /dev/ttyUSB2 502 9600 8N1 247",
        "tcp 10.0.0.7 502 9600 8N1 1",
        "tcp relay.school.lan 5020 9600 8N1 0",
        "tcp fe80::1 502 9600 8N1 255",
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(text(s.ModbusBoards[i]), expected[i]);
    }

    const char* const rtu = "a Modbus board is DEVICE [BAUD] [8N1] [address 1-247]";
    const char* const tcp = "a Modbus TCP board is HOST[:PORT] [unit 0-255]";
    // The ranges differ: 0 and 255 are refused as a serial address but accepted above as a TCP
    // unit, where 256 is the first one too high. Each kind also refuses the other's keyword.
    const std::pair<std::string, std::string> wrong[] = {
        {"modbus = /dev/ttyUSB0 address 0", rtu},
        {"modbus = /dev/ttyUSB0 address 255", rtu},
        {"modbus = /dev/ttyUSB0 9N1", rtu},
        {"modbus = /dev/ttyUSB0 9600 8N1 unit", rtu},
        {"modbus = /dev/ttyUSB0 9601", "the baud rate 9601 is not one of 1200 to 230400"},
        {"modbus-tcp = 10.0.0.7:0", tcp},
        {"modbus-tcp = 10.0.0.7:70000", tcp},
        {"modbus-tcp = 10.0.0.7 unit 256", tcp},
        {"modbus-tcp = 10.0.0.7 address 1", tcp},
        {"modbus-tcp = :502", tcp},
    };
    for (const auto& [line, problem] : wrong) {
        const RelaySettings bad = Parse(line);
        // Skips the '=' and the one space after it, so "modbus = /dev/ttyUSB0 9N1" leaves
        // "/dev/ttyUSB0 9N1".
        const std::string value = line.substr(line.find('=') + 2);
        EXPECT_TRUE(bad.ModbusBoards.empty()) << line;
        EXPECT_EQ(bad.Problems,
                  (Paths{"relay.conf line 1: " + problem + ", not \"" + value + "\""}))
            << line;
    }
    // Kept out of the table because nothing follows the '=': substr would start past the end and
    // throw.
    EXPECT_EQ(Parse("modbus-tcp =").Problems, (Paths{"relay.conf line 1: no Modbus board named"}));
}

}  // namespace
