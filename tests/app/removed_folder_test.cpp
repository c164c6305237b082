// The built program started from a working folder that was removed: a file
// named relative to it cannot be found, and the program says so on stderr
// instead of looking for it at the root. No display is needed for the refusal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ProgramInARemovedFolder, ARelativeFileIsRefusedWithExitTwo) {
    const fs::path base =
        fs::path(testing::TempDir()) / ("lorvane-gone-" + std::to_string(getpid()));
    fs::create_directories(base);
    const std::string err = (base / "err").string();
    const std::string command = "cd '" + base.string() +
                                "' && mkdir gone && cd gone && rmdir ../gone && "
                                "exec env -u DISPLAY -u WAYLAND_DISPLAY '" LORVANE_PROGRAM
                                "' prog.hex 2>'" +
                                err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string text;
    if (FILE* f = std::fopen(err.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    EXPECT_EQ(text.rfind("lorvane: 'prog.hex' is relative", 0), 0u) << text;
    EXPECT_NE(text.find("full path"), std::string::npos) << text;
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

}  // namespace
