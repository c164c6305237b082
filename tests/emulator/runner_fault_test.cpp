// Faults injected through the virtual-usbasp runner: avrdude sees the failure
// a real programmer would give it, exits non-zero, and nothing hangs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/emulator/runner_support.h"

namespace lorvane::emu {
namespace {

using test::RunResult;
using test::ScratchDir;

const std::string kRunner = VIRTUAL_USBASP;

std::string image(const ScratchDir& dir) {
    std::string path = dir.file("img.hex");
    test::runShell("srec_cat -generate 0 0x600 -random -o " + path + " -intel");
    return path;
}

RunResult avrdude(const ScratchDir& dir, const std::string& runnerArgs,
                  const std::string& bitclock = "8") {
    return test::runShell(kRunner + " --timeout 60 --chip ATmega8 " + runnerArgs +
                          " -- avrdude -c usbasp -p m8 -B " + bitclock +
                          " -U flash:w:" + image(dir) + ":i");
}

struct FaultCase {
    const char* fault;
    const char* message;  // what avrdude reports
};

void PrintTo(const FaultCase& k, std::ostream* os) {
    *os << k.fault;
}

class RunnerFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RunnerFault, AvrdudeFailsWithoutHanging) {
    const FaultCase& k = GetParam();
    ScratchDir dir;
    RunResult r = avrdude(dir, std::string("--fast-timeouts --fault ") + k.fault);
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.code, 124) << "time limit reached:\n" << r.output;
    EXPECT_LT(r.seconds, 30);
    EXPECT_NE(r.output.find(k.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("bytes of flash verified"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunnerFault,
    ::testing::Values(FaultCase{"no-programmer", "unable to open programmer usbasp"},
                      FaultCase{"no-chip", "program enable: target does not answer"},
                      FaultCase{"unplug-after=12", "No such device"},
                      FaultCase{"timeout-at=5",
                                "Connection timed out"},  // the first signature byte
                      FaultCase{"short-at=5", "wrong response size"},
                      FaultCase{"short-at=4", "program enable: target does not answer"},
                      FaultCase{"max-clock=0", "program enable: target does not answer"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        std::string n;
        for (const char* p = info.param.fault; *p; ++p) n += std::isalnum(*p) ? *p : '_';
        return n;
    });

TEST(Runner, SlowEnoughClockOptionStillWorksUnderTheClockLimit) {
    ScratchDir dir;
    RunResult r = avrdude(dir, "--fault max-clock=1", "16");  // 32 kHz <= 93.75 kHz
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("bytes of flash verified"), std::string::npos) << r.output;
}

TEST(Runner, RealTimeoutTakesTheClientsTimeoutAndTimeLimitStopsAHang) {
    ScratchDir dir;
    RunResult r = avrdude(dir, "--fault timeout-at=5");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_GE(r.seconds, 4.9);  // avrdude's own 5000 ms
    RunResult cut = test::runShell(kRunner + " --timeout 1 -- sleep 30");
    EXPECT_EQ(cut.code, 124);
    EXPECT_LT(cut.seconds, 5);
}

TEST(Runner, LogsEverySetupPacketAndPrintsTheVirtualClock) {
    ScratchDir dir;
    RunResult r = avrdude(dir, "--log " + dir.file("setup.log"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("virtual clock"), std::string::npos);
    std::ifstream in(dir.file("setup.log"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // avrdude -B 8 asks for SCK option 8 (93.75 kHz), then connects.
    EXPECT_NE(text.find("SETUP C0 0A 08 00 00 00 04 00 -> 1 [set-isp-sck]"), std::string::npos)
        << text.substr(0, 2000);
    EXPECT_NE(text.find("SETUP C0 01 00 00 00 00 04 00 -> 0 [connect]"), std::string::npos);
    EXPECT_NE(text.find("SETUP C0 03 30 00 01 00 04 00 -> 4 [transmit] IN: 00 30 00 93"),
              std::string::npos);
}

TEST(Runner, RefusesUnknownChipsAndMismatchedStateFiles) {
    ScratchDir dir;
    EXPECT_EQ(test::runShell(kRunner + " --chip ATmega9999 -- true").code, 2);
    RunResult list = test::runShell(kRunner + " --list-chips");
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.output.find("AT89S52"), std::string::npos);
    std::string state = dir.file("s");
    ASSERT_EQ(test::runShell(kRunner + " --chip ATtiny85 --state " + state + " -- true").code, 0);
    EXPECT_EQ(test::runShell(kRunner + " --chip ATmega8 --state " + state + " -- true").code, 2);
    // Without --chip the state file's chip is taken.
    RunResult again = test::runShell(kRunner + " --state " + state + " -- true");
    EXPECT_EQ(again.code, 0);
    EXPECT_NE(again.output.find("ATtiny85"), std::string::npos);
}

TEST(Runner, StateFileKeepsTheChipBetweenRuns) {
    ScratchDir dir;
    std::string state = dir.file("s");
    std::string hex = image(dir);
    auto run = [&](const std::string& args) {
        return test::runShell(kRunner + " --chip ATmega8 --state " + state +
                              " -- avrdude -c usbasp -p m8 -B 8 " + args);
    };
    ASSERT_EQ(run("-U flash:w:" + hex + ":i -U hfuse:w:0xD1:m").code, 0);
    // A second run, without erasing, verifies what the first one left.
    RunResult v = run("-U flash:v:" + hex + ":i -U hfuse:v:0xD1:m");
    EXPECT_EQ(v.code, 0) << v.output;
}

}  // namespace
}  // namespace lorvane::emu
