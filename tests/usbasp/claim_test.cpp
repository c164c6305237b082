// One user of the programmer at a time: while one thread's operation holds
// the link, another thread's requests are refused without reaching the bus,
// and a second claim fails from any thread.
#include <atomic>
#include <thread>

#include "tests/usbasp/link_fixture.h"
#include "usbasp/link_claim.h"
#include "usbasp/usbasp.h"

namespace lorvane::test {
namespace {

int ReadSignatureByte(unsigned char index) {
    unsigned char b[4] = {0x30, 0x00, index, 0x00};
    return usbaspCmd(b, b);
}

TEST_F(LinkTest, AnotherThreadIsRefusedWhileAnOperationHoldsTheLink) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspClaim claim;
    ASSERT_TRUE(claim);
    const size_t before = Transfers();

    int openResult = -1, cmdResult = 0, checkResult = -1;
    bool otherClaimed = true;
    std::thread other([&] {
        otherClaimed = static_cast<bool>(UsbaspClaim());
        openResult = usbasp_open();
        cmdResult = ReadSignatureByte(0);
        checkResult = usbaspCheck();
        usbasp_close();
        usbaspDisconnect();
    });
    other.join();
    EXPECT_FALSE(otherClaimed);
    EXPECT_EQ(openResult, USBASP_LINK_BUSY);
    EXPECT_EQ(cmdResult, -1);
    EXPECT_EQ(checkResult, USBASP_LINK_BUSY);
    EXPECT_EQ(Transfers(), before) << "a refused call reached the bus";
    // The holder's handle survived the other thread's close and open.
    EXPECT_EQ(usbaspLinkState(), UsbaspLinkState::Open);
    EXPECT_EQ(ReadSignatureByte(0), 0);
}

TEST_F(LinkTest, ASecondClaimFailsOnTheHoldingThreadToo) {
    UsbaspClaim first;
    ASSERT_TRUE(first);
    UsbaspClaim nested;  // a nested event loop starting a second operation
    EXPECT_FALSE(nested);
    first.release();
    UsbaspClaim later;
    EXPECT_TRUE(later);
}

TEST_F(LinkTest, AHandedOverClaimBelongsToTheAdoptingThreadOnly) {
    ASSERT_EQ(usbasp_open(), USBASP_OPENED);
    UsbaspClaim starter;
    ASSERT_TRUE(starter);
    const uint64_t token = starter.handOver();
    EXPECT_FALSE(starter);
    // Between hand-over and adoption nobody may use the link, the starter
    // included.
    EXPECT_FALSE(usbaspCallerMayUse());
    EXPECT_EQ(ReadSignatureByte(0), -1);

    std::atomic<bool> adopted{false}, release{false};
    int workerResult = -1;
    std::thread worker([&] {
        UsbaspClaim claim = UsbaspClaim::adopt(token);
        adopted = static_cast<bool>(claim);
        workerResult = ReadSignatureByte(1);
        while (!release) std::this_thread::yield();
    });
    while (!adopted) std::this_thread::yield();
    EXPECT_EQ(ReadSignatureByte(2), -1) << "the starter used the link during the transfer";
    EXPECT_FALSE(UsbaspClaim());
    release = true;
    worker.join();
    EXPECT_EQ(workerResult, 0);
    EXPECT_FALSE(usbaspClaimed());
    EXPECT_EQ(ReadSignatureByte(2), 0);
    // A token is good for one adoption only.
    EXPECT_FALSE(UsbaspClaim::adopt(token));
}

TEST_F(LinkTest, ACancelledHandOverFreesTheLink) {
    UsbaspClaim starter;
    const uint64_t token = starter.handOver();
    ASSERT_TRUE(usbaspClaimed());
    usbaspCancelHandOver(token);
    EXPECT_FALSE(usbaspClaimed());
    EXPECT_TRUE(UsbaspClaim());
}

// Two threads each running whole operations under a claim: every exchange
// of one operation reaches the bus together, never interleaved with the
// other's.
TEST_F(LinkTest, ClaimedOperationsOfTwoThreadsNeverInterleave) {
    constexpr int kOperations = 40;
    std::atomic<int> done{0};
    auto run = [&](unsigned char index) {
        int ran = 0;
        while (ran < kOperations) {
            UsbaspClaim claim;
            if (!claim) {
                std::this_thread::yield();
                continue;
            }
            if (usbasp_open() != USBASP_OPENED) continue;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadSignatureByte(index), 0);
            ++ran;
        }
        ++done;
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    ASSERT_EQ(done, 2);
    const std::vector<Packet> requests = Requests();
    ASSERT_EQ(requests.size(), 2u * kOperations * 3);
    for (size_t i = 0; i < requests.size(); i += 3) {
        // wIndex low byte carries the signature index of the ISP command.
        const uint8_t index = requests[i][4];
        for (size_t k = 1; k < 3; ++k)
            EXPECT_EQ(requests[i + k][4], index) << "at request " << i + k;
    }
}

}  // namespace
}  // namespace lorvane::test
