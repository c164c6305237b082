// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/utf16_text_win.h"

namespace lorvane {

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(detail::Utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace lorvane
