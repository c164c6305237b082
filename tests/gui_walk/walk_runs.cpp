// The walker's ticks: idle ticks with the reload watch, a run or read-back
// driven tick by tick until it is back in state 0, and the actions a user
// takes between two of its steps.
#include <chrono>
#include <filesystem>

#include "production/frame_production.h"
#include "sequencer/run_steps.h"
#include "tests/gui_walk/walk_fixture.h"

namespace {

const char* MemoryName(USBASPFrm::FlashEEPROM which) {
    return which == USBASPFrm::FLASH ? "flash" : "EEPROM";
}

}  // namespace

void WalkTest::EditLoadedFile() {
    const auto which = Chance(0.6) ? USBASPFrm::FLASH : USBASPFrm::EEPROM;
    if (!memory_[which].loaded) return IdleTicks();
    const std::string path = memory_[which].loaded->path();
    const walk::ImageFile f =
        walk::RewriteImageFile(rng_, onDisk_[path], MemorySize(which), options_.onlyGoodFiles);
    onDisk_[path] = f;
    // Modification times count in seconds: each version gets a later one.
    namespace fs = std::filesystem;
    fs::last_write_time(path,
                        fs::file_time_type::clock::now() + std::chrono::seconds(10 * ++edits_));
    Log(std::string("rewrite the loaded ") + MemoryName(which) + " file as " +
        walk::KindName(f.kind));
    wxCheckBox* reload =
        which == USBASPFrm::FLASH ? frame->WxChkReloadFlash : frame->WxChkReloadEEPROM;
    if (Chance(0.8) && !reload->GetValue()) Toggle(reload, true);
    IdleTicks();
}

void WalkTest::IdleTicks() {
    const int n = Uniform(1, 3);
    Log("idle ticks: " + std::to_string(n));
    for (int i = 0; i < n && !IsBroken() && frame->ProgStatus == 0; ++i) {
        const size_t answers = answered_.size();
        BeforeTick();
        Tick();
        // A Yes to the reload question loads the file's present version.
        for (size_t k = answers; k < answered_.size(); ++k) {
            const Answered& a = answered_[k];
            if (a.dialog.caption != "文件重载" || a.answer != wxID_YES) continue;
            const auto which =
                a.dialog.message.rfind("Flash", 0) == 0 ? USBASPFrm::FLASH : USBASPFrm::EEPROM;
            Memory& m = memory_[which];
            // Without a device record the reload is refused like any load.
            if (!m.loaded || !frame->DeviceLoaded) continue;
            const walk::ImageFile& now = onDisk_[m.loaded->path()];
            if (now.loads) m.loaded = now;
        }
        AfterTick();
    }
}

void WalkTest::RunUntilIdle() {
    wxStopWatch watch;
    int n = 0;
    while (frame->ProgStatus != 0 && !IsBroken()) {
        if (++n > 20000 || watch.Time() > 120000) {
            Broken("the run did not come back to state 0 (stuck in state " +
                   std::to_string(frame->ProgStatus) + ")");
            return;
        }
        const lorvane::RunStep step = lorvane::runStep(frame->ProgStatus);
        // Between two steps no transfer runs: what happens there does not
        // depend on how fast the worker was.
        // A board of the loop: the programming page is off while it runs.
        if (!lorvane::waitsForTransfer(step.work) && std::bernoulli_distribution(0.04)(runRng_) &&
            !lorvane::ProductionActive(*frame)) {
            ActionBetweenSteps();
            if (frame->ProgStatus == 0) break;
        }
        // Quitting while a step waits for its transfer (or just after it).
        if (!options_.firstActions && lorvane::waitsForTransfer(step.work) &&
            std::bernoulli_distribution(0.03)(runRng_)) {
            std::swap(rng_, runRng_);
            QuitDuringTransfer();
            std::swap(rng_, runRng_);
            if (IsBroken() || frame->ProgStatus == 0) break;
        }
        const uint8_t before = frame->ProgStatus;
        BeforeTick();
        Tick();
        AfterTick();
        if (frame->ProgStatus == before) {
            wxTheApp->Yield(true);
            wxMilliSleep(1);
        }
    }
}

void WalkTest::ActionBetweenSteps() {
    inRun_ = true;
    std::swap(rng_, runRng_);
    BeforeTick();
    const size_t mark = dialogs.shown.size(), heard = heard_.size();
    switch (Uniform(0, 6)) {
        case 0:
            LoadFile(Chance(0.7) ? USBASPFrm::FLASH : USBASPFrm::EEPROM);
            break;
        case 1:
            ToggleOptions();
            break;
        case 2:
            FlipFuseBits();
            break;
        case 3:
            ChooseGuideOption();
            break;
        case 4:
            OneShot();
            break;
        case 5:
            ChooseListedDevice();
            break;
        default:
            PressProgram();
            break;
    }
    std::swap(rng_, runRng_);
    inRun_ = false;
    const std::vector<std::string> texts = TextsSince(mark, heard);
    CheckClaims(texts);
    CheckUnknownSuccess(texts);
    // A press of 编程 whose signature box switched the device ended the run.
    TakeSwitch("between two steps", true);
    CheckImages();
}
