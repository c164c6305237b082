#include "platform/working_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace lorvane {
namespace {

namespace fs = std::filesystem;

// Each test moves into a fresh temporary directory and comes back afterwards.
class WorkingDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = fs::current_path();
        char pattern[] = "/tmp/lorvane-cwd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = fs::canonical(pattern);
    }

    void TearDown() override {
        fs::current_path(original_);
        fs::remove_all(root_);
    }

    fs::path original_;
    fs::path root_;
};

class NamedDirectory : public WorkingDirectoryTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(NamedDirectory, ReportsTheDirectoryEnteredByteForByte) {
    const fs::path dir = root_ / GetParam();
    fs::create_directory(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(WorkingDirectory(), dir.string());
}

INSTANTIATE_TEST_SUITE_P(Names, NamedDirectory,
                         ::testing::Values("plain", "with space", "器件库", "a'b\"c"));

TEST_F(WorkingDirectoryTest, PathLongerThanAnyFixedBufferIsReturnedWhole) {
    // About 2.5 KB of path: past the 259 characters some systems allow and
    // well past a first guess at the buffer size.
    fs::path dir = root_;
    const std::string part(100, 'd');
    for (int i = 0; i < 25; ++i) {
        dir /= part;
        fs::create_directory(dir);
    }
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string cwd = WorkingDirectory();
    EXPECT_GT(cwd.size(), 2500u);
    EXPECT_EQ(cwd, dir.string());
}

TEST_F(WorkingDirectoryTest, RemovedDirectoryGivesAnEmptyPath) {
    const fs::path dir = root_ / "gone";
    fs::create_directory(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    fs::remove(dir);
    EXPECT_EQ(WorkingDirectory(), "");
}

}  // namespace
}  // namespace lorvane
