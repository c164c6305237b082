// The main window on a virtual USBasp with image files made for the test:
// HEX files are produced by srec_cat from raw bytes, never typed by hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/gui_chip/chip_frame_fixture.h"

using Bytes = std::vector<uint8_t>;
using Segment = std::pair<uint32_t, Bytes>;

class MemoryFrameTest : public ChipFrameTest {
protected:
    // Writes `bytes` to `name` in the working directory; returns the path.
    std::string WriteFile(const std::string& name, const Bytes& bytes) const;
    std::string ReadFile(const std::string& path) const;
    // An Intel HEX file holding the segments, made by srec_cat.
    std::string MakeHex(const std::string& name, const std::vector<Segment>& segments) const;

    // Chooses `path` in the flash or EEPROM open dialog; `boxes` message
    // boxes that the load shows after it are answered OK.
    void LoadThroughDialog(USBASPFrm::FlashEEPROM which, const std::string& path, int boxes = 0);

    // Opens the programmer and enters programming mode, as the step before a
    // write does.
    bool StartSession();
    // Pumps events until the transfer worker has ended and its last
    // progress has been shown.
    bool WaitForTransfer(int timeoutMs = 60000);
    int Gauge() const { return frame->WxGauProcess->GetValue(); }
    std::string Cell(wxGrid* grid, int row, int col) const;
};

// Pseudo-random bytes that are never 0xFF.
Bytes Pattern(size_t n, uint8_t seed = 1);
