// The frame's ISP primitives on their own, against the virtual chip.
#include <functional>

#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

class Primitives : public ChipFrameTest {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        FastATmega8();
        frame->ClockOption = 5;
    }
    // Opened, connected and in programming mode, with the bus log cleared.
    void Session() {
        ASSERT_TRUE(frame->chipInit());
        ASSERT_TRUE(frame->chipEntryProgram());
        ClearBus();
    }
};

TEST_F(Primitives, OutOfRangeSelectorsSendNothingEvenFromAnEmptySlot) {
    usbasp_close();  // a discovery into an empty slot would send a connect
    unsigned char value = 0x42;
    EXPECT_FALSE(frame->chipRWLock(6, &value));
    EXPECT_FALSE(frame->chipRWFuse(1, 3, &value));
    EXPECT_FALSE(frame->chipRWFuse(2, 0, &value));
    EXPECT_EQ(value, 0x42);
    EXPECT_TRUE(bed->log().empty());
}

TEST_F(Primitives, SignatureStopsAtTheFirstBadEchoKeepingTheBytesBefore) {
    Session();
    bed->timeoutAt(2);  // the second read leaves its command in the buffer: echo 01
    unsigned char signature[3] = {0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(frame->chipSignature(signature));
    EXPECT_EQ(signature[0], 0x1E);
    EXPECT_EQ(signature[1], 0xAA);
    EXPECT_EQ(IspCommands().size(), 2u);
}

TEST_F(Primitives, EnableProgrammingNeedsOneZeroByte) {
    ASSERT_TRUE(frame->chipInit());
    EXPECT_TRUE(frame->chipEntryProgram());
    bed->setChipConnected(false);
    ASSERT_TRUE(frame->chipInit());
    EXPECT_FALSE(frame->chipEntryProgram());
}

TEST_F(Primitives, InitConnectsWithTheS51FlagAndTheClockOption) {
    frame->ClockOption = 3;
    frame->ChipClass = 3;
    EXPECT_TRUE(frame->chipInit());
    frame->ChipClass = 2;
    EXPECT_TRUE(frame->chipInit());
    EXPECT_EQ(Requests(), (std::vector<Packet>{{0xC0, 0x01, 0x03, 0x01, 0x00, 0x00, 0x04, 0x00},
                                               {0xC0, 0x01, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00}}));
    bed->unplug();
    EXPECT_FALSE(frame->chipInit());
    EXPECT_EQ(Requests().size(), 2u);
}

struct Exchange {
    const char* what;
    std::function<bool(USBASPFrm&, unsigned char*)> call;
};

// A fuse or lock exchange that fails on USB is a failure, and the value the
// caller passed in is left alone (it used to come back as 0x00).
TEST_F(Primitives, FailedFuseAndLockExchangesAreFailures) {
    const Exchange exchanges[] = {
        {"read low fuse", [](USBASPFrm& f, unsigned char* v) { return f.chipRWFuse(1, 0, v); }},
        {"write high fuse", [](USBASPFrm& f, unsigned char* v) { return f.chipRWFuse(0, 1, v); }},
        {"read MEGA lock", [](USBASPFrm& f, unsigned char* v) { return f.chipRWLock(1, v); }},
        {"write MEGA lock", [](USBASPFrm& f, unsigned char* v) { return f.chipRWLock(0, v); }},
        {"read S51 lock", [](USBASPFrm& f, unsigned char* v) { return f.chipRWLock(5, v); }},
    };
    for (const Exchange& e : exchanges) {
        for (bool shortReply : {false, true}) {
            SCOPED_TRACE(std::string(e.what) + (shortReply ? ", short reply" : ", timeout"));
            Session();
            if (shortReply)
                bed->shortReplyAt(1);
            else
                bed->timeoutAt(1);
            unsigned char value = 0xFF;
            EXPECT_FALSE(e.call(*frame, &value));
            EXPECT_EQ(value, 0xFF);
            bed->shortReplyAt(0);
            bed->timeoutAt(0);
        }
    }
}

TEST_F(Primitives, FuseAndLockExchangesStoreTheLastReplyByte) {
    bed->setFuses({0xE4, 0xC9, 0xFF});
    Session();
    unsigned char value = 0x00;
    EXPECT_TRUE(frame->chipRWFuse(1, 1, &value));
    EXPECT_EQ(value, 0xC9);
    EXPECT_TRUE(frame->chipRWLock(1, &value));
    EXPECT_EQ(value, 0xFF);
}

TEST_F(Primitives, CalibrationNeedsAllFourEchoes) {
    bed->setCalibration({0x01, 0x02, 0x03, 0x04});
    Session();
    unsigned char bytes[4] = {0, 0, 0, 0};
    EXPECT_TRUE(frame->chipCrystal(bytes));
    EXPECT_EQ((std::vector<unsigned char>(bytes, bytes + 4)),
              (std::vector<unsigned char>{0x01, 0x02, 0x03, 0x04}));
    ClearBus();
    bed->timeoutAt(3);
    unsigned char again[4] = {0, 0, 0, 0};
    EXPECT_FALSE(frame->chipCrystal(again));
    EXPECT_EQ(again[1], 0x02);
    EXPECT_EQ(again[2], 0x00);
}

}  // namespace
