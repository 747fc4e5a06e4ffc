#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "bell_release.h"

class LptPlatform;
class TLptPortConnection;

// The bell relay's line, D2 of the selected port: the port connection, the selected port,
// the ports this run switched on (kept by the release, for every way out) and the port
// accesses that failed since they were last taken.
class TBellLine {
  public:
    // A port access that failed: the port's code and the system's error code.
    using Failure = std::pair<uint8_t, uint32_t>;

    // The selected port is asked for at each access: the port box's text may change between
    // two of them.
    TBellLine(LptPlatform& platform, std::function<uint8_t()> selectedPort);

    // Until there is a connection (a tick can come before it) no access touches a port.
    void SetConnection(TLptPortConnection* connection);
    TLptPortConnection* Connection() const { return connection_; }
    uint8_t SelectedPort() const { return selectedPort_(); }
    // Runs for each line switched off by a toggle or a release, with the port's code; a
    // ring by hand tells of its own end.
    void SetSwitchedOff(std::function<void(uint8_t code)> switchedOff) {
        switchedOff_ = std::move(switchedOff);
    }

    // A line that cannot be read back reads as off; the failed read is kept.
    bool IsOn();
    void Toggle();
    // Sets or clears the line of one port, whichever the box names now. A line that cannot
    // be read is left alone: its port's other bits are not known.
    void Set(uint8_t code, bool on);
    // Ends a ring left on another port than the selected one, after a change of port.
    void ReleaseOtherPorts();
    // The way out: the line cleared on every port this run switched on.
    void ReleaseAll();

    // The first failure of each kind since the last take; taking forgets it.
    std::optional<Failure> TakeFailedRead() { return std::exchange(failedRead_, std::nullopt); }
    std::optional<Failure> TakeFailedWrite() { return std::exchange(failedWrite_, std::nullopt); }

  private:
    // The data register; none, with the failure kept, when it cannot be read.
    std::optional<uint8_t> ReadDataRegister(uint8_t code);
    void NoteFailedWrite(uint8_t code);

    LptPlatform& platform_;
    std::function<uint8_t()> selectedPort_;
    std::function<void(uint8_t code)> switchedOff_;
    TLptPortConnection* connection_ = nullptr;
    TBellRelease release_;
    std::optional<Failure> failedRead_;
    std::optional<Failure> failedWrite_;
};
