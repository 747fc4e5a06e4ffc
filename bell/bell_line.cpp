#include "bell_line.h"

#include <array>

#include "bell_rules.h"
#include "lpt_platform.h"
#include "lpt_port_connection.h"

TBellLine::TBellLine(LptPlatform& platform, std::function<uint8_t()> selectedPort)
    : platform_(platform), selectedPort_(std::move(selectedPort)) {}

void TBellLine::SetConnection(TLptPortConnection* connection) {
    connection_ = connection;
    release_.SetConnection(connection);
}

bool TBellLine::IsOn() {
    if (connection_ == nullptr) {
        return false;
    }
    const std::optional<uint8_t> value = ReadDataRegister(SelectedPort());
    return value && (*value & kBellLineMask) != 0;
}

std::optional<uint8_t> TBellLine::ReadDataRegister(uint8_t code) {
    // ReadPort's own transfer, with its outcome kept: the operator must hear of a line that
    // cannot be read back.
    std::array<uint8_t, 2> pair = {code, 0};
    if (connection_->ReadPorts(pair.data(), 1)) {
        return pair[1];
    }
    if (connection_->IsReady() && !failedRead_) {
        failedRead_.emplace(code, platform_.GetLastError());
    }
    return std::nullopt;
}

void TBellLine::Toggle() {
    if (connection_ == nullptr) {
        return;
    }
    const uint8_t value = connection_->ReadPort(SelectedPort(), 0) ^ kBellLineMask;
    const uint8_t code = SelectedPort();
    if ((value & kBellLineMask) != 0) {
        release_.NoteSwitchedOn(code);
    } else if (switchedOff_) {
        switchedOff_(code);
    }
    // A relay that did not switch must not go unheard of.
    if (!connection_->WritePort(code, 0, value) && connection_->IsReady()) {
        NoteFailedWrite(code);
    }
}

void TBellLine::Set(uint8_t code, bool on) {
    if (connection_ == nullptr) {
        return;
    }
    const std::optional<uint8_t> value = ReadDataRegister(code);
    if (!value || ((*value & kBellLineMask) != 0) == on) {
        return;
    }
    if (on) {
        release_.NoteSwitchedOn(code);
    }
    if (!connection_->WritePort(code, 0, *value ^ kBellLineMask) && connection_->IsReady()) {
        NoteFailedWrite(code);
    }
}

void TBellLine::ReleaseOtherPorts() {
    release_.ReleaseAllBut(
        SelectedPort(), [this](uint8_t code) { NoteFailedWrite(code); }, switchedOff_);
}

void TBellLine::ReleaseAll() {
    release_.ReleaseAll(switchedOff_);
}

void TBellLine::NoteFailedWrite(uint8_t code) {
    if (!failedWrite_) {
        failedWrite_.emplace(code, platform_.GetLastError());
    }
}
