// Runs commands under the virtual-usbasp runner and reads the state files it
// leaves, for the end-to-end tests with avrdude.
#pragma once

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/chip.h"
#include "emulator/state_file.h"

namespace lorvane::emu::test {

struct RunResult {
    int code = -1;
    std::string output;  // stdout and stderr
    double seconds = 0;
};

inline RunResult runShell(const std::string& cmd) {
    RunResult r;
    auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

// A scratch directory removed at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/lorvane-emu-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::vector<uint8_t> readBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The contents of an Intel HEX file as srec_cat sees them, 0xFF in the holes.
inline std::vector<uint8_t> hexImage(const std::string& hex, size_t size, const ScratchDir& dir) {
    std::string bin = dir.file("image.bin");
    std::string cmd = "srec_cat " + hex + " -intel -fill 0xFF 0 " + std::to_string(size) + " -o " +
                      bin + " -binary";
    if (runShell(cmd).code != 0) return {};
    return readBinary(bin);
}

inline bool loadChip(const std::string& path, const ChipSpec& spec, ChipState& state) {
    state = freshState(spec);
    std::string name, err;
    return loadState(path, name, state, err) && name == spec.name;
}

}  // namespace lorvane::emu::test
