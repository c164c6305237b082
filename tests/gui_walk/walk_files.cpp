/*
 * Makes random memory-image files, sound or damaged, and works out beside each one what loading it
 * should give. A kind is drawn first, as the file's extension depends on it; then random blocks
 * are written as HEX text, raw bytes or ELF segments. For files that should load, the same blocks
 * are replayed in file order into the expected image, so a later block wins over an earlier one in
 * both. Random choices come from the caller's generator, so adding or reordering a draw changes
 * what later draws give for the same seed.
 */
#include "tests/gui_walk/walk_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace walk {
namespace {

namespace fs = std::filesystem;

// A block of bytes at its absolute address in the memory. The order in a list matters, because
// later records overwrite earlier ones.
struct Record {
    uint32_t address;
    Bytes data;
};

// The distribution needs lo <= hi, so callers keep their upper bound from dropping below the lower
// one, even for an empty memory.
int Uniform(std::mt19937& rng, int lo, int hi) {  // lo..hi inclusive
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool Chance(std::mt19937& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}

// The list must not be empty. An entry given several times is drawn more often. The result refers
// into the list, so with a braced list it has to be used or copied within the same statement.
template <class T>
const T& Pick(std::mt19937& rng, const std::vector<T>& items) {
    return items[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(items.size()) - 1))];
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
    Bytes out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(Uniform(rng, 0, 255));
    return out;
}

// Where most data goes: near the start, so that the transfers stay short.
uint32_t RandomStart(std::mt19937& rng, uint32_t size) {
    // An empty memory has no valid start, and the range below would end at -1.
    if (size == 0) return 0;
    const uint32_t low = std::min<uint32_t>(size, 1024);
    const uint32_t range = Chance(rng, 0.8) ? low : size;
    uint32_t at = static_cast<uint32_t>(Uniform(rng, 0, static_cast<int>(range) - 1));
    // Rounds half of the starts down to a multiple of 16, as 43 becomes 32. Rounding down cannot
    // leave the memory.
    if (Chance(rng, 0.5)) at -= at % 16;
    return at;
}

Record RandomRecordInside(std::mt19937& rng, uint32_t size) {
    const uint32_t start = RandomStart(rng, size);
    // In a memory of 512 bytes a start of 500 leaves room for 12, so the block cannot run past the
    // end. For an empty memory the room is 1: the result is a single byte at address 0, which
    // Store later counts as dropped.
    const uint32_t room = size > start ? size - start : 1;
    const int maxLen = static_cast<int>(std::min<uint32_t>(room, Chance(rng, 0.8) ? 300 : 2048));
    return {start, RandomBytes(rng, static_cast<size_t>(Uniform(rng, 1, maxLen)))};
}

// One to three blocks inside the memory, at times one written over another.
std::vector<Record> RandomData(std::mt19937& rng, uint32_t size) {
    std::vector<Record> out;
    const int blocks = Uniform(rng, 1, 3);
    for (int i = 0; i < blocks; ++i) out.push_back(RandomRecordInside(rng, size));
    if (Chance(rng, 0.25)) {
        const Record under = out[0];
        // The extra block starts somewhere within the first one and has up to 64 bytes. It may run
        // past the end of that block, but not past the end of the memory.
        const uint32_t at = under.address + static_cast<uint32_t>(Uniform(
                                                rng, 0, static_cast<int>(under.data.size()) - 1));
        const uint32_t room = size > at ? size - at : 1;
        out.push_back({at, RandomBytes(rng, static_cast<size_t>(Uniform(
                                                rng, 1, static_cast<int>(std::min(room, 64u)))))});
    }
    return out;
}

// Blocks beyond the end of the memory (or running past it) between blocks
// inside it; the last block lies inside and rewrites bytes of the first.
std::vector<Record> DataPastEnd(std::mt19937& rng, uint32_t size) {
    std::vector<Record> out = RandomData(rng, size);
    const int outside = Uniform(rng, 1, 2);
    for (int i = 0; i < outside; ++i) {
        Record r;
        if (size > 0 && Chance(rng, 0.4)) {
            const uint32_t inside = static_cast<uint32_t>(Uniform(rng, 1, 16));
            // The block begins up to 16 bytes before the end and is longer than what is left. With
            // 512 bytes, inside = 4 and 6 more, it starts at 508 and has 4 bytes in the memory and
            // 6 beyond. In a memory smaller than `inside` it starts at 0 and still runs over.
            r.address = size - std::min(size, inside);
            r.data = RandomBytes(rng, inside + static_cast<uint32_t>(Uniform(rng, 1, 20)));
        } else {
            r.address = size + static_cast<uint32_t>(Uniform(rng, 0, 64));
            r.data = RandomBytes(rng, static_cast<size_t>(Uniform(rng, 1, 40)));
        }
        // The position is at most that of the last block, so an insertion never lands behind it
        // and the last block from RandomData stays last.
        out.insert(out.begin() + Uniform(rng, 0, static_cast<int>(out.size()) - 1), r);
    }
    // If a block beyond the end has landed in front, the last one serves instead; in a memory that
    // is not empty it lies inside.
    const Record first = out.front().address < size ? out.front() : out.back();
    if (first.address < size) {
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(first.data.size()), 8);
        // At most 8 bytes, clipped at the end of the memory, so this final block drops nothing
        // itself.
        out.push_back({first.address, RandomBytes(rng, std::min(n, size - first.address))});
    } else {
        out.push_back(RandomRecordInside(rng, size));
    }
    return out;
}

// Replays one block into the expected image. `extent` becomes one past the highest byte stored so
// far, and bytes outside the image are left out but noted in `dropsBytes`.
void Store(ImageFile& f, uint32_t address, const Bytes& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        // Added in 64 bits, so an address near the top of the 32-bit range cannot wrap round to
        // the start of the image.
        const uint64_t at = uint64_t{address} + i;
        if (at < f.image.size()) {
            f.image[at] = data[i];
            f.extent = std::max<uint32_t>(f.extent, static_cast<uint32_t>(at + 1));
        } else {
            f.dropsBytes = true;
        }
    }
}

std::string HexByte(unsigned v, bool lower) {
    static const char upperDigits[] = "0123456789ABCDEF";
    static const char lowerDigits[] = "0123456789abcdef";
    const char* d = lower ? lowerDigits : upperDigits;
    return {d[(v >> 4) & 0xF], d[v & 0xF]};
}

// Builds one Intel HEX record with its checksum. The address must fit in 16 bits and the data in
// 255 bytes, because HexByte keeps only the low 8 bits of what it gets.
std::string RecordLine(unsigned type, unsigned address, const Bytes& data, bool lower) {
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::string line = ":" + HexByte(static_cast<unsigned>(data.size()), lower) +
                       HexByte(address >> 8, lower) + HexByte(address & 0xFF, lower) +
                       HexByte(type, lower);
    for (uint8_t b : data) {
        line += HexByte(b, lower);
        sum += b;
    }
    // The checksum brings the sum of the record to 0 modulo 256. Type 4 with data 00 00 sums to 2
    // + 4 = 6, so it ends in FA. The outer mask turns 0x100 into 00 when the sum is already 0.
    return line + HexByte((0x100 - (sum & 0xFF)) & 0xFF, lower);
}

// The text as lines, together with what Damage needs to find and rework a data record. The three
// lists after `lines` run in parallel, one entry per data record, while `lines` also holds
// address, start and end records.
struct HexText {
    std::vector<std::string> lines;
    std::vector<size_t> dataLines;  // indices of data records
    std::vector<Bytes> dataOf;      // their data, by the same index
    // Only the low 16 bits, as they stand in the record.
    std::vector<unsigned> addressOf;
};

// Records of a chosen length, split where the 16-bit address wraps, with
// extended linear (or, at times, segment) address records before them.
HexText WriteHex(std::mt19937& rng, const std::vector<Record>& blocks, bool endRecord) {
    HexText out;
    const bool lower = Chance(rng, 0.15);
    const bool segments = Chance(rng, 0.2);
    // One length for the whole file. 16 is listed three times and so comes up in 3 of 8 draws; 255
    // is the most the count byte can hold.
    const size_t recordLength = Pick<size_t>(rng, {16, 16, 16, 32, 8, 64, 255, 1});
    // A reader starts with an upper address of 0, so blocks in the first 64 KB need no address
    // record.
    uint32_t upper = 0;
    if (Chance(rng, 0.2)) out.lines.push_back(RecordLine(4, 0, {0, 0}, lower));
    for (const Record& block : blocks) {
        size_t i = 0;
        while (i < block.data.size()) {
            const uint32_t at = block.address + static_cast<uint32_t>(i);
            // The bytes left before the 16-bit address wraps. At 0xFFF8 that is 8, so a 16-byte
            // record is cut to 8 and the next one starts at 0x10000, behind a new address record.
            const size_t toWrap = 0x10000 - (at & 0xFFFF);
            const size_t n = std::min({recordLength, block.data.size() - i, toWrap});
            if ((at >> 16) != upper) {
                upper = at >> 16;
                // A segment is multiplied by 16 on reading, so an upper part of 1 is written as
                // 0x1000 and gives 0x10000. This reaches addresses below 0x100000; the mask would
                // cut off higher ones.
                const unsigned base = segments ? (upper << 12) & 0xFFFF : upper;
                out.lines.push_back(RecordLine(
                    segments ? 2 : 4, 0,
                    {static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(base & 0xFF)}, lower));
            }
            const Bytes data(block.data.begin() + static_cast<std::ptrdiff_t>(i),
                             block.data.begin() + static_cast<std::ptrdiff_t>(i + n));
            // Taken before the line is added, so the index is that of the data record itself and
            // not of an address record before it.
            out.dataLines.push_back(out.lines.size());
            out.dataOf.push_back(data);
            out.addressOf.push_back(at & 0xFFFF);
            out.lines.push_back(RecordLine(0, at & 0xFFFF, data, lower));
            i += n;
        }
    }
    // A start address record, which puts no data in the memory.
    if (Chance(rng, 0.1)) out.lines.push_back(RecordLine(5, 0, {0, 0, 0, 0}, lower));
    if (endRecord) out.lines.push_back(lower ? ":00000001ff" : ":00000001FF");
    return out;
}

// Damages one data record of `hex` as `kind` says; false when the file has
// no record that kind can damage.
bool Damage(std::mt19937& rng, HexText& hex, FileKind kind) {
    if (hex.dataLines.empty()) return false;
    const size_t k =
        static_cast<size_t>(Uniform(rng, 0, static_cast<int>(hex.dataLines.size()) - 1));
    std::string& line = hex.lines[hex.dataLines[k]];
    const Bytes& data = hex.dataOf[k];
    switch (kind) {
        case FileKind::HexBadChecksum: {
            const std::string tail = line.substr(line.size() - 2);
            const unsigned sum = static_cast<unsigned>(std::stoul(tail, nullptr, 16));
            // Adding 1 to 255 modulo 256 cannot give the old checksum back: FA plus 6 becomes 00.
            line.replace(
                line.size() - 2, 2,
                HexByte((sum + static_cast<unsigned>(Uniform(rng, 1, 255))) & 0xFF, false));
            return true;
        }
        case FileKind::HexMissingColon:
            // One of the choices puts a space before the colon, so the line still contains a colon
            // but no longer starts with one.
            line.replace(0, 1, Pick<std::string>(rng, {";", "0", " :", "\xEF\xBC\x9A", "#"}));
            return true;
        case FileKind::HexBadDigit: {
            // The data digits start at index 9, after the colon, two count digits, four address
            // digits and two type digits. The bad character therefore always hits the data, not
            // the header or the checksum.
            const size_t at =
                9 + static_cast<size_t>(Uniform(rng, 0, static_cast<int>(2 * data.size()) - 1));
            line[at] = Pick<char>(rng, {'G', 'x', 'Z', ' ', 'g'});
            return true;
        }
        case FileKind::HexCutShort:
            // Keeps the whole header but loses the checksum and at least one data digit. The cut
            // may fall in the middle of a byte.
            line.resize(
                9 + static_cast<size_t>(Uniform(rng, 0, static_cast<int>(2 * data.size()) - 1)));
            return true;
        case FileKind::HexCutShortZero: {
            // At least one byte must stay and at least one must go, so a record with a single data
            // byte cannot be used.
            if (data.size() < 2) return false;
            Bytes kept(data.begin(),
                       data.begin() + Uniform(rng, 1, static_cast<int>(data.size()) - 1));
            const unsigned address = hex.addressOf[k];
            // The count is still the original one, as the header stays unchanged in the line; type
            // 0 adds nothing to the sum.
            unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF);
            for (size_t i = 0; i + 1 < kept.size(); ++i) sum += kept[i];
            // The last byte kept acts as a checksum. With count 0x10, address 0x0100 and a kept
            // byte 0x20 the sum is 0x31, so it becomes 0xCF. Only the count then shows that the
            // record is too short; its sum does not.
            kept.back() = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
            line = line.substr(0, 9);
            for (uint8_t b : kept) line += HexByte(b, false);
            return true;
        }
        default:
            return false;
    }
}

void WriteText(const std::string& path, const std::vector<std::string>& lines, std::mt19937& rng) {
    const std::string eol = Chance(rng, 0.3) ? "\r\n" : "\n";
    const bool lastEol = Chance(rng, 0.85);
    // Binary mode keeps the chosen line ends as they are, where a text stream on Windows would
    // turn "\n" into "\r\n".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < lines.size(); ++i) {
        out << lines[i];
        if (i + 1 < lines.size() || lastEol) out << eol;
    }
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool IsElfKind(FileKind k) {
    return k == FileKind::Elf || k == FileKind::ElfCutShort;
}

// OtherType is left out although its contents are HEX text: its file name does not fit a HEX kind,
// and RewriteImageFile keeps the name.
bool IsHexKind(FileKind k) {
    return k != FileKind::Bin && k != FileKind::BinTooBig && k != FileKind::OtherType &&
           !IsElfKind(k);
}

// Writes the low `n` bytes of `v`, lowest first: 0x810000 in 4 bytes becomes 00 00 81 00. The
// place must already exist in `b`, as nothing is added.
void Put(Bytes& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An avr-gcc-like ELF file without section headers: a PT_LOAD segment per
// block at its load address (`base` added: 0x810000 for EEPROM data).
Bytes ElfFile(const std::vector<Record>& blocks, uint32_t base) {
    // The sizes of the file header and of one program header in 32-bit ELF.
    const size_t header = 52, entry = 32;
    // The whole table is laid out first, filled with zeros, so that block data can be appended
    // behind it while the entries are filled in place.
    Bytes b(header + entry * blocks.size(), 0);
    // The ELF magic, followed by the marks for 32-bit, little-endian and version 1.
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::copy(std::begin(ident), std::end(ident), b.begin());
    Put(b, 16, 2, 2);   // ET_EXEC
    Put(b, 18, 83, 2);  // EM_AVR
    Put(b, 20, 1, 4);
    Put(b, 28, header, 4);  // e_phoff
    Put(b, 40, header, 2);
    Put(b, 42, entry, 2);
    Put(b, 44, static_cast<uint32_t>(blocks.size()), 2);
    Put(b, 46, 40, 2);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t at = header + entry * i;
        const uint32_t size = static_cast<uint32_t>(blocks[i].data.size());
        Put(b, at, 1, 4);  // PT_LOAD
        // The current end of the file is where this block's data will go, so it has to be read
        // before the insert below. With two blocks the first offset is 52 + 64 = 116; if that
        // block has 10 bytes, the second is 126.
        Put(b, at + 4, static_cast<uint32_t>(b.size()), 4);
        // The virtual and the physical address are the same, so it does not matter which of them a
        // reader goes by.
        Put(b, at + 8, base + blocks[i].address, 4);
        Put(b, at + 12, base + blocks[i].address, 4);
        Put(b, at + 16, size, 4);
        Put(b, at + 20, size, 4);
        b.insert(b.end(), blocks[i].data.begin(), blocks[i].data.end());
    }
    return b;
}

// Writes the contents of kind `kind` to `f.path()`, filling in what it holds.
void WriteContents(std::mt19937& rng, ImageFile& f, FileKind kind, uint32_t size) {
    f.kind = kind;
    f.image.assign(size, 0xFF);
    f.extent = 0;
    f.dropsBytes = false;
    if (kind == FileKind::Bin || kind == FileKind::BinTooBig) {
        // The clamp keeps the upper bound at 1 for an empty memory and holds ordinary files to
        // 2048 bytes.
        const int most = static_cast<int>(std::clamp<uint32_t>(size, 1, 2048));
        size_t n = static_cast<size_t>(Uniform(rng, 1, most));
        if (kind == FileKind::BinTooBig) n = size + static_cast<size_t>(Uniform(rng, 1, 64));
        const Bytes bytes = RandomBytes(rng, n);
        WriteBytes(f.path(), bytes);
        // Of a file that is too big, the image takes the part that fits and `dropsBytes` records
        // the rest.
        Store(f, 0, bytes);
        // A memory the chip does not have (an 8051's EEPROM) takes no byte of
        // a BIN file: the window says the read gave nothing and keeps the
        // image it had.
        f.loads = size > 0;
        return;
    }
    if (IsElfKind(kind)) {
        // The reader places segments by address, a later one of the same
        // address over an earlier one: so are they stored here.
        std::vector<Record> blocks = RandomData(rng, size);
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const Record& a, const Record& b) { return a.address < b.address; });
        Bytes bytes = ElfFile(blocks, f.eeprom ? 0x810000 : 0);
        // At least one byte is lost, and the file may even end up empty.
        if (kind == FileKind::ElfCutShort)
            bytes.resize(static_cast<size_t>(Uniform(rng, 0, static_cast<int>(bytes.size()) - 1)));
        WriteBytes(f.path(), bytes);
        // Data outside the memory (EEPROM data for a chip without EEPROM)
        // loads nothing at all.
        f.loads = kind == FileKind::Elf && size > 0;
        if (f.loads)
            for (const Record& r : blocks) Store(f, r.address, r.data);
        if (f.dropsBytes) {
            f.loads = false;
            f.image.assign(size, 0xFF);
            f.extent = 0;
        }
        return;
    }
    const std::vector<Record> blocks =
        kind == FileKind::HexPastEnd ? DataPastEnd(rng, size) : RandomData(rng, size);
    HexText hex = WriteHex(rng, blocks, kind != FileKind::HexNoEnd);
    // Damage runs only for the kinds that need it. When it finds nothing to work on, as with
    // one-byte records for HexCutShortZero, the file gets a bad checksum instead, and `f.kind` is
    // changed to say so.
    if (kind != FileKind::Hex && kind != FileKind::HexNoEnd && kind != FileKind::HexPastEnd &&
        kind != FileKind::OtherType && !Damage(rng, hex, kind)) {
        f.kind = FileKind::HexBadChecksum;
        Damage(rng, hex, FileKind::HexBadChecksum);
    }
    WriteText(f.path(), hex.lines, rng);
    // Goes by the kind asked for, which is still right after the change to a bad checksum, since
    // neither loads. OtherType holds sound records but is expected not to load under its
    // extension.
    f.loads = kind == FileKind::Hex || kind == FileKind::HexNoEnd || kind == FileKind::HexPastEnd;
    if (!f.loads) return;
    for (const Record& r : blocks) Store(f, r.address, r.data);
    // Nothing inside the memory (a HEX file for an 8051's EEPROM) is no load.
    if (f.extent == 0 && f.dropsBytes) f.loads = false;
}

FileKind AnyKind(std::mt19937& rng, uint32_t size) {
    struct Weighted {
        FileKind kind;
        int weight;
    };
    static const Weighted kinds[] = {
        {FileKind::Hex, 30},
        {FileKind::HexNoEnd, 3},
        {FileKind::HexPastEnd, 8},
        {FileKind::HexBadChecksum, 6},
        {FileKind::HexMissingColon, 4},
        {FileKind::HexCutShort, 3},
        {FileKind::HexCutShortZero, 4},
        {FileKind::HexBadDigit, 3},
        {FileKind::Bin, 8},
        {FileKind::BinTooBig, 3},
        {FileKind::OtherType, 6},
        {FileKind::Elf, 6},
        {FileKind::ElfCutShort, 2},
    };
    int total = 0;
    for (const Weighted& w : kinds) total += w.weight;
    // The weights are used up one after another: a draw of 31 passes Hex (30), leaves 1 and falls
    // within the 3 of HexNoEnd. The total is summed from the table, so a weight can be changed
    // there alone.
    int r = Uniform(rng, 0, total - 1);
    for (const Weighted& w : kinds) {
        if (r < w.weight) {
            // A too-big BIN of a large memory takes long to write.
            if (w.kind == FileKind::BinTooBig && size > 32768) return FileKind::Bin;
            return w.kind;
        }
        r -= w.weight;
    }
    return FileKind::Hex;
}

// Undamaged kinds whose data stays inside the memory. HexPastEnd is not among them, although it
// may load.
bool IsGood(FileKind k) {
    return k == FileKind::Hex || k == FileKind::HexNoEnd || k == FileKind::Bin ||
           k == FileKind::Elf;
}

FileKind RandomKind(std::mt19937& rng, uint32_t size, bool onlyGood) {
    FileKind k;
    // Draws again until the kind fits, which leaves the good kinds with the weights they have in
    // AnyKind.
    do k = AnyKind(rng, size);
    while (onlyGood && !IsGood(k));
    return k;
}

std::string Extension(std::mt19937& rng, FileKind kind, bool eeprom) {
    if (kind == FileKind::Bin || kind == FileKind::BinTooBig)
        return Pick<std::string>(rng, {".bin", ".bin", ".BIN", ".Bin"});
    if (kind == FileKind::OtherType)
        return Pick<std::string>(rng, {".ihx", ".ihx", ".txt", ".hx", ".h86", ""});
    if (IsElfKind(kind)) return Pick<std::string>(rng, {".elf", ".elf", ".ELF"});
    // A HEX file for EEPROM may be named .hex and one for flash .eep, so the extension does not
    // settle which memory is meant.
    if (eeprom) return Pick<std::string>(rng, {".eep", ".eep", ".hex", ".EEP"});
    return Pick<std::string>(rng, {".hex", ".hex", ".hex", ".HEX", ".Hex", ".eep"});
}

std::string RandomDir(std::mt19937& rng, const std::string& workDir) {
    if (Chance(rng, 0.6)) return workDir;
    const std::string dir = workDir + "/" +
                            Pick<std::string>(rng, {"sub", "\xE5\xAD\x90\xE7\x9B\xAE\xE5\xBD\x95",
                                                    "with space", "deep/er/still"});
    // Creates the levels in between as well, and a directory that already exists from an earlier
    // file is no error.
    fs::create_directories(dir);
    return dir;
}

std::string RandomBase(std::mt19937& rng, int serial) {
    std::string base = Pick<std::string>(
        rng, {"prog", "\xE5\x9B\xBA\xE4\xBB\xB6", "main firmware", "data", "boot-loader_v2", "a"});
    if (Chance(rng, 0.1)) base += "_with_a_rather_long_name_for_the_label";
    // The serial number keeps names apart when the same base is drawn twice, as long as the caller
    // passes a new one each time.
    return base + "-" + std::to_string(serial);
}

}  // namespace

// Values without a case of their own end at the "?" after the switch.
const char* KindName(FileKind kind) {
    switch (kind) {
        case FileKind::Hex:
            return "hex";
        case FileKind::HexNoEnd:
            return "hex without end record";
        case FileKind::HexPastEnd:
            return "hex with records past the end";
        case FileKind::HexBadChecksum:
            return "hex with a bad checksum";
        case FileKind::HexMissingColon:
            return "hex with a line missing its colon";
        case FileKind::HexCutShort:
            return "hex with a record cut short";
        case FileKind::HexCutShortZero:
            return "hex with a record cut short, present bytes summing to 0";
        case FileKind::HexBadDigit:
            return "hex with a non-hex digit";
        case FileKind::Bin:
            return "bin";
        case FileKind::BinTooBig:
            return "bin bigger than the memory";
        case FileKind::OtherType:
            return "hex under another file type";
        case FileKind::Elf:
            return "elf";
        case FileKind::ElfCutShort:
            return "elf cut short";
    }
    return "?";
}

ImageFile MakeImageFile(std::mt19937& rng, const std::string& workDir, uint32_t memorySize,
                        bool eeprom, int serial, bool onlyGood) {
    ImageFile f;
    f.eeprom = eeprom;
    // The kind comes first because the extension follows from it, and directory and name must be
    // complete before WriteContents opens the path.
    const FileKind kind = RandomKind(rng, memorySize, onlyGood);
    f.dir = RandomDir(rng, workDir);
    f.name = RandomBase(rng, serial) + Extension(rng, kind, eeprom);
    WriteContents(rng, f, kind, memorySize);
    return f;
}

// Gives new contents to a file under its old directory and name. The new kind must therefore suit
// the extension it already has: BIN stays BIN, ELF stays ELF and HEX stays HEX, while OtherType
// keeps its kind.
ImageFile RewriteImageFile(std::mt19937& rng, const ImageFile& old, uint32_t memorySize,
                           bool onlyGood) {
    ImageFile f = old;
    FileKind kind = old.kind;
    if (old.kind == FileKind::Bin || old.kind == FileKind::BinTooBig) {
        // A memory above 32768 bytes gets no oversized file, the same limit as in AnyKind.
        kind = Chance(rng, 0.8) || memorySize > 32768 || onlyGood ? FileKind::Bin
                                                                  : FileKind::BinTooBig;
    } else if (IsElfKind(old.kind)) {
        kind = Chance(rng, 0.8) || onlyGood ? FileKind::Elf : FileKind::ElfCutShort;
    } else if (IsHexKind(old.kind)) {
        // RandomKind also gives BIN, ELF and OtherType, so it is asked again until a kind comes
        // that fits a HEX name.
        do kind = RandomKind(rng, memorySize, onlyGood);
        while (!IsHexKind(kind));
    }
    WriteContents(rng, f, kind, memorySize);
    return f;
}

}  // namespace walk
