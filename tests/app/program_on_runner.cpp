/*
 * Gives the tests of the built program what they need around it: a temporary folder, a virtual X
 * display, child processes, a command FIFO, and readers for files, logs and windows. Each resource
 * is acquired in a constructor and released in its destructor; a failed start leaves an empty name
 * or an unset handle instead of throwing, so callers check before use. Typically a display comes
 * first, its name goes into the environment list, and the runner is started with that list. After
 * that the tests poll with WaitFor on files, log rows and window titles, since the program shares
 * no memory with them.
 */
#include "tests/app/program_on_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace lorvane::test {

Folder::Folder() {
    // mkdtemp fills in the X's in place, so the string is both template and result. On failure
    // path_ stays empty and the destructor removes nothing.
    std::string pattern = "/tmp/lorvane-prodrun-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

Folder::~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

Display::Display() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        setpgid(0, 0);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        // Xvfb picks a free display number itself and writes it with a newline to the given
        // descriptor, so tests running at once do not collide.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its write end: otherwise the read below would never see end of file if
    // Xvfb exits without giving a number.
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

Display::~Display() {
    if (pid_ <= 0) return;
    // SIGTERM rather than SIGKILL lets the server remove its lock file and socket.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

Process::Process(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::vector<std::string>& env, const std::string& output) {
    // Built before the fork: the child only calls what is safe after it.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited entry gives way to one of the same name in env. The "=" in the comparison
        // keeps HOME from matching HOMEDIR=x.
        for (const std::string& own : env) replaced |= own.rfind(name + "=", 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    // These arrays point into the strings of environment and argCopy, so neither vector may change
    // between here and the exec.
    std::vector<char*> envp, args;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The child leads a group of its own, so the destructor can reach the runner's descendants
        // too.
        setpgid(0, 0);
        // Appending keeps the output of earlier processes when a test starts several with the same
        // file.
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
}

Process::~Process() {
    if (pid_ <= 0 || ended_) return;
    kill(-pid_, SIGKILL);
    // Covers a child that has not reached its setpgid yet, when the group kill finds no such
    // group.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
}

bool Process::running() {
    return wait(0) == -1;
}

// Returns the exit code, 128 plus the signal number (SIGKILL, 9, gives 137), or -1 when time runs
// out. The child is polled before the deadline is checked, so wait(0) still looks once. The status
// is kept, so later calls give the same answer.
int Process::wait(double seconds) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended_) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

// An existing FIFO is reused, as when a test opens one per board in the same folder. Holding it
// open also keeps lines sent before the runner starts.
ControlFifo::ControlFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return;
    // Read and write: open(2) of a FIFO for writing alone would wait for the
    // runner; the runner's reads see every line all the same.
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
}

ControlFifo::~ControlFifo() {
    if (fd_ >= 0) close(fd_);
}

bool ControlFifo::send(const std::string& line) {
    const std::string text = line + "\n";
    return fd_ >= 0 && write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::vector<std::string> ProgramEnvironment(const std::string& display, const std::string& home) {
    std::filesystem::create_directories(home + "/.config");
    return {
        "DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
        "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
        "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1", "TZ=UTC",
        // The runner puts the USB test bed's preload library before the
        // sanitizer's; a program killed by the test leaves no leak report.
        "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0", "UBSAN_OPTIONS=print_stacktrace=1"};
}

// A file that cannot be opened reads as empty text, which LogRows turns into no rows and PidIn
// into -1.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The condition is tested before the deadline, so it runs at least once.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Alive(pid_t pid) {
    // Signal 0 only probes for existence. Zero and negative values would address process groups,
    // and PidIn gives -1 for no pid.
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    // A child of the runner that ended but was not reaped yet is a zombie.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name in parentheses may itself contain ")", so the last one counts: in "42 (a)
    // b) Z 1" the state is two characters after it.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

pid_t PidIn(const std::string& path) {
    std::istringstream in(ReadFile(path));
    long pid = -1;
    if (!(in >> pid)) return -1;
    return static_cast<pid_t>(pid);
}

namespace {

// Commas inside quotes do not split, and the quotes are dropped: a,"b,c",d gives a, then b,c, then
// d. A trailing comma yields an empty last field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

std::vector<std::vector<std::string>> LogRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = Lines(ReadFile(path));
    for (size_t i = 1; i < lines.size(); ++i) rows.push_back(Split(lines[i]));
    return rows;
}

int LogColumn(const std::string& path, const std::string& name) {
    const std::vector<std::string> lines = Lines(ReadFile(path));
    if (lines.empty()) return -1;
    const std::vector<std::string> header = Split(lines[0]);
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<int>(i);
    return -1;
}

// The anchors demand the whole title. No match gives an empty list, which is how a test sees that
// a box has closed.
std::vector<std::string> WindowsNamed(const std::string& display, const std::string& title) {
    return Lines(Run("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                     "$' 2>/dev/null"));
}

bool PressKeys(const std::string& display, const std::string& window, const std::string& keys) {
    // With --sync the key is sent only after the focus has moved to the window.
    const std::string command = "DISPLAY=" + display + " xdotool windowfocus --sync " + window +
                                " key --clearmodifiers " + keys + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace lorvane::test
