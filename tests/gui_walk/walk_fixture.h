// The sequence walk: a seeded random walk over what a user can do in the
// real window on the virtual USBasp, with the promise checked after every
// step (and every tick of a run) against the virtual chip, the files the walk
// wrote and what the window shows:
//  - a success or completion text means the chip holds what it claims;
//  - the path labels name the file whose bytes are in the image;
//  - a chip the programmer can no longer reach got there by a fuse write
//    that a question (default No) announced and a Yes allowed;
//  - a programmer that went away is not reported as a chip fault;
//  - no write or verify is claimed over a memory with nothing loaded, no
//    erase or write happens in a run that had to be refused (nothing loaded
//    for a ticked step, no device record), no success is worded in a way
//    the walk does not know, and every text an action shows is judged, not
//    only the last;
//  - the failed-steps box names exactly the steps that failed, a failure
//    text comes with a box, the lock byte holds what was written;
//  - fuses and lock bits change only when the user set, read or wrote them
//    in this window (a restarted window has set none);
//  - quitting while a run goes on asks first, and a write cut off says so;
//  - no crash, no hang (every pump has a time limit), no leak.
// The walker's actions are in walk_actions.cpp and walk_runs.cpp (ticks),
// walk_restarts.cpp (closing and starting the window, the device file and
// the settings file) and walk_controls.cpp (search field, save menu,
// calibration, the window's own timer); the checks in walk_oracle.cpp,
// walk_claims.cpp (success texts) and walk_offers.cpp (the signature box's
// offer of chips, the question before an erase removes a USB AVR's factory
// bootloader), the files it loads in walk_files.cpp, the chips it plugs in in
// walk_chip.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "production/job_file.h"
#include "tests/gui_chip/chip_frame_fixture.h"
#include "tests/gui_walk/walk_chip.h"
#include "tests/gui_walk/walk_files.h"

struct WalkFailure {
    uint32_t seed = 0;
    int step = 0;
    std::string what;
    std::vector<std::string> recent;  // the last steps, oldest first
};

// Claims counted by kind: judged against the chip, or left unjudged (a
// write over memory a write cannot change, a read of another chip...).
using ClaimCounts = std::map<std::string, long>;

struct WalkOutcome {
    int steps = 0;
    int ticks = 0;
    int restarts = 0;  // windows closed and started again on the same settings
    ClaimCounts judged, unjudged;
    std::optional<WalkFailure> failure;
};

// What a walk leaves out, to get past faults it finds at once.
struct WalkOptions {
    bool onlyGoodFiles = false;   // no damaged, too-big or other-type files
    bool unlockedChips = false;   // no lock bits written, no locked chips plugged in
    bool matchingDevice = false;  // the device chosen is always the chip on the cable
    // Faults placed as the first walks placed them (most among the first 40
    // requests, the rest up to 600), which the walks they found replay with.
    bool spreadFaults = false;
    // Only the actions and chips the first walks had (no restarts, no device
    // or settings file changes, no search, save, calibration or timer, six
    // chips), so that the walks they found replay step for step.
    bool firstActions = false;
    // The TPI chips (ATtiny4/5/9/10/20/40/102/104) among a few ISP ones.
    bool tpiChips = false;
    // The page "量产" too: jobs, serial numbers, the loop and boards.
    bool production = false;
};

// A box of choices the walk answers with one of its entries (the signature
// box's offer), not a message box.
bool IsOfferBox(const ShownDialog& d);

class WalkTest : public ChipFrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Walks up to `steps` steps from `seed` on the present frame and chip;
    // stops at the first broken promise. `verbose` prints every step.
    WalkOutcome Walk(uint32_t seed, int steps, bool verbose, WalkOptions options = {});
    // A new frame, programmer and chip for the next walk.
    void Restart();

    // --- the walker (walk_actions.cpp, walk_runs.cpp) ---------------------------
    void RandomAction();
    void Tick();
    void ChooseListedDevice();
    void ChooseDevice(const std::string& name);
    void SwapChip();
    void LoadFlash();
    void LoadEeprom();
    void LoadFile(USBASPFrm::FlashEEPROM which);
    void ToggleOptions();
    void PressProgram();
    void ReadFlash();
    void ReadEeprom();
    void ReadBack(USBASPFrm::FlashEEPROM which);
    void OneShot();
    void FlipFuseBits();
    void ChooseGuideOption();
    void InjectFault();
    void Recover();
    void EditLoadedFile();
    void IdleTicks();
    // --- restarts and the world around the window (walk_restarts.cpp) ----------
    // Closes the window (退出, the close box, or during a transfer) and
    // starts a new one on the same settings folder, at times after the
    // device file or the settings file changed, at times with a file argument.
    void RestartWindow();
    // Closes the window; afterwards FrameAlive() says whether it stayed.
    void CloseWindow(bool viaExitTool);
    bool Closing() const;
    void StartWindow(const std::string& startFile);
    // What the walk attaches to each new window: no timer of its own, the
    // text listeners; and what the model forgets with the old window.
    void AfterStart();
    void TamperDeviceFile(int how);
    void TamperDeviceFileNow();
    void CorruptSettingsFile();
    // 退出 or the close box while a transfer runs (from RunUntilIdle).
    void QuitDuringTransfer();
    // --- other controls (walk_controls.cpp) ----------------------------------------
    void SearchDevice();
    void SaveGrid();
    void Calibration();
    void RealTimer();
    void TimerEvent(wxTimerEvent& event);
    void ListenToTexts();
    void StopListening();
    // A run or read-back ticked until it is back in state 0, with the checks
    // after every tick and, now and then, a user action between two steps.
    void RunUntilIdle();
    void ActionBetweenSteps();
    void Log(const std::string& text);

    // --- the page "量产" (walk_production.cpp) --------------------------------------
    // The serial settings, a job saved and opened, the loop started and
    // stopped, its ticks; while the loop runs, boards put on and taken off.
    void ProductionAction();
    void ProductionWhileActive();
    void FillSerial();
    void SaveJobAction();
    void OpenJobAction();
    void StartLoop();
    void StopLoop();
    void BoardOff();
    void BoardOn();
    void ChangeTicksAfterSave();
    void ProductionTicks();
    // The new lines of the log, each against the board on the cable; a board
    // of another chip untouched; the job file's counter past every number.
    void CheckProductionLog();
    void CheckForeignBoard();
    // The serial bytes a board's copy of the image holds now, at their
    // address, when the board in progress has them in `which`.
    std::optional<std::pair<uint32_t, walk::Bytes>> BoardSerial(USBASPFrm::FlashEEPROM which) const;
    // The board's serial bytes put into `image`, their range added to `ranges`.
    void AddBoardSerial(USBASPFrm::FlashEEPROM which, walk::Bytes& image,
                        std::vector<std::pair<uint32_t, uint32_t>>& ranges) const;
    // What the walk knows of production in this window, forgotten with it.
    void ForgetProductionWindow();
    // The serial settings filled in make no usable serial (why), or empty.
    std::string serialInvalid_;
    bool serialFilled_ = false;
    // The verdict depends on the device and the files' lengths at the filling.
    bool serialByPlace_ = false;
    std::string serialPlaceOf_;
    lorvane::SerialSpec serialFilledSpec_;
    // The job file saved or opened last in this window, and the job the loop
    // runs (as the file held it when the loop started).
    std::string jobPath_;
    std::optional<lorvane::Job> job_;
    std::optional<uint64_t> expectNext_;
    // Every serial number logged in this walk, and the largest.
    std::set<uint64_t> loggedSerials_;
    uint64_t maxSerial_ = 0;
    size_t logLinesJudged_ = 0;
    std::string logPath_;
    // A board whose signature is not the job's chip, as it was put on.
    std::optional<walk::ChipState> foreignBoard_;
    // The board when its run began.
    std::optional<walk::ChipState> boardBefore_;
    bool boardInAction_ = false;
    int jobFiles_ = 0;

    // --- the oracle (walk_oracle.cpp, walk_claims.cpp) ---------------------------
    void BeforeAction();
    void AfterAction();
    void BeforeTick();
    void AfterTick();
    void Broken(const std::string& what);
    bool IsBroken() const { return failure_.has_value(); }
    void CheckClaims(const std::vector<std::string>& texts);
    void JudgeClaim(int claim);
    void JudgeFuses(bool written);
    void JudgeWrite(USBASPFrm::FlashEEPROM which);
    void JudgeVerify(USBASPFrm::FlashEEPROM which);
    void JudgeRead(USBASPFrm::FlashEEPROM which);
    void CheckImages();
    void CheckViews();
    void CheckReach();
    void CheckLostProgrammer();
    void CheckRunStep(const std::vector<std::string>& texts);
    void CheckFailureList(const std::string& message);
    void CheckUnsetChanges(const walk::ChipState& before, const char* when);
    void CheckRefusedRun();
    // After a step on a programmer without TPI: a TPI chip is untouched and
    // no box speaks of programming mode or success.
    void CheckWithoutTpi();
    void CheckErrorBox(size_t dialogsFrom, size_t heardFrom);
    void CheckUnknownSuccess(const std::vector<std::string>& texts);
    void CheckQuestions(size_t dialogsFrom);
    // --- the signature box's offer and the bootloader question (walk_offers.cpp) ---
    // Answers the offer at random (Cancel, a chip, going on); the entry chosen.
    int AnswerOffer(const ShownDialog& d);
    // Notes the answer to a yes/no box the walk met.
    void NoteAnswer(const ShownDialog& d, int id);
    // Forgets the boxes of the tick before; `wholeAction`: of the action too.
    void ForgetOffers(bool wholeAction);
    // After an action or tick that began with the chip `before`: a switch
    // made a device change and wrote nothing; a No to the bootloader question
    // left the chip as it was; the bootloader went only after a Yes.
    void CheckOffers(const walk::ChipState& before, const char* when, bool wholeAction);
    // A switch the offer was answered with, once the window made it: the
    // model's device change, and nothing written since (the run it ended,
    // when `runMustEnd`, stopped). Also before a tick: the window's own timer
    // may tick between the switch and the end of the action.
    void TakeSwitch(const char* when, bool runMustEnd);
    // One box of a start: the offer lists the chips of the signature read.
    void CheckOfferBox(const ShownDialog& d, int& asked, int& bootloaderAsked);
    std::string switchTo_;
    walk::ChipState switchChip_, bootloaderChip_;
    bool bootloaderYes_ = false, bootloaderNo_ = false, bootloaderYesInAction_ = false;
    // Where each start of an operation in the present action began (a
    // count of boxes shown).
    std::vector<size_t> startMarks_;
    std::string labelBeforeRun_;
    bool runFirstTick_ = false;
    void CountJudged(const std::string& kind) { ++judged_[kind]; }
    void CountUnjudged(const std::string& kind) { ++unjudged_[kind]; }
    // Whether the run about to start must be refused: no device record, or a
    // ticked write or verify step whose memory has nothing loaded.
    std::string WhyRefused() const;
    bool NothingLoaded(USBASPFrm::FlashEEPROM which) const;
    // A Yes to the question offering the remembered file loads it.
    void AdoptOfferedFiles(size_t answersFrom);
    // Every text the window showed since the marks (status field 0 and step
    // label, each as it was set, and what they hold now) and the boxes.
    std::vector<std::string> TextsSince(size_t dialogsFrom, size_t heardFrom) const;

    // --- the model --------------------------------------------------------------
    struct Memory {
        std::optional<walk::ImageFile> loaded;  // the file whose bytes the image holds
        std::optional<walk::Bytes> lastRead;    // what the last read-back showed
        bool readUnknown = false;  // the last read-back was of a chip the walk cannot read for it
        std::optional<walk::ChipState> beforeWrite;  // the chip when its write started
    };
    struct Answered {
        ShownDialog dialog;
        int answer;
    };
    struct RunStepDone {
        std::string name;
        bool succeeded;
    };
    uint32_t MemorySize(USBASPFrm::FlashEEPROM which) const;
    const walk::ChipSpec* SelectedSpec() const;
    const std::vector<std::string>& Chips() const;
    const walk::ChipSpec& CableSpec() const;
    walk::ChipState ChipNow() const { return bed->chipState(); }
    std::string WhyUnreachableNow() const;
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <class T>
    T Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
    }

    // Three streams, so that an extra question or a run that ends sooner
    // (after a mend, say) leaves the actions of the later steps as they were:
    // the actions, the answers to the boxes, the actions between run steps.
    std::mt19937 rng_, answerRng_, runRng_;
    uint32_t seed_ = 0;
    int step_ = 0;
    int ticks_ = 0;
    int serial_ = 0;
    ClaimCounts judged_, unjudged_;
    int restarts_ = 0;
    // Fuse and lock values the user set, read or wrote in this window; a
    // restored window has set none.
    bool fuseSet_ = false, lockSet_ = false;
    // No device list in this window (no usable device file at its start).
    bool noDevices_ = false;
    // The device file in the working folder: 0 in place, 1 removed, 2
    // damaged, 3 without the chip selected when it was replaced.
    int deviceFileState_ = 0;
    // The window's device list was read from a file other than the shipped one.
    bool listFromOtherFile_ = false;
    std::string deviceFileText_;
    // The chip when the present action, and the present tick, began.
    walk::ChipState actionBefore_, tickBefore_;
    bool chipSwapped_ = false;
    // The run under way: why it had to be refused (empty: it may run), the
    // chip when it was asked for, where its boxes and texts begin.
    std::string runRefused_;
    walk::ChipState runBefore_;
    size_t runDialogs_ = 0, runHeard_ = 0;
    uint8_t runFirstState_ = 0;
    bool runCompleted_ = false;
    // Every text set in status field 0 and the step label, in order.
    std::vector<std::string> heard_;
    unsigned long statusSignal_ = 0, labelSignal_ = 0;
    void* statusObject_ = nullptr;
    void* labelObject_ = nullptr;
    bool realTimer_ = false;
    int tickDepth_ = 0;
    int saves_ = 0;
    bool verbose_ = false;
    wxStopWatch watch_;
    WalkOptions options_;
    bool inRun_ = false;  // an action between two steps of a run
    int edits_ = 0;
    std::optional<WalkFailure> failure_;
    std::vector<std::string> recent_;
    std::array<Memory, 2> memory_;
    std::map<std::string, walk::ImageFile> onDisk_;  // the last version written, by path
    std::string cableChip_;
    bool faultArmed_ = false;
    // The programmer answers as a firmware without TPI for this step.
    bool noTpiArmed_ = false;
    // The file the next open dialog is answered with (empty: Cancel).
    std::string nextFile_;
    std::vector<Answered> answered_;
    // Hands the open dialog its path before the answerer sees it, with a
    // time limit that a loaded machine can meet.
    class PathSetter : public wxModalDialogHook {
    public:
        explicit PathSetter(const std::string& path) : path_(path) {}
        bool failed = false;

    protected:
        int Enter(wxDialog* dialog) override;
        void Exit(wxDialog*) override {}

    private:
        const std::string& path_;
    };
    std::unique_ptr<PathSetter> pathSetter_;
    // Marks where the present action and tick began.
    size_t actionDialogs_ = 0, actionAnswers_ = 0, tickDialogs_ = 0;
    // The answers from which a press of 编程 may have loaded an offered file
    // (SIZE_MAX: none pending); a tick of the window's own timer inside that
    // press takes the load into account before it judges the images.
    size_t offerAnswers_ = static_cast<size_t>(-1);
    size_t actionHeard_ = 0, tickHeard_ = 0;
    // Texts and boxes up to these have had their claims judged.
    size_t judgedHeard_ = 0, judgedDialogs_ = 0;
    void JudgeNewTexts(bool withShown);
    void EndOfRun();
    int actionTicks_ = 0;
    std::string unreachableBefore_;
    bool pluggedBefore_ = true;
    // The run under way: its steps as they ended.
    std::vector<RunStepDone> runSteps_;
    uint8_t tickState_ = 0;
    bool tickStepTicked_ = false;
};
