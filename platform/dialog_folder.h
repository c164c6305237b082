// SPDX-License-Identifier: GPL-3.0-or-later
// Where a memory's file dialogs open: beside the file last used for that
// memory, or in the user's home folder.
#pragma once

#include <string>

namespace lorvane {

// The folder of `lastFile` (the file last loaded or saved for a memory; a
// relative one is taken from the working directory) while that folder
// exists; otherwise `home` (HOME) when it names a folder, then `accountHome`
// (the home of the user's account) when that does, and "/" when neither.
// Empty `lastFile`: none used yet.
std::string dialogFolder(const std::string& lastFile, const char* home,
                         const std::string& accountHome);

// dialogFolder with this process's HOME and the home folder of its user in
// the password database.
std::string dialogFolderOfProcess(const std::string& lastFile);

}  // namespace lorvane
