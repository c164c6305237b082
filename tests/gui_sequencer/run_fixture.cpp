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

bool RunTest::RunToIdle(int timeoutMs) {
    wxStopWatch watch;
    while (watch.Time() < timeoutMs) {
        states.push_back(frame->ProgStatus);
        Tick();
        labels.push_back(U8(frame->WxStaProgStatus->GetLabel()));
        statuses.push_back(Status());
        if (frame->ProgStatus == 0) return true;
        YieldFor(2);
    }
    return false;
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

size_t RunTest::Writes(uint8_t function) const {
    size_t n = 0;
    for (const Packet& p : Requests()) n += p[1] == function;
    return n;
}

void RunTest::LoadFlash(const Bytes& image) {
    std::fill(frame->FlashBuf.begin(), frame->FlashBuf.end(), 0xFF);
    std::copy(image.begin(), image.end(), frame->FlashBuf.begin());
    frame->FlashDataLen = static_cast<int>(image.size());
}
