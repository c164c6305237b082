#include "tests/gui_fuses/shipped_document.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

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
