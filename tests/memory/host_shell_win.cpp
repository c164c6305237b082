// The Windows build's tests run under Wine, and the oracle (srec_cat) is a
// program of the build machine. Wine starts a Linux program like a Windows
// one but hands back no process to wait for, so the command runs from a
// script that leaves its exit status in a file, and the caller waits for
// that file. TEST_TMPDIR names a folder of the build machine ("/tmp/..."),
// which both sides reach by the same name: Wine resolves a rooted name on
// the working directory's drive, Z:, the build machine's root.
#include "host_shell.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <string>

namespace hextest {

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string hostTempDir() {
    std::string dir = testing::TempDir();
    for (char& c : dir) {
        if (c == '\\') c = '/';
    }
    return dir;
}

int hostShell(const std::string& command) {
    static int counter = 0;
    const std::string stem = hostTempDir() + "host_shell_" + std::to_string(GetCurrentProcessId()) +
                             "_" + std::to_string(counter++);
    const std::string script = stem + ".sh", status = stem + ".status";
    {
        std::ofstream out(script, std::ios::binary);
        out << "(\n"
            << command << "\n)\necho $? > '" << status << ".part'\nmv '" << status << ".part' '"
            << status << "'\n";
        if (!out) return -1;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = "/bin/sh " + script;
    if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    // Wine's handles of a Linux process are not waitable: the status file
    // says when the command is done. Bounded, so a hung command fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Exists(status)) {
        if (std::chrono::steady_clock::now() > limit) return -1;
        Sleep(1);
    }
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    int code = -1;
    std::ifstream(status) >> code;
    DeleteFileA(status.c_str());
    DeleteFileA(script.c_str());
    return code;
}

}  // namespace hextest
