// The Win32 platform against the real system: only answers that Wine and Windows share.

#include "win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "lpt_constants.h"

namespace {

TEST(Win32Platform, VersionQueryHonoursTheSizeField) {
    Win32Platform platform;
    LptOsVersionInfo info;
    info.OSVersionInfoSize = kLptOsVersionInfoSize;
    ASSERT_TRUE(platform.GetVersionExA(info));
    EXPECT_EQ(info.PlatformId, kLptPlatformWin32NT);
    EXPECT_GE(info.MajorVersion, 5u);

    LptOsVersionInfo tooSmall;
    tooSmall.OSVersionInfoSize = 20;
    EXPECT_FALSE(platform.GetVersionExA(tooSmall));
}

TEST(Win32Platform, LastErrorIsTheThreads) {
    Win32Platform platform;
    platform.SetLastError(1234);
    EXPECT_EQ(::GetLastError(), 1234u);
    ::SetLastError(0);
    EXPECT_EQ(platform.GetLastError(), 0u);
}

TEST(Win32Platform, MissingDeviceAndBadHandleFailWithACode) {
    Win32Platform platform;
    platform.SetLastError(0);
    EXPECT_EQ(
        platform.CreateFileA("\\\\.\\NoSuchLptAgent", kLptGenericReadWrite, kLptFileShareReadWrite,
                             kLptOpenExisting, kLptFileAttributeNormal),
        kInvalidHandleValue);
    EXPECT_EQ(platform.GetLastError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));

    uint8_t pair[2] = {kLptPort378, 0};
    uint32_t returned = 0;
    platform.SetLastError(0);
    EXPECT_FALSE(platform.DeviceIoControl(kInvalidHandleValue, kLptReadControlCode, pair, 2, pair,
                                          2, &returned));
    EXPECT_NE(platform.GetLastError(), 0u);
}

TEST(Win32Platform, ServiceManagerThroughLookedUpEntries) {
    Win32Platform platform;
    const LptModule advapi = platform.LoadLibraryA(kLptServiceLibrary);
    ASSERT_NE(advapi, nullptr);
    const char* names[] = {"OpenSCManagerA", "CloseServiceHandle", "CreateServiceA",
                           "StartServiceA",  "OpenServiceA",       "DeleteService"};
    for (const char* name : names) {
        EXPECT_NE(platform.GetProcAddress(advapi, name), nullptr) << name;
    }
    EXPECT_EQ(platform.GetProcAddress(advapi, "NoSuchEntry"), nullptr);

    const LptProc openManager = platform.GetProcAddress(advapi, "OpenSCManagerA");
    const LptProc openService = platform.GetProcAddress(advapi, "OpenServiceA");
    const LptProc close = platform.GetProcAddress(advapi, "CloseServiceHandle");
    const LptScHandle manager =
        platform.OpenSCManagerA(openManager, nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr) << ::GetLastError();
    EXPECT_EQ(platform.OpenServiceA(openService, manager, "no-such-service-here", 0xF01FF),
              nullptr);
    EXPECT_EQ(platform.GetLastError(), static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_TRUE(platform.CloseServiceHandle(close, manager));
    EXPECT_TRUE(platform.FreeLibrary(advapi));
}

TEST(Win32Platform, ModuleFileNameIsThisProgramsFile) {
    Win32Platform platform;
    const std::string path = platform.ModuleFileName();
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str() + path.size() - 4, 4,
                             ".exe", 4),
              CSTR_EQUAL)
        << path;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(Win32Platform, DefaultPlatformIsWin32) {
    EXPECT_NE(dynamic_cast<Win32Platform*>(&DefaultLptPlatform()), nullptr);
}

}  // namespace
