#include "tests/gui_walk/walk_fixture.h"

#include <wx/filedlg.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "usbasp/usbasp.h"

namespace {

// Failed parts of the running test so far: a wx assertion or a box the
// answerer did not expect is a broken promise of the step that caused it.
int FailedParts() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return 0;
    const ::testing::TestResult* result = info->result();
    int n = 0;
    for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed();
    return n;
}

std::string AnswerName(int id) {
    switch (id) {
        case wxID_YES:
            return "Yes";
        case wxID_NO:
            return "No";
        case wxID_CANCEL:
            return "Cancel";
        default:
            return "OK";
    }
}

}  // namespace

int WalkTest::PathSetter::Enter(wxDialog* dialog) {
    auto* f = dynamic_cast<wxFileDialog*>(dialog);
    failed = false;
    if (f != nullptr && !path_.empty())
        failed = !SetFileDialogPath(f, wxString::FromUTF8(path_.c_str()), 10000);
    return wxID_NONE;
}

void WalkTest::SetUp() {
    ChipFrameTest::SetUp();
    if (HasFatalFailure()) return;
    {
        std::ifstream in(WorkDir() + "/device.xml", std::ios::binary);
        deviceFileText_.assign(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
    }
    deviceFileState_ = 0;
    // Registered after the answerer, so asked before it.
    pathSetter_ = std::make_unique<PathSetter>(nextFile_);
    pathSetter_->Register();
    AfterStart();
    dialogs.shown.clear();
    dialogs.whileShown = [this](const ShownDialog& d) {
        int id = wxID_OK;
        // With the window's own timer running, its ticks arrive while the
        // box is up, as a real box's event loop delivers them.
        if (realTimer_) YieldFor(150);
        if (d.className == "wxFileDialog") {
            id = nextFile_.empty() ? wxID_CANCEL : wxID_OK;
            if (pathSetter_ && pathSetter_->failed)
                Broken("the open dialog did not take the path " + nextFile_ + " within 10 s");
            dialogs.Answer(id, wxString::FromUTF8(nextFile_.c_str()));
            Log("  open dialog \"" + d.caption + "\" -> " +
                (nextFile_.empty() ? std::string("Cancel") : nextFile_));
            nextFile_.clear();
        } else if (IsOfferBox(d)) {
            id = AnswerOffer(d) < 0 ? wxID_CANCEL : wxID_OK;
        } else {
            if ((d.style & wxYES_NO) != 0)
                id = std::bernoulli_distribution(0.5)(answerRng_) ? wxID_YES : wxID_NO;
            dialogs.Answer(id);
            Log("  box \"" + d.caption + "\" \"" + d.message + "\" -> " + AnswerName(id));
            NoteAnswer(d, id);
        }
        answered_.push_back({d, id});
    };
}

void WalkTest::TearDown() {
    StopListening();
    dialogs.whileShown = nullptr;
    if (pathSetter_) pathSetter_->Unregister();
    pathSetter_.reset();
    ChipFrameTest::TearDown();
}

void WalkTest::Restart() {
    TearDown();
    SetUp();
}

void WalkTest::Log(const std::string& text) {
    const std::string line = "step " + std::to_string(step_) + ": " + text;
    if (verbose_) std::printf("%6.1f s  %s\n", watch_.Time() / 1000.0, line.c_str());
    recent_.push_back(line);
    if (recent_.size() > 40) recent_.erase(recent_.begin());
}

void WalkTest::Broken(const std::string& what) {
    if (failure_) return;
    failure_ = WalkFailure{seed_, step_, what, recent_};
    if (verbose_) std::printf("BROKEN at step %d: %s\n", step_, what.c_str());
}

WalkOutcome WalkTest::Walk(uint32_t seed, int steps, bool verbose, WalkOptions options) {
    seed_ = seed;
    options_ = options;
    rng_.seed(seed);
    answerRng_.seed(seed ^ 0x5bd1e995u);
    runRng_.seed(seed ^ 0x9e3779b9u);
    verbose_ = verbose;
    ticks_ = 0;
    restarts_ = 0;
    judged_.clear();
    unjudged_.clear();
    heard_.clear();
    fuseSet_ = lockSet_ = false;
    runRefused_.clear();
    realTimer_ = false;
    failure_.reset();
    recent_.clear();
    memory_ = {};
    onDisk_.clear();
    answered_.clear();
    runSteps_.clear();
    cableChip_ = bed->chipName();
    faultArmed_ = false;
    loggedSerials_.clear();
    maxSerial_ = 0;
    logLinesJudged_ = 0;
    logPath_ = WorkDir() + "/walk-boards.csv";
    jobFiles_ = 0;
    job_.reset();
    ForgetProductionWindow();
    WalkOutcome out;
    watch_.Start();
    for (step_ = 1; step_ <= steps && !IsBroken(); ++step_) {
        const int failedBefore = FailedParts();
        BeforeAction();
        RandomAction();
        if (!IsBroken()) AfterAction();
        if (FailedParts() > failedBefore) Broken("a test assertion failed (see above)");
        out.steps = step_;
    }
    out.ticks = ticks_;
    out.restarts = restarts_;
    out.judged = judged_;
    out.unjudged = unjudged_;
    out.failure = failure_;
    // What a fault left behind must not reach the next walk.
    bed->unplugAfter(0);
    bed->timeoutAt(0);
    bed->shortReplyAt(0);
    return out;
}

uint32_t WalkTest::MemorySize(USBASPFrm::FlashEEPROM which) const {
    const walk::ChipSpec* spec = SelectedSpec();
    if (spec == nullptr) return 0;
    return which == USBASPFrm::FLASH ? spec->flashSize : spec->eepromSize;
}

const walk::ChipSpec* WalkTest::SelectedSpec() const {
    return lorvane::emu::findChip(U8(frame->DeviceName));
}

const std::vector<std::string>& WalkTest::Chips() const {
    static const std::vector<std::string> first(walk::WalkChips().begin(),
                                                walk::WalkChips().begin() + 6);
    if (options_.tpiChips) return walk::TpiWalkChips();
    return options_.firstActions ? first : walk::WalkChips();
}

const walk::ChipSpec& WalkTest::CableSpec() const {
    return walk::SpecOf(bed->chipName());
}

std::string WalkTest::WhyUnreachableNow() const {
    uint32_t maxSck = 0;
    bed->with([&](lorvane::emu::VirtualUsbasp& u) { maxSck = u.chip().maxSckHz(); });
    return walk::WhyUnreachable(CableSpec(), ChipNow(), maxSck);
}
