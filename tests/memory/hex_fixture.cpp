#include "hex_fixture.h"

#include "host_shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace hextest {

namespace {

std::vector<std::string>& scratchDirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

// Removes the scratch folders when the run ends, unless a test failed.
class ScratchCleanup : public testing::Environment {
public:
    void TearDown() override {
        if (testing::UnitTest::GetInstance()->failed_test_count() > 0) return;
        for (const std::string& dir : scratchDirs()) sh("rm -rf '" + dir + "'");
    }
};

testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::string scratchDir() {
    static int counter = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : stem) {
        if (c == '/') c = '_';
    }
    // The process id keeps two runs of the same case at once apart.
    std::string dir = hostTempDir() + "lorvane_hex_" + stem + "_" + std::to_string(getpid()) + "_" +
                      std::to_string(counter++);
    sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    scratchDirs().push_back(dir);
    return dir + "/";
}

bool sh(const std::string& command) {
    const int status = hostShell(command);
    if (status != 0) {
        ADD_FAILURE() << "command failed (" << status << "): " << command;
        return false;
    }
    return true;
}

std::string srecCat() {
    return std::string("'") + LORVANE_SREC_CAT + "'";
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> readRawLines(const std::string& path) {
    std::vector<uint8_t> bytes = readBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines = readRawLines(path);
    for (std::string& l : lines) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
    }
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
}

std::vector<uint8_t> pattern(std::size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() >> 13);
    return bytes;
}

namespace {

// A scratch file for srec_cat's output, never beside the file it reads
// (which may belong to a package).
std::string oracleOutput() {
    static int counter = 0;
    return hostTempDir() + "lorvane_hex_oracle_" + std::to_string(getpid()) + "_" +
           std::to_string(counter++) + ".bin";
}

}  // namespace

std::vector<uint8_t> oracleImage(const std::string& hexPath, std::size_t size) {
    if (size == 0) return {};
    const std::string bin = oracleOutput();
    const std::string end = std::to_string(size);
    sh(srecCat() + " -multiple '" + hexPath + "' -intel -crop 0 " + end + " -fill 0xFF 0 " + end +
       " -o '" + bin + "' -binary 2>/dev/null");
    std::vector<uint8_t> image = readBytes(bin);
    std::remove(bin.c_str());
    EXPECT_EQ(image.size(), size) << hexPath;
    return image;
}

std::size_t oracleDataEnd(const std::string& hexPath, std::size_t size) {
    if (size == 0) return 0;
    const std::string bin = oracleOutput();
    sh(srecCat() + " -multiple '" + hexPath + "' -intel -crop 0 " + std::to_string(size) + " -o '" +
       bin + "' -binary 2>/dev/null");
    const std::size_t end = readBytes(bin).size();
    std::remove(bin.c_str());
    return end;
}

std::string intelRecord(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                  type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string line = ":";
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line;
}

Decoded decode(const std::vector<std::string>& lines, std::size_t size) {
    Decoded d;
    d.image.assign(size, 0xFF);
    d.outcome = lorvane::decodeIntelHex(lines, d.image);
    EXPECT_EQ(d.image.size(), size) << "the decoder changed the image size";
    return d;
}

long firstMismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace hextest
