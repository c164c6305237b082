// Whole-file writes: a file appears complete or not at all, and a failed
// write leaves neither a half file nor its temporary behind.
#include "memory/atomic_file.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <set>

#include "hex_fixture.h"

namespace {

using namespace hextest;
using lorvane::FileWriteStep;

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
    return names;
}

TEST(AtomicFile, NewFileHoldsTheBytesAndNothingElseIsLeft) {
    const std::string dir = scratchDir();
    const std::vector<uint8_t> bytes = pattern(70000, 7);
    const lorvane::FileWriteOutcome out = lorvane::writeFileAtomically(dir + "copy.bin", bytes);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(readBytes(dir + "copy.bin"), bytes);
    EXPECT_EQ(entries(dir), std::set<std::string>{"copy.bin"});
}

TEST(AtomicFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const std::string dir = scratchDir();
    writeBytes(dir + "old.bin", pattern(5000, 1));
    ASSERT_EQ(chmod((dir + "old.bin").c_str(), 0640), 0);
    const std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_TRUE(lorvane::writeFileAtomically(dir + "old.bin", bytes).ok());
    EXPECT_EQ(readBytes(dir + "old.bin"), bytes);
    struct stat st;
    ASSERT_EQ(stat((dir + "old.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir), std::set<std::string>{"old.bin"});
}

TEST(AtomicFile, SavingOverALinkUpdatesTheFileItNames) {
    const std::string dir = scratchDir();
    writeBytes(dir + "real.hex", {9});
    ASSERT_EQ(symlink("real.hex", (dir + "link.hex").c_str()), 0);
    EXPECT_TRUE(lorvane::writeFileAtomically(dir + "link.hex", {4, 5}).ok());
    struct stat st;
    ASSERT_EQ(lstat((dir + "link.hex").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(dir + "real.hex"), (std::vector<uint8_t>{4, 5}));
}

TEST(AtomicFile, AFolderThatDoesNotExistCreatesNothing) {
    const std::string dir = scratchDir();
    const lorvane::FileWriteOutcome out =
        lorvane::writeFileAtomically(dir + "missing/copy.bin", {1});
    EXPECT_EQ(out.failedAt, FileWriteStep::CreateTemporary);
    EXPECT_EQ(out.error, ENOENT);
    EXPECT_TRUE(entries(dir).empty());
}

// The file size limit stops the write half way, as a full disk would.
TEST(AtomicFile, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    const std::string dir = scratchDir();
    const std::vector<uint8_t> old = pattern(100, 2);
    writeBytes(dir + "backup.bin", old);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const lorvane::FileWriteOutcome out =
        lorvane::writeFileAtomically(dir + "backup.bin", pattern(10000, 3));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(out.failedAt, FileWriteStep::Write);
    EXPECT_EQ(out.error, EFBIG);
    EXPECT_EQ(readBytes(dir + "backup.bin"), old);
    EXPECT_EQ(entries(dir), std::set<std::string>{"backup.bin"});
}

TEST(AtomicFile, ANameTakenByAFolderFailsAtTheRenameAndCleansUp) {
    const std::string dir = scratchDir();
    ASSERT_EQ(mkdir((dir + "taken.hex").c_str(), 0755), 0);
    const lorvane::FileWriteOutcome out = lorvane::writeFileAtomically(dir + "taken.hex", {1, 2});
    EXPECT_EQ(out.failedAt, FileWriteStep::Rename);
    EXPECT_EQ(out.error, EISDIR);
    EXPECT_EQ(entries(dir), std::set<std::string>{"taken.hex"});
    EXPECT_TRUE(entries(dir + "taken.hex").empty());
}

// A folder entry holds 255 bytes: a name of 250 is saved, new and over an
// old file, and the temporary beside it does not grow from the name.
TEST(AtomicFile, ANameNearTheLengthLimitIsSaved) {
    const std::string dir = scratchDir();
    const std::string name = std::string(246, 'n') + ".hex";
    ASSERT_EQ(name.size(), 250u);
    for (uint32_t seed : {4u, 5u}) {
        const std::vector<uint8_t> bytes = pattern(3000, seed);
        const lorvane::FileWriteOutcome out = lorvane::writeFileAtomically(dir + name, bytes);
        EXPECT_TRUE(out.ok()) << static_cast<int>(out.failedAt) << " errno " << out.error;
        EXPECT_EQ(readBytes(dir + name), bytes);
        EXPECT_EQ(entries(dir), std::set<std::string>{name});
    }
}

// A new file gets the permissions any new file gets, not a temporary's.
TEST(AtomicFile, ANewFileHasTheUsualPermissions) {
    const std::string dir = scratchDir();
    const mode_t mask = umask(022);
    const bool ok = lorvane::writeFileAtomically(dir + "new.hex", {1}).ok();
    umask(mask);
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(stat((dir + "new.hex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
