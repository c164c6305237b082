// avrdude as the independent client: what Lorvane writes to a virtual chip,
// avrdude reads back as the file's bytes; what avrdude writes, Lorvane's
// verify accepts.
#include <cstdlib>
#include <cstdio>

#include "emulator/chip.h"
#include "emulator/state_file.h"
#include "memory/frame_judgements.h"
#include "memory/transfer_monitor.h"
#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

class AvrdudeCross : public MemoryFrameTest {
protected:
    // Runs avrdude on the virtual programmer of its own, with the chip state
    // kept in `state`; the test process's test bed stays out of its way.
    int Avrdude(const std::string& state, const std::string& args) {
        const std::string cmd = "env -u LD_PRELOAD -u UMOCKDEV_DIR " + std::string(VIRTUAL_USBASP) +
                                " --timeout 120 --fast-timeouts --chip ATmega8 --state '" + state +
                                "' -- avrdude -q -q -c usbasp -p m8 -B 8 " + args +
                                " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
};

TEST_F(AvrdudeCross, AvrdudeReadsWhatLorvaneWrote) {
    FastATmega8();
    const std::string hex = MakeHex("prog.hex", {{0, Pattern(700, 21)}, {0x1000, Pattern(90, 22)}});
    LoadThroughDialog(USBASPFrm::FLASH, hex);
    ASSERT_TRUE(StartSession());
    ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    ASSERT_FALSE(frame->Transfer->record().failed);

    const std::string state = WorkDir() + "/m8.state";
    ASSERT_TRUE(lorvane::emu::saveState(state, "ATmega8", bed->chipState()));
    const std::string back = WorkDir() + "/back.bin";
    ASSERT_EQ(Avrdude(state, "-U flash:r:" + back + ":r"), 0);
    // srec_cat's image of the file, filled to the chip's size with 0xFF.
    const std::string expected = WorkDir() + "/expected.bin";
    const std::string cmd =
        "srec_cat '" + hex + "' -intel -fill 0xFF 0 8192 -o '" + expected + "' -binary";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // avrdude leaves the trailing erased bytes out of a raw file.
    std::string got = ReadFile(back);
    got.resize(8192, '\xFF');
    const std::string want = ReadFile(expected);
    ASSERT_EQ(want.size(), 8192u);
    ASSERT_GE(got.size(), want.size());
    size_t firstDifference = 0;
    while (firstDifference < want.size() && got[firstDifference] == want[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, want.size()) << "avrdude read other bytes from here on";
}

TEST_F(AvrdudeCross, LorvaneVerifiesWhatAvrdudeWrote) {
    const std::string hex = MakeHex("prog.hex", {{0x40, Pattern(1500, 31)}});
    const std::string state = WorkDir() + "/m8.state";
    ASSERT_TRUE(lorvane::emu::saveState(state, "ATmega8", bed->chipState()));
    ASSERT_EQ(Avrdude(state, "-e -U flash:w:" + hex + ":i"), 0);
    lorvane::emu::ChipState written = bed->chipState();
    std::string chip, error;
    ASSERT_TRUE(lorvane::emu::loadState(state, chip, written, error)) << error;
    bed->setChipState(written);

    LoadThroughDialog(USBASPFrm::FLASH, hex);
    ASSERT_EQ(frame->ChipVerify(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_EQ(lorvane::VerifyFailureText(*frame, 0), wxString());
}

}  // namespace
