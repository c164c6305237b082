#include "tests/gui_fuses/shipped_document.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

std::string ShippedDeviceFile() {
    std::ifstream in(std::string(LORVANE_SOURCE_DIR) + "/data/device.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string AtdfPath(const std::string& chip) {
    return std::string(LORVANE_SOURCE_DIR) + "/tools/devicedb/atdf/" + chip + ".atdf";
}

std::string SingleChipDocument(const std::string& chip) {
    const std::string file = ShippedDeviceFile();
    const std::size_t ic = file.find("<IC name=\"" + chip + "\" ");
    if (ic == std::string::npos) return std::string();
    const std::size_t end = file.find("</IC>", ic);
    const std::size_t type = file.rfind("<type ", ic);
    const std::size_t typeEnd = file.find('>', type);
    if (end == std::string::npos || type == std::string::npos) return std::string();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<devices>\n  <class>\n    " +
           file.substr(type, typeEnd - type + 1) + "\n      " + file.substr(ic, end + 5 - ic) +
           "\n    </type>\n  </class>\n</devices>\n";
}

std::vector<std::string> ShippedChipsWithAtdf() {
    const std::string file = ShippedDeviceFile();
    const std::regex name("<IC name=\"([^\"]+)\"");
    std::vector<std::string> chips;
    for (std::sregex_iterator i(file.begin(), file.end(), name), end; i != end; ++i) {
        std::string chip = (*i)[1].str();
        if (std::filesystem::exists(AtdfPath(chip))) chips.push_back(chip);
    }
    return chips;
}

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The chip's <IC> element without its name, signature and memory sizes.
std::string FuseContent(const std::string& file, const std::string& chip) {
    const std::size_t ic = file.find("<IC name=\"" + chip + "\" ");
    const std::size_t end = file.find("</IC>", ic);
    static const std::regex kIdentity(
        " (name|ID|FlashSize|FlashPageSize|EEPROMSize|EEPROMPageSize)=\"[^\"]*\"");
    return std::regex_replace(file.substr(ic, end - ic), kIdentity, "");
}

// The FUSE and LOCKBIT module definitions of an ATDF file, as text.
std::string AtdfFuseModules(const std::string& chip) {
    const std::string atdf = FileText(AtdfPath(chip));
    std::string modules;
    for (const char* name : {"FUSE", "LOCKBIT"}) {
        const std::size_t at =
            atdf.find("name=\"" + std::string(name) + "\">\n      <register-group");
        const std::size_t start = atdf.rfind("<module ", at);
        const std::size_t end = atdf.find("</module>", at);
        if (at != std::string::npos && start != std::string::npos && end != std::string::npos)
            modules += atdf.substr(start, end - start);
    }
    // modules not found: the whole file, so that the chip stands alone
    return modules.empty() ? atdf : modules;
}

}  // namespace

std::vector<std::string> ShippedChipsWithDistinctFuses() {
    const std::string file = ShippedDeviceFile();
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<std::string> chips;
    for (const std::string& chip : ShippedChipsWithAtdf()) {
        if (seen.insert({FuseContent(file, chip), AtdfFuseModules(chip)}).second)
            chips.push_back(chip);
    }
    return chips;
}
