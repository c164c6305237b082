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

const char kProgrammerNeedsValue[] = "--programmer needs a serial number or a port path";
const char kJobNeedsValue[] = "--job needs a job file";

// `name` from the working folder; empty with `error` set when it cannot be
// named from there.
std::string FromWorkingDir(const std::string& workingDir, const std::string& name,
                           std::string& error) {
    // Without a working folder a relative name would be taken from the
    // root: a file other than the one meant.
    if (workingDir.empty() && !isAbsoluteFilePath(name)) {
        error = "'" + name +
                "' is relative and the working folder cannot be named (was it "
                "removed?): give the file's full path";
        return std::string();
    }
    return absoluteFilePath(workingDir, name);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& workingDir) {
    CommandLine line;
    std::vector<std::string> files;
    std::vector<std::string> jobs;
    bool options = true;
    bool programmerNext = false;
    bool jobNext = false;
    for (const std::string& arg : args) {
        if (programmerNext) {
            programmerNext = false;
            if (arg.empty()) return Misuse(kProgrammerNeedsValue);
            line.programmer = arg;
        } else if (jobNext) {
            // The value is the job's name even when it starts with a dash.
            jobNext = false;
            if (arg.empty()) return Misuse(kJobNeedsValue);
            jobs.push_back(arg);
        } else if (options && arg == "--programmer") {
            programmerNext = true;
        } else if (options && arg.rfind("--programmer=", 0) == 0) {
            line.programmer = arg.substr(13);
            if (line.programmer.empty()) return Misuse(kProgrammerNeedsValue);
        } else if (options && arg == "--job") {
            jobNext = true;
        } else if (options && arg.rfind("--job=", 0) == 0) {
            if (arg.size() == 6) return Misuse(kJobNeedsValue);
            jobs.push_back(arg.substr(6));
        } else if (options && arg == "--start") {
            line.start = true;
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
    if (programmerNext) return Misuse(kProgrammerNeedsValue);
    if (jobNext) return Misuse(kJobNeedsValue);
    if (files.size() > 1) return Misuse("one file at most");
    if (jobs.size() > 1) return Misuse("one job at most");
    // The job names its own flash and EEPROM files; a file besides it would
    // be replaced at once, or the job refused for a window it did not make.
    if (!jobs.empty() && !files.empty())
        return Misuse("--job brings its own files: give FILE or --job, not both");
    if (line.start && jobs.empty()) return Misuse("--start needs --job FILE");
    std::string error;
    if (files.size() == 1) {
        if (files[0].empty()) return Misuse("empty file name");
        line.file = FromWorkingDir(workingDir, files[0], error);
        if (line.file.empty()) return Misuse(error);
    }
    if (jobs.size() == 1) {
        line.job = FromWorkingDir(workingDir, jobs[0], error);
        if (line.job.empty()) return Misuse(error);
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
    return "Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE | --job FILE [--start]]\n"
           "Programs AVR and AT89S5x chips through a USBasp.\n"
           "FILE is loaded at start: .hex, .bin, .elf or an S-record file (.srec,\n"
           ".s19, .s28, .s37, .mot) into flash (an ELF or S-record file also into\n"
           "EEPROM and the fuse editor), .eep into EEPROM.\n"
           "\n"
           "\n"
           "      --programmer SERIAL|BUS-PORT\n"
           "                 work with this USBasp only: its USB serial number, or\n"
           "                 its bus and port path as the About page lists it (1-1.4)\n"
           "      --job FILE open this production job and show its page\n"
           "      --start    with --job: start the production loop once the job is open\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

}  // namespace lorvane
