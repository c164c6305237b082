// A programming run driven tick by tick: the window's own timer is stopped
// and the test calls the tick handler, letting the worker's progress reach
// the window between ticks.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tests/gui_memory/memory_frame_fixture.h"

class RunTest : public MemoryFrameTest {
protected:
    void SetUp() override;

    void Tick();
    // Ticks until the run is back in state 0 (or the time is up); records the
    // state before each tick and the label and status after it.
    bool RunToIdle(int timeoutMs = 60000);
    // Ticks only the given run options (names as the check boxes').
    void TickOptions(const std::set<wxCheckBox*>& on);
    std::vector<wxCheckBox*> RunOptions() const;
    // Puts `image` into the flash image as a loaded file would.
    void LoadFlash(const Bytes& image = Pattern(256, 60));
    bool SawLabel(const std::string& text) const;
    bool SawStatus(const std::string& text) const;
    size_t Writes(uint8_t function) const;

    std::vector<int> states;
    std::vector<std::string> labels;
    std::vector<std::string> statuses;
};
