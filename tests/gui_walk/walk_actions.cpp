// The walker: what a user does in the window, chosen at random, and what
// the walk's model of the images makes of it.
#include <wx/treectrl.h>

#include <algorithm>

#include "frame/control_ids.h"
#include "production/frame_production.h"
#include "sequencer/run_steps.h"
#include "devices/chip_class.h"
#include "tests/gui_walk/walk_fixture.h"

namespace {

std::vector<wxCheckBox*> RunOptions(const USBASPFrm& f) {
    return {f.WxChkReadID,        f.WxChkChipErasure,    f.WxChkChipBlank,
            f.WxChkChipFlashBurn, f.WxChkChipEEPROMBurn, f.WxChkVerifyFlash,
            f.WxChkVerifyEEPROM,  f.WxChkFuseBurn,       f.WxChkChipLock};
}

std::string BoxName(wxCheckBox* box) {
    return std::string(box->GetLabelText().utf8_str());
}

std::string Ticked(const USBASPFrm& f) {
    std::string out;
    for (wxCheckBox* box : RunOptions(f))
        if (box->GetValue()) out += (out.empty() ? "" : ", ") + BoxName(box);
    return out.empty() ? "nothing ticked" : out;
}

bool ChipConnected(lorvane::emu::TestBed& bed) {
    bool on = false;
    bed.with([&](lorvane::emu::VirtualUsbasp& u) { on = u.chipConnected(); });
    return on;
}

const char* MemoryName(USBASPFrm::FlashEEPROM which) {
    return which == USBASPFrm::FLASH ? "flash" : "EEPROM";
}

// The boxes of `rest` before the lock bits are fuse bits (high, extended).
bool i8Fuse(const std::vector<wxCheckBox*>& rest, wxCheckBox* box) {
    const auto at = std::find(rest.begin(), rest.end(), box);
    return at != rest.end() && at - rest.begin() < 16;
}

}  // namespace

void WalkTest::RandomAction() {
    using Act = void (WalkTest::*)();
    struct Weighted {
        int weight;
        Act act;
    };
    const bool lost = !bed->plugged() || !ChipConnected(*bed);
    const bool lockedOut = !WhyUnreachableNow().empty();
    const int more = options_.firstActions ? 0 : 1;
    // While the loop runs the programming page and its tools are off: the
    // operator puts boards on and takes them off, stops, or quits.
    if (options_.production && lorvane::ProductionActive(*frame)) return ProductionWhileActive();
    const std::vector<Weighted> acts = {
        {6, &WalkTest::ChooseListedDevice},
        {5 + (lockedOut ? 25 : 0), &WalkTest::SwapChip},
        {12, &WalkTest::LoadFlash},
        {6, &WalkTest::LoadEeprom},
        {8, &WalkTest::ToggleOptions},
        {14, &WalkTest::PressProgram},
        {5, &WalkTest::ReadFlash},
        {3, &WalkTest::ReadEeprom},
        {14, &WalkTest::OneShot},
        {8, &WalkTest::FlipFuseBits},
        {5, &WalkTest::ChooseGuideOption},
        {6, &WalkTest::InjectFault},
        {lost ? 25 : 0, &WalkTest::Recover},
        {3, &WalkTest::EditLoadedFile},
        {2, &WalkTest::IdleTicks},
        {more * 4, &WalkTest::RestartWindow},
        {more * 2, &WalkTest::TamperDeviceFileNow},
        {more * 3, &WalkTest::SearchDevice},
        {more * 2, &WalkTest::SaveGrid},
        {more * 2, &WalkTest::Calibration},
        {more * 2, &WalkTest::RealTimer},
        {options_.production ? 24 : 0, &WalkTest::ProductionAction},
    };
    int total = 0;
    for (const Weighted& w : acts) total += w.weight;
    int r = Uniform(0, total - 1);
    for (const Weighted& w : acts) {
        if (r < w.weight) {
            (this->*w.act)();
            return;
        }
        r -= w.weight;
    }
}

void WalkTest::Tick() {
    wxTimerEvent event(*frame->WxTimer_sys);
    frame->WxTimer_sysTimer(event);
    ++ticks_;
}

void WalkTest::ChooseListedDevice() {
    const std::vector<std::string>& chips = Chips();
    ChooseDevice(Chance(0.6) || options_.matchingDevice
                     ? cableChip_
                     : chips[static_cast<size_t>(Uniform(0, chips.size() - 1))]);
}

void WalkTest::ChooseDevice(const std::string& name) {
    const int index = frame->WxChoice1->FindString(wxString::FromUTF8(name.c_str()), true);
    if (index == wxNOT_FOUND) {
        // A window started on a device file without it (or none) lacks it.
        if (noDevices_ || listFromOtherFile_)
            return Log("choose device " + name + ": not on the list");
        Broken("device " + name + " is not on the list");
        return;
    }
    const wxString before = frame->DeviceName;
    if (index != frame->WxChoice1->GetSelection()) Choose(frame->WxChoice1, index);
    const bool taken = frame->DeviceName != before;
    // A new device starts with blank images and no files, its editor with
    // the device's defaults: no fuse or lock value the user set.
    if (taken) {
        memory_ = {};
        fuseSet_ = lockSet_ = false;
    }
    Log("choose device " + name + (taken ? "" : " (kept " + U8(frame->DeviceName) + ")"));
}

void WalkTest::SwapChip() {
    const std::vector<std::string>& chips = Chips();
    const std::string name =
        Chance(0.5) ? cableChip_ : chips[static_cast<size_t>(Uniform(0, chips.size() - 1))];
    chipSwapped_ = true;
    bed->replaceChip(name);
    const walk::PluggedChip chip =
        walk::RandomChip(rng_, name, bed->chipState(), !options_.unlockedChips);
    if (!chip.fresh) bed->setChipState(chip.state);
    bed->setExternalClock(chip.crystalHz);
    cableChip_ = name;
    const walk::ChipState s = ChipNow();
    char fuses[32];
    std::snprintf(fuses, sizeof fuses, "%02X %02X %02X lock %02X", s.fuses[0], s.fuses[1],
                  s.fuses[2], s.lock);
    Log("plug in " + chip.description + " (fuses " + fuses + ")");
    // The chip just plugged in is the reference for the lockout check.
    unreachableBefore_ = WhyUnreachableNow();
    if (Chance(0.6) || options_.matchingDevice) ChooseDevice(name);
}

void WalkTest::LoadFlash() {
    LoadFile(USBASPFrm::FLASH);
}

void WalkTest::LoadEeprom() {
    LoadFile(USBASPFrm::EEPROM);
}

void WalkTest::LoadFile(USBASPFrm::FlashEEPROM which) {
    const walk::ImageFile f =
        walk::MakeImageFile(rng_, WorkDir(), MemorySize(which), which == USBASPFrm::EEPROM,
                            ++serial_, options_.onlyGoodFiles);
    onDisk_[f.path()] = f;
    const bool cancel = Chance(0.04);
    Log(std::string("load ") + MemoryName(which) + ": " + walk::KindName(f.kind) + " " + f.path() +
        (cancel ? " (then Cancel)" : ""));
    nextFile_ = cancel ? std::string() : f.path();
    ClickTool(which == USBASPFrm::FLASH ? ID_WXTBOPENFLASH : ID_WXTBOPENEEPROM);
    if (!nextFile_.empty()) {
        nextFile_.clear();
        // Without a device record a load is refused before the dialog.
        if (!frame->DeviceLoaded) return Log("  no device record: no open dialog");
        // A device without EEPROM (the TPI chips) says so instead.
        if (which == USBASPFrm::EEPROM && frame->ChipClass == lorvane::kChipTpi)
            return Log("  no EEPROM on the device: no open dialog");
        Broken("the open dialog did not show");
        return;
    }
    if (!cancel && f.loads) memory_[which].loaded = f;
}

void WalkTest::ToggleOptions() {
    const bool fuseTicked = frame->WxChkFuseBurn->GetValue();
    const bool lockTicked = frame->WxChkChipLock->GetValue();
    // Ticking the fuse or lock step in this window asks for the values shown.
    struct Noted {
        WalkTest& w;
        bool fuse, lock;
        ~Noted() {
            if (!w.frame) return;
            if (!fuse && w.frame->WxChkFuseBurn->GetValue()) w.fuseSet_ = true;
            if (!lock && w.frame->WxChkChipLock->GetValue()) w.lockSet_ = true;
        }
    } noted{*this, fuseTicked, lockTicked};
    const std::vector<wxCheckBox*> options = RunOptions(*frame);
    if (Chance(0.3)) {
        for (wxCheckBox* box : options) Toggle(box, Chance(0.5));
    } else if (Chance(0.85)) {
        wxCheckBox* box = options[static_cast<size_t>(Uniform(0, options.size() - 1))];
        Toggle(box, !box->GetValue());
    } else {
        wxCheckBox* extra[] = {frame->WxChkSound, frame->WxChkReloadFlash,
                               frame->WxChkReloadEEPROM};
        wxCheckBox* box = extra[Uniform(0, 2)];
        Toggle(box, !box->GetValue());
        Log("toggle " + BoxName(box) + (box->GetValue() ? " on" : " off"));
        return;
    }
    if (options_.unlockedChips && frame->WxChkChipLock->GetValue())
        Toggle(frame->WxChkChipLock, false);
    Log("run options: " + Ticked(*frame));
}

void WalkTest::PressProgram() {
    if (options_.unlockedChips && frame->WxChkChipLock->GetValue())
        Toggle(frame->WxChkChipLock, false);
    Log("press 编程 (" + Ticked(*frame) + ")");
    const walk::ChipState before = ChipNow();
    const size_t answers = answered_.size(), boxes = dialogs.shown.size(), heard = heard_.size();
    startMarks_.push_back(boxes);
    const std::string label = U8(frame->WxStaProgStatus->GetLabel());
    offerAnswers_ = answers;
    if (Chance(0.5))
        Click(frame->WxBtnPrograme);
    else
        ClickTool(ID_WXTBPROGRAMING);
    offerAnswers_ = static_cast<size_t>(-1);
    AdoptOfferedFiles(answers);
    const std::string why = WhyRefused();
    if (frame->ProgStatus == lorvane::kRunFirstState) {
        runSteps_.clear();
        runRefused_ = why;
        runBefore_ = before;
        runDialogs_ = boxes;
        runHeard_ = heard;
        runFirstState_ = lorvane::kRunFirstState;
        runCompleted_ = false;
        runFirstTick_ = true;
        labelBeforeRun_ = label;
    } else if (!why.empty() && !walk::WhatChanged(before, ChipNow()).empty()) {
        return Broken("the run had to be refused (" + why + "), yet the chip's " +
                      walk::WhatChanged(before, ChipNow()) + " changed at its start");
    }
    if (!inRun_) RunUntilIdle();
}

void WalkTest::ReadFlash() {
    ReadBack(USBASPFrm::FLASH);
}

void WalkTest::ReadEeprom() {
    ReadBack(USBASPFrm::EEPROM);
}

void WalkTest::ReadBack(USBASPFrm::FlashEEPROM which) {
    Log(std::string("read back ") + MemoryName(which));
    startMarks_.push_back(dialogs.shown.size());
    ClickTool(which == USBASPFrm::FLASH ? ID_WXTBREADFLASH : ID_WXTBREADEEPROM);
    if (frame->ProgStatus != 0) {
        runFirstState_ = frame->ProgStatus;
        runRefused_.clear();
    }
    RunUntilIdle();
}

void WalkTest::OneShot() {
    struct Button {
        const char* name;
        wxButton* button;
        int tool;  // or a tool id (0: the button)
    };
    const Button buttons[] = {
        {"读ID", frame->WxBtnReadID, 0},           {"擦除", frame->WxBtnErasure, 0},
        {"读熔丝", frame->WxBtnReadFuse, 0},       {"读熔丝 (tool)", nullptr, ID_WXTBREADFUSE},
        {"写熔丝", frame->WxBtnWriteFuse, 0},      {"写熔丝 (tool)", nullptr, ID_WXTBWRITEFUSE},
        {"写熔丝", frame->WxBtnWriteFuse, 0},      {"读锁定位", frame->WxBtnReadLockBit, 0},
        {"写锁定位", frame->WxBtnWriteLockBit, 0}, {"读校准字", frame->WxBtnReadClock, 0},
        {"复位", frame->WxBtnResetMCU, 0},         {"默认熔丝", frame->WxBtnDefautFuse, 0},
    };
    const Button* b = &buttons[Uniform(0, static_cast<int>(std::size(buttons)) - 1)];
    if (options_.unlockedChips && b->button == frame->WxBtnWriteLockBit) b = &buttons[7];
    Log(std::string("press ") + b->name);
    // Writing what the editor shows, or the defaults, is the user's choice.
    if (b->button == frame->WxBtnWriteFuse || b->tool == ID_WXTBWRITEFUSE ||
        b->button == frame->WxBtnDefautFuse)
        fuseSet_ = true;
    if (b->button == frame->WxBtnWriteLockBit) lockSet_ = true;
    startMarks_.push_back(dialogs.shown.size());
    if (b->button != nullptr)
        Click(b->button);
    else
        ClickTool(b->tool);
}

void WalkTest::FlipFuseBits() {
    const USBASPFrm& f = *frame;
    const std::vector<wxCheckBox*> low = {f.WxChkFuseL7, f.WxChkFuseL6, f.WxChkFuseL5,
                                          f.WxChkFuseL4, f.WxChkFuseL3, f.WxChkFuseL2,
                                          f.WxChkFuseL1, f.WxChkFuseL0};
    const std::vector<wxCheckBox*> rest = {
        f.WxChkFuseH7,   f.WxChkFuseH6,   f.WxChkFuseH5,   f.WxChkFuseH4,   f.WxChkFuseH3,
        f.WxChkFuseH2,   f.WxChkFuseH1,   f.WxChkFuseH0,   f.WxChkFuseExt7, f.WxChkFuseExt6,
        f.WxChkFuseExt5, f.WxChkFuseExt4, f.WxChkFuseExt3, f.WxChkFuseExt2, f.WxChkFuseExt1,
        f.WxChkFuseExt0, f.WxChkNA7,      f.WxChkNA6,      f.WxChkBLB12,    f.WxChkBLB11,
        f.WxChkBLB02,    f.WxChkBLB01,    f.WxChkLB2,      f.WxChkLB1};
    std::string flipped;
    const int n = Uniform(1, 3);
    for (int i = 0; i < n; ++i) {
        const std::vector<wxCheckBox*>& from = Chance(0.5) ? low : rest;
        wxCheckBox* box = from[static_cast<size_t>(Uniform(0, from.size() - 1))];
        if (!box->IsEnabled() || !box->IsShown()) continue;
        Toggle(box, !box->GetValue());
        flipped += " [" + BoxName(box) + "]";
        (&from == &low || i8Fuse(rest, box) ? fuseSet_ : lockSet_) = true;
    }
    Log("flip fuse bits:" + (flipped.empty() ? std::string(" none enabled") : flipped));
    if (!inRun_ && Chance(0.4)) {
        Log("press 写熔丝");
        fuseSet_ = true;
        startMarks_.push_back(dialogs.shown.size());
        Click(frame->WxBtnWriteFuse);
    }
}

void WalkTest::ChooseGuideOption() {
    wxTreeCtrl* tree = frame->WxTreeCtrl1;
    if (!frame->FuseTreeRoot.IsOk()) return Log("guide: no tree");
    std::vector<wxTreeItemId> fields;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(frame->FuseTreeRoot, cookie); c.IsOk();
         c = tree->GetNextChild(frame->FuseTreeRoot, cookie))
        fields.push_back(c);
    if (fields.empty()) return Log("guide: no fields");
    const wxTreeItemId field = fields[static_cast<size_t>(Uniform(0, fields.size() - 1))];
    std::vector<wxTreeItemId> options;
    for (wxTreeItemId c = tree->GetFirstChild(field, cookie); c.IsOk();
         c = tree->GetNextChild(field, cookie))
        options.push_back(c);
    if (options.empty()) return Log("guide: field without options");
    const wxTreeItemId option = options[static_cast<size_t>(Uniform(0, options.size() - 1))];
    // The cursor onto the option (what the arrow keys do: it only reads),
    // then, mostly, Return on it: the choice.
    const bool choose = options_.firstActions || Chance(0.85);
    Log("guide: " + U8(tree->GetItemText(field)) + " = " + U8(tree->GetItemText(option)) +
        (choose ? "" : " (cursor only)"));
    const uint32_t fusesBefore = frame->FuseValue;
    const uint8_t lockBefore = frame->LockValue;
    if (tree->IsSelected(option)) tree->Unselect();
    tree->SelectItem(option);
    if (frame->FuseValue != fusesBefore || frame->LockValue != lockBefore)
        return Broken(
            "moving the cursor onto an option of the guided tree changed the fuse or "
            "lock value");
    if (choose) {
        fuseSet_ = lockSet_ = true;
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, option);
        tree->GetEventHandler()->ProcessEvent(activated);
    }
    if (!inRun_ && Chance(0.4)) {
        Log("press 写熔丝");
        fuseSet_ = true;
        startMarks_.push_back(dialogs.shown.size());
        Click(frame->WxBtnWriteFuse);
    }
}

void WalkTest::InjectFault() {
    bed->resetRequestCount();
    // Mostly among the first requests of what comes next (the signature
    // check, an erase, a fuse write), at times deep inside a transfer.
    const int reach = options_.spreadFaults ? (Chance(0.7) ? 40 : 600)
                                            : Pick<int>({16, 16, 16, 16, 16, 60, 60, 60, 600, 600});
    const int request = Uniform(1, reach);
    // The TPI walks also meet a programmer whose firmware lacks TPI.
    switch (Uniform(0, options_.tpiChips ? 5 : 4)) {
        case 5:
            bed->setTpiSupport(false);
            noTpiArmed_ = true;
            Log("fault: a programmer firmware without TPI");
            break;
        case 0:
            bed->unplugAfter(request);
            Log("fault: unplug after request " + std::to_string(request));
            break;
        case 1:
            bed->timeoutAt(request);
            Log("fault: timeout at request " + std::to_string(request));
            break;
        case 2:
            bed->shortReplyAt(request);
            Log("fault: short reply at request " + std::to_string(request));
            break;
        case 3:
            bed->setChipConnected(false);
            Log("fault: chip off the cable");
            break;
        default:
            bed->unplug();
            Log("fault: programmer unplugged");
            break;
    }
    faultArmed_ = true;
    // Then something that uses the programmer.
    const int next = Uniform(0, 3);
    if (next == 0)
        PressProgram();
    else if (next == 1)
        ReadBack(Chance(0.7) ? USBASPFrm::FLASH : USBASPFrm::EEPROM);
    else
        OneShot();
}

void WalkTest::Recover() {
    if (!bed->plugged()) {
        bed->plug();
        Log("plug the programmer back in");
    }
    if (!ChipConnected(*bed)) {
        bed->setChipConnected(true);
        Log("put the chip back on the cable");
    }
}
