#include "tests/gui_sequencer/run_fixture.h"

#include <algorithm>

void RunTest::SetUp() {
    MemoryFrameTest::SetUp();
    if (HasFatalFailure()) return;
    frame->WxTimer_sys->Stop();
}

void RunTest::Tick() {
    wxTimerEvent event(*frame->WxTimer_sys);
    frame->WxTimer_sysTimer(event);
}

void RunTest::RecordedTick() {
    states.push_back(frame->ProgStatus);
    Tick();
    labels.push_back(U8(frame->WxStaProgStatus->GetLabel()));
    statuses.push_back(Status());
}

bool RunTest::RunToIdle(int timeoutMs) {
    wxStopWatch watch;
    while (watch.Time() < timeoutMs) {
        RecordedTick();
        if (frame->ProgStatus == 0) return true;
        YieldFor(2);
    }
    return false;
}

bool RunTest::TickTo(int state, int timeoutMs) {
    wxStopWatch watch;
    while (frame->ProgStatus != state && frame->ProgStatus != 0 && watch.Time() < timeoutMs) {
        RecordedTick();
        YieldFor(2);
    }
    return frame->ProgStatus == state;
}

int RunTest::RequestOfCommand(const std::function<bool(const lorvane::IspBytes&)>& isCommand) {
    const uint8_t state = frame->ProgStatus;
    const lorvane::emu::ChipState chip = bed->chipState();
    ClearBus();
    Tick();
    const std::vector<Packet> sent = Requests();
    bed->setChipState(chip);
    frame->ProgStatus = state;
    ClearBus();
    for (size_t i = 0; i < sent.size(); ++i) {
        const Packet& p = sent[i];
        if (p[1] == USBASP_FUNC_TRANSMIT && isCommand({p[2], p[3], p[4], p[5]}))
            return static_cast<int>(i + 1);
    }
    return 0;
}

std::vector<wxCheckBox*> RunTest::RunOptions() const {
    return {frame->WxChkReadID,        frame->WxChkChipErasure,    frame->WxChkChipBlank,
            frame->WxChkChipFlashBurn, frame->WxChkChipEEPROMBurn, frame->WxChkVerifyFlash,
            frame->WxChkVerifyEEPROM,  frame->WxChkFuseBurn,       frame->WxChkChipLock};
}

void RunTest::TickOptions(const std::set<wxCheckBox*>& on) {
    for (wxCheckBox* box : RunOptions()) box->SetValue(on.count(box) > 0);
}

bool RunTest::SawLabel(const std::string& text) const {
    return std::find(labels.begin(), labels.end(), text) != labels.end();
}

bool RunTest::SawStatus(const std::string& text) const {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
}

void RunTest::SetFuses(uint32_t fuses) {
    frame->FuseValue = fuses;
    frame->FuseValuesSet = true;
}

void RunTest::SetLock(uint8_t lock) {
    frame->LockValue = lock;
    frame->LockValueSet = true;
}

void RunTest::LoadFlash(const Bytes& image) {
    std::fill(frame->FlashBuf.begin(), frame->FlashBuf.end(), 0xFF);
    std::copy(image.begin(), image.end(), frame->FlashBuf.begin());
    frame->FlashDataLen = static_cast<int>(image.size());
}
