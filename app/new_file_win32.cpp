#include <windows.h>

#include <stdexcept>
#include <string>

#include "new_file.h"

namespace {

std::wstring Wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    out.resize(out.size() - 1);
    return out;
}

std::string Utf8(const std::wstring& text) {
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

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
    return message.empty() ? "error " + std::to_string(code) : Utf8(message);
}

}  // namespace

bool NameTaken(const char* name) {
    return ::GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TTemporaryFile::TTemporaryFile() {
    wchar_t name[MAX_PATH];
    // Makes the file, under a name no other file has.
    if (::GetTempFileNameW(L".", L"Baz", 0, name) == 0) {
        throw std::runtime_error("cannot make a temporary file: " +
                                 SystemMessage(::GetLastError()));
    }
    name_ = Utf8(name);
}

TTemporaryFile::~TTemporaryFile() {
    ::DeleteFileW(Wide(name_).c_str());
    ::DeleteFileW(Wide(name_ + "-journal").c_str());
}

TPlacement PlaceWithoutOverwriting(const char* from, const char* to) {
    TPlacement placement;
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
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
