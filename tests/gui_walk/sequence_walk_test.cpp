// The sequence walk in the test command: short walks from fixed seeds, and
// the walk of each fault a walk once found, replayed up to the step that
// caught it. The long walk from random seeds is scripts/sequence-walk, which
// runs the disabled tests at the end of this file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tests/gui_walk/walk_fixture.h"

namespace {

// What a walk left out to get past faults it finds at once.
constexpr WalkOptions kEverything{};
constexpr WalkOptions kGoodFiles{true, false, false};
constexpr WalkOptions kGoodFilesUnlocked{true, true, false};
constexpr WalkOptions kGoodFilesUnlockedMatching{true, true, true};
constexpr WalkOptions kSpreadFaults{false, false, false, true, true};
constexpr WalkOptions kFirstActions{false, false, false, false, true};
constexpr WalkOptions kTpi{false, false, false, false, false, true};
constexpr WalkOptions kProduction{false, false, false, false, false, false, true};

std::string OptionsName(const WalkOptions& o) {
    std::string name;
    if (o.onlyGoodFiles) name += "GoodFiles";
    if (o.unlockedChips) name += "Unlocked";
    if (o.matchingDevice) name += "Matching";
    if (o.spreadFaults) name += "SpreadFaults";
    if (o.firstActions && !o.spreadFaults) name += "FirstActions";
    if (o.tpiChips) name += "Tpi";
    if (o.production) name += "Production";
    return name;
}

struct FixedWalk {
    uint32_t seed;
    int steps;
    WalkOptions options;
    const char* caught;  // what this walk once caught; empty for the plain ones
};

void PrintTo(const FixedWalk& w, std::ostream* os) {
    *os << "seed " << w.seed << ", " << w.steps << " steps " << OptionsName(w.options);
}

std::string Describe(const WalkFailure& f) {
    std::string out = "seed " + std::to_string(f.seed) + " step " + std::to_string(f.step) + ": " +
                      f.what + "\n  the steps before it:\n";
    for (const std::string& line : f.recent) out += "    " + line + "\n";
    return out;
}

void PrintCounts(const char* title, const ClaimCounts& counts) {
    long total = 0;
    for (const auto& [kind, n] : counts) total += n;
    std::printf("%s: %ld\n", title, total);
    for (const auto& [kind, n] : counts) std::printf("  %8ld  %s\n", n, kind.c_str());
}

class SequenceWalk : public WalkTest, public ::testing::WithParamInterface<FixedWalk> {};

TEST_P(SequenceWalk, KeepsThePromiseAtEveryStep) {
    const FixedWalk w = GetParam();
    const WalkOutcome out = Walk(w.seed, w.steps, false, w.options);
    EXPECT_FALSE(out.failure.has_value()) << Describe(*out.failure);
    EXPECT_EQ(out.steps, w.steps);
}

std::string SeedName(const ::testing::TestParamInfo<FixedWalk>& info) {
    return "Seed" + std::to_string(info.param.seed) + OptionsName(info.param.options);
}

const FixedWalk kShortWalks[] = {
    {1, 30, kEverything, ""},
    // Windows closed and started again on the same settings: plain, with a
    // file argument, after the device file was replaced or removed; with the
    // search field, the save menu, the calibration box and the window's timer.
    {9, 30, kEverything, ""},
    {11, 30, kEverything, ""},
    {14, 30, kEverything, ""},
    {15, 30, kEverything, ""},
    {19, 30, kEverything, ""},
    // Quitting while a run's transfer goes on: Yes, then No in the next window;
    // No, then Yes.
    {4001, 30, kEverything, ""},
    {3023, 30, kEverything, ""},
    // The window's own timer ticks inside a press of 编程 that loaded the
    // remembered file after a Yes.
    {261615624, 52, kEverything, ""},
    // A factory-fresh AT90USB162 with its USB bootloader: the question
    // before a run's erase, Yes; the signature box's offers, switches taken.
    {24411630, 45, kEverything, ""},
    // The window's own timer ticks after the signature box of a read-back
    // switched the device, before the step ends.
    {740815382, 50, kEverything, ""},
    // A press of 编程 between two steps of a run, whose signature box
    // switches the device and so ends the run.
    {919617904, 20, kEverything, ""},
    {2, 25, kFirstActions,
     "the 128 kHz oscillator divided by CKDIV8, written unasked: too slow for the slowest SCK"},
    {3, 25, kGoodFiles, ""},
    {4, 25, kGoodFilesUnlockedMatching, ""},
    {245799887, 5, kSpreadFaults,
     "another kind of chip on the cable, Yes to the signature question: its fuses were judged by "
     "the selected device's layout and a crystal it lacks was written unasked"},
    {245799844, 14, kSpreadFaults,
     "a fuse write that the chip's lock bits refused was reported as done"},
    {245799858, 53, kSpreadFaults,
     "a chip with EESAVE programmed kept old EEPROM bytes through the erase, and the EEPROM "
     "write left out the image's blank blocks yet reported done"},
    {245799838, 37, kSpreadFaults,
     "a BIN file for the EEPROM of a device without one: nothing is read, the image stays"},
};
INSTANTIATE_TEST_SUITE_P(Short, SequenceWalk, ::testing::ValuesIn(kShortWalks), SeedName);

// The TPI chips among ISP ones: chips of the other interface on the cable,
// EEPROM steps on a chip without EEPROM, RSTDISBL.
const FixedWalk kTpiWalks[] = {
    {31, 30, kTpi, ""},
    {32, 30, kTpi, ""},
    {33, 30, kTpi, ""},
    {34, 30, kTpi, ""},
};
INSTANTIATE_TEST_SUITE_P(Tpi, SequenceWalk, ::testing::ValuesIn(kTpiWalks), SeedName);

// The page "量产" among the rest: jobs saved and opened, the loop on boards
// of the job's chip (good ones with their serial numbers), of another chip
// (left untouched) and failing ones, stopped and quit.
const FixedWalk kProductionWalks[] = {
    {42, 60, kProduction, ""},
    {56, 60, kProduction, ""},
};
INSTANTIATE_TEST_SUITE_P(Production, SequenceWalk, ::testing::ValuesIn(kProductionWalks), SeedName);

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atof(v) : fallback;
}

WalkOptions OptionsFromEnv() {
    WalkOptions o;
    o.onlyGoodFiles = EnvNumber("LORVANE_WALK_GOOD_FILES", 0) != 0;
    o.unlockedChips = EnvNumber("LORVANE_WALK_UNLOCKED", 0) != 0;
    o.matchingDevice = EnvNumber("LORVANE_WALK_MATCHING", 0) != 0;
    o.spreadFaults = EnvNumber("LORVANE_WALK_SPREAD_FAULTS", 0) != 0;
    o.firstActions = o.spreadFaults || EnvNumber("LORVANE_WALK_FIRST_ACTIONS", 0) != 0;
    o.tpiChips = EnvNumber("LORVANE_WALK_TPI", 0) != 0;
    o.production = !o.firstActions && EnvNumber("LORVANE_WALK_PRODUCTION", 1) != 0;
    return o;
}

// Walks from consecutive seeds until the time is up, a new frame, programmer
// and chip for each: LORVANE_WALK_MINUTES (60), LORVANE_WALK_STEPS per walk
// (80), LORVANE_WALK_SEED the first seed (random), LORVANE_WALK_VERBOSE=1
// prints every step.
class SequenceWalkLong : public WalkTest {};

TEST_F(SequenceWalkLong, DISABLED_RandomSeeds) {
    // Line by line: a crash must not swallow what was printed before it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double minutes = EnvNumber("LORVANE_WALK_MINUTES", 60);
    const int steps = static_cast<int>(EnvNumber("LORVANE_WALK_STEPS", 80));
    const bool verbose = EnvNumber("LORVANE_WALK_VERBOSE", 0) != 0;
    const WalkOptions options = OptionsFromEnv();
    uint32_t seed = static_cast<uint32_t>(EnvNumber("LORVANE_WALK_SEED", 0));
    if (seed == 0) seed = std::random_device()() % 1000000000u + 1000;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long totalSteps = 0, totalTicks = 0, restarts = 0;
    ClaimCounts judged, unjudged;
    int walks = 0;
    std::vector<WalkFailure> failures;
    while (seconds() < minutes * 60) {
        // Printed first, so that a crash or a hang still names its seed.
        std::printf("walk %d seed %u ...\n", walks + 1, seed);
        std::fflush(stdout);
        const WalkOutcome out = Walk(seed, steps, verbose, options);
        ++walks;
        totalSteps += out.steps;
        totalTicks += out.ticks;
        restarts += out.restarts;
        for (const auto& [kind, n] : out.judged) judged[kind] += n;
        for (const auto& [kind, n] : out.unjudged) unjudged[kind] += n;
        std::printf("walk %d seed %u: %d steps, %d ticks, %d restarts, %s (%.0f s)\n", walks, seed,
                    out.steps, out.ticks, out.restarts, out.failure ? "BROKEN" : "ok", seconds());
        if (out.failure) {
            std::printf("%s", Describe(*out.failure).c_str());
            failures.push_back(*out.failure);
        }
        std::fflush(stdout);
        ++seed;
        Restart();
        if (HasFatalFailure()) break;
    }
    const double elapsed = seconds();
    std::printf(
        "\n%d walks, %ld steps, %ld ticks, %ld restarts in %.0f s: %.2f steps/s; %zu broken\n",
        walks, totalSteps, totalTicks, restarts, elapsed, totalSteps / std::max(elapsed, 1.0),
        failures.size());
    PrintCounts("claims judged", judged);
    PrintCounts("claims left unjudged", unjudged);
    for (const WalkFailure& f : failures)
        std::printf("  seed %u step %d: %s\n", f.seed, f.step, f.what.c_str());
    EXPECT_TRUE(failures.empty());
}

// Replays one walk and prints every step: LORVANE_WALK_SEED and
// LORVANE_WALK_STEPS.
TEST_F(SequenceWalkLong, DISABLED_Replay) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const uint32_t seed = static_cast<uint32_t>(EnvNumber("LORVANE_WALK_SEED", 1));
    const int steps = static_cast<int>(EnvNumber("LORVANE_WALK_STEPS", 80));
    const WalkOptions options = OptionsFromEnv();
    const WalkOutcome out = Walk(seed, steps, true, options);
    std::printf("seed %u: %d steps, %d ticks, %d restarts, %s\n", seed, out.steps, out.ticks,
                out.restarts, out.failure ? "BROKEN" : "ok");
    PrintCounts("claims judged", out.judged);
    PrintCounts("claims left unjudged", out.unjudged);
    EXPECT_FALSE(out.failure.has_value()) << Describe(*out.failure);
}

}  // namespace
