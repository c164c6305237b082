#include "tests/gui_chip/chip_frame_fixture.h"

#include "platform/sleep.h"
#include "usbasp/usbasp.h"

void ChipFrameTest::SetUp() {
    usbasp_close();
    bed = std::make_unique<lorvane::emu::TestBed>(BedChip(), BedFaults());
    // The program's pauses pass on the virtual programmer's clock, which
    // judges them as a real chip would, without the wall clock waiting.
    lorvane::SetPauseTaker([bed = bed.get()](unsigned ms) { bed->passHostTime(ms); });
    FrameTest::SetUp();
    if (HasFatalFailure()) return;
    if (!DeviceOnList().empty()) SelectDevice(DeviceOnList());
    ClearBus();
}

void ChipFrameTest::TearDown() {
    FrameTest::TearDown();
    usbasp_close();
    lorvane::SetPauseTaker(nullptr);
    bed.reset();
}

void ChipFrameTest::SelectDevice(const std::string& name) {
    const int index = frame->WxChoice1->FindString(wxString::FromUTF8(name.c_str()), true);
    ASSERT_NE(index, wxNOT_FOUND) << name;
    if (index != frame->WxChoice1->GetSelection()) Choose(frame->WxChoice1, index);
    ASSERT_EQ(U8(frame->DeviceName), name);
}

void ChipFrameTest::Use(const std::string& chip) {
    bed->replaceChip(chip);
    SelectDevice(chip);
    ClearBus();
}

void ChipFrameTest::FastATmega8() {
    bed->setFuses({0xE4, 0xD9, 0xFF});  // CKSEL 0100: 8 MHz RC, SCK up to 2 MHz
}

void ChipFrameTest::ClearBus() {
    bed->clearLog();
    bed->resetRequestCount();
}

std::string ChipFrameTest::Status() const {
    return U8(frame->WxStatusBar1->GetStatusText(0));
}

std::vector<Packet> ChipFrameTest::Requests() const {
    std::vector<Packet> out;
    for (const auto& r : bed->vendorLog()) out.push_back(r.setup);
    return out;
}

std::vector<lorvane::IspBytes> ChipFrameTest::IspCommands() const {
    std::vector<lorvane::IspBytes> out;
    for (const Packet& p : Requests())
        if (p[1] == USBASP_FUNC_TRANSMIT) out.push_back({p[2], p[3], p[4], p[5]});
    return out;
}

std::vector<int> ChipFrameTest::ConnectOptions() const {
    std::vector<int> out;
    for (const Packet& p : Requests())
        if (p[1] == USBASP_FUNC_CONNECT) out.push_back(p[2]);
    return out;
}

bool ChipFrameTest::LastRequestIsDisconnect() const {
    const auto r = Requests();
    return !r.empty() && r.back()[1] == USBASP_FUNC_DISCONNECT;
}

std::vector<std::string> ChipFrameTest::Messages() const {
    std::vector<std::string> out;
    for (const ShownDialog& d : dialogs.shown) out.push_back(d.message);
    return out;
}

std::vector<Tone> Signal(int tones) {
    switch (tones) {
        case 1:
            return {{2489, 100}};
        case 2:
            return {{2489, 100}, {2489, 50}};
        case 3:
            return {{2489, 100}, {2489, 50}, {2489, 50}};
        default:
            return {};
    }
}
