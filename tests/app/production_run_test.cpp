// The built program started as `lorvane --job FILE --start`, on a display of
// its own, under the virtual-usbasp runner: boards put on and taken off
// through the runner's control FIFO, the program killed between and during
// boards, two programs on two programmers, and a job whose flash file
// changed. Judged by the chips' state files, the job file and the logs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator/chip_spec.h"
#include "production/sha256.h"
#include "tests/app/program_on_runner.h"
#include "tests/emulator/runner_support.h"

namespace lorvane::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSerialAddress = 0x10;  // after the 16 bytes of ee.bin
constexpr size_t kFlashBytes = 2048;
// Long enough for a debug build with sanitizers to write a board.
constexpr double kBoardSeconds = 60;
// Probes of the loop: at most one every 300 ms.
constexpr auto kSeveralProbes = std::chrono::milliseconds(1500);

std::string Bytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string Sha(const std::string& path) {
    return sha256OfFile(path).hex;
}

// A job folder: the device list, a flash and an EEPROM file, and job files.
class JobFolder {
public:
    JobFolder() {
        fs::create_symlink(LORVANE_DATA_DIR "/device.xml", dir_.file("device.xml"));
        WriteFile(dir_.file("main.bin"), Bytes(kFlashBytes, 1));
        std::string ee;
        for (int i = 1; i <= 16; ++i) ee += static_cast<char>(i);
        WriteFile(dir_.file("ee.bin"), ee);
    }
    const Folder& dir() const { return dir_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // A job of the files as they are now, its serial (u16le in EEPROM)
    // starting at `next`, its log `log` (relative: beside the job).
    void writeJob(const std::string& name, uint64_t next, const std::string& log) const {
        WriteFile(file(name),
                  "[Job]\nDevice=ATmega328P\nFlash=main.bin\nFlashSHA256=" + Sha(file("main.bin")) +
                      "\nEEPROM=ee.bin\nEEPROMSHA256=" + Sha(file("ee.bin")) +
                      "\nSteps=Erase,WriteFlash,VerifyFlash,WriteEEPROM,"
                      "VerifyEEPROM,WriteFuses\nFuses=62 D9 FF\n"
                      "[Serial]\nMemory=EEPROM\nAddress=0x10\nFormat=u16le\nNext=" +
                      std::to_string(next) + "\nStep=1\n[Log]\nFile=" + log + "\n");
    }

private:
    Folder dir_;
};

// The number the job file will give next (its Next=), or -1.
long long StoredNext(const std::string& job) {
    const std::string text = ReadFile(job);
    const size_t at = text.find("\nNext=");
    if (at == std::string::npos) return -1;
    return std::stoll(text.substr(at + 6));
}

struct Board {
    bool read = false;
    emu::ChipState state;
};

Board ReadBoard(const std::string& path) {
    Board b;
    b.read = emu::test::loadChip(path, *emu::findChip("ATmega328P"), b.state);
    return b;
}

unsigned SerialOf(const Board& b) {
    return b.state.eeprom[kSerialAddress] | (b.state.eeprom[kSerialAddress + 1] << 8);
}

bool HoldsFile(const Board& b, const std::string& bytes) {
    return b.read && b.state.flash.size() >= bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), b.state.flash.begin(),
                      [](char f, uint8_t c) { return static_cast<uint8_t>(f) == c; });
}

bool Erased(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

class ProductionRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start"; }

    // The runner with `programmers` ("SERIAL:CHIP") and the control FIFO,
    // running `script` (sh) with $0 the program, in the job folder.
    std::unique_ptr<Process> StartRunner(const std::vector<std::string>& programmers,
                                         const std::string& script) {
        std::vector<std::string> argv = {VIRTUAL_USBASP, "--timeout", "240", "--control",
                                         jobs_.file("control")};
        for (const std::string& p : programmers) {
            argv.push_back("--programmer");
            argv.push_back(p);
        }
        for (const char* a : {"--", "sh", "-c"}) argv.push_back(a);
        argv.push_back(script);
        argv.push_back(LORVANE_PROGRAM);
        return std::make_unique<Process>(argv, jobs_.dir().path(),
                                         ProgramEnvironment(display_.name(), jobs_.file("home")),
                                         output());
    }
    std::string output() const { return jobs_.file("run.out"); }
    std::string Output() const { return ReadFile(output()); }

    // Waits for the log's row `count`, while the runner runs.
    bool WaitForRows(Process& runner, const std::string& log, size_t count) {
        return WaitFor([&] { return LogRows(log).size() >= count || !runner.running(); },
                       kBoardSeconds) &&
               LogRows(log).size() >= count;
    }

    Display display_;
    JobFolder jobs_;
};

// One run of the program on programmer A: the board `board` goes on; with
// `killMidBoard` the program is killed as soon as the board's number is
// stored in the job file, else once the board's line is logged and the
// board is off again. Either way by SIGKILL: nothing of the program's own
// runs after it.
void RunOneBoard(std::unique_ptr<Process> runner, ControlFifo& fifo, const std::string& board,
                 const std::string& job, const std::string& log, bool killMidBoard,
                 const std::string& output) {
    const std::string pidFile = fs::path(job).parent_path() / "program.pid";
    const size_t rowsBefore = LogRows(log).size();
    const long long nextBefore = StoredNext(job);
    ASSERT_TRUE(fifo.send("insert A ATmega328P " + board));
    if (killMidBoard) {
        ASSERT_TRUE(WaitFor([&] { return StoredNext(job) > nextBefore || !runner->running(); },
                            kBoardSeconds))
            << ReadFile(output);
    } else {
        ASSERT_TRUE(WaitFor([&] { return LogRows(log).size() > rowsBefore || !runner->running(); },
                            kBoardSeconds))
            << ReadFile(output);
        ASSERT_TRUE(fifo.send("remove A"));
        ASSERT_TRUE(WaitFor([&] { return fs::exists(board); }, 10)) << ReadFile(output);
        // The loop sees the board gone and waits for the next.
        std::this_thread::sleep_for(kSeveralProbes);
    }
    const pid_t program = PidIn(pidFile);
    ASSERT_TRUE(Alive(program)) << "the program ended by itself:\n" << ReadFile(output);
    ASSERT_EQ(kill(program, SIGKILL), 0);
    EXPECT_EQ(runner->wait(30), 128 + SIGKILL) << ReadFile(output);
}

// Killed between boards and in the middle of one, started again each time:
// every board's number is stored before it is written, so no number is
// ever given twice; a board killed in its run loses its number, never
// hands it on.
TEST_F(ProductionRun, AKilledProgramNeverGivesANumberTwice) {
    jobs_.writeJob("job.ini", 1000, "log.csv");
    const std::string job = jobs_.file("job.ini"), log = jobs_.file("log.csv");
    const std::string start = "echo $$ > program.pid; exec \"$0\" --job job.ini --start";
    const std::string flash = ReadFile(jobs_.file("main.bin"));
    struct Step {
        const char* board;
        bool killMidBoard;
    } steps[] = {{"b1.state", false}, {"b2.state", false}, {"b3.state", true}, {"b4.state", false}};
    std::set<std::string> given;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.board);
        const long long next = StoredNext(job);
        {
            ControlFifo fifo(jobs_.file("control"));
            // No board on the cable when the program starts.
            ASSERT_TRUE(fifo.send("remove A"));
            RunOneBoard(StartRunner({"A:ATmega328P"}, start), fifo, jobs_.file(step.board), job,
                        log, step.killMidBoard, output());
            if (HasFatalFailure()) return;
        }
        // Every number in the log is behind the job file's Next=.
        const std::vector<std::vector<std::string>> rows = LogRows(log);
        const int serial = LogColumn(log, "serial");
        ASSERT_GE(serial, 0);
        for (const auto& row : rows) EXPECT_LT(std::stoll(row.at(serial)), StoredNext(job));
        if (step.killMidBoard) {
            // Its number was stored before the write began; it is gone.
            EXPECT_EQ(StoredNext(job), next + 1);
            continue;
        }
        ASSERT_EQ(rows.size(), given.size() + 1) << ReadFile(log);
        const std::vector<std::string>& row = rows.back();
        // This board got the number Next= gave, which no board had before.
        EXPECT_EQ(row.at(serial), std::to_string(next));
        EXPECT_TRUE(given.insert(row.at(serial)).second) << row.at(serial) << " given twice";
        EXPECT_EQ(StoredNext(job), next + 1);
        EXPECT_EQ(row.at(LogColumn(log, "result")), "ok") << ReadFile(log);
        EXPECT_EQ(row.at(LogColumn(log, "programmer")), "A");
        EXPECT_EQ(row.at(LogColumn(log, "chip")), "ATmega328P");
        EXPECT_EQ(row.at(LogColumn(log, "signature")), "1E 95 0F");
        // --job job.ini was taken from the working folder.
        EXPECT_EQ(row.at(LogColumn(log, "job")), job);
        EXPECT_EQ(row.at(LogColumn(log, "flash_sha256")), Sha(jobs_.file("main.bin")));
        EXPECT_EQ(row.at(LogColumn(log, "fuses")), "62 D9 FF");
        char bytes[8];
        std::snprintf(bytes, sizeof bytes, "%02X %02X", static_cast<unsigned>(next & 0xFF),
                      static_cast<unsigned>(next >> 8));
        EXPECT_EQ(row.at(LogColumn(log, "serial_bytes")), bytes);
        // The chip holds the file, the EEPROM file and its own number.
        const Board b = ReadBoard(jobs_.file(step.board));
        ASSERT_TRUE(b.read) << step.board;
        EXPECT_TRUE(HoldsFile(b, flash));
        for (uint32_t i = 0; i < kSerialAddress; ++i) EXPECT_EQ(b.state.eeprom[i], i + 1) << i;
        EXPECT_EQ(SerialOf(b), next);
        EXPECT_TRUE(Erased({b.state.eeprom.begin() + kSerialAddress + 2, b.state.eeprom.end()}));
    }
    // The board of the killed run and its number are in no line.
    EXPECT_EQ(given, (std::set<std::string>{"1000", "1001", "1003"}));
}

// Two windows, each bound to its programmer with its own job and log: each
// board is written by its own window, with its own number, and logged once,
// in its own log, under its own programmer.
TEST_F(ProductionRun, TwoProgrammersInTwoWindowsKeepTheirOwnBoardsAndLogs) {
    jobs_.writeJob("ja.ini", 100, "la.csv");
    jobs_.writeJob("jb.ini", 200, "lb.csv");
    const std::string la = jobs_.file("la.csv"), lb = jobs_.file("lb.csv");
    const std::string flash = ReadFile(jobs_.file("main.bin"));
    ControlFifo fifo(jobs_.file("control"));
    ASSERT_TRUE(fifo.send("remove A"));
    ASSERT_TRUE(fifo.send("remove B"));
    std::unique_ptr<Process> runner =
        StartRunner({"A:ATmega328P", "B:ATmega328P"},
                    "\"$0\" --programmer A --job ja.ini --start & echo $! > a.pid; "
                    "\"$0\" --programmer B --job jb.ini --start & echo $! > b.pid; wait");
    ASSERT_TRUE(fifo.send("insert A ATmega328P " + jobs_.file("a1.state")));
    ASSERT_TRUE(fifo.send("insert B ATmega328P " + jobs_.file("b1.state")));
    ASSERT_TRUE(WaitForRows(*runner, la, 1)) << Output();
    ASSERT_TRUE(WaitForRows(*runner, lb, 1)) << Output();
    ASSERT_TRUE(fifo.send("remove A"));
    ASSERT_TRUE(fifo.send("remove B"));
    ASSERT_TRUE(WaitFor(
        [&] { return fs::exists(jobs_.file("a1.state")) && fs::exists(jobs_.file("b1.state")); },
        10));
    // Several probes with the boards off: neither window logs another line.
    std::this_thread::sleep_for(kSeveralProbes);
    const pid_t a = PidIn(jobs_.file("a.pid")), b = PidIn(jobs_.file("b.pid"));
    EXPECT_TRUE(Alive(a)) << Output();
    EXPECT_TRUE(Alive(b)) << Output();
    kill(a, SIGTERM);
    kill(b, SIGTERM);
    runner->wait(30);

    struct Line {
        std::string log, programmer, serial, bytes, job, state;
        unsigned number;
    } lines[] = {{la, "A", "100", "64 00", jobs_.file("ja.ini"), "a1.state", 100},
                 {lb, "B", "200", "C8 00", jobs_.file("jb.ini"), "b1.state", 200}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.programmer);
        const auto rows = LogRows(l.log);
        ASSERT_EQ(rows.size(), 1u) << ReadFile(l.log);
        EXPECT_EQ(rows[0].at(LogColumn(l.log, "programmer")), l.programmer);
        EXPECT_EQ(rows[0].at(LogColumn(l.log, "serial")), l.serial);
        EXPECT_EQ(rows[0].at(LogColumn(l.log, "serial_bytes")), l.bytes);
        EXPECT_EQ(rows[0].at(LogColumn(l.log, "job")), l.job);
        EXPECT_EQ(rows[0].at(LogColumn(l.log, "result")), "ok");
        EXPECT_EQ(StoredNext(l.job), l.number + 1);
        const Board board = ReadBoard(jobs_.file(l.state));
        ASSERT_TRUE(board.read);
        EXPECT_TRUE(HoldsFile(board, flash));
        EXPECT_EQ(SerialOf(board), l.number);
    }
}

// The job's flash file changed after the job was saved: --start asks first
// (default No) and starts nothing while the question is open. The answer
// is given through the keyboard, as a user gives it: Return takes the
// default, No; Alt+Y says Yes, and the changed file is what the board gets.
struct ChangedCase {
    const char* name;
    const char* keys;
    bool written;
};

class ChangedFlashFile : public ProductionRun, public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(ChangedFlashFile, StartsOnlyOnYes) {
    const ChangedCase& c = GetParam();
    jobs_.writeJob("job.ini", 1000, "log.csv");
    const std::string job = jobs_.file("job.ini"), log = jobs_.file("log.csv");
    const std::string saved = ReadFile(job);
    const std::string changed = Bytes(kFlashBytes, 2);
    WriteFile(jobs_.file("main.bin"), changed);
    ControlFifo fifo(jobs_.file("control"));
    // A board on the cable from the start.
    ASSERT_TRUE(fifo.send("remove A"));
    ASSERT_TRUE(fifo.send("insert A ATmega328P " + jobs_.file("b1.state")));
    std::unique_ptr<Process> runner =
        StartRunner({"A:ATmega328P"}, "echo $$ > program.pid; exec \"$0\" --job job.ini --start");
    std::vector<std::string> boxes;
    ASSERT_TRUE(WaitFor(
        [&] {
            boxes = WindowsNamed(display_.name(), "提示");
            return !boxes.empty() || !runner->running();
        },
        60))
        << Output();
    ASSERT_EQ(boxes.size(), 1u) << Output();
    // While the question is open, the board on the cable is not touched.
    std::this_thread::sleep_for(kSeveralProbes);
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(ReadFile(job), saved);
    ASSERT_TRUE(PressKeys(display_.name(), boxes[0], c.keys));
    ASSERT_TRUE(WaitFor([&] { return WindowsNamed(display_.name(), "提示").empty(); }, 10))
        << "the box stayed after " << c.keys;
    if (c.written) {
        ASSERT_TRUE(WaitForRows(*runner, log, 1)) << Output();
    } else {
        std::this_thread::sleep_for(kSeveralProbes);
    }
    ASSERT_TRUE(fifo.send("remove A"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(jobs_.file("b1.state")); }, 10));
    const pid_t program = PidIn(jobs_.file("program.pid"));
    EXPECT_TRUE(Alive(program)) << Output();
    kill(program, SIGTERM);
    runner->wait(30);

    const Board board = ReadBoard(jobs_.file("b1.state"));
    ASSERT_TRUE(board.read);
    if (c.written) {
        // The file as it is now, and its digest in the line.
        EXPECT_TRUE(HoldsFile(board, changed));
        const auto rows = LogRows(log);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at(LogColumn(log, "flash_sha256")), Sha(jobs_.file("main.bin")));
        EXPECT_EQ(rows[0].at(LogColumn(log, "serial")), "1000");
        EXPECT_EQ(SerialOf(board), 1000u);
        EXPECT_EQ(StoredNext(job), 1001);
    } else {
        // A factory-fresh chip still: nothing erased, written or logged.
        EXPECT_TRUE(Erased(board.state.flash));
        EXPECT_TRUE(Erased(board.state.eeprom));
        EXPECT_FALSE(fs::exists(log));
        EXPECT_EQ(ReadFile(job), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(ProductionRun, ChangedFlashFile,
                         ::testing::Values(ChangedCase{"ReturnTakesNo", "Return", false},
                                           ChangedCase{"AltYSaysYes", "alt+y", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lorvane::test
