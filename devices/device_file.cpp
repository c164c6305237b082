#include "devices/device_file.h"

#include "devices/chip_class.h"
#include "devices/hex_text.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

namespace lorvane {

namespace {

bool named(const TiXmlElement& element, const char* name) {
    return std::strcmp(element.Value(), name) == 0;
}

std::string attributeText(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Sizes are decimal numbers; the C locale keeps "." the decimal point
// whatever the user's locale says.
void readSize(const TiXmlElement& ic, const char* name, double& size) {
    const char* text = ic.Attribute(name);
    if (text == nullptr) return;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value)) value = 0;
    size = value;
}

// A UTF-8 sequence is at most four bytes long.
constexpr std::size_t kLongestSequence = 4;

// The last bytes of the file, at most `count`; empty when it cannot be read
// (LoadFile then reports the file itself).
std::string fileTail(const std::string& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0) return std::string();
    std::string tail(static_cast<std::size_t>(std::min(size, static_cast<std::streamoff>(count))),
                     '\0');
    in.seekg(size - static_cast<std::streamoff>(tail.size()));
    if (!in.read(&tail[0], static_cast<std::streamsize>(tail.size()))) return std::string();
    return tail;
}

}  // namespace

bool endsInsideUtf8Sequence(const char* bytes, std::size_t size) {
    std::size_t from = size > kLongestSequence ? size - kLongestSequence : 0;
    for (std::size_t i = from; i < size; ++i) {
        int length = TiXmlBase::utf8ByteTable[static_cast<unsigned char>(bytes[i])];
        if (static_cast<std::size_t>(length) > size - i) return true;
    }
    return false;
}

bool parseDeviceFile(const std::string& path, TiXmlDocument& doc) {
    std::string tail = fileTail(path, kLongestSequence);
    if (endsInsideUtf8Sequence(tail.data(), tail.size())) return false;
    return doc.LoadFile(path.c_str()) && doc.RootElement() != nullptr;
}

void forEachIC(const TiXmlDocument& doc, const ICVisitor& visit) {
    const TiXmlElement* root = doc.FirstChildElement();
    if (root == nullptr) return;
    for (const TiXmlElement* group = root->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement()) {
        if (!named(*group, "class")) continue;
        for (const TiXmlElement* type = group->FirstChildElement(); type != nullptr;
             type = type->NextSiblingElement()) {
            if (!named(*type, "type")) continue;
            for (const TiXmlElement* ic = type->FirstChildElement(); ic != nullptr;
                 ic = ic->NextSiblingElement()) {
                if (named(*ic, "IC") && ic->Attribute("name") != nullptr) visit(*type, *ic);
            }
        }
    }
}

DeviceFileStatus listDeviceNames(const std::string& path, std::vector<std::string>& names) {
    TiXmlDocument doc;
    if (!parseDeviceFile(path, doc)) return DeviceFileStatus::kUnreadable;
    forEachIC(doc, [&names](const TiXmlElement&, const TiXmlElement& ic) {
        names.push_back(ic.Attribute("name"));
    });
    return DeviceFileStatus::kOk;
}

void applyDeviceElement(DeviceRecord& record, const TiXmlElement& type, const TiXmlElement& ic) {
    if (record.chipClass == kChipNone)
        record.chipClass = chipClassFromTypeName(type.Attribute("name"));
    record.id = attributeText(ic, "ID");
    readSize(ic, "FlashSize", record.flashSize);
    readSize(ic, "FlashPageSize", record.flashPageSize);
    readSize(ic, "EEPROMSize", record.eepromSize);
    readSize(ic, "EEPROMPageSize", record.eepromPageSize);
    if (chipHasFuses(record.chipClass)) {
        record.lowFuseBitNames = attributeText(ic, "FUSEL");
        record.highFuseBitNames = attributeText(ic, "FUSEH");
        record.extFuseBitNames = attributeText(ic, "FUSEEXT");
        record.fuseDefaultText = attributeText(ic, "FUSEDefault");
        record.fuseEnableMaskText = attributeText(ic, "FUSEEnableMask");
        record.clockCali = attributeText(ic, "ClockCali");
        record.fuseDefault = strHexToInt(record.fuseDefaultText);
        record.fuseEnableMask = strHexToInt(record.fuseEnableMaskText);
    } else {
        record.lowFuseBitNames = kNoBitNames;
        record.highFuseBitNames = kNoBitNames;
        record.extFuseBitNames = kNoBitNames;
        record.fuseDefault = 0;
        record.fuseEnableMask = 0;
        record.clockCali = kNoClockCali;
    }
}

DeviceFileStatus loadDeviceRecord(const std::string& path, const std::string& name,
                                  DeviceRecord& record, const MatchHandler& onMatch) {
    record.chipClass = kChipNone;
    TiXmlDocument doc;
    if (!parseDeviceFile(path, doc)) return DeviceFileStatus::kUnreadable;
    bool found = false;
    forEachIC(doc, [&](const TiXmlElement& type, const TiXmlElement& ic) {
        if (name != ic.Attribute("name")) return;
        found = true;
        applyDeviceElement(record, type, ic);
        if (onMatch) onMatch(record, ic);
    });
    return found ? DeviceFileStatus::kOk : DeviceFileStatus::kNotFound;
}

}  // namespace lorvane
