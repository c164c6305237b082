// SPDX-License-Identifier: GPL-3.0-or-later
// Generates device.xml from the vendored ATDF files and the AT89S table.
//   lorvane-devicedb ATDF_DIR OUTPUT
// Fails, naming each, when an option text stayed in English: the phrase
// table must cover every caption of every chip.
#include "atdf.h"
#include "chips.h"
#include "writer.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> atdfFiles(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".atdf") == 0) {
                files.push_back(dir + "/" + name);
            }
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

int reportEnglish(const std::vector<devicedb::ChipEntry>& entries) {
    int total = 0, english = 0;
    for (const auto& e : entries) {
        for (const auto& f : e.fields) {
            for (const auto& o : f.options) {
                if (o.reserved) continue;
                ++total;
                if (!o.english) continue;
                ++english;
                std::cerr << "english: " << e.name << " " << f.name << " " << o.tips << "\n";
            }
        }
    }
    std::cerr << entries.size() << " chips, " << total << " option texts, " << english
              << " left in English\n";
    return english;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lorvane-devicedb ATDF_DIR OUTPUT\n";
        return 2;
    }
    std::vector<devicedb::ChipEntry> entries;
    for (const std::string& path : atdfFiles(argv[1])) {
        devicedb::AtdfChip chip;
        devicedb::ChipEntry entry;
        std::string error;
        if (!devicedb::readAtdf(path, chip, error) ||
            !devicedb::entryFromAtdf(chip, entry, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        entries.push_back(entry);
    }
    if (entries.empty()) {
        std::cerr << "no ATDF files in " << argv[1] << "\n";
        return 1;
    }
    for (auto& entry : devicedb::s51Entries()) entries.push_back(entry);
    devicedb::sortEntries(entries);
    if (reportEnglish(entries) != 0) return 1;
    std::ofstream out(argv[2], std::ios::binary);
    out << devicedb::deviceXml(entries);
    return out.good() ? 0 : 1;
}
