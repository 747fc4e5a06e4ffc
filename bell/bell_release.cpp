/*
 * Clears the bell line on the noted ports and makes sure that also happens when the process ends
 * abruptly. The first construction hooks exit, terminate and the system's fatal signals; they all
 * reach the object in active through ReleaseActive. Each clearing goes through Release, which does
 * nothing until a connection is set.
 */
#include "bell_release.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>

#include "bell_rules.h"
#include "lpt_port_connection.h"

namespace {

std::atomic<TBellRelease*> active{nullptr};
std::terminate_handler previousTerminate = nullptr;

}  // namespace

TBellRelease::TBellRelease() {
    // A static local is initialised once, so the hooks are installed a single time however many
    // objects follow.
    static const bool installed = [] {
        // exit() from inside the event loop (Qt's answer to a lost display) runs these.
        std::atexit(&TBellRelease::ReleaseActive);
        previousTerminate = std::set_terminate([] {
            ReleaseActive();
            if (previousTerminate != nullptr) {
                previousTerminate();
            }
            std::abort();
        });
        InstallSystemHooks();
        return true;
    }();
    (void)installed;
    // The newest object takes the slot; an older one is then no longer released by the hooks.
    active.store(this);
}

TBellRelease::~TBellRelease() {
    TBellRelease* expected = this;
    // Empties the slot only if it still holds this object, so a newer one stays registered.
    active.compare_exchange_strong(expected, nullptr);
}

void TBellRelease::NoteSwitchedOn(uint8_t portCode) {
    if (std::find(switchedOn_.begin(), switchedOn_.end(), portCode) == switchedOn_.end()) {
        switchedOn_.push_back(portCode);
    }
}

void TBellRelease::ReleaseAll(const PortCallback& released) {
    // Ports stay noted after a release; a second pass reads them again and skips lines already
    // clear.
    for (const uint8_t code : switchedOn_) {
        Release(code, nullptr, released);
    }
}

void TBellRelease::ReleaseAllBut(uint8_t spared, const PortCallback& failed,
                                 const PortCallback& released) {
    for (const uint8_t code : switchedOn_) {
        if (code != spared) {
            Release(code, failed, released);
        }
    }
}

void TBellRelease::Release(uint8_t code, const PortCallback& failed, const PortCallback& released) {
    if (connection_ == nullptr) {
        return;
    }
    const uint8_t value = connection_->ReadPort(code, 0);
    if ((value & kBellLineMask) == 0) {
        return;
    }
    // Only D2 changes: 0x0F is written back as 0x0B.
    if (connection_->WritePort(code, 0, static_cast<uint8_t>(value & ~kBellLineMask))) {
        if (released) {
            released(code);
        }
    } else if (failed) {
        failed(code);
    }
}

void TBellRelease::ReleaseActive() {
    // Once only: a fault inside the release must not run it again.
    TBellRelease* release = active.exchange(nullptr);
    if (release != nullptr) {
        release->ReleaseAll();
    }
}
