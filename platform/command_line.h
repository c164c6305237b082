// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version, answered before any
// window exists, and at most one image file or one production job to open
// at start.
#pragma once

#include <string>
#include <vector>

namespace lorvane {

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kMisuse };
    Action action = Action::kRun;
    // kRun: the file to load at start, absolute; empty when none was given.
    std::string file;
    // kRun: --programmer's USB serial number or port path ("1-1.4"); empty:
    // the first programmer found.
    std::string programmer;
    // kRun: --job's production job file, absolute; empty when none was given.
    // A job brings its own images, so it never comes with `file`.
    std::string job;
    // kRun: --start: the production loop starts once the job has opened.
    bool start = false;
    // kMisuse: one line saying what was wrong.
    std::string error;
};

// `args` without the program name. Options are taken in order, so the first
// of --help, --version or a wrong one decides; "--" ends the options. A
// relative file is taken from `workingDir`, and is refused when that is empty
// (the folder was removed); so is a relative job file. --start needs --job.
// File names are bytes as the system gives them.
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& workingDir);

// The version number, e.g. "0.1.0".
std::string programVersion();
// "lorvane VERSION" and a newline.
std::string versionText();
// The short usage --help prints, and a misuse after its error line.
std::string usageText();

// `dir` and `file` joined, "." components and repeated slashes dropped; ".."
// is kept, since it may climb out of a link. An absolute `file` stands alone.
std::string absoluteFilePath(const std::string& workingDir, const std::string& file);
// Whether `file` names a file without a working folder.
bool isAbsoluteFilePath(const std::string& file);

}  // namespace lorvane
