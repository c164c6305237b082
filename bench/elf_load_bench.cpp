// Loading an ELF file into an ATmega2560's memories as the program does it:
// the file read whole, then readAvrElf. Prints what it loaded, the CPU time
// of the load and the peak memory of the process, so that it can be timed
// as a whole process beside avr-objcopy extracting the same flash image
// (bench/elf_load_compare.sh).
//
//   bench-elf-load FILE [REPEATS]
//
// REPEATS (default 1) loads the file that many times and reports the median
// CPU time of one load.
#include "memory/elf_file.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [REPEATS]\n", argv[0]);
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const lorvane::ChipMemories atmega2560{262144, 4096, 3, true};
    std::vector<double> times;
    lorvane::FileImagesRead read;
    for (int i = 0; i < repeats; ++i) {
        const double start = cpuMs();
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        read = lorvane::readAvrElf(bytes, atmega2560);
        times.push_back(cpuMs() - start);
    }
    if (!read.images) {
        std::fprintf(stderr, "not loaded: %s\n", read.fault.detail.c_str());
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "flash %d bytes, EEPROM %d bytes, %zu fuse bytes, chip %s: %.3f ms cpu, %ld KB peak\n",
        read.images->flash.loadedLength, read.images->eeprom.loadedLength,
        read.images->fuses.size(), read.images->deviceName.c_str(), times[times.size() / 2],
        peakKb());
    return 0;
}
