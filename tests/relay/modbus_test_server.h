#pragma once

#include <modbus/modbus.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A Modbus relay board with eight coils in a thread, served by libmodbus's own server side:
// over TCP on 127.0.0.1, or over RTU on the far side of a pseudo-terminal.
class ModbusTestServer {
  public:
    using Frame = std::vector<uint8_t>;

    // Listening on 127.0.0.1 at port, or at an ephemeral one for "0".
    static std::unique_ptr<ModbusTestServer> Tcp(const std::string& port = "0");
    // Answering address unit; the client opens Path().
    static std::unique_ptr<ModbusTestServer> Rtu(int unit);
    ~ModbusTestServer();
    ModbusTestServer(const ModbusTestServer&) = delete;
    ModbusTestServer& operator=(const ModbusTestServer&) = delete;

    const std::string& Port() const { return FPort; }
    const std::string& Path() const { return FPath; }

    // Every request received so far, as it came: the TCP header or the RTU CRC included.
    std::vector<Frame> Requests() const;
    bool Coil(int address) const;
    void SetCoil(int address, bool on);
    // A board that takes requests and answers none.
    void SetSilent(bool silent) { FSilent = silent; }
    // RTU: the line stops taking bytes, or moves again.
    void Stall(bool stalled);

  private:
    ModbusTestServer() = default;
    void Serve();
    void ServeConnection();
    void Start();

    modbus_t* FContext = nullptr;
    modbus_mapping_t* FMapping = nullptr;
    int FListen = -1;    // TCP
    int FMaster = -1;    // RTU
    int FTerminal = -1;  // RTU: kept open so that the line lives while the client reopens it
    std::string FPort;
    std::string FPath;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FSilent{false};
    mutable std::mutex FMutex;
    std::vector<Frame> FRequests;
    std::thread FThread;
};
