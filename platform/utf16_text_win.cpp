// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/utf16_text_win.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace lorvane::detail {

std::string Environment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? Utf8FromWide(value) : std::string();
}

std::string ProgramFolder() {
    // Long paths need more than MAX_PATH: grow until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return Utf8FromWide(std::filesystem::path(buffer).parent_path().wstring());
}

}  // namespace lorvane::detail
