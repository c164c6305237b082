// The real main window on a virtual USBasp: the test bed exists before the
// frame (which opens the programmer when it is built), with a chosen chip on
// the cable and a chosen device selected in the list.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chip/isp_commands.h"
#include "emulator/testbed.h"
#include "tests/support/frame_fixture.h"
#include "usbasp/usbasp.h"

using Packet = std::array<uint8_t, 8>;

class ChipFrameTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the bed starts with; tests change it later through `bed`.
    virtual std::string BedChip() const { return "ATmega8"; }
    virtual lorvane::emu::FaultPlan BedFaults() const { return {}; }
    // The device selected after start; empty: keep the first one.
    virtual std::string DeviceOnList() const { return "ATmega8"; }

    void SelectDevice(const std::string& name);
    // Puts a factory-fresh `chip` on the cable and selects the device of that name.
    void Use(const std::string& chip);
    // ATmega8 on its 8 MHz RC oscillator, which follows the fastest SCK.
    void FastATmega8();
    // Forgets what went over the bus so far; fault request numbers count from here.
    void ClearBus();

    std::string Status() const;
    std::vector<Packet> Requests() const;
    // The ISP commands (function 3) sent, in order.
    std::vector<lorvane::IspBytes> IspCommands() const;
    // The clock options of the connects sent, in order (plain connects give 0).
    std::vector<int> ConnectOptions() const;
    bool LastRequestIsDisconnect() const;
    // Messages of the dialogs shown so far.
    std::vector<std::string> Messages() const;

    std::unique_ptr<lorvane::emu::TestBed> bed;
};

// The 2489 Hz signals.
std::vector<Tone> Signal(int tones);

// Requests a signature check sends on a chip that answers at once: connect,
// enable programming and three signature reads.
constexpr int kReadIdRequests = 5;
// And the start of every chip operation: connect and enable programming.
constexpr int kSessionRequests = 2;
