#include "tests/gui_walk/walk_view.h"

#include <cstdio>

#include "devices/frame_image_grid.h"

namespace walk {

std::string Hex2(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", v & 0xFF);
    return s;
}

std::string Hex4(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04X", v);
    return s;
}

std::vector<int> ViewBytes(wxGrid* grid) {
    // The table formats each cell from the buffer it shows; asking every
    // cell for its text would cost a string per byte. The buffer is read
    // instead, and a few cells spread over it are held against their texts.
    std::vector<int> out;
    auto* table = dynamic_cast<ImageGridTable*>(grid->GetTable());
    if (table == nullptr) return out;
    const size_t cells = static_cast<size_t>(table->GetNumberRows()) * 16;
    const std::vector<unsigned char>* bytes = table->ShownBytes();
    out.assign(cells, -1);
    for (size_t a = 0; bytes != nullptr && a < cells && a < bytes->size(); ++a)
        out[a] = (*bytes)[a];
    for (size_t k = 0; k < 16 && cells > 0; ++k) {
        const size_t a = k * cells / 16 + k % 16;
        if (a >= cells) continue;
        const wxString text = table->GetValue(static_cast<int>(a / 16), static_cast<int>(a % 16));
        const std::string expected =
            out[a] < 0 ? std::string() : Hex2(static_cast<unsigned>(out[a]));
        if (std::string(text.utf8_str()) != expected) out[a] = -2;  // a cell that lies
    }
    return out;
}

long FirstDifference(const std::vector<int>& shown, const Bytes& bytes) {
    if (shown.size() != bytes.size()) return 0;
    for (size_t a = 0; a < shown.size(); ++a)
        if (shown[a] != bytes[a]) return static_cast<long>(a);
    return -1;
}

std::string ByteAt(const Bytes& bytes, size_t at) {
    return at < bytes.size() ? Hex2(bytes[at]) : std::string("nothing");
}

std::string ShownAt(const std::vector<int>& shown, size_t at) {
    const std::string cell = at >= shown.size() ? "nothing"
                             : shown[at] < 0    ? "--"
                                                : Hex2(shown[at]);
    return cell + " at " + Hex4(static_cast<uint32_t>(at));
}

Bytes ImageOf(const std::optional<ImageFile>& loaded, uint32_t size) {
    return loaded ? loaded->image : Bytes(size, 0xFF);
}

}  // namespace walk
