#include "lpt_port_connection.h"

#include "lpt_constants.h"

namespace {

// The folder of a program file, with its trailing separator; empty when it has none.
std::string FolderOf(const std::string& fileName) {
    const auto end = fileName.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : fileName.substr(0, end + 1);
}

}  // namespace

TLptPortConnection::TLptPortConnection(LptPlatform& platform) : Platform(platform) {
    FDeviceHandle = kInvalidHandleValue;
    FServiceStarted = false;
    FAdvApiModule = nullptr;

    LptOsVersionInfo version;
    version.OSVersionInfoSize = kLptOsVersionInfoSize;
    Platform.GetVersionExA(version);
    FIsNT = version.PlatformId == kLptPlatformWin32NT;

    FDeviceHandle = OpenDevice();
    if (FDeviceHandle == kInvalidHandleValue && FIsNT) {
        FAdvApiModule = Platform.LoadLibraryA(kLptServiceLibrary);
        if (FAdvApiModule != nullptr) {
            RegisterAndStartDriver();
        }
        // Straight after the start request: the driver either answers now or the
        // connection is not ready, and the owner reads this open's error code.
        FDeviceHandle = OpenDevice();
    }

    if (IsReady()) {
        for (int i = 0; i < 3; ++i) {
            FPortPresent[i] = DetectPort(kLptPorts[i].Code);
        }
    }
}

TLptPortConnection::~TLptPortConnection() {
    if (FDeviceHandle != kInvalidHandleValue) {
        Platform.CloseHandle(FDeviceHandle);
    }
    if (FServiceStarted && FIsNT && FAdvApiModule != nullptr) {
        RemoveDriverService();
        Platform.FreeLibrary(FAdvApiModule);
    }
}

LptHandle TLptPortConnection::OpenDevice() {
    Platform.SetLastError(0);
    return Platform.CreateFileA(kLptDevicePath, kLptGenericReadWrite, kLptFileShareReadWrite,
                                kLptOpenExisting, kLptFileAttributeNormal);
}

void TLptPortConnection::RegisterAndStartDriver() {
    FOpenSCManagerA = Platform.GetProcAddress(FAdvApiModule, "OpenSCManagerA");
    FCloseServiceHandle = Platform.GetProcAddress(FAdvApiModule, "CloseServiceHandle");
    FCreateServiceA = Platform.GetProcAddress(FAdvApiModule, "CreateServiceA");
    FStartServiceA = Platform.GetProcAddress(FAdvApiModule, "StartServiceA");
    FOpenServiceA = Platform.GetProcAddress(FAdvApiModule, "OpenServiceA");
    FDeleteService = Platform.GetProcAddress(FAdvApiModule, "DeleteService");

    const LptScHandle manager = OpenServiceManager();
    if (manager == nullptr) {
        return;
    }

    FDriverPath = FolderOf(Platform.ModuleFileName()) + kLptDriverFileName;
    // A library without one of the entry points counts as a refusal of that call rather
    // than a call through a null address.
    LptScHandle service = nullptr;
    if (FCreateServiceA != nullptr) {
        service = Platform.CreateServiceA(
            FCreateServiceA, manager, kLptServiceName, kLptServiceDisplayName, kLptServiceAllAccess,
            kLptServiceKernelDriver, kLptServiceDemandStart, kLptServiceErrorNormal,
            FDriverPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (service == nullptr && FOpenServiceA != nullptr) {
        // Most often it is registered already, from an earlier run.
        service =
            Platform.OpenServiceA(FOpenServiceA, manager, kLptServiceName, kLptServiceAllAccess);
    }
    if (service != nullptr) {
        FServiceArgVector = nullptr;
        if (FStartServiceA != nullptr) {
            Platform.StartServiceA(FStartServiceA, service, 0, &FServiceArgVector);
        }
        // Whatever the start said: the second open decides, and the service is ours to
        // remove either way.
        FServiceStarted = true;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

LptScHandle TLptPortConnection::OpenServiceManager() {
    if (FOpenSCManagerA == nullptr) {
        return nullptr;
    }
    return Platform.OpenSCManagerA(FOpenSCManagerA, nullptr, nullptr, kLptScManagerAllAccess);
}

void TLptPortConnection::CloseServiceHandle(LptScHandle handle) {
    if (FCloseServiceHandle != nullptr) {
        Platform.CloseServiceHandle(FCloseServiceHandle, handle);
    }
}

void TLptPortConnection::RemoveDriverService() {
    const LptScHandle manager = OpenServiceManager();
    if (manager == nullptr) {
        return;
    }
    if (FOpenServiceA != nullptr) {
        const LptScHandle service =
            Platform.OpenServiceA(FOpenServiceA, manager, kLptServiceName, kLptServiceAllAccess);
        if (service != nullptr) {
            // Not stopped first; the device handle is already closed.
            if (FDeleteService != nullptr) {
                Platform.DeleteService(FDeleteService, service);
            }
            CloseServiceHandle(service);
        }
    }
    CloseServiceHandle(manager);
}

bool TLptPortConnection::IsReady() const {
    return !(FDeviceHandle == kInvalidHandleValue && FIsNT);
}

bool TLptPortConnection::ReadPorts(uint8_t* buffer, uint32_t count) {
    return Transfer(buffer, count, false);
}

bool TLptPortConnection::WritePorts(uint8_t* buffer, uint32_t count) {
    return Transfer(buffer, count, true);
}

bool TLptPortConnection::Transfer(uint8_t* buffer, uint32_t count, bool write) {
    if (!IsReady()) {
        return false;
    }
    if (FDeviceHandle != kInvalidHandleValue) {
        const uint32_t size = 2 * count;
        uint32_t bytesReturned = 0;
        // Nothing may run between the call and the error query: the code is the thread's.
        Platform.SetLastError(0);
        Platform.DeviceIoControl(FDeviceHandle, write ? kLptWriteControlCode : kLptReadControlCode,
                                 buffer, size, buffer, size, &bytesReturned);
        return Platform.GetLastError() == 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* pair = buffer + 2 * static_cast<size_t>(i);
        const uint16_t address = LptIoAddress(pair[0]);
        if (write) {
            PortOut(address, pair[1]);
        } else {
            pair[1] = PortIn(address);
        }
    }
    return true;
}

uint8_t TLptPortConnection::ReadPort(uint8_t code, uint8_t reg) {
    uint8_t pair[2] = {static_cast<uint8_t>(code | reg), 0};
    ReadPorts(pair, 1);
    return pair[1];
}

bool TLptPortConnection::WritePort(uint8_t code, uint8_t reg, uint8_t value) {
    uint8_t pair[2] = {static_cast<uint8_t>(code | reg), value};
    return WritePorts(pair, 1);
}

bool TLptPortConnection::DetectPort(uint8_t code) {
    const uint8_t saved = ReadPort(code, kLptDataRegister);
    // Every pattern is written even after a mismatch; only the read-backs stop.
    bool matched = true;
    for (const uint8_t pattern : {uint8_t{0x00}, uint8_t{0x55}, uint8_t{0xAA}}) {
        WritePort(code, kLptDataRegister, pattern);
        if (matched) {
            matched = ReadPort(code, kLptDataRegister) == pattern;
        }
    }
    WritePort(code, kLptDataRegister, saved);
    if (matched) {
        return true;
    }
    const uint8_t control = ReadPort(code, kLptControlRegister);
    if (control != 0x00 && control != 0xFF) {
        return true;
    }
    const uint8_t status = ReadPort(code, kLptStatusRegister);
    return status != 0x00 && status != 0xFF;
}

void TLptPortConnection::PortOut(uint16_t address, uint8_t value) {
    Platform.PortOut(address, value);
}

uint8_t TLptPortConnection::PortIn(uint16_t address) {
    return Platform.PortIn(address);
}
