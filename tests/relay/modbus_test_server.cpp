/*
 * Plays a Modbus device in a background thread: requests are received, recorded and answered from
 * a small table of coils. Tcp and Rtu set up the libmodbus context and its descriptors first and
 * call Start last, because the thread uses them at once. Serve then takes TCP clients in turn or
 * stays on the one RTU line, and ServeConnection handles the requests of either. FMutex guards the
 * coils and the recorded requests, which the test's thread uses too.
 */
#include "modbus_test_server.h"

#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Valid addresses are 0 to 7; libmodbus answers a request for coil 8 with an exception.
constexpr int kCoils = 8;
// How often the thread looks at the stop flag.
constexpr int kWakeMilliseconds = 50;

}  // namespace

std::unique_ptr<ModbusTestServer> ModbusTestServer::Tcp(const std::string& port) {
    std::unique_ptr<ModbusTestServer> server(new ModbusTestServer);
    server->FContext = modbus_new_tcp("127.0.0.1", std::stoi(port));
    server->FListen = server->FContext == nullptr ? -1 : modbus_tcp_listen(server->FContext, 1);
    if (server->FListen < 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1:" + port);
    }
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // For port 0 the system picks the port, so the real number has to be asked for after
    // listening.
    getsockname(server->FListen, reinterpret_cast<sockaddr*>(&address), &size);
    server->FPort = std::to_string(ntohs(address.sin_port));
    server->Start();
    return server;
}

std::unique_ptr<ModbusTestServer> ModbusTestServer::Rtu(int unit) {
    std::unique_ptr<ModbusTestServer> server(new ModbusTestServer);
    char name[64] = {};
    if (openpty(&server->FMaster, &server->FTerminal, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    server->FPath = name;
    // The device is never opened: the server reads and writes the terminal's master side.
    server->FContext = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_set_slave(server->FContext, unit);
    modbus_set_socket(server->FContext, server->FMaster);
    server->Start();
    return server;
}

void ModbusTestServer::Start() {
    FMapping = modbus_mapping_new(kCoils, 0, 0, 0);
    // 50 ms, given as 50000 microseconds. Without this limit modbus_receive could wait forever on
    // a quiet line and the destructor's join would hang.
    modbus_set_indication_timeout(FContext, 0, kWakeMilliseconds * 1000);
    FThread = std::thread([this] { Serve(); });
}

ModbusTestServer::~ModbusTestServer() {
    FStop = true;
    // The thread uses the context, the mapping and the descriptors until it ends, so nothing is
    // released before the join.
    FThread.join();
    if (FListen >= 0) {
        close(FListen);
    } else {
        modbus_set_socket(FContext, -1);  // the master is closed below, once
    }
    modbus_free(FContext);
    modbus_mapping_free(FMapping);
    if (FMaster >= 0) {
        close(FMaster);
        close(FTerminal);
    }
}

void ModbusTestServer::Serve() {
    if (FListen < 0) {
        ServeConnection();
        return;
    }
    // One client at a time, and the next one when it connects again.
    while (!FStop) {
        pollfd p{FListen, POLLIN, 0};
        // Waiting here with a limit, rather than in accept, lets the loop see FStop while no
        // client comes.
        if (poll(&p, 1, kWakeMilliseconds) != 1) {
            continue;
        }
        int listen = FListen;
        if (modbus_tcp_accept(FContext, &listen) < 0) {
            continue;
        }
        ServeConnection();
        close(modbus_get_socket(FContext));
        modbus_set_socket(FContext, -1);
    }
}

void ModbusTestServer::ServeConnection() {
    uint8_t request[MODBUS_MAX_ADU_LENGTH];
    while (!FStop) {
        const int length = modbus_receive(FContext, request);
        if (length == 0 || (length < 0 && errno == ETIMEDOUT)) {
            continue;  // another unit's, or nothing yet
        }
        if (length < 0) {
            if (FListen >= 0) {
                return;  // the client has gone
            }
            // An RTU line has no client to lose: what is left of a bad frame is dropped, so that
            // the next request starts afresh.
            modbus_flush(FContext);
            continue;
        }
        std::lock_guard<std::mutex> lock(FMutex);
        // Recorded before the reply, so a client that has its answer finds its request in the
        // list. A silent server records it too, but leaves the coil as it was, since modbus_reply
        // is what sets it.
        FRequests.emplace_back(request, request + length);
        if (!FSilent) {
            modbus_reply(FContext, request, length, FMapping);
        }
    }
}

std::vector<ModbusTestServer::Frame> ModbusTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FRequests;
}

void ModbusTestServer::Stall(bool stalled) {
    // Suspends output on the client's side of the pair, so what it writes no longer comes through
    // to the master.
    tcflow(FTerminal, stalled ? TCOOFF : TCOON);
}

bool ModbusTestServer::Coil(int address) const {
    std::lock_guard<std::mutex> lock(FMutex);
    // The address indexes the table directly and must be below kCoils.
    return FMapping->tab_bits[address] != 0;
}

void ModbusTestServer::SetCoil(int address, bool on) {
    std::lock_guard<std::mutex> lock(FMutex);
    // Changes the coil behind the client's back: no request is recorded.
    FMapping->tab_bits[address] = on ? 1 : 0;
}
