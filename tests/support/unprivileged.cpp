#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace lorvane::test {

namespace {

namespace fs = std::filesystem;

// Set when the child gets its own copies, LSAN_OPTIONS among them.
bool g_ownLsanOptions = false;

// Set in the child: a child still running as root must not start another.
constexpr const char* kChildMark = "LORVANE_TEST_UNPRIVILEGED";
// The parent's variables the child does not get: it is given its own, or,
// for the session bus (root's, closed to nobody), none.
const char* const kReplaced[] = {"HOME", "XDG_RUNTIME_DIR", "XAUTHORITY", kChildMark,
                                 "DBUS_SESSION_BUS_ADDRESS"};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsReplaced(const char* entry) {
    if (g_ownLsanOptions && std::strncmp(entry, "LSAN_OPTIONS=", 13) == 0) return true;
    for (const char* name : kReplaced) {
        const size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
    }
    return false;
}

// The X authority file the display is opened with, if there is one.
fs::path XAuthority() {
    if (const char* set = std::getenv("XAUTHORITY"); set != nullptr && *set != '\0') return set;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".Xauthority";
    return fs::path();
}

// The first folder on the way to `path`, or `path` itself, that others may
// not enter or run; empty when nobody reaches it.
std::string Closed(const fs::path& path) {
    for (fs::path p = path; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return p.string();
        if (p == p.root_path()) break;
    }
    return std::string();
}

// Copies the test executable into `home` (with the shipped device file the
// frame fixture reads and the leak suppressions the sanitizer is given),
// readable by all; the child's variables name the copies.
bool CopyForNobody(const fs::path& program, const fs::path& home, fs::path& runs,
                   std::vector<std::string>& env) {
    std::error_code error;
    const fs::path bin = home / "bin";
    fs::create_directory(bin, error);
    runs = bin / program.filename();
    fs::copy_file(program, runs, error);
    if (error) return false;
    chmod(bin.c_str(), 0755);
    chmod(runs.c_str(), 0755);
    const fs::path deviceXml = fs::path(LORVANE_SOURCE_DIR) / "data" / "device.xml";
    if (fs::copy_file(deviceXml, bin / "device.xml", error)) {
        chmod((bin / "device.xml").c_str(), 0644);
        env.push_back("LORVANE_TEST_DEVICE_XML=" + (bin / "device.xml").string());
    }
    if (const char* lsan = std::getenv("LSAN_OPTIONS"); lsan != nullptr) {
        std::string options = lsan;
        const std::string key = "suppressions=";
        if (const size_t at = options.find(key); at != std::string::npos) {
            const size_t from = at + key.size();
            const size_t end = options.find(':', from);
            const fs::path file = options.substr(from, end == std::string::npos ? end : end - from);
            const fs::path copy = bin / "lsan.supp";
            if (fs::copy_file(file, copy, error)) {
                chmod(copy.c_str(), 0644);
                options.replace(from, file.string().size(), copy.string());
            }
        }
        env.push_back("LSAN_OPTIONS=" + options);
        g_ownLsanOptions = true;
    }
    return true;
}

}  // namespace

bool RunsHereUnprivileged() {
    if (geteuid() != 0) return true;
    if (std::getenv(kChildMark) != nullptr) {
        ADD_FAILURE() << "still root after setpriv: the case cannot be checked";
        return false;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        ADD_FAILURE() << "there is no user nobody to run the case as";
        return false;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        ADD_FAILURE() << "this test executable is not found: " << error.message();
        return false;
    }

    // A home of nobody's own, which also holds the run's output.
    std::string pattern = (fs::temp_directory_path() / "lorvane-nobody-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return false;
    }
    const fs::path home = pattern;
    const fs::path output = home / "output";
    std::vector<std::string> env;
    // A tree nobody cannot enter (a clone in root's home): the executable, the
    // device file and the sanitizer's suppressions go with nobody's home.
    fs::path runs = program;
    if (const std::string closed = Closed(program); !closed.empty()) {
        if (!CopyForNobody(program, home, runs, env)) {
            ADD_FAILURE() << "nobody cannot run " << program << " (" << closed
                          << " is closed to others) and the copy for nobody failed";
            fs::remove_all(home, error);
            return false;
        }
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_RUNTIME_DIR=" + home.string());
    env.push_back(std::string(kChildMark) + "=1");
    const fs::path authority = XAuthority();
    if (!authority.empty() && fs::is_regular_file(authority, error)) {
        const fs::path copy = home / ".Xauthority";
        fs::copy_file(authority, copy, error);
        if (!error && chown(copy.c_str(), uid, gid) == 0)
            env.push_back("XAUTHORITY=" + copy.string());
    }
    const bool ready = chown(home.c_str(), uid, gid) == 0 && chmod(home.c_str(), 0700) == 0;

    int status = -1;
    if (ready) {
        for (char** e = environ; *e != nullptr; ++e)
            if (!IsReplaced(*e)) env.push_back(*e);
        std::vector<std::string> args = {"setpriv",
                                         "--reuid=" + std::to_string(uid),
                                         "--regid=" + std::to_string(gid),
                                         "--clear-groups",
                                         "--",
                                         runs.string(),
                                         "--gtest_filter=" + name};
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "setpriv", &actions, nullptr, argv.data(), envp.data()) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    const std::string out = ReadAll(output);
    fs::remove_all(home, error);

    EXPECT_TRUE(ready) << "the folder " << home << " could not be given to nobody";
    // Passed, not skipped: exactly one case ran and passed.
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        out.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << name << " as nobody (uid " << uid << "), exit status " << status
                        << " (the test executable and the build tree must be readable by nobody):\n"
                        << out;
    if (passed) std::printf("%s passed as nobody (uid %u)\n", name.c_str(), unsigned(uid));
    return false;
}

}  // namespace lorvane::test
