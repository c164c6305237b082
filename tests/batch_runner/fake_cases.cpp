// Cases that lie in their output, for the test of tests/run_batch.py: each
// prints the line gtest prints for a passed case and then does something
// else. Never run by ctest on its own; run_batch_test.py runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void SayPassed(const char* name) {
    std::printf("[       OK ] Fake.%s (0 ms)\n", name);
    std::fflush(stdout);
}

TEST(Fake, Passes) {
    SUCCEED();
}

TEST(Fake, SaysPassedThenFails) {
    SayPassed("SaysPassedThenFails");
    ADD_FAILURE() << "a failure after the line";
}

TEST(Fake, IsSkipped) {
    GTEST_SKIP() << "skipped on purpose";
}

TEST(Fake, SaysPassedThenCrashes) {
    SayPassed("SaysPassedThenCrashes");
    std::abort();
}

TEST(Fake, SaysPassedThenHangs) {
    SayPassed("SaysPassedThenHangs");
    for (;;) pause();
}

TEST(Fake, SaysPassedThenExits) {
    SayPassed("SaysPassedThenExits");
    std::_Exit(0);
}

// The line another batch's case would begin with, then a crash.
TEST(Fake, NamesAnotherCaseThenCrashes) {
    std::printf("[ RUN      ] Elsewhere.Case\n");
    std::fflush(stdout);
    std::abort();
}

}  // namespace
