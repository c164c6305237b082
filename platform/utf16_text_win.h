// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 <-> UTF-16 for the Windows files of the platform layer: the rest of
// the program keeps its file names and texts in UTF-8, Windows takes them
// in UTF-16.
#pragma once

#include <string>

namespace lorvane::detail {

std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);

// The folder of the running program (GetModuleFileNameW), UTF-8, with
// backslashes; empty when Windows cannot name it.
std::string ProgramFolder();

}  // namespace lorvane::detail
