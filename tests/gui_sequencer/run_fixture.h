// A programming run driven tick by tick: the window's own timer is stopped
// and the test calls the tick handler, letting the worker's progress reach
// the window between ticks.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/gui_memory/memory_frame_fixture.h"

class RunTest : public MemoryFrameTest {
protected:
    void SetUp() override;

    void Tick();
    // A tick that records the state before it and the label and status after.
    void RecordedTick();
    // Ticks until the run is back in state 0 (or the time is up), recording.
    bool RunToIdle(int timeoutMs = 60000);
    // Ticks until the run reaches `state` (false when it ends or the time is
    // up), recording.
    bool TickTo(int state, int timeoutMs = 30000);
    // Where to put a fault: ticks the current step once on the fault-free
    // programmer, then puts the chip and the step back as they were. Returns
    // the number, counted from the start of that tick, of the request that
    // carried the first ISP command `isCommand` accepts (0: none). Fault
    // request numbers count from the end of this call.
    int RequestOfCommand(const std::function<bool(const lorvane::IspBytes&)>& isCommand);
    // Ticks only the given run options (names as the check boxes').
    void TickOptions(const std::set<wxCheckBox*>& on);
    std::vector<wxCheckBox*> RunOptions() const;
    // Puts `image` into the flash image as a loaded file would.
    void LoadFlash(const Bytes& image = Pattern(256, 60));
    // Puts the bytes into the editor as an edit of the user would.
    void SetFuses(uint32_t fuses);
    void SetLock(uint8_t lock);
    bool SawLabel(const std::string& text) const;
    bool SawStatus(const std::string& text) const;

    std::vector<int> states;
    std::vector<std::string> labels;
    std::vector<std::string> statuses;
};
