// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

// Set by the build from the project's version.
#ifndef LORVANE_VERSION
#define LORVANE_VERSION "unknown"
#endif

namespace lorvane {

namespace {

CommandLine Misuse(const std::string& error) {
    CommandLine line;
    line.action = CommandLine::Action::kMisuse;
    line.error = error;
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& workingDir) {
    CommandLine line;
    std::vector<std::string> files;
    bool options = true;
    bool programmerNext = false;
    for (const std::string& arg : args) {
        if (programmerNext) {
            programmerNext = false;
            if (arg.empty()) return Misuse("--programmer needs a serial number or a port path");
            line.programmer = arg;
        } else if (options && arg == "--programmer") {
            programmerNext = true;
        } else if (options && arg.rfind("--programmer=", 0) == 0) {
            line.programmer = arg.substr(13);
            if (line.programmer.empty())
                return Misuse("--programmer needs a serial number or a port path");
        } else if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Action::kHelp;
            return line;
        } else if (options && arg == "--version") {
            line.action = CommandLine::Action::kVersion;
            return line;
        } else if (options && !arg.empty() && arg[0] == '-') {
            return Misuse("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (programmerNext) return Misuse("--programmer needs a serial number or a port path");
    if (files.size() > 1) return Misuse("one file at most");
    if (files.size() == 1) {
        if (files[0].empty()) return Misuse("empty file name");
        // Without a working folder a relative name would be taken from the
        // root: a file other than the one meant.
        if (workingDir.empty() && !isAbsoluteFilePath(files[0]))
            return Misuse("'" + files[0] +
                          "' is relative and the working folder cannot be named (was it "
                          "removed?): give the file's full path");
        line.file = absoluteFilePath(workingDir, files[0]);
    }
    return line;
}

std::string programVersion() {
    return LORVANE_VERSION;
}

std::string versionText() {
    return "lorvane " + programVersion() + "\n";
}

std::string usageText() {
    return "Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE]\n"
           "Programs AVR and AT89S5x chips through a USBasp.\n"
           "FILE is loaded at start: .hex, .bin, .elf or an S-record file (.srec,\n"
           ".s19, .s28, .s37, .mot) into flash (an ELF or S-record file also into\n"
           "EEPROM and the fuse editor), .eep into EEPROM.\n"
           "\n"
           "\n"
           "      --programmer SERIAL|BUS-PORT\n"
           "                 work with this USBasp only: its USB serial number, or\n"
           "                 its bus and port path as the About page lists it (1-1.4)\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

}  // namespace lorvane
