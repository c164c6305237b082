// Loading a HEX file into a flash image as the program does it: the file's
// lines read without their terminators, then decodeIntelHex into an image
// filled with 0xFF. Prints the outcome, the CPU time of the load and the
// peak memory of the process, so that it can be timed as a whole process
// beside srec_cat reading the same file (bench/hex_load_compare.sh).
//
//   bench-hex-load FILE [IMAGE_SIZE] [REPEATS]
//
// IMAGE_SIZE defaults to 262144 (ATmega2560); REPEATS (default 1) loads the
// file that many times and reports the median CPU time of one load.
#include "memory/intel_hex.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [IMAGE_SIZE] [REPEATS]\n", argv[0]);
        return 2;
    }
    const std::size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 262144;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;

    std::vector<double> times;
    lorvane::HexDecodeOutcome out;
    for (int r = 0; r < repeats; ++r) {
        const double start = cpuMs();
        std::vector<std::string> lines;
        if (!readLines(argv[1], lines)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        std::vector<uint8_t> image(size, 0xFF);
        out = lorvane::decodeIntelHex(lines, image);
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("result %d, loaded length %d, line %zu\n", out.result, out.loadedLength, out.line);
    std::printf("cpu per load %.3f ms (median of %d), peak rss %ld KB\n", times[times.size() / 2],
                repeats, peakKb());
    return out.result < 0 ? 1 : 0;
}
