// The direction of a vendor request's data stage, as the firmware checks it:
// data goes in only on the write functions and out only on the others.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <vector>

#include "tests/emulator/model_harness.h"

namespace lorvane::emu {
namespace {

using test::ModelHarness;
using test::pattern;

struct WrongWay {
    const char* what;
    bool toHost;
    uint8_t func;
};

void PrintTo(const WrongWay& k, std::ostream* os) {
    *os << k.what;
}

class DataStageTheWrongWay : public ::testing::TestWithParam<WrongWay> {};

// A programmed chip, then one request with a 64-byte data stage the wrong way:
// the transfer stalls, the chip and the host's buffer stay as they were, and
// no ISP instruction goes out.
TEST_P(DataStageTheWrongWay, StallsAndChangesNothing) {
    const WrongWay& k = GetParam();
    ModelHarness h("ATmega8");
    const std::vector<uint8_t> flash = pattern(8192, 3), eeprom = pattern(512, 4);
    h.state().flash = flash;
    h.state().eeprom = eeprom;
    ASSERT_TRUE(h.open());
    h.setLongAddress(0x40);
    const uint64_t ispBefore = h.dev.counters().ispExchanges;
    std::vector<uint8_t> buf(64, 0x00);
    EXPECT_EQ(
        h.request(k.toHost, k.func, {0x40, 0x00, 64, kBlockFirst | kBlockLast}, buf.data(), 64),
        -EPIPE);
    EXPECT_EQ(buf, std::vector<uint8_t>(64, 0x00));
    EXPECT_EQ(h.dev.counters().ispExchanges, ispBefore);
    EXPECT_TRUE(h.state().flash == flash);
    EXPECT_TRUE(h.state().eeprom == eeprom);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, DataStageTheWrongWay,
    ::testing::Values(WrongWay{"write flash sent device-to-host", true, kFuncWriteFlash},
                      WrongWay{"write EEPROM sent device-to-host", true, kFuncWriteEeprom},
                      WrongWay{"read flash sent host-to-device", false, kFuncReadFlash},
                      WrongWay{"read EEPROM sent host-to-device", false, kFuncReadEeprom}));

TEST(RequestDirection, WithoutADataStageEitherWayIsAccepted) {
    ModelHarness h("ATmega8");
    ASSERT_TRUE(h.open());
    EXPECT_EQ(h.request(true, kFuncWriteFlash, {0, 0, 64, kBlockFirst}, nullptr, 0), 0);
    EXPECT_EQ(h.request(false, kFuncReadEeprom, {0, 0, 0, 0}, nullptr, 0), 0);
    EXPECT_TRUE(h.state().flash == std::vector<uint8_t>(8192, 0xFF));
}

// The other functions act in the setup stage whatever the direction; only the
// reply cannot reach the host.
TEST(RequestDirection, OtherFunctionsSentHostToDeviceActButCannotReply) {
    ModelHarness h("ATmega8");
    ASSERT_TRUE(h.open());
    uint8_t out[4] = {0xAC, 0xA0, 0x00, 0x24};
    // A fuse write as function 3 with a 4-byte OUT stage: written, but the
    // 4 reply bytes in the status stage fail the transfer.
    EXPECT_EQ(h.request(false, kFuncTransmit, {0xAC, 0xA0, 0x00, 0x24}, out, 4), -EOVERFLOW);
    EXPECT_EQ(h.state().fuses[0], 0x24);
    EXPECT_EQ(out[0], 0xAC);  // an OUT buffer is never written to
    h.idleNs = 5000000;
    // Without a data stage the same request goes through.
    EXPECT_EQ(h.request(false, kFuncTransmit, {0xAC, 0xA0, 0x00, 0xE4}, nullptr, 0), 0);
    EXPECT_EQ(h.state().fuses[0], 0xE4);
    // Functions without a reply take and ignore OUT data.
    uint8_t four[4] = {9, 9, 9, 9};
    EXPECT_EQ(h.request(false, kFuncDisconnect, {0, 0, 0, 0}, four, 4), 4);
    EXPECT_FALSE(h.dev.firmware().connected());
}

}  // namespace
}  // namespace lorvane::emu
