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

struct EchoedRead {
    const char* what;
    int count;
    std::function<bool(USBASPFrm&, unsigned char*)> call;
};

// The signature and calibration reads check an echo in the reply's third
// byte; after a short reply the buffer still holds the command there, which
// for byte 0 is the expected echo 00. A reply that did not come back whole
// fails the read, and the bytes from that one on stay as they were.
TEST_F(Primitives, ShortRepliesFailSignatureAndCalibrationReads) {
    bed->setCalibration({0x01, 0x02, 0x03, 0x04});
    const EchoedRead reads[] = {
        {"signature", 3, [](USBASPFrm& f, unsigned char* b) { return f.chipSignature(b); }},
        {"calibration", 4, [](USBASPFrm& f, unsigned char* b) { return f.chipCrystal(b); }},
    };
    const unsigned char expected[2][4] = {{0x1E, 0x93, 0x07}, {0x01, 0x02, 0x03, 0x04}};
    for (int r = 0; r < 2; ++r) {
        for (int at = 1; at <= reads[r].count; ++at) {
            SCOPED_TRACE(std::string(reads[r].what) + ", short reply to read " +
                         std::to_string(at));
            Session();
            bed->shortReplyAt(at);
            unsigned char bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
            EXPECT_FALSE(reads[r].call(*frame, bytes));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(bytes[i], i < at - 1 ? expected[r][i] : 0xAA) << "byte " << i;
            EXPECT_EQ(IspCommands().size(), static_cast<std::size_t>(at));
            bed->shortReplyAt(0);
        }
    }
}

// Nor is an erase whose reply came back short: the chip may not have taken it.
TEST_F(Primitives, ShortReplyFailsTheErase) {
    Session();
    bed->shortReplyAt(1);
    EXPECT_FALSE(frame->chipErasure());
    EXPECT_EQ(IspCommands(), (std::vector<lorvane::IspBytes>{{0xAC, 0x80, 0x00, 0x00}}));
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
