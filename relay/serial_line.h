#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// A serial port's line, raw at 9600 baud, 8 data bits, no parity, one stop bit. No call waits
// longer than the bound it is given, so a stalled adapter cannot hold the window's thread.
// Errors are errno numbers on every system.
class SerialLine {
  public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens and sets up the line at path, closing any line open before; 0 or the error.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != kClosed; }
    // 0 once every byte is taken; ETIMEDOUT when the line did not take them in time, and
    // what was left is dropped, so that no half command reaches the board glued to the next.
    int Send(const uint8_t* bytes, size_t count, std::chrono::milliseconds bound);
    // Drops what came in and was not read yet.
    void DropInput();
    // One byte that came in within wait; false when none did.
    bool ReadByte(uint8_t& byte, std::chrono::milliseconds wait);

  private:
    static constexpr std::intptr_t kClosed = -1;
    // A descriptor or a Windows handle, whichever the system has.
    std::intptr_t handle_ = kClosed;
};
