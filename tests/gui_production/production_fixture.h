// The page "量产" on the real window and the virtual USBasp: a job made in
// the window, the loop running on the window's own timer, boards put on and
// taken off the cable as an operator would.
#pragma once

#include <string>
#include <vector>

#include "production/production_page.h"
#include "tests/gui_memory/memory_frame_fixture.h"

class ProductionTest : public MemoryFrameTest {
protected:
    lorvane::ProductionPage& Page() const { return *frame->Production; }

    // The serial settings as a user types them on the page.
    struct SerialFields {
        std::string memory = "EEPROM";
        std::string address = "0x0010";
        std::string format = "u16le";
        std::string width;
        std::string prefix;
        std::string next = "1000";
        std::string step = "1";
    };
    void SetSerial(const SerialFields& fields);
    // A job of the window for `chip`: a flash file of `flashBytes`, erase,
    // write and verify of flash, and of EEPROM when the serial goes there;
    // the log in the working folder. Saved to WorkDir()/name.
    std::string MakeJob(const std::string& chip, const Bytes& flashBytes,
                        const std::string& name = "board.job");
    std::string LogPath() const { return WorkDir() + "/boards.csv"; }

    // The log's lines after its header, each split into its fields.
    std::vector<std::vector<std::string>> LogLines() const;
    // A column of a line, by the header's name.
    static std::string Column(const std::vector<std::string>& line, const std::string& name);

    bool Start();
    // Pumps until the log has `lines` lines (the board's run ended).
    bool WaitForLines(size_t lines, int timeoutMs = 60000);
    // Takes the board off and waits until the loop waits for the next one,
    // then puts a fresh `chip` on.
    bool NextBoard(const std::string& chip);
    bool WaitForPhase(lorvane::LoopPhase phase, int timeoutMs = 20000);
    std::string Result() const { return U8(Page().result->GetLabel()); }
};
