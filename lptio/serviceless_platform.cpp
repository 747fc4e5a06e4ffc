#include "serviceless_platform.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "lpt_constants.h"

LptModule ServicelessPlatform::LoadLibraryA(const char* /*fileName*/) {
    SetLastError(ENOENT);
    return nullptr;
}

LptProc ServicelessPlatform::GetProcAddress(LptModule /*module*/, const char* /*procName*/) {
    SetLastError(ENOSYS);
    return nullptr;
}

bool ServicelessPlatform::FreeLibrary(LptModule /*module*/) {
    SetLastError(ENOSYS);
    return false;
}

LptScHandle ServicelessPlatform::OpenSCManagerA(LptProc /*entry*/, const char* /*machineName*/,
                                                const char* /*databaseName*/,
                                                uint32_t /*desiredAccess*/) {
    SetLastError(ENOSYS);
    return nullptr;
}

LptScHandle ServicelessPlatform::CreateServiceA(
    LptProc /*entry*/, LptScHandle /*manager*/, const char* /*serviceName*/,
    const char* /*displayName*/, uint32_t /*desiredAccess*/, uint32_t /*serviceType*/,
    uint32_t /*startType*/, uint32_t /*errorControl*/, const char* /*binaryPathName*/,
    const char* /*loadOrderGroup*/, uint32_t* /*tagId*/, const char* /*dependencies*/,
    const char* /*serviceStartName*/, const char* /*password*/) {
    SetLastError(ENOSYS);
    return nullptr;
}

LptScHandle ServicelessPlatform::OpenServiceA(LptProc /*entry*/, LptScHandle /*manager*/,
                                              const char* /*serviceName*/,
                                              uint32_t /*desiredAccess*/) {
    SetLastError(ENOSYS);
    return nullptr;
}

bool ServicelessPlatform::StartServiceA(LptProc /*entry*/, LptScHandle /*service*/,
                                        uint32_t /*argCount*/, const char** /*argVector*/) {
    SetLastError(ENOSYS);
    return false;
}

bool ServicelessPlatform::DeleteService(LptProc /*entry*/, LptScHandle /*service*/) {
    SetLastError(ENOSYS);
    return false;
}

bool ServicelessPlatform::CloseServiceHandle(LptProc /*entry*/, LptScHandle /*handle*/) {
    SetLastError(ENOSYS);
    return false;
}

bool ServicelessPlatform::TransferPairs(uint32_t controlCode, const void* inBuffer, uint32_t inSize,
                                        void* outBuffer, uint32_t outSize, uint32_t* bytesReturned,
                                        const RegisterAccess& access) {
    const bool write = controlCode == kLptWriteControlCode;
    if ((!write && controlCode != kLptReadControlCode) || inBuffer == nullptr || inSize % 2 != 0 ||
        (!write && (outBuffer == nullptr || outSize < inSize))) {
        SetLastError(EINVAL);
        return false;
    }
    const auto* in = static_cast<const uint8_t*>(inBuffer);
    std::vector<uint8_t> pairs(in, in + inSize);
    int failure = 0;
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const int error = access(pairs[i], pairs[i + 1], write);
        if (error != 0 && failure == 0) {
            failure = error;
        }
    }
    if (!write) {
        std::copy(pairs.begin(), pairs.end(), static_cast<uint8_t*>(outBuffer));
    }
    if (bytesReturned != nullptr) {
        *bytesReturned = write ? 0 : inSize;
    }
    if (failure != 0) {
        SetLastError(static_cast<uint32_t>(failure));
        return false;
    }
    return true;
}

bool ServicelessPlatform::AnswerVersion(LptOsVersionInfo& info,
                                        const std::function<bool()>& directAccess) {
    if (info.OSVersionInfoSize != kLptOsVersionInfoSize) {
        SetLastError(EINVAL);
        return false;
    }
    const bool nineX = directAccess();
    info.PlatformId = nineX ? kLptPlatformWin32Windows : kLptPlatformWin32NT;
    info.MajorVersion = nineX ? 4 : 5;
    info.MinorVersion = nineX ? 10 : 1;
    info.BuildNumber = 0;
    info.CSDVersion[0] = '\0';
    return true;
}
