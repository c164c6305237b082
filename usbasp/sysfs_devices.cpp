// SPDX-License-Identifier: GPL-3.0-or-later
#include "usbasp/sysfs_devices.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace lorvane {
namespace {

// Four hex digits and an optional newline, as the kernel writes the IDs.
bool ReadId(const std::filesystem::path& file, uint16_t& id) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text) || text.size() != 4) return false;
    unsigned value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(c) - 'a' + 10);
    }
    id = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

std::vector<UsbId> sysfsUsbDevices(const std::string& dir) {
    std::vector<UsbId> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        UsbId id{};
        if (ReadId(entry.path() / "idVendor", id.vendor) &&
            ReadId(entry.path() / "idProduct", id.product))
            out.push_back(id);
    }
    return out;
}

}  // namespace lorvane
