// The built program started with --help, --version or a wrong option and no
// display at all: it answers on its own and ends without starting GTK.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// A new folder of this case's own, removed with everything in it at the end:
// two runs of the tests at once never share a file.
class CaseFolder {
public:
    CaseFolder() {
        std::string pattern = testing::TempDir() + "lorvane-cmdline-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~CaseFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The program with no DISPLAY or WAYLAND_DISPLAY; stdout and stderr apart.
Outcome Start(const std::string& args) {
    const CaseFolder folder;
    EXPECT_FALSE(folder.path().empty()) << "no temporary folder";
    const std::string errFile = folder.path() + "/stderr";
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY '" LORVANE_PROGRAM "' " + args + " 2>'" + errFile + "'";
    Outcome r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.err = ReadAll(errFile);
    return r;
}

bool IsUsage(const std::string& text) {
    return text.find(
               "Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE | --job FILE [--start]]\n") !=
               std::string::npos &&
           text.find("--version") != std::string::npos;
}

TEST(ProgramWithoutDisplay, VersionPrintsTheBuildsVersion) {
    const Outcome r = Start("--version");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "lorvane " LORVANE_EXPECTED_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

TEST(ProgramWithoutDisplay, HelpPrintsTheUsage) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome r = Start(option);
        EXPECT_EQ(r.status, 0) << option << ": " << r.err;
        EXPECT_EQ(
            r.out.rfind(
                "Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE | --job FILE [--start]]\n", 0),
            0u)
            << option << ": " << r.out;
        EXPECT_TRUE(IsUsage(r.out)) << option;
        EXPECT_EQ(r.err, "") << option;
    }
}

TEST(ProgramWithoutDisplay, AWrongOptionGetsTheUsageOnStderrAndExitTwo) {
    for (const char* args : {"--flash", "a.hex b.hex", "--programmer", "--start", "--job",
                             "--job a.ini b.hex", "--job a.ini --job b.ini"}) {
        const Outcome r = Start(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err.rfind("lorvane: ", 0), 0u) << args << ": " << r.err;
        EXPECT_TRUE(IsUsage(r.err)) << args << ": " << r.err;
    }
}

}  // namespace
