// A transfer as the sequence of requests it sends, against a recorded link:
// set long address before every block, headers, progress, and how a failed
// block or a stop ends it.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "memory/transfer_runner.h"

namespace lorvane {
namespace {

struct Sent {
    bool receive;
    uint8_t function;
    RequestBytes send;
    int size;
    bool operator==(const Sent& o) const {
        return receive == o.receive && function == o.function && send == o.send && size == o.size;
    }
};

struct RecordedLink {
    std::vector<Sent> sent;
    int failAt = -1;      // index of the request that fails
    int failResult = 64;  // what it returns: a count, or -errno
    UsbaspRequestFn fn() {
        return [this](bool receive, uint8_t function, const RequestBytes& send, uint8_t* buffer,
                      int size) {
            sent.push_back({receive, function, send, size});
            if (static_cast<int>(sent.size()) - 1 == failAt) return failResult;
            if (receive && function != 9)
                for (int i = 0; i < size; ++i) buffer[i] = 0xA5;
            return size;
        };
    }
};

const StopFn kNeverStop = [] { return false; };

// Flash is erased before it is written, so blank blocks need not be sent;
// EEPROM is not (EESAVE, or no erase at all), so every block is.
TEST(TransferRunner, WriteSendsSetLongAddressAndHeaderPerBlockAndSkipsOnlyErasedFlash) {
    std::vector<uint8_t> image(300, 0x11);
    std::fill(image.begin() + 128, image.begin() + 256, 0xFF);
    struct Case {
        int memory;
        std::vector<Sent> sent;
        std::vector<int> percents;
    };
    const Case cases[] = {
        {0,
         {{true, 9, {0x00, 0x00, 0x00, 0x00}, 4},
          {false, 6, {0x00, 0x00, 0x04, 0x01}, 128},
          {true, 9, {0x00, 0x01, 0x00, 0x00}, 4},
          {false, 6, {0x00, 0x01, 0x04, 0x02}, 44}},
         {0, 85}},
        {1,
         {{true, 9, {0x00, 0x00, 0x00, 0x00}, 4},
          {false, 8, {0x00, 0x00, 0x04, 0x01}, 128},
          {true, 9, {0x80, 0x00, 0x00, 0x00}, 4},
          {false, 8, {0x80, 0x00, 0x04, 0x00}, 128},
          {true, 9, {0x00, 0x01, 0x00, 0x00}, 4},
          {false, 8, {0x00, 0x01, 0x04, 0x02}, 44}},
         {0, 42, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory == 0 ? "flash" : "EEPROM");
        RecordedLink link;
        std::vector<int> percents;
        const TransferOutcome out = runWriteTransfer(
            c.memory, image.data(), 300, 4, link.fn(), [&](int p) { percents.push_back(p); },
            kNeverStop);
        EXPECT_EQ(out.end, TransferEnd::Complete);
        EXPECT_EQ(link.sent, c.sent);
        EXPECT_EQ(percents, c.percents);
    }
}

TEST(TransferRunner, ReadOf1024BytesReportsEveryNewPercentage) {
    std::vector<uint8_t> buf(1024, 0);
    RecordedLink link;
    std::vector<int> percents;
    const TransferOutcome out = runReadTransfer(
        0, buf.data(), 1024, link.fn(), [&](int p) { percents.push_back(p); }, kNeverStop);
    EXPECT_EQ(out.end, TransferEnd::Complete);
    EXPECT_EQ(percents, (std::vector<int>{0, 12, 25, 37, 50, 62, 75, 87}));
    ASSERT_EQ(link.sent.size(), 16u);
    EXPECT_EQ(link.sent[15], (Sent{true, 4, {0x80, 0x03, 0x00, 0x00}, 128}));
    EXPECT_EQ(buf[1023], 0xA5);
}

TEST(TransferRunner, AShortBlockEndsTheTransferThereAndNamesItsAddress) {
    std::vector<uint8_t> buf(1000, 0);
    RecordedLink link;
    link.failAt = 5;  // the read of the third block: half of it comes back
    const TransferOutcome out = runReadTransfer(
        1, buf.data(), 1000, link.fn(), [](int) {}, kNeverStop);
    EXPECT_EQ(out.end, TransferEnd::BlockFailed);
    EXPECT_EQ(out.failedAddress, 256u);
    EXPECT_EQ(link.sent.size(), 6u);
    EXPECT_EQ(buf[255], 0xA5);
    EXPECT_EQ(buf[256], 0x00) << "the buffer keeps its fill after a failed block";
}

// A request that fails on the bus (the programmer unplugged, a stall, a
// timeout, or the handle an earlier error closed) is a lost link, in both
// directions; a count the programmer answered with is a failed block.
TEST(TransferRunner, ABusErrorIsALostLinkAndAWrongCountAFailedBlock) {
    struct Case {
        int result;
        TransferEnd end;
    };
    const Case cases[] = {{-ENODEV, TransferEnd::LinkLost},    {-EPIPE, TransferEnd::LinkLost},
                          {-ETIMEDOUT, TransferEnd::LinkLost}, {-1, TransferEnd::LinkLost},
                          {0, TransferEnd::BlockFailed},       {64, TransferEnd::BlockFailed},
                          {200, TransferEnd::BlockFailed}};
    for (const Case& c : cases) {
        for (bool read : {true, false}) {
            SCOPED_TRACE(std::to_string(c.result) + (read ? " read" : " write"));
            std::vector<uint8_t> bytes(512, 0x33);
            RecordedLink link;
            link.failAt = 3;  // the second block's transfer
            link.failResult = c.result;
            const TransferOutcome out =
                read ? runReadTransfer(
                           0, bytes.data(), 512, link.fn(), [](int) {}, kNeverStop)
                     : runWriteTransfer(
                           0, bytes.data(), 512, 64, link.fn(), [](int) {}, kNeverStop);
            EXPECT_EQ(out.end, c.end);
            EXPECT_EQ(out.failedAddress, 128u);
            EXPECT_EQ(link.sent.size(), 4u) << "nothing is sent after the failed block";
        }
    }
}

TEST(TransferRunner, AStopRequestEndsBetweenBlocks) {
    std::vector<uint8_t> image(512, 0x22);
    RecordedLink link;
    int asked = 0;
    const TransferOutcome out = runWriteTransfer(
        0, image.data(), 512, 64, link.fn(), [](int) {}, [&] { return ++asked > 2; });
    EXPECT_EQ(out.end, TransferEnd::Stopped);
    EXPECT_EQ(out.failedAddress, 256u);
    EXPECT_EQ(link.sent.size(), 4u);
}

TEST(TransferRunner, AMemoryOtherThanFlashOrEepromSendsNothing) {
    std::vector<uint8_t> image(16, 0);
    RecordedLink link;
    bool reported = false;
    EXPECT_EQ(runWriteTransfer(
                  2, image.data(), 16, 64, link.fn(), [&](int) { reported = true; }, kNeverStop)
                  .end,
              TransferEnd::BadMemory);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace lorvane
