// The built program started as a user starts it, on a display of its own,
// under the virtual-usbasp runner with its control FIFO: the pieces the
// process-level tests of the production loop share.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lorvane::test {

// A new folder removed with everything in it at the end.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// An Xvfb on a free display, stopped at the end: the programs' windows and
// boxes are on nobody else's screen.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    const std::string& name() const { return name_; }  // ":93"; empty: it did not start

private:
    pid_t pid_ = -1;
    std::string name_;
};

// A process started with `argv` in `cwd`, its environment this process's
// with `env` ("NAME=value") put over it; stdout and stderr go to `output`.
// Ended (SIGKILL to its process group) at the end if still running.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env, const std::string& output);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    pid_t pid() const { return pid_; }
    bool running();
    // Waits up to `seconds` for the end; its exit code, 128 + the signal, or
    // -1 when it was still running.
    int wait(double seconds);

private:
    pid_t pid_ = -1;
    int status_ = -1;
    bool ended_ = false;
};

// The runner's control FIFO, made before the runner starts and held open
// for writing, so that a line goes in without waiting for a reader.
class ControlFifo {
public:
    explicit ControlFifo(const std::string& path);
    ~ControlFifo();
    ControlFifo(const ControlFifo&) = delete;
    ControlFifo& operator=(const ControlFifo&) = delete;
    bool send(const std::string& line);  // one command, the newline added

private:
    int fd_ = -1;
};

// The environment a program of these tests gets: `display`, a home and
// settings folder of its own under `home`, no accessibility bus.
std::vector<std::string> ProgramEnvironment(const std::string& display, const std::string& home);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Polls `done` every 20 ms until it is true (true) or `seconds` pass (false).
bool WaitFor(const std::function<bool()>& done, double seconds);
// Whether the process with this id exists and has not ended.
bool Alive(pid_t pid);
// The first whole number in the file (a pid file), or -1.
pid_t PidIn(const std::string& path);

// The lines of a CSV production log after its header, each split into its
// fields (the tests' fields hold no quoted commas).
std::vector<std::vector<std::string>> LogRows(const std::string& path);
// The index of column `name` in the production log's header, or -1.
int LogColumn(const std::string& path, const std::string& name);

// The X windows of the display whose name is `title`, as xdotool finds them.
std::vector<std::string> WindowsNamed(const std::string& display, const std::string& title);
// Keys pressed into the window (xdotool's names: "Return", "alt+y").
bool PressKeys(const std::string& display, const std::string& window, const std::string& keys);

}  // namespace lorvane::test
