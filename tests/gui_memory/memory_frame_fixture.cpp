#include "tests/gui_memory/memory_frame_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "memory/transfer_monitor.h"

std::string MemoryFrameTest::WriteFile(const std::string& name, const Bytes& bytes) const {
    const std::string path = WorkDir() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string MemoryFrameTest::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string MemoryFrameTest::MakeHex(const std::string& name,
                                     const std::vector<Segment>& segments) const {
    std::ostringstream cmd;
    cmd << "srec_cat";
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string part = WriteFile(name + ".part" + std::to_string(i), segments[i].second);
        cmd << " '" << part << "' -binary -offset " << segments[i].first;
    }
    const std::string path = WorkDir() + "/" + name;
    cmd << " -o '" << path << "' -intel -output_block_size=16";
    EXPECT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
    return path;
}

void MemoryFrameTest::LoadThroughDialog(USBASPFrm::FlashEEPROM which, const std::string& path,
                                        int boxes) {
    dialogs.Answer(wxID_OK, wxString::FromUTF8(path.c_str()));
    for (int i = 0; i < boxes; ++i) dialogs.Answer(wxID_OK);
    ClickTool(which == USBASPFrm::FLASH ? 1049 : 1050);
}

bool MemoryFrameTest::StartSession() {
    return frame->chipInit() && frame->chipEntryProgram();
}

bool MemoryFrameTest::WaitForTransfer(int timeoutMs) {
    return PumpUntil(
        [this] {
            const lorvane::TransferRecord r = frame->Transfer->record();
            return r.finished && (r.failed || Gauge() == 100);
        },
        timeoutMs);
}

std::string MemoryFrameTest::Cell(wxGrid* grid, int row, int col) const {
    return U8(grid->GetCellValue(row, col));
}

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes out(n);
    uint32_t x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>((x >> 16) % 255);  // 0..254
    }
    return out;
}
