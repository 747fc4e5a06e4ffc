#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TLptPortConnection;

// Switches the bell off on the way out, whichever way out it is: remembers every port whose
// bell line this run switched on and clears the line on each of them that still has it set.
// While one exists, the end of the process (exit, std::terminate, a fatal signal) releases
// too, as a last resort for the ends that never reach the event loop's way out.
class TBellRelease {
  public:
    TBellRelease();
    ~TBellRelease();
    TBellRelease(const TBellRelease&) = delete;
    TBellRelease& operator=(const TBellRelease&) = delete;

    void SetConnection(TLptPortConnection* connection) { connection_ = connection; }
    using PortCallback = std::function<void(uint8_t code)>;

    void NoteSwitchedOn(uint8_t portCode);
    // Reads each noted port's data register and writes it back with the bell line cleared
    // where it is set; the other bits stay as they are. released runs for each line cleared.
    void ReleaseAll(const PortCallback& released = nullptr);
    // The same on every noted port but the spared one; failed runs right after a write that
    // fails, while the thread's last error is still that write's.
    void ReleaseAllBut(uint8_t spared, const PortCallback& failed, const PortCallback& released);

  private:
    // The part of the last resort that is the operating system's own: fatal signals on
    // POSIX systems.
    static void InstallSystemHooks();
    static void ReleaseActive();
    void Release(uint8_t code, const PortCallback& failed, const PortCallback& released);

    TLptPortConnection* connection_ = nullptr;
    std::vector<uint8_t> switchedOn_;
};
