// Modbus boards through libmodbus's Windows code: its socket and serial calls leave errno
// alone when they fail, and a failed switch must still read as failed.

#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <winsock2.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "modbus_relay_board.h"

namespace {

// A Modbus TCP board of eight coils on 127.0.0.1, served by libmodbus on a thread of its own,
// one client at a time. Gone, port closed and client cut off, when destroyed.
class TcpBoard {
  public:
    explicit TcpBoard(int port = 0) {
        FContext = modbus_new_tcp("127.0.0.1", port);
        FMapping = modbus_mapping_new(8, 0, 0, 0);
        FListen = modbus_tcp_listen(FContext, 1);
        if (FListen < 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        sockaddr_in address{};
        int size = sizeof address;
        getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &size);
        FPort = ntohs(address.sin_port);
        modbus_set_indication_timeout(FContext, 0, 50 * 1000);
        FThread = std::thread([this] { Serve(); });
    }
    ~TcpBoard() {
        FStop = true;
        FThread.join();
        closesocket(FListen);
        modbus_free(FContext);
        modbus_mapping_free(FMapping);
    }
    TcpBoard(const TcpBoard&) = delete;
    TcpBoard& operator=(const TcpBoard&) = delete;

    int Port() const { return FPort; }
    // Read or set only while no client is served, or between its requests.
    bool Coil(int address) const { return FMapping->tab_bits[address] != 0; }
    void SetCoil(int address, bool on) { FMapping->tab_bits[address] = on ? 1 : 0; }

  private:
    void Serve() {
        while (!FStop) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(static_cast<SOCKET>(FListen), &ready);
            timeval wait{0, 50 * 1000};
            int listen = FListen;
            if (select(0, &ready, nullptr, nullptr, &wait) != 1 ||
                modbus_tcp_accept(FContext, &listen) < 0) {
                continue;
            }
            uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
            while (!FStop) {
                const int length = modbus_receive(FContext, request);
                if (length > 0) {
                    modbus_reply(FContext, request, length, FMapping);
                } else if (length < 0 && errno != ETIMEDOUT) {
                    break;  // the client has gone
                }
            }
            closesocket(modbus_get_socket(FContext));
            modbus_set_socket(FContext, -1);
        }
    }

    modbus_t* FContext = nullptr;
    modbus_mapping_t* FMapping = nullptr;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

ModbusTarget TcpTarget(int port) {
    ModbusTarget target;
    target.Tcp = true;
    target.Device = "127.0.0.1";
    target.Port = std::to_string(port);
    return target;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    return TcpBoard().Port();
}

}  // namespace

TEST(WindowsModbusBoard, ABoardGoneMidRingFailsTheOffAndGetsItWhenBack) {
    auto server = std::make_unique<TcpBoard>();
    const int port = server->Port();
    std::string problem;
    auto board = ModbusRelayBoard::Open(TcpTarget(port), 1, problem);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(board->SetBell(true), 0);
    EXPECT_TRUE(server->Coil(0));

    server.reset();
    EXPECT_NE(board->SetBell(false), 0);
    bool on = false;
    EXPECT_NE(board->ReadBell(on), 0);

    // Back, its relay still on: the repeated off reaches it.
    server = std::make_unique<TcpBoard>(port);
    server->SetCoil(0, true);
    EXPECT_EQ(board->SetBell(false), 0);
    EXPECT_FALSE(server->Coil(0));
    ASSERT_EQ(board->ReadBell(on), 0);
    EXPECT_FALSE(on);
}

TEST(WindowsModbusBoard, ABoardThatIsNotThereIsKeptNamedAndEverySwitchFails) {
    ModbusTarget absentPort;
    absentPort.Device = "COM42";
    for (const ModbusTarget& target : {TcpTarget(ClosedPort()), absentPort}) {
        SCOPED_TRACE(target.Device);
        std::string problem;
        auto board = ModbusRelayBoard::Open(target, 1, problem);
        ASSERT_NE(board, nullptr);
        EXPECT_NE(problem.find("does not answer yet"), std::string::npos) << problem;
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_NE(board->SetBell(true), 0);
            bool on = false;
            EXPECT_NE(board->ReadBell(on), 0);
        }
    }
}
