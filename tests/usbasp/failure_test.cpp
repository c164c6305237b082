// A failed request closes the handle: later requests fail at once without
// reaching the bus until a discovery opens the programmer again.
#include <array>
#include <cerrno>
#include <string>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

enum class Fault { Timeout, Unplug };

class FailedRequest : public LinkTest, public ::testing::WithParamInterface<Fault> {
protected:
    void Inject() {
        if (GetParam() == Fault::Timeout)
            bed->timeoutAt(2);
        else
            bed->unplugAfter(1);
    }
};

TEST_P(FailedRequest, ClosesTheHandleAndTheNextRequestStaysOffTheBus) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    Inject();
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), 0);
    b[0] = 0x30, b[1] = 0x00, b[2] = 0x01, b[3] = 0x00;
    EXPECT_EQ(usbaspCmd(b, b), -1);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Closed);

    const size_t seen = Transfers();
    unsigned char c[4] = {0x30, 0x00, 0x02, 0x00};
    EXPECT_EQ(usbaspCmd(c, c), -1);
    EXPECT_EQ(c[0], 0x30);
    EXPECT_EQ(c[2], 0x02);
    usbaspConnect();
    usbaspDisconnect();
    const unsigned char s[4] = {0, 0, 0, 0};
    unsigned char r[4] = {0, 0, 0, 0};
    EXPECT_LT(usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_ENABLEPROG, s, r, 4), 0);
    EXPECT_EQ(Transfers(), seen);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Closed);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedRequest, ::testing::Values(Fault::Timeout, Fault::Unplug),
                         [](const auto& info) {
                             return info.param == Fault::Timeout ? "Timeout" : "Unplug";
                         });

// What a failed request returns, the same whichever library carries it: the
// negative errno of the failure.
struct ResultCase {
    const char* name;
    void (*inject)(lorvane::emu::TestBed&);
    unsigned char function;  // sent from the programmer with a 4-byte buffer
    int result;
};

class FailedRequestResult : public LinkTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(FailedRequestResult, IsTheNegativeErrnoAndClosesTheHandle) {
    const ResultCase& c = GetParam();
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    c.inject(*bed);
    const unsigned char s[4] = {0x30, 0x00, 0x00, 0x00};
    unsigned char r[4] = {0, 0, 0, 0};
    EXPECT_EQ(usbaspTransmit(USBASP_FROM_DEVICE, c.function, s, r, 4), c.result);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Closed);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedRequestResult,
    ::testing::Values(ResultCase{"timeout", [](lorvane::emu::TestBed& b) { b.timeoutAt(1); },
                                 USBASP_FUNC_TRANSMIT, -ETIMEDOUT},
                      ResultCase{"unplugged", [](lorvane::emu::TestBed& b) { b.unplug(); },
                                 USBASP_FUNC_TRANSMIT, -ENODEV},
                      // The firmware's write handler stalls a request that asks for data.
                      ResultCase{"stall", [](lorvane::emu::TestBed&) {}, USBASP_FUNC_WRITEFLASH,
                                 -EPIPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, AShortReplyReturnsItsCount) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->shortReplyAt(1);  // the virtual programmer sends half of its reply
    const unsigned char s[4] = {0x30, 0x00, 0x00, 0x00};
    unsigned char r[4] = {0, 0, 0, 0};
    EXPECT_EQ(usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_TRANSMIT, s, r, 4), 2);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
}

TEST_F(LinkTest, RediscoveryRecoversFromAFailedRequest) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->timeoutAt(1);
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    ASSERT_EQ(usbaspCmd(b, b), -1);
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    unsigned char c[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(c, c), 0);
    EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(LinkTest, CommandWithOneBufferKeepsItsBytesWhenTheExchangeFails) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->timeoutAt(1);
    unsigned char b[4] = {0x38, 0x00, 0x01, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), -1);
    EXPECT_EQ((std::array<unsigned char, 4>{b[0], b[1], b[2], b[3]}),
              (std::array<unsigned char, 4>{0x38, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Requests(), (std::vector<Packet>{{0xC0, 0x03, 0x38, 0x00, 0x01, 0x00, 0x04, 0x00}}));
}

TEST_F(LinkTest, ShortReplyIsAFailedCommandButNoTransportError) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->shortReplyAt(1);
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), -1);
    // Only a negative result closes the handle: two bytes did arrive.
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
    unsigned char c[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(c, c), 0);
}

TEST_F(LinkTest, NoHandleMeansNothingIsSent) {
    ASSERT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    EXPECT_EQ(usbaspCmd(b, b), -1);
    usbaspConnect();
    usbaspDisconnect();
    EXPECT_EQ(Transfers(), 0u);
}

}  // namespace
}  // namespace lorvane::test
