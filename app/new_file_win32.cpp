#include <windows.h>

#include <cwchar>
#include <stdexcept>
#include <string>

#include "new_file.h"
#include "utf16_text.h"

namespace {

std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code)
                           : Utf8Text(message.c_str(), static_cast<int>(message.size()));
}

}  // namespace

bool NameTaken(const char* name) {
    return ::GetFileAttributesW(Utf16Text(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TTemporaryFile::TTemporaryFile() {
    wchar_t name[MAX_PATH];
    // Makes the file, under a name no other file has.
    if (::GetTempFileNameW(L".", L"Baz", 0, name) == 0) {
        throw std::runtime_error("cannot make a temporary file: " +
                                 SystemMessage(::GetLastError()));
    }
    name_ = Utf8Text(name, static_cast<int>(::wcslen(name)));
}

TTemporaryFile::~TTemporaryFile() {
    ::DeleteFileW(Utf16Text(name_).c_str());
    ::DeleteFileW(Utf16Text(name_ + "-journal").c_str());
}

TPlacement PlaceWithoutOverwriting(const char* from, const char* to) {
    TPlacement placement;
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (::MoveFileExW(Utf16Text(from).c_str(), Utf16Text(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        placement.Placed = true;
        return placement;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        placement.NameTaken = true;
    } else {
        placement.Error = SystemMessage(code);
    }
    return placement;
}
