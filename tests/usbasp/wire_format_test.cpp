// The setup packets of every kind of request, byte for byte as they reach the
// virtual programmer through libusb 0.1.
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

struct WireCase {
    const char* what;
    std::function<void()> send;
    Packet wire;
    std::vector<uint8_t> outData;  // data stage to the programmer, if any
};

void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.what;
}

std::string CaseName(const ::testing::TestParamInfo<WireCase>& info) {
    std::string n;
    for (const char* p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

std::vector<uint8_t> Block128() {
    std::vector<uint8_t> b(128);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0xA5 ^ i);
    return b;
}

// Write-flash header: address, page size and FIRST flag as the block transfer sends them.
void SendWriteFlash(uint8_t s2, uint8_t s3) {
    const unsigned char send[4] = {0x80, 0x00, s2, s3};
    std::vector<uint8_t> block = Block128();
    EXPECT_EQ(usbaspTransmit(USBASP_TO_DEVICE, USBASP_FUNC_WRITEFLASH, send, block.data(), 128),
              128);
}

class WireFormat : public LinkTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(WireFormat, SetupPacketOnTheWire) {
    const WireCase& c = GetParam();
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    c.send();
    auto log = bed->vendorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].setup, c.wire);
    if (!c.outData.empty()) {
        EXPECT_EQ(log[0].data, c.outData);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WireFormat,
    ::testing::Values(WireCase{"connect S51 at clock option 5",
                               [] { usbaspInitialize(1, 5); },
                               {0xC0, 0x01, 0x05, 0x01, 0x00, 0x00, 0x04, 0x00},
                               {}},
                      WireCase{"connect AVR at clock option 2",
                               [] { usbaspInitialize(0, 2); },
                               {0xC0, 0x01, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00},
                               {}},
                      WireCase{"plain connect", [] { usbaspConnect(); }, ConnectPacket(), {}},
                      WireCase{"disconnect", [] { usbaspDisconnect(); }, DisconnectPacket(), {}},
                      WireCase{"ISP command 30 00 01 00",
                               [] {
                                   unsigned char b[4] = {0x30, 0x00, 0x01, 0x00};
                                   EXPECT_EQ(usbaspCmd(b, b), 0);
                               },
                               {0xC0, 0x03, 0x30, 0x00, 0x01, 0x00, 0x04, 0x00},
                               {}},
                      WireCase{"ISP command AC A8 00 D9",
                               [] {
                                   unsigned char b[4] = {0xAC, 0xA8, 0x00, 0xD9};
                                   usbaspCmd(b, b);
                               },
                               {0xC0, 0x03, 0xAC, 0xA8, 0x00, 0xD9, 0x04, 0x00},
                               {}},
                      WireCase{"enable programming",
                               [] {
                                   const unsigned char s[4] = {0, 0, 0, 0};
                                   unsigned char r[4] = {0, 0, 0, 0};
                                   usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_ENABLEPROG, s, r,
                                                  4);
                               },
                               {0xC0, 0x05, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00},
                               {}},
                      WireCase{"set long address 0x12345",
                               [] {
                                   const unsigned char s[4] = {0x45, 0x23, 0x01, 0x00};
                                   unsigned char r[4] = {0, 0, 0, 0};
                                   usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_SETLONGADDRESS, s,
                                                  r, 4);
                               },
                               {0xC0, 0x09, 0x45, 0x23, 0x01, 0x00, 0x04, 0x00},
                               {}},
                      WireCase{"write flash first block at 0x80 page 64",
                               [] { SendWriteFlash(0x40, 0x01); },
                               {0x40, 0x06, 0x80, 0x00, 0x40, 0x01, 0x80, 0x00},
                               Block128()},
                      WireCase{"write flash first block at 0x80 page 256",
                               [] { SendWriteFlash(0x00, 0x11); },
                               {0x40, 0x06, 0x80, 0x00, 0x00, 0x11, 0x80, 0x00},
                               Block128()},
                      WireCase{"read flash 128 bytes at 0x0100",
                               [] {
                                   const unsigned char s[4] = {0x00, 0x01, 0, 0};
                                   std::vector<uint8_t> b(128);
                                   usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_READFLASH, s,
                                                  b.data(), 128);
                               },
                               {0xC0, 0x04, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00},
                               {}}),
    CaseName);

TEST_F(LinkTest, OneBufferCarriesTheCommandOutAndTheReplyBack) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    usbaspInitialize(0, 1);  // a factory ATmega8 runs at 1 MHz: a slow clock
    const unsigned char s[4] = {0, 0, 0, 0};
    unsigned char r[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_ENABLEPROG, s, r, 4), 1);
    ASSERT_EQ(r[0], 0);
    unsigned char b[4] = {0x30, 0x00, 0x01, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), 0);
    EXPECT_EQ(Requests().back(), (Packet{0xC0, 0x03, 0x30, 0x00, 0x01, 0x00, 0x04, 0x00}));
    EXPECT_EQ(b[2], 0x00);  // the chip echoes the second command byte
    EXPECT_EQ(b[3], 0x93);  // ATmega8 signature byte 1
}

// Both data stages, judged by the chip: a page written through the link is in
// the virtual chip's flash, and reads back the same through the link.
TEST_F(LinkTest, AWrittenPageLandsInTheChipAndReadsBack) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    usbaspInitialize(0, 1);
    const unsigned char zero[4] = {0, 0, 0, 0};
    unsigned char r[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_ENABLEPROG, zero, r, 4), 1);
    ASSERT_EQ(r[0], 0);
    std::vector<uint8_t> page(64);  // one ATmega8 page
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
    // At 0x40, page size 64, FIRST and LAST: the firmware burns the page.
    const unsigned char header[4] = {0x40, 0x00, 0x40, 0x03};
    ASSERT_EQ(usbaspTransmit(USBASP_TO_DEVICE, USBASP_FUNC_WRITEFLASH, header, page.data(), 64),
              64);
    const std::vector<uint8_t> flash = bed->flash();
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x40, flash.begin() + 0x80), page);
    EXPECT_EQ(flash[0x3F], 0xFF);
    EXPECT_EQ(flash[0x80], 0xFF);

    const unsigned char at[4] = {0x40, 0x00, 0, 0};
    std::vector<uint8_t> back(64);
    ASSERT_EQ(usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_READFLASH, at, back.data(), 64), 64);
    EXPECT_EQ(back, page);
}

TEST_F(LinkTest, EveryRequestWaitsFiveSecondsBeforeTimingOut) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->timeoutAt(1);
    const double before = bed->virtualSeconds();
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), -1);
    // The test bed charges its virtual clock the time the request hung: the
    // timeout it carried (libusb 0.1), or the time libusb-1.0 waited before it
    // cancelled, which it counts from just before the submission.
    const double waited = bed->virtualSeconds() - before;
    EXPECT_NEAR(waited, 5.0, 0.01);
}

}  // namespace
}  // namespace lorvane::test
