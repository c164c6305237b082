// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/working_dir.h"

#include <windows.h>

#include "platform/utf16_text_win.h"

namespace lorvane {

std::string WorkingDirectory() {
    // The first call asks for the length, which includes the terminator.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::string();
    std::wstring buffer(needed, L'\0');
    const DWORD n = GetCurrentDirectoryW(needed, buffer.data());
    if (n == 0 || n >= needed) return std::string();
    buffer.resize(n);
    return detail::Utf8FromWide(buffer);
}

}  // namespace lorvane
