// usbaspCheck and the reset pulse: a plain connect follows only a discovery
// into an empty slot.
#include "platform/tone_recorder.h"
#include "tests/usbasp/link_fixture.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

using lorvane::SoundEvent;
using lorvane::ToneRecorder;

// Leaves the slot closed: opened, then a request that fails.
void CloseByFailedRequest(lorvane::emu::TestBed& bed) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed.timeoutAt(1);
    unsigned char b[4] = {0x30, 0x00, 0x00, 0x00};
    ASSERT_EQ(usbaspCmd(b, b), -1);
    ASSERT_EQ(usbaspLinkState(), UsbaspLinkState::Closed);
    bed.timeoutAt(0);
    bed.clearLog();
}

TEST_F(LinkTest, CheckIntoAnEmptySlotConnectsOnce) {
    ASSERT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
    EXPECT_EQ(usbaspCheck(), USBASP_OPENED);
    EXPECT_EQ(Requests(), std::vector<Packet>{ConnectPacket()});
}

TEST_F(LinkTest, CheckWithAnOpenHandleReplacesItWithoutConnecting) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    EXPECT_EQ(usbaspCheck(), USBASP_OPENED);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(LinkTest, CheckAfterAFailedRequestReopensWithoutConnecting) {
    CloseByFailedRequest(*bed);
    EXPECT_EQ(usbaspCheck(), USBASP_OPENED);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(LinkTest, CheckAfterAFailedDiscoveryConnectsTheProgrammerNowPresent) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->unplug();
    EXPECT_EQ(usbaspCheck(), USBASP_NOT_FOUND);
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::NoHandle);
    bed->plug();
    EXPECT_EQ(usbaspCheck(), USBASP_OPENED);
    EXPECT_EQ(Requests(), std::vector<Packet>{ConnectPacket()});
    // The slot is full now: the next check sends nothing.
    EXPECT_EQ(usbaspCheck(), USBASP_OPENED);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(LinkTest, ResetPulseIsConnectPauseDisconnect) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    ToneRecorder sounds;
    EXPECT_TRUE(mcuResert());
    EXPECT_EQ(Requests(), (std::vector<Packet>{ConnectPacket(), DisconnectPacket()}));
    EXPECT_EQ(sounds.Events(), std::vector<SoundEvent>{SoundEvent::Pause(10)});
    EXPECT_FALSE(bed->connected());  // the target runs again
}

TEST_F(LinkTest, ResetPulseFromAnEmptySlotConnectsTwice) {
    EXPECT_TRUE(mcuResert());
    EXPECT_EQ(Requests(),
              (std::vector<Packet>{ConnectPacket(), ConnectPacket(), DisconnectPacket()}));
}

TEST_F(LinkTest, ResetPulseWithoutProgrammerSendsNothing) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    bed->unplug();
    const size_t before = Transfers();
    ToneRecorder sounds;
    EXPECT_FALSE(mcuResert());
    EXPECT_EQ(Transfers(), before);
    EXPECT_TRUE(sounds.Events().empty());
}

TEST_F(LinkTest, InitializePausesTenMillisecondsEvenWithoutAHandle) {
    ToneRecorder sounds;
    EXPECT_EQ(usbaspInitialize(0, 5), 0);
    EXPECT_EQ(sounds.Events(), std::vector<SoundEvent>{SoundEvent::Pause(10)});
    EXPECT_EQ(Transfers(), 0u);
}

}  // namespace
}  // namespace lorvane::test
