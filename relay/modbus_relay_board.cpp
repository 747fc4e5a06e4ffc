#include "modbus_relay_board.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <cstring>

#include "modbus_system.h"

namespace {

constexpr int kByteMilliseconds = 50;

// libmodbus's own error numbers mean the board answered with a refusal (an exception, a
// wrong frame): as one number for the window's message.
int AsErrno(int error) {
    return error >= MODBUS_ENOBASE ? EPROTO : error;
}

// libmodbus on Windows leaves errno alone when a socket call or opening the port fails: a
// failure must not read as success, nor as the error of some earlier call.
int LastError() {
    return errno != 0 ? errno : EIO;
}

std::string NameOf(const ModbusTarget& target) {
    if (target.Tcp) {
        const bool colons = target.Device.find(':') != std::string::npos;
        return (colons ? "[" + target.Device + "]" : target.Device) + ":" + target.Port + " unit " +
               std::to_string(target.Unit);
    }
    return target.Device + " " + std::to_string(target.Baud) + " " +
           std::to_string(target.DataBits) + target.Parity + std::to_string(target.StopBits) +
           " address " + std::to_string(target.Unit);
}

}  // namespace

ModbusRelayBoard::ModbusRelayBoard(modbus_t* context, const ModbusTarget& target, int bellChannel)
    : context_(context), tcp_(target.Tcp), name_(NameOf(target)), bellChannel_(bellChannel) {
    modbus_set_slave(context_, target.Unit);
    modbus_set_response_timeout(context_, 0, kResponseMilliseconds * 1000);
    modbus_set_byte_timeout(context_, 0, kByteMilliseconds * 1000);
}

ModbusRelayBoard::~ModbusRelayBoard() {
    modbus_close(context_);
    modbus_free(context_);
}

std::unique_ptr<ModbusRelayBoard> ModbusRelayBoard::Open(const ModbusTarget& target,
                                                         int bellChannel, std::string& problem) {
    modbus_t* context = nullptr;
    if (target.Tcp) {
        std::string numeric;
        if (!NumericHost(target.Device, target.Port, numeric, problem)) {
            return nullptr;
        }
        context = modbus_new_tcp_pi(numeric.c_str(), target.Port.c_str());
    } else {
        context = modbus_new_rtu(ModbusSerialDevice(target.Device).c_str(), target.Baud,
                                 target.Parity, target.DataBits, target.StopBits);
    }
    if (context == nullptr) {
        problem = std::string("cannot use ") + NameOf(target) + ": " + std::strerror(errno);
        return nullptr;
    }
    auto board = std::make_unique<ModbusRelayBoard>(context, target, bellChannel);
    bool on = false;
    const int error = board->ReadBell(on);
    if (error == EPROTO) {
        problem = board->name_ + " refuses coil " + std::to_string(bellChannel - 1);
    } else if (error != 0) {
        problem = board->name_ + " does not answer yet: " + modbus_strerror(error);
    } else {
        problem.clear();
    }
    return board;
}

std::string ModbusRelayBoard::Description() const {
    return std::string("Modbus ") + (tcp_ ? "TCP" : "RTU") + " relay board " + name_ +
           ", bell on channel " + std::to_string(bellChannel_) + " (coil " +
           std::to_string(bellChannel_ - 1) + ")";
}

int ModbusRelayBoard::Connect() {
    modbus_close(context_);
    errno = 0;
    connected_ = modbus_connect(context_) == 0;
    return connected_ ? 0 : LastError();
}

template <class Request>
int ModbusRelayBoard::Call(const Request& request) {
    bool fresh = false;
    if (!connected_) {
        const int error = Connect();
        if (error != 0) {
            return error;
        }
        fresh = true;
    }
    errno = 0;
    if (request() != -1) {
        return 0;
    }
    int error = LastError();
    if (error >= MODBUS_ENOBASE) {
        return AsErrno(error);  // it answered: the line is sound
    }
    // No answer in time, or a broken line: the next call starts on a clean connection, so
    // that a late answer is not taken for the next one's, nor a half-sent request glued to it.
    modbus_flush(context_);
    modbus_close(context_);
    connected_ = false;
    if (error == ETIMEDOUT || fresh || Connect() != 0) {
        return error;
    }
    errno = 0;
    if (request() != -1) {
        return 0;
    }
    error = LastError();
    if (error < MODBUS_ENOBASE) {
        modbus_close(context_);
        connected_ = false;
    }
    return AsErrno(error);
}

int ModbusRelayBoard::SetBell(bool on) {
    return Call([this, on] { return modbus_write_bit(context_, bellChannel_ - 1, on ? 1 : 0); });
}

int ModbusRelayBoard::ReadBell(bool& on) {
    uint8_t coil = 0;
    const int error =
        Call([this, &coil] { return modbus_read_bits(context_, bellChannel_ - 1, 1, &coil); });
    if (error == 0) {
        on = coil != 0;
    }
    return error;
}

std::vector<std::unique_ptr<RelayBoard>> OpenModbusRelayBoards(
    const std::vector<ModbusTarget>& targets, int bellChannel, std::vector<std::string>& problems) {
    std::vector<std::unique_ptr<RelayBoard>> boards;
    for (const ModbusTarget& target : targets) {
        std::string problem;
        auto board = ModbusRelayBoard::Open(target, bellChannel, problem);
        if (!problem.empty()) {
            problems.push_back("Modbus: " + problem);
        }
        if (board != nullptr) {
            boards.push_back(std::move(board));
        }
    }
    return boards;
}
