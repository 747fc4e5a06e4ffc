#pragma once

#include <modbus/modbus.h>

#include <memory>
#include <string>
#include <vector>

#include "relay_board.h"
#include "relay_settings.h"

// A Modbus relay board, on a serial line (RTU) or on the network (TCP), through libmodbus:
// the bell channel n is coil n-1, switched with function 05 and read back with function 01.
// Every call waits at most 200 ms for the answer. A call that fails for want of a connection
// connects again and is sent once more, for a board plugged back in or restarted.
class ModbusRelayBoard : public RelayBoard {
  public:
    static constexpr int kResponseMilliseconds = 200;

    // context: a new libmodbus context, owned from now on.
    ModbusRelayBoard(modbus_t* context, const ModbusTarget& target, int bellChannel);
    ~ModbusRelayBoard() override;
    ModbusRelayBoard(const ModbusRelayBoard&) = delete;
    ModbusRelayBoard& operator=(const ModbusRelayBoard&) = delete;

    // The board's context and a first connection. Null with the reason in problem when the
    // target cannot be used at all; a board that does not answer yet is kept, with problem
    // saying so, since each switch tries it again.
    static std::unique_ptr<ModbusRelayBoard> Open(const ModbusTarget& target, int bellChannel,
                                                  std::string& problem);

    std::string Key() const override { return name_; }
    std::string Description() const override;
    int SetBell(bool on) override;
    bool CanReadBack() const override { return true; }
    int ReadBell(bool& on) override;

  private:
    template <class Request>
    int Call(const Request& request);
    int Connect();

    modbus_t* context_;
    bool connected_ = false;
    bool tcp_;
    std::string name_;
    int bellChannel_;
};

// The boards relay.conf names; those that cannot be used are named in problems.
std::vector<std::unique_ptr<RelayBoard>> OpenModbusRelayBoards(
    const std::vector<ModbusTarget>& targets, int bellChannel, std::vector<std::string>& problems);
