// Drives the virtual programmer's model directly, without USB, the way a
// host sends its vendor requests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "emulator/virtual_usbasp.h"

namespace lorvane::emu::test {

class ModelHarness {
public:
    explicit ModelHarness(const char* chip, const FaultPlan& f = {}) : dev(chip, f) {}

    int request(bool in, uint8_t func, std::array<uint8_t, 4> s, uint8_t* data, uint16_t len) {
        uint8_t setup[8] = {static_cast<uint8_t>(in ? 0xC0 : 0x40),
                            func,
                            s[0],
                            s[1],
                            s[2],
                            s[3],
                            static_cast<uint8_t>(len),
                            static_cast<uint8_t>(len >> 8)};
        return dev.control(setup, data, idleNs).value;
    }
    void connect(uint8_t clockOption, bool s51 = false) {
        uint8_t b[4];
        request(true, 1, {clockOption, static_cast<uint8_t>(s51), 0, 0}, b, 4);
    }
    void disconnect() {
        uint8_t b[4];
        request(true, 2, {0, 0, 0, 0}, b, 4);
    }
    // Enable programming: true when the firmware answered one byte 0.
    bool enable() {
        uint8_t b[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        return request(true, 5, {0, 0, 0, 0}, b, 4) == 1 && b[0] == 0;
    }
    std::array<uint8_t, 4> isp(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
        std::array<uint8_t, 4> r{};
        request(true, 3, {c0, c1, c2, c3}, r.data(), 4);
        return r;
    }
    void setLongAddress(uint32_t a) {
        uint8_t b[4];
        request(true, 9,
                {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8),
                 static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 24)},
                b, 4);
    }
    int write(bool flash, uint32_t addr, uint16_t page, uint8_t flags, std::vector<uint8_t> data) {
        setLongAddress(addr);
        return request(false, flash ? 6 : 8,
                       {static_cast<uint8_t>(addr), static_cast<uint8_t>(addr >> 8),
                        static_cast<uint8_t>(page),
                        static_cast<uint8_t>((flags & 0x0F) | ((page >> 4) & 0xF0))},
                       data.data(), static_cast<uint16_t>(data.size()));
    }
    std::vector<uint8_t> read(bool flash, uint32_t addr, uint16_t len) {
        setLongAddress(addr);
        std::vector<uint8_t> out(len);
        int n = request(true, flash ? 4 : 7,
                        {static_cast<uint8_t>(addr), static_cast<uint8_t>(addr >> 8), 0, 0},
                        out.data(), len);
        out.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return out;
    }
    // Connects at a clock option the factory chip follows and enables programming.
    bool open(uint8_t clockOption = 1, bool s51 = false) {
        connect(clockOption, s51);
        return enable();
    }
    ChipState& state() { return dev.chip().state(); }

    VirtualUsbasp dev;
    uint64_t idleNs = 0;  // host time before each request
};

inline std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 3));
    return v;
}

}  // namespace lorvane::emu::test
