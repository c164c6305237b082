// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 <-> UTF-16 for the Windows files of the program: the rest of it
// keeps its file names and texts in UTF-8, Windows takes them in UTF-16.
// The conversions are inline so that the core's Windows files use them
// without linking the platform library.
#pragma once

#include <windows.h>

#include <string>

namespace lorvane::detail {

inline std::string Utf8FromWide(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

inline std::wstring WideFromUtf8(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The value of the environment variable `name`, UTF-8; empty when unset.
std::string Environment(const wchar_t* name);

// The folder of the running program (GetModuleFileNameW), UTF-8, with
// backslashes; empty when Windows cannot name it.
std::string ProgramFolder();

}  // namespace lorvane::detail
