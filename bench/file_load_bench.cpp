// Loading a build file into the memories of an ATmega2560 as the program
// does it: an S-record file's lines read without their terminators, then
// readSrecFile; an ELF file's bytes read whole, then readAvrElf. Prints the
// outcome, the CPU time of one load and the peak memory of the process, so
// that it can be timed as a whole process beside srec_cat reading the same
// data (bench/file_load_compare.sh).
//
//   bench-file-load srec|elf FILE [REPEATS]
//
// REPEATS (default 1) loads the file that many times and reports the median
// CPU time of one load.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "memory/elf_file.h"
#include "memory/srec_file.h"

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The lines of a text file without "\n" or "\r\n".
bool readLines(const char* path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    }
    return true;
}

bool readBytes(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

constexpr lorvane::ChipMemories kAtmega2560 = {262144, 4096, 3, true};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "srec") != 0 && std::strcmp(argv[1], "elf") != 0)) {
        std::fprintf(stderr, "usage: %s srec|elf FILE [REPEATS]\n", argv[0]);
        return 2;
    }
    const bool elf = std::strcmp(argv[1], "elf") == 0;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;

    std::vector<double> times;
    lorvane::FileImagesRead out;
    for (int r = 0; r < repeats; ++r) {
        const double start = cpuMs();
        if (elf) {
            std::vector<uint8_t> bytes;
            if (!readBytes(argv[2], bytes)) {
                std::fprintf(stderr, "cannot read %s\n", argv[2]);
                return 1;
            }
            out = lorvane::readAvrElf(bytes, kAtmega2560);
        } else {
            std::vector<std::string> lines;
            if (!readLines(argv[2], lines)) {
                std::fprintf(stderr, "cannot read %s\n", argv[2]);
                return 1;
            }
            out = lorvane::readSrecFile(lines, kAtmega2560, false);
        }
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    if (!out.images) {
        std::printf("fault %d at line %zu: %s\n", static_cast<int>(out.fault.error), out.fault.line,
                    out.fault.detail.c_str());
        return 1;
    }
    std::printf("flash loaded length %d\n", out.images->flash.loadedLength);
    std::printf("cpu per load %.3f ms (median of %d), peak rss %ld KB\n", times[times.size() / 2],
                repeats, peakKb());
    return 0;
}
