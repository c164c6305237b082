// Seed documents for the device.xml fuzzer, cut from the shipped file: one
// document per chosen chip with its first few <FUSE> fields and options, and
// one with a bare <IC> of each chosen chip under its own class and type.
//
//   make-seeds SHIPPED_DEVICE_XML OUTPUT_DIR

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kChips[] = {"ATtiny13",   "ATtiny26",   "ATtiny2313", "ATmega8",
                              "ATmega328P", "ATmega2560", "AT89S52"};
constexpr int kFusesKept = 3;
constexpr int kValuesKept = 3;

// A copy of the <IC> with only its first fields and options, or none.
TiXmlElement trimmedIC(const TiXmlElement& ic, int fusesKept) {
    TiXmlElement copy(ic.Value());
    for (const TiXmlAttribute* a = ic.FirstAttribute(); a; a = a->Next())
        copy.SetAttribute(a->Name(), a->Value());
    int fuses = 0;
    for (const TiXmlElement* fuse = ic.FirstChildElement(); fuse && fuses < fusesKept;
         fuse = fuse->NextSiblingElement(), ++fuses) {
        TiXmlElement field(fuse->Value());
        for (const TiXmlAttribute* a = fuse->FirstAttribute(); a; a = a->Next())
            field.SetAttribute(a->Name(), a->Value());
        int values = 0;
        for (const TiXmlElement* v = fuse->FirstChildElement(); v && values < kValuesKept;
             v = v->NextSiblingElement(), ++values)
            field.InsertEndChild(*v);
        copy.InsertEndChild(field);
    }
    return copy;
}

// A document root with the <class> and <type> of the given <IC>, empty.
TiXmlElement* addPath(TiXmlElement& root, const TiXmlElement& group, const TiXmlElement& type) {
    TiXmlElement classCopy(group.Value());
    if (group.Attribute("name")) classCopy.SetAttribute("name", group.Attribute("name"));
    TiXmlElement typeCopy(type.Value());
    if (type.Attribute("name")) typeCopy.SetAttribute("name", type.Attribute("name"));
    TiXmlNode* c = root.InsertEndChild(classCopy);
    return c->InsertEndChild(typeCopy)->ToElement();
}

bool save(const TiXmlElement& root, const std::string& path) {
    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    doc.InsertEndChild(root);
    if (!doc.SaveFile(path.c_str())) {
        std::fprintf(stderr, "make-seeds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SHIPPED_DEVICE_XML OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    TiXmlDocument shipped;
    if (!shipped.LoadFile(argv[1]) || shipped.RootElement() == nullptr) {
        std::fprintf(stderr, "make-seeds: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string out = argv[2];
    const TiXmlElement& devices = *shipped.RootElement();
    TiXmlElement bare(devices.Value());
    int written = 0;
    for (const TiXmlElement* group = devices.FirstChildElement(); group;
         group = group->NextSiblingElement()) {
        for (const TiXmlElement* type = group->FirstChildElement(); type;
             type = type->NextSiblingElement()) {
            for (const TiXmlElement* ic = type->FirstChildElement(); ic;
                 ic = ic->NextSiblingElement()) {
                const char* name = ic->Attribute("name");
                bool chosen = false;
                for (const char* c : kChips) chosen = chosen || (name && std::strcmp(name, c) == 0);
                if (!chosen) continue;
                TiXmlElement root(devices.Value());
                addPath(root, *group, *type)->InsertEndChild(trimmedIC(*ic, kFusesKept));
                if (!save(root, out + "/shipped_" + name + ".xml")) return 1;
                addPath(bare, *group, *type)->InsertEndChild(trimmedIC(*ic, 0));
                ++written;
            }
        }
    }
    if (!save(bare, out + "/shipped_bare_chips.xml")) return 1;
    std::printf("make-seeds: %d chips from %s\n", written, argv[1]);
    return written == static_cast<int>(sizeof kChips / sizeof kChips[0]) ? 0 : 1;
}
