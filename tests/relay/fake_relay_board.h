#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "relay_board.h"

// A board in memory: its channel is a flag the test may flip as the board itself would.
class FakeRelayBoard : public RelayBoard {
  public:
    struct Record {
        std::vector<std::string> Switches;  // "on" / "off", in order
        int Reads = 0;
    };

    FakeRelayBoard(std::string key, Record& record, bool readable = true)
        : FKey(std::move(key)), FRecord(record), FReadable(readable) {}

    bool On = false;
    int SetError = 0;
    int ReadError = 0;
    // The state report lies: it reads MisreportOn whatever the relay does.
    bool Misreport = false;
    bool MisreportOn = false;
    // How long a switch takes, as a board that does not answer holds the caller.
    std::chrono::milliseconds SetTakes{0};
    std::chrono::milliseconds ReadTakes{0};

    std::string Key() const override { return FKey; }
    std::string Description() const override { return "fake " + FKey; }
    int SetBell(bool on) override {
        FRecord.Switches.push_back(on ? "on" : "off");
        std::this_thread::sleep_for(SetTakes);
        if (SetError == 0) {
            On = on;
        }
        return SetError;
    }
    bool CanReadBack() const override { return FReadable; }
    int ReadBell(bool& on) override {
        ++FRecord.Reads;
        std::this_thread::sleep_for(ReadTakes);
        on = Misreport ? MisreportOn : On;
        return ReadError;
    }

  private:
    std::string FKey;
    Record& FRecord;
    bool FReadable;
};
