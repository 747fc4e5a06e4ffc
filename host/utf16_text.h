#pragma once

#include <string>

// UTF-8, the program's own text, to and from the UTF-16 of the Windows calls.
std::wstring Utf16Text(const std::string& text);
std::string Utf8Text(const wchar_t* text, int length);
