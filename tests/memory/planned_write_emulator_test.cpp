// Block plans sent to the virtual USBasp, whose firmware counts the page
// bytes as the real one does: what the plan sends must end up in the chip.
#include "emulator/virtual_usbasp.h"
#include "memory/transfer_blocks.h"
#include "memory/transfer_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using lorvane::emu::VirtualUsbasp;

// One vendor request; `data` holds the OUT stage or receives the IN stage.
int vendorRequest(VirtualUsbasp& usbasp, bool toDevice, uint8_t func,
                  const lorvane::RequestBytes& send, std::vector<uint8_t>& data) {
    const uint8_t setup[8] = {static_cast<uint8_t>(toDevice ? 0x40 : 0xC0),
                              func,
                              send[0],
                              send[1],
                              send[2],
                              send[3],
                              static_cast<uint8_t>(data.size()),
                              static_cast<uint8_t>(data.size() >> 8)};
    return usbasp.control(setup, data.data()).value;
}

// Connects, enters programming mode and sends the plan to a fresh chip.
void writeWithPlan(VirtualUsbasp& usbasp, const std::vector<uint8_t>& image, int pageSize) {
    std::vector<uint8_t> none;
    std::vector<uint8_t> reply(4);
    ASSERT_EQ(vendorRequest(usbasp, false, lorvane::emu::kFuncConnect, {0, 0, 0, 0}, none), 0);
    ASSERT_EQ(vendorRequest(usbasp, false, lorvane::emu::kFuncEnableProg, {0, 0, 0, 0}, reply), 1);
    ASSERT_EQ(reply[0], 0) << "the virtual chip did not enter programming mode";
    const int length = static_cast<int>(image.size());
    for (const lorvane::TransferBlock& b :
         lorvane::planWriteBlocks(image.data(), length, pageSize)) {
        ASSERT_EQ(vendorRequest(usbasp, false, lorvane::emu::kFuncSetLongAddress,
                                lorvane::longAddressRequest(b.address), reply),
                  0);
        std::vector<uint8_t> block(image.begin() + b.address, image.begin() + b.address + b.length);
        ASSERT_EQ(vendorRequest(usbasp, true, lorvane::emu::kFuncWriteFlash,
                                lorvane::writeBlockRequest(b.address, pageSize, b.flags), block),
                  static_cast<int>(b.length));
    }
}

struct ChipCase {
    const char* chip;
    int pageSize;
    int length;
    std::vector<std::pair<int, int>> holes;  // 0xFF ranges [from, to)
};

void PrintTo(const ChipCase& c, std::ostream* os) {
    *os << c.chip << " page " << c.pageSize << " length " << c.length << " holes";
    for (auto [from, to] : c.holes) *os << " [" << from << "," << to << ")";
}

class PlannedWriteOnVirtualChip : public testing::TestWithParam<ChipCase> {};

TEST_P(PlannedWriteOnVirtualChip, ChipHoldsTheImage) {
    const ChipCase& c = GetParam();
    std::vector<uint8_t> image(static_cast<std::size_t>(c.length));
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
    for (auto [from, to] : c.holes) {
        for (int i = from; i < to; ++i) image[static_cast<std::size_t>(i)] = 0xFF;
    }
    VirtualUsbasp usbasp(c.chip);
    writeWithPlan(usbasp, image, c.pageSize);
    const std::vector<uint8_t>& flash = usbasp.chip().state().flash;
    ASSERT_GE(flash.size(), image.size());
    for (std::size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(flash[i], image[i]) << c.chip << " at address " << i;
    }
    for (std::size_t i = image.size(); i < flash.size(); ++i) {
        ASSERT_EQ(flash[i], 0xFF) << c.chip << " beyond the data at address " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Chips, PlannedWriteOnVirtualChip,
                         testing::Values(
                             // 256-byte pages: an erased half page beside data, erased pages, an
                             // erased last block after a page that is only half full.
                             ChipCase{"ATmega2560", 256, 1024, {{128, 256}}},
                             ChipCase{"ATmega2560", 256, 1024, {{256, 512}, {640, 768}}},
                             ChipCase{"ATmega2560", 256, 1000, {{896, 1000}}},
                             ChipCase{
                                 "ATmega2560", 256, 0x40000, {{0x100, 0x180}, {0x3E000, 0x3E080}}},
                             // 64-byte pages: block by block.
                             ChipCase{"ATmega8", 64, 1000, {{128, 256}, {896, 1000}}},
                             ChipCase{"ATmega8", 64, 8192, {{0, 128}, {4096, 4224}}}));

// An EEPROM that holds older bytes (EESAVE kept them through the chip erase,
// or no erase ran): after the write it holds the new image, its blank bytes
// too, and nothing beyond it changed.
TEST(EepromWriteOnVirtualChip, BlankBytesOfTheImageReplaceOlderContents) {
    VirtualUsbasp usbasp("ATmega8");
    std::vector<uint8_t>& eeprom = usbasp.chip().state().eeprom;
    std::fill(eeprom.begin(), eeprom.end(), 0xAF);
    std::vector<uint8_t> none;
    std::vector<uint8_t> reply(4);
    ASSERT_EQ(vendorRequest(usbasp, false, lorvane::emu::kFuncConnect, {0, 0, 0, 0}, none), 0);
    ASSERT_EQ(vendorRequest(usbasp, false, lorvane::emu::kFuncEnableProg, {0, 0, 0, 0}, reply), 1);
    ASSERT_EQ(reply[0], 0);

    std::vector<uint8_t> image(300, 0xFF);
    for (std::size_t i = 0; i < 16; ++i) image[i] = static_cast<uint8_t>(i);
    image[290] = 0x5A;
    const lorvane::UsbaspRequestFn request = [&](bool receive, uint8_t function,
                                                 const lorvane::RequestBytes& send, uint8_t* buffer,
                                                 int size) {
        std::vector<uint8_t> data(buffer, buffer + size);
        const int moved = vendorRequest(usbasp, !receive, function, send, data);
        if (receive) std::copy(data.begin(), data.end(), buffer);
        return moved;
    };
    const lorvane::TransferOutcome out = lorvane::runWriteTransfer(
        1, image.data(), 300, 4, request, [](int) {}, [] { return false; });
    ASSERT_EQ(out.end, lorvane::TransferEnd::Complete);
    for (std::size_t i = 0; i < eeprom.size(); ++i)
        ASSERT_EQ(eeprom[i], i < image.size() ? image[i] : 0xAF) << "EEPROM address " << i;
}

}  // namespace
