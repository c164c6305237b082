// The counter of one job file taken by several processes at once (windows
// on several programmers running the same job): every number goes to one
// board only, and the file ends past all of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "job_test_folder.h"
#include "production/job_counter.h"
#include "production/job_file.h"

namespace lorvane {
namespace {

const char kJob[] =
    "[Job]\nDevice=ATmega328P\n[Serial]\nMemory=EEPROM\nAddress=0x0\nFormat=u16le\n"
    "Next=%NEXT%\nStep=3\n";

std::string JobWithNext(const std::string& next) {
    std::string text = kJob;
    text.replace(text.find("%NEXT%"), 6, next);
    return text;
}

SerialSpec SpecOf(const std::string& path) {
    const JobFileRead read = readJobFile(path);
    EXPECT_TRUE(read.job && read.job->serial);
    return *read.job->serial;
}

TEST(JobCounterShare, ProcessesTakingTogetherNeverGetOneNumberTwice) {
    jobtest::TestFolder folder;
    const std::string path = folder.path("board.job");
    jobtest::writeFile(path, JobWithNext("100"));
    const SerialSpec spec = SpecOf(path);
    constexpr int kProcesses = 4, kTakes = 40;
    int pipes[kProcesses][2];
    pid_t children[kProcesses];
    for (int k = 0; k < kProcesses; ++k) {
        ASSERT_EQ(pipe(pipes[k]), 0);
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            close(pipes[k][0]);
            for (int n = 0; n < kTakes; ++n) {
                const SerialTake take = takeSerialNumber(path, spec);
                if (!take.ok) _exit(2);
                if (write(pipes[k][1], &take.number, sizeof take.number) !=
                    static_cast<ssize_t>(sizeof take.number))
                    _exit(3);
            }
            _exit(0);
        }
        close(pipes[k][1]);
    }
    std::multiset<uint64_t> numbers;
    for (int k = 0; k < kProcesses; ++k) {
        uint64_t number = 0;
        while (read(pipes[k][0], &number, sizeof number) == static_cast<ssize_t>(sizeof number))
            numbers.insert(number);
        close(pipes[k][0]);
        int status = 0;
        ASSERT_EQ(waitpid(children[k], &status, 0), children[k]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kProcesses * kTakes));
    // 100, 103, ... each once: no gap, no repeat.
    uint64_t want = 100;
    for (uint64_t n : numbers) {
        EXPECT_EQ(n, want);
        want += 3;
    }
    EXPECT_EQ(SpecOf(path).next, want);
}

TEST(JobCounterShare, AFileChangedUnderTheWindowOrRunOutGivesNoNumber) {
    jobtest::TestFolder folder;
    const std::string path = folder.path("board.job");
    jobtest::writeFile(path, JobWithNext("7"));
    const SerialSpec spec = SpecOf(path);
    SerialTake take = takeSerialNumber(path, spec);
    ASSERT_TRUE(take.ok) << take.reason;
    EXPECT_EQ(take.number, 7u);
    EXPECT_EQ(take.nextStored, 10u);
    // Another format in the file than the window runs.
    std::string text = JobWithNext("10");
    text.replace(text.find("u16le"), 5, "u16be");
    jobtest::writeFile(path, text);
    take = takeSerialNumber(path, spec);
    EXPECT_FALSE(take.ok);
    EXPECT_EQ(jobtest::readFile(path), text);
    // The last number whose successor does not fit is never given.
    jobtest::writeFile(path, JobWithNext("65533"));
    take = takeSerialNumber(path, spec);
    EXPECT_FALSE(take.ok);
    EXPECT_EQ(take.serial.error, SerialError::Exhausted);
    EXPECT_EQ(SpecOf(path).next, 65533u);
    // A job file that is gone gives none either.
    take = takeSerialNumber(folder.path("gone.job"), spec);
    EXPECT_FALSE(take.ok);
    EXPECT_FALSE(take.reason.empty());
}

}  // namespace
}  // namespace lorvane
