// The walker on the page "量产": serial settings filled in (valid or not), a
// job saved and opened (the present one, one whose file changed since, a
// broken one), the loop started, stopped and ticked, boards put on and taken
// off the cable (the job's chip, another chip, a locked one); and the
// oracle's judgement of the log: each board logged good holds the job's
// images and its own serial number, no number is handed out twice, the job
// file's counter is past every number, a board of another chip is never
// written to, and the window's images stay the files' (the serial number
// goes into a copy only).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "chip/fuse_word.h"
#include "frame/file_name_text.h"
#include "production/frame_production.h"
#include "production/production_log.h"
#include "production/production_page.h"
#include "production/serial_number.h"
#include "tests/gui_walk/walk_fixture.h"
#include "tests/gui_walk/walk_view.h"
#include "tests/support/production_log_lines.h"

namespace {

namespace fs = std::filesystem;
using lorvane::SerialFormat;
using walk::Bytes;
using walk::Hex2;
using walk::Hex4;

// A file that cannot be opened gives nullopt, while an empty one gives an empty string.
// SaveJobAction compares two of these optionals, so a refused save that creates a file where none
// was counts as a change just like altered bytes.
std::optional<std::string> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::vector<std::string>> LogLines(const std::string& path) {
    return ReadProductionLog(path);
}

// A missing column and an empty one both come back as an empty string, so the checks below treat
// both as a value that was not logged.
std::string Column(const std::vector<std::string>& line, const std::string& name) {
    return LogField(line, name).value_or(std::string());
}

// Pairs are joined by single spaces, with none before the first. The text is compared as it stands
// with the log's serial_bytes column, so the spacing has to match the log's.
std::string HexPairs(const Bytes& bytes) {
    std::string out;
    for (uint8_t b : bytes) out += (out.empty() ? "" : " ") + Hex2(b);
    return out;
}

// The reverse of HexPairs: each pair takes two characters and one separator, hence the step of 3.
// For "01 2C" the loop reads at 0 and 3 and stops at 6, giving 0x01 and 0x2C. Text that is not hex
// makes std::stoul throw.
Bytes ParsePairs(const std::string& text) {
    Bytes out;
    for (size_t at = 0; at + 1 < text.size(); at += 3)
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
    return out;
}

// Bytes a serial of these settings takes, and the largest number it holds,
// as the formats' definitions give them.
uint32_t SerialLength(SerialFormat f, int width, const std::string& prefix) {
    switch (f) {
        case SerialFormat::U8:
            return 1;
        case SerialFormat::U16Le:
        case SerialFormat::U16Be:
        case SerialFormat::Bcd4:
            return 2;
        case SerialFormat::U32Le:
        case SerialFormat::U32Be:
        case SerialFormat::Bcd8:
            return 4;
        default:
            // Only the ASCII formats get here, one byte a digit with the prefix in front: width 5
            // with the prefix "SN-" takes 8 bytes.
            return static_cast<uint32_t>(width + prefix.size());
    }
}

uint64_t SerialMax(SerialFormat f, int width) {
    switch (f) {
        case SerialFormat::U8:
            return 0xFF;
        case SerialFormat::U16Le:
        case SerialFormat::U16Be:
            return 0xFFFF;
        case SerialFormat::U32Le:
        case SerialFormat::U32Be:
            return 0xFFFFFFFFull;
        case SerialFormat::Bcd4:
            return 9999;
        case SerialFormat::Bcd8:
            return 99999999;
        // The largest number is all nines: width 3 multiplies 1 by ten three times and gives 1000
        // - 1 = 999. The prefix takes room in memory but does not change this limit.
        case SerialFormat::AsciiDec: {
            uint64_t m = 1;
            for (int i = 0; i < width; ++i) m *= 10;
            return m - 1;
        }
        case SerialFormat::AsciiHex:
            // Each hex digit holds four bits, so width 2 gives (1 << 8) - 1 = 255. FillSerial
            // draws widths up to 8, a shift of 32; a width of 16 would shift a 64-bit value by 64,
            // which C++ leaves undefined.
            return (uint64_t{1} << (4 * width)) - 1;
    }
    return 0;
}

bool Ascii(SerialFormat f) {
    return f == SerialFormat::AsciiDec || f == SerialFormat::AsciiHex;
}

const lorvane::emu::ChipSpec* SpecNamed(const std::string& name) {
    return lorvane::emu::findChip(name);
}

}  // namespace

// Drops what belongs to one window: with jobPath_ empty, StartLoop takes a loop that starts as a
// fault until a job is saved or opened again. The numbers already logged and maxSerial_ are not
// reset here, so a number repeated in a later window is still caught.
void WalkTest::ForgetProductionWindow() {
    // The job of the last loop stays: a line its board left is judged by it.
    jobPath_.clear();
    expectNext_.reset();
    foreignBoard_.reset();
    boardBefore_.reset();
    serialFilled_ = false;
    serialInvalid_.clear();
}

// Picks one step for a window whose loop is not running. With no job yet, or in the remaining four
// cases of ten, the draw from 0 to 10 falls on starting the loop for 8 to 10, which without a job
// tries the refusal.
void WalkTest::ProductionAction() {
    // A job in the window is mostly started: the loop is what it is for.
    if (!jobPath_.empty() && Chance(0.6)) return StartLoop();
    switch (Uniform(0, 10)) {
        case 0:
        case 1:
            FillSerial();
            break;
        case 2:
        case 3:
        case 4:
            SaveJobAction();
            // The save may have been refused, in which case jobPath_ still names an earlier job.
            // Starting is tried only with some job in the window and while the walk and its window
            // are still sound.
            if (!jobPath_.empty() && !IsBroken() && FrameAlive() && Chance(0.7)) StartLoop();
            break;
        case 5:
        case 6:
            OpenJobAction();
            break;
        case 7:
            ChangeTicksAfterSave();
            break;
        default:
            StartLoop();
            break;
    }
}

// Picks one step while the loop runs. Of 14 draws, 6 to 13 just let time pass. A present board is
// taken off on 0, 1, 2 and 5, an absent one put on only on 0 to 2, so the loop also gets to wait
// on an empty cable.
void WalkTest::ProductionWhileActive() {
    const bool present = bed->boardPresent();
    switch (Uniform(0, 13)) {
        case 0:
        case 1:
        case 2:
            return present ? BoardOff() : BoardOn();
        case 3:
            return StopLoop();
        case 4:
            return RestartWindow();
        case 5:
            return present ? BoardOff() : ProductionTicks();
        default:
            return ProductionTicks();
    }
}

// Fills the page's serial fields and records what the walk expects of them: serialFilledSpec_
// holds the sound settings, serialInvalid_ the reason a save must be refused, or nothing. Later
// faults overwrite earlier ones, so the text names the last one found. SaveJobAction uses both.
void WalkTest::FillSerial() {
    lorvane::ProductionPage& p = *frame->Production;
    serialFilled_ = true;
    serialInvalid_.clear();
    lorvane::SerialSpec s;
    const bool hasEeprom = MemorySize(USBASPFrm::EEPROM) > 0;
    s.memory =
        hasEeprom && Chance(0.7) ? lorvane::SerialMemory::Eeprom : lorvane::SerialMemory::Flash;
    const bool flash = s.memory == lorvane::SerialMemory::Flash;
    // The cast needs the formats to be numbered without gaps from 0 to 8, and a new format has to
    // be added to this range, to SerialLength and to SerialMax.
    s.format = static_cast<SerialFormat>(Uniform(0, 8));
    // Width 0 stands for no width: the field is left empty below, which is what a binary format
    // needs.
    s.width = Ascii(s.format) ? Uniform(2, 8) : 0;
    s.prefix = Ascii(s.format) && Chance(0.4) ? "SN-" : "";
    s.step = static_cast<uint64_t>(Pick<int>({1, 1, 1, 2, 5}));
    // A sensible operator never hands out a number again: past every one logged.
    s.next = maxSerial_ + 1 + static_cast<uint64_t>(Uniform(0, 40));
    const uint32_t size = MemorySize(flash ? USBASPFrm::FLASH : USBASPFrm::EEPROM);
    // A negative length is taken as 0; cast directly to unsigned it would become a huge number and
    // leave no room for any serial.
    const uint32_t loaded =
        static_cast<uint32_t>(std::max(0, flash ? frame->FlashDataLen : frame->EEPROMDataLen));
    const uint32_t length = SerialLength(s.format, s.width, s.prefix);
    // Records the device and the two file lengths that the place of the serial is judged against.
    // SaveJobAction builds the same text again, so both must keep the same form for the comparison
    // to hold.
    serialPlaceOf_ = U8(frame->DeviceName) + "/" + std::to_string(frame->FlashDataLen) + "/" +
                     std::to_string(frame->EEPROMDataLen);
    serialByPlace_ = false;
    // The serial goes at most 64 bytes past the loaded file and still ends inside the memory. With
    // size 8192, 8000 bytes loaded and a length of 4, the offset is 0 to 64; with 8190 loaded and
    // a length of 2 it can only be 0. The test also keeps the unsigned subtraction from wrapping.
    // Without room, both assignments after the comma belong to the else branch.
    if (loaded + length <= size)
        s.address =
            loaded + static_cast<uint32_t>(Uniform(
                         0, static_cast<int>(std::min<uint32_t>(size - loaded - length, 64))));
    else
        serialInvalid_ = "no room for the serial past the loaded file", serialByPlace_ = true;
    // Small formats run out as the walk goes on: once maxSerial_ is 255, each next number drawn is
    // at least 256 and a U8 serial can no longer be saved.
    if (s.next > SerialMax(s.format, s.width)) serialInvalid_ = "the number does not fit";
    std::string address = Hex4(s.address), next = std::to_string(s.next),
                step = std::to_string(s.step), width = s.width ? std::to_string(s.width) : "",
                prefix = s.prefix;
    // One time in four a single field is spoiled, in its text only. The spec in s keeps its sound
    // value, which does no harm because it is compared with the job only after a save that was
    // expected to work.
    if (Chance(0.25)) {
        switch (Uniform(0, 5)) {
            case 0:
                step = "0";
                serialInvalid_ = "step 0";
                break;
            case 1:
                // The same kind of fault needs opposite input by format: an ASCII number cannot do
                // without a width, a binary one cannot have any.
                if (Ascii(s.format)) {
                    width = "";
                    serialInvalid_ = "an ASCII format without a width";
                } else {
                    width = "3";
                    serialInvalid_ = "a width on a binary format";
                }
                break;
            case 2:
                if (Ascii(s.format)) {
                    prefix = "S\tN";
                    serialInvalid_ = "a prefix that is not printable";
                } else {
                    prefix = "AB";
                    serialInvalid_ = "a prefix before a binary number";
                }
                break;
            case 3:
                // The size itself is the first address past the end: a memory of 0x2000 bytes ends
                // at 0x1FFF.
                address = Hex4(size);
                serialInvalid_ = "an address past the memory's end";
                // This verdict depends on the device chosen, so it lapses if the device changes
                // before the save. The check below recognises the two verdicts of this kind by
                // their exact text; rewording one of them means changing it there as well.
                serialByPlace_ = true;
                break;
            case 4:
                next = "12z";
                serialInvalid_ = "a number that is no number";
                break;
            default:
                address = "zz";
                serialInvalid_ = "an address that is no number";
                break;
        }
    }
    // A fault of the settings themselves stands wherever the serial lies.
    if (serialInvalid_ != "no room for the serial past the loaded file" &&
        serialInvalid_ != "an address past the memory's end")
        serialByPlace_ = false;
    serialFilledSpec_ = s;
    p.serialOn->SetValue(true);
    // Entry 0 is the EEPROM and entry 1 the flash; SaveJobAction reads the selection back by the
    // same order.
    p.serialMemory->SetSelection(flash ? 1 : 0);
    // ChangeValue sets the text without sending the text-changed event that SetValue would send.
    p.serialAddress->ChangeValue(wxString::FromUTF8(address));
    p.serialFormat->SetStringSelection(lorvane::serialFormatName(s.format));
    p.serialWidth->ChangeValue(wxString::FromUTF8(width));
    p.serialPrefix->ChangeValue(wxString::FromUTF8(prefix));
    p.serialNext->ChangeValue(wxString::FromUTF8(next));
    p.serialStep->ChangeValue(wxString::FromUTF8(step));
    Log(std::string("serial: ") + (flash ? "FLASH" : "EEPROM") + " at " + address + ", " +
        lorvane::serialFormatName(s.format) + " width '" + width + "' prefix '" + prefix +
        "' next " + next + " step " + step +
        (serialInvalid_.empty() ? "" : " (invalid: " + serialInvalid_ + ")"));
}

// Prepares the window, saves the job through the program's own SaveJob and judges the result. A
// refusal must show a box and leave the file alone; a save must be one the settings allow, and the
// file read back must match the window. A refusal of settings the walk thinks sound is not a
// fault.
void WalkTest::SaveJobAction() {
    lorvane::ProductionPage& p = *frame->Production;
    // Mostly what an operator does before saving: the chip on the cable as
    // the device, a flash file, no blank check, the serial's memory written.
    if (Chance(0.75)) {
        if (U8(frame->DeviceName) != cableChip_) ChooseDevice(cableChip_);
        if (!memory_[USBASPFrm::FLASH].loaded) LoadFlash();
        // Choosing the device or loading a file can itself end the walk or the window, and the
        // controls below must not be touched after that.
        if (IsBroken() || !FrameAlive()) return;
        Toggle(frame->WxChkChipBlank, false);
        Toggle(frame->WxChkChipErasure, Chance(0.9));
        Toggle(frame->WxChkChipFlashBurn, true);
        Toggle(frame->WxChkVerifyFlash, Chance(0.8));
        const bool eeprom = p.serialOn->GetValue() && p.serialMemory->GetSelection() == 0;
        if (eeprom) Toggle(frame->WxChkChipEEPROMBurn, true);
        if (options_.unlockedChips) Toggle(frame->WxChkChipLock, false);
        // With serialFilled_ false the page shows a counter this walk did not enter, so there is
        // no verdict and no spec to compare with; the serial is then filled anew in each case.
        if (Chance(0.7) || (p.serialOn->GetValue() && !serialFilled_))
            FillSerial();
        else if (Chance(0.2))
            p.serialOn->SetValue(false);
        p.logFile->ChangeValue(Chance(0.95) ? wxString::FromUTF8(logPath_) : wxString());
    }
    // The counter shown must never hand out a number again.
    if (p.serialOn->GetValue() && !serialFilled_) FillSerial();
    // Where the serial lies was judged against the device and files of its
    // filling: with others since, the walk does not know the verdict.
    const std::string place = U8(frame->DeviceName) + "/" + std::to_string(frame->FlashDataLen) +
                              "/" + std::to_string(frame->EEPROMDataLen);
    // Only a verdict about the place lapses. An empty serialInvalid_ means that a save is accepted
    // either way, so the cost of a changed device is a weaker check and not a false alarm.
    if (serialByPlace_ && place != serialPlaceOf_) serialInvalid_.clear();
    const std::string path =
        WorkDir() +
        (Chance(0.8) ? "/walk.job" : "/walk " + std::to_string(++jobFiles_ % 3) + ".job");
    // The bytes are read before the save because they are the only measure of whether a refused
    // save touched the file.
    const std::optional<std::string> before = FileBytes(path);
    const bool serialOn = p.serialOn->GetValue();
    Log("save the job to " + path + (serialOn ? "" : " (no serial)"));
    // The count before the call tells a box shown by this save from earlier ones; the same pattern
    // is used for opening a job and for starting the loop.
    const size_t boxes = dialogs.shown.size();
    const bool saved = lorvane::SaveJob(*frame, wxString::FromUTF8(path));
    const std::optional<std::string> after = FileBytes(path);
    if (!saved) {
        Log("  refused: " +
            (dialogs.shown.size() > boxes ? dialogs.shown.back().message : std::string("no box")));
        CountJudged("production: a refused save leaves the file");
        if (before != after) return Broken("a refused save of the job changed " + path);
        if (dialogs.shown.size() == boxes) return Broken("a save of the job was refused silently");
        return;
    }
    if (serialOn && !serialInvalid_.empty())
        return Broken("the job was saved with serial settings that cannot work (" + serialInvalid_ +
                      ")");
    if (serialOn) CountJudged("production: serial settings judged on save");
    // The file is read back from disk, so what is compared below is what a later start of the loop
    // will find and not what the window believes it wrote.
    const lorvane::JobFileRead read = lorvane::readJobFile(path);
    if (!read.job)
        return Broken("the job just saved to " + path +
                      " cannot be read back: " + lorvane::describeJobFileError(read.error));
    CountJudged("production: saved job");
    if (read.job->device != U8(frame->DeviceName))
        return Broken("the job saved names " + read.job->device + ", the window " +
                      U8(frame->DeviceName));
    const std::string flashPath =
        memory_[USBASPFrm::FLASH].loaded ? memory_[USBASPFrm::FLASH].loaded->path() : std::string();
    // The job may give the file relative to its own place, so the name is resolved against the
    // job's path before it is compared. A job without a flash file passes.
    if (!read.job->flash.empty() && lorvane::resolveJobPath(path, read.job->flash) != flashPath)
        return Broken("the job saved names the flash file " + read.job->flash +
                      ", the image holds " + flashPath);
    if (serialOn) {
        if (!read.job->serial) return Broken("the job saved has no serial settings");
        const lorvane::SerialSpec& s = *read.job->serial;
        // The spec is current here: if the serial is on but was not filled by the walk, FillSerial
        // has already run above.
        const lorvane::SerialSpec& want = serialFilledSpec_;
        if (s.memory != want.memory || s.address != want.address || s.format != want.format ||
            s.next != want.next || s.step != want.step || s.prefix != want.prefix)
            return Broken("the job saved holds serial settings other than the page's");
    } else if (read.job->serial) {
        return Broken("the job saved has serial settings, the page none");
    }
    // Set only after all checks have passed. StartLoop compares this path with the one the loop
    // says it runs.
    jobPath_ = path;
    serialFilled_ = false;  // the page shows the job's counter from here on
}

// Opens a sound job, a broken one or one whose flash file was rewritten, then brings the walk's
// picture of device and images in line with the outcome. After a success that picture comes from
// the job file and onDisk_, not from the window, so a wrongly loaded image shows up in later
// checks.
void WalkTest::OpenJobAction() {
    std::vector<std::string> jobs;
    // These are the names SaveJobAction writes: walk.job, and a counter modulo 3 for the others.
    for (const char* name : {"/walk.job", "/walk 0.job", "/walk 1.job", "/walk 2.job"})
        if (fs::exists(WorkDir() + name)) jobs.push_back(WorkDir() + name);
    const int how = Uniform(0, 5);
    std::string path = jobs.empty() ? WorkDir() + "/walk.job" : Pick(jobs);
    bool mustRefuse = jobs.empty();
    if (how == 0) {
        // A broken job: cut short, a value no job has, a file that is not there.
        const std::optional<std::string> text = FileBytes(path);
        std::string bad;
        switch (Uniform(0, 2)) {
            case 0:
                // Half of a real job may still parse up to the cut, so a line without a key is
                // added to make it surely broken. If there is no job to cut, a section header left
                // open serves instead.
                bad = text ? text->substr(0, text->size() / 2) + "\n=oops\n" : "[Job\n";
                break;
            case 1:
                bad = "[Job]\nDevice=" + cableChip_ + "\n[Serial]\nFormat=u24\n";
                break;
            default:
                bad = "[Job]\nDevice=" + cableChip_ +
                      "\nFlash=not-there.hex\nFlashSHA256=" + std::string(64, 'a') +
                      "\nSteps=erase,flash\n";
                break;
        }
        path = WorkDir() + "/broken.job";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before OpenJob reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        mustRefuse = true;
    } else if (how == 1 && !jobs.empty()) {
        // The job's flash file changed since the job was made.
        const lorvane::JobFileRead read = lorvane::readJobFile(path);
        if (read.job && !read.job->flash.empty()) {
            const std::string flashPath = lorvane::resolveJobPath(path, read.job->flash);
            const auto it = onDisk_.find(flashPath);
            const walk::ChipSpec* spec = SpecNamed(read.job->device);
            // Only files the walk wrote itself are rewritten, since for others it has no record of
            // their contents to judge by.
            if (it != onDisk_.end() && spec != nullptr) {
                // The record on onDisk_ changes along with the file, so that if the job opens
                // after a Yes, the new contents are the ones expected in the image.
                onDisk_[flashPath] =
                    walk::RewriteImageFile(rng_, it->second, spec->flashSize, true);
                // The time is set ahead by 10 seconds more at each edit, 10 for the first and 20
                // for the second, so two edits close together still get different times even where
                // the file system stores them coarsely.
                fs::last_write_time(flashPath, fs::file_time_type::clock::now() +
                                                   std::chrono::seconds(10 * ++edits_));
                Log("rewrite the job's flash file " + flashPath);
            }
        }
    }
    Log("open the job " + path + (mustRefuse ? " (must be refused)" : ""));
    const std::string deviceBefore = U8(frame->DeviceName);
    const size_t answers = answered_.size(), boxes = dialogs.shown.size();
    const bool opened = lorvane::OpenJob(*frame, wxString::FromUTF8(path));
    bool no = false, asked = false;
    // Looks only at the questions answered during this call, and picks the one saying that a file
    // has changed. Anything but Yes counts as No, so a cancelled or closed question also forbids
    // the job to open.
    for (size_t i = answers; i < answered_.size(); ++i)
        if (answered_[i].dialog.message.find("文件已改变") != std::string::npos) {
            asked = true;
            no = no || answered_[i].answer != wxID_YES;
        }
    CountJudged("production: job opened or refused");
    if (mustRefuse && opened) return Broken("the job " + path + " cannot work, yet it opened");
    if (opened && no) return Broken("the job opened after a No to its changed file");
    // An answered question about a changed file is explanation enough for a refusal; without one,
    // a box must have been shown.
    if (!opened && dialogs.shown.size() == boxes && !asked)
        return Broken("opening the job " + path + " was refused without a box");
    if (!opened) {
        // Nothing of a refused job is taken: the device stays, and so do the images.
        if (mustRefuse || no) {
            if (U8(frame->DeviceName) != deviceBefore)
                return Broken("a refused job changed the device to " + U8(frame->DeviceName));
            return;
        }
        // A job that failed further on (a file it could not load) took the
        // device anew: blank images, and the files loaded before the failure
        // as the disk holds them now.
        const bool anew =
            U8(frame->WxStatusBar1->GetStatusText(0)).find("文件未能载入") != std::string::npos;
        // The status text covers the case where the job names the device that was already chosen:
        // its name does not change, yet the images were made blank.
        if (U8(frame->DeviceName) != deviceBefore || anew) {
            memory_ = {};
            fuseSet_ = lockSet_ = false;
        }
        if (anew)
            for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
                const auto it = onDisk_.find(FileNameBytes(
                    which == USBASPFrm::FLASH ? frame->FlashFilePath : frame->EEPROMFilePath));
                if (it != onDisk_.end() && it->second.loads) memory_[which].loaded = it->second;
            }
        for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
            const std::string now = FileNameBytes(
                which == USBASPFrm::FLASH ? frame->FlashFilePath : frame->EEPROMFilePath);
            // An empty path in the window means that no file stands behind this image, so the walk
            // must stop expecting the old one there.
            if (now.empty()) memory_[which].loaded.reset();
        }
        return;
    }
    const lorvane::JobFileRead read = lorvane::readJobFile(path);
    if (!read.job)
        return Broken("the job " + path + " opened, but it cannot be read: " +
                      lorvane::describeJobFileError(read.error));
    // The device anew with the job's files in its images.
    memory_ = {};
    // Both images start blank, and a file the job names is looked up under its resolved path. An
    // entry left empty keeps its image blank.
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        const std::string& value = which == USBASPFrm::FLASH ? read.job->flash : read.job->eeprom;
        if (value.empty()) continue;
        const auto it = onDisk_.find(lorvane::resolveJobPath(path, value));
        if (it == onDisk_.end())
            return Broken("the job names a file the walk never wrote: " + value);
        memory_[which].loaded = it->second;
    }
    fuseSet_ = !read.job->fuses.empty();
    lockSet_ = read.job->lock.has_value();
    jobPath_ = path;
    // The page now shows the counter from the job, so the next save with a serial has to fill in a
    // number past those logged first.
    serialFilled_ = false;
    serialInvalid_.clear();
    if (read.job->device != U8(frame->DeviceName))
        Broken("the job of " + read.job->device + " opened, the device is " +
               U8(frame->DeviceName));
}

// Changes one tick after a save, presses start and expects a refusal with a box, because the
// window no longer matches the job file. Without a job there is nothing to differ from, so one is
// saved instead.
void WalkTest::ChangeTicksAfterSave() {
    if (jobPath_.empty()) return SaveJobAction();
    wxCheckBox* boxes[] = {frame->WxChkReadID,         frame->WxChkChipErasure,
                           frame->WxChkChipFlashBurn,  frame->WxChkVerifyFlash,
                           frame->WxChkChipEEPROMBurn, frame->WxChkVerifyEEPROM,
                           frame->WxChkFuseBurn,       frame->WxChkChipLock};
    wxCheckBox* box = boxes[Uniform(0, 7)];
    Log("untick/tick " + U8(box->GetLabelText()) + " after the job was saved, press 开始量产");
    Toggle(box, !box->GetValue());
    const size_t boxesShown = dialogs.shown.size();
    Click(frame->Production->start);
    CountJudged("production: a start after the ticks changed refused");
    if (lorvane::ProductionActive(*frame))
        return Broken("the loop started though the ticks differ from the job file's");
    if (dialogs.shown.size() == boxesShown)
        return Broken("the start after the ticks changed was refused without a box");
    // The tick is put back so that the window matches the job again; otherwise the later starts
    // would be refused for this reason too.
    Toggle(box, !box->GetValue());
}

// Presses start and, if the loop runs, sets up what its boards are judged by: the job as read from
// disk, the number the first board must get, the log's path and a snapshot of a board that is not
// the job's chip. A start may be refused, but while the programmer is idle not without a box.
void WalkTest::StartLoop() {
    const size_t boxes = dialogs.shown.size();
    Log("press 开始量产" + std::string(jobPath_.empty() ? " (no job in this window)" : ""));
    Click(frame->Production->start);
    if (!lorvane::ProductionActive(*frame)) {
        if (dialogs.shown.size() == boxes && frame->ProgStatus == 0)
            Broken("the start of the loop was refused without a box");
        return;
    }
    CountJudged("production: loop started");
    if (jobPath_.empty())
        return Broken("the loop started without a job saved or opened in this window");
    if (frame->Production->jobFile != jobPath_)
        return Broken("the loop runs " + frame->Production->jobFile + ", the job of the window " +
                      jobPath_);
    const lorvane::JobFileRead read = lorvane::readJobFile(jobPath_);
    if (!read.job) return Broken("the loop started on a job file that cannot be read");
    job_ = read.job;
    expectNext_.reset();
    // The counter comes from the file at the moment of the start, as that is where the loop has to
    // go on. A job without serials leaves it unset, which switches the comparison off.
    if (job_->serial) expectNext_ = job_->serial->next;
    logPath_ = lorvane::resolveJobPath(jobPath_, job_->logFile);
    foreignBoard_.reset();
    const walk::ChipSpec* jobChip = SpecNamed(job_->device);
    // The chips are compared by signature and not by name, so a chip of another name with the same
    // signature counts as the job's. The snapshot is taken before the first tick, while the loop
    // has not yet acted on the board.
    if (bed->boardPresent() && jobChip && CableSpec().signature != jobChip->signature)
        foreignBoard_ = ChipNow();
    ProductionTicks();
}

// Whether a board is under way is read before the click, since the click may change it. A waiting
// loop must stop at once; with a board under way the stop may take effect later, so ticks follow
// to let the run finish.
void WalkTest::StopLoop() {
    const bool boardGoing = frame->Production->board.active;
    Log("press 停止量产" + std::string(boardGoing ? " (a board is under way)" : ""));
    Click(frame->Production->stop);
    if (!boardGoing && lorvane::ProductionActive(*frame))
        return Broken("the stop did not stop the loop, which was waiting");
    if (boardGoing) ProductionTicks();
}

void WalkTest::BoardOff() {
    Log("take the board (" + cableChip_ + ") off the cable");
    if (foreignBoard_) CountJudged("production: a board of another chip untouched");
    // The comparison must come before removeBoard, while the board on the cable is still the one
    // the snapshot was taken of.
    CheckForeignBoard();
    bed->removeBoard();
    foreignBoard_.reset();
    ProductionTicks();
}

// Of ten draws, 0 puts on a chip picked from the whole list, which can still be the job's, 1 and 2
// give a chip in a random state, 3 a locked one if the options and the chip permit it, and the
// rest a factory-fresh chip of the job.
void WalkTest::BoardOn() {
    const std::string jobChip = job_ ? job_->device : cableChip_;
    const int kind = Uniform(0, 9);
    std::string name = jobChip;
    if (kind == 0) name = Pick(Chips());
    const walk::ChipSpec* spec = SpecNamed(name);
    if (spec == nullptr) return ProductionTicks();
    bed->insertBoard(name);
    chipSwapped_ = true;
    std::string what = "a factory-fresh " + name;
    if (kind == 1 || kind == 2) {
        const walk::PluggedChip chip =
            walk::RandomChip(rng_, name, bed->chipState(), !options_.unlockedChips);
        if (!chip.fresh) bed->setChipState(chip.state);
        bed->setExternalClock(chip.crystalHz);
        what = chip.description;
    } else if (kind == 3 && !options_.unlockedChips && spec->lockMask != 0) {
        walk::ChipState s = bed->chipState();
        // A lock bit is set by making it 0. With a mask of 0x03, a lock byte of 0xFF becomes 0xFC.
        s.lock = static_cast<uint8_t>(s.lock & ~spec->lockMask);
        // Some contents are put in so that the locked chip is not blank as well. The bound keeps
        // the fill inside a flash smaller than 256 bytes.
        std::fill(s.flash.begin(), s.flash.begin() + std::min<size_t>(s.flash.size(), 256),
                  uint8_t{0x5A});
        bed->setChipState(s);
        what = "a locked " + name;
    }
    cableChip_ = name;
    unreachableBefore_ = WhyUnreachableNow();
    const walk::ChipSpec* job = SpecNamed(jobChip);
    foreignBoard_.reset();
    // Taken after the state above is in place; an earlier snapshot would show the walk's own
    // changes as writes by the loop.
    if (job != nullptr && spec->signature != job->signature) foreignBoard_ = ChipNow();
    Log("put a board on the cable: " + what + (foreignBoard_ ? " (not the job's chip)" : ""));
    ProductionTicks();
}

// Runs the loop for a random time, tick by tick, and hands over to RunUntilIdle as soon as a
// board's run begins. Most other steps of the production walk end here, so that the loop can react
// to what they did. Without an active loop it only passes idle time.
void WalkTest::ProductionTicks() {
    if (!FrameAlive() || !lorvane::ProductionActive(*frame)) return IdleTicks();
    const int ms = Uniform(400, 1600);
    Log("production ticks for " + std::to_string(ms) + " ms");
    wxStopWatch watch;
    while (watch.Time() < ms && !IsBroken() && FrameAlive() && lorvane::ProductionActive(*frame)) {
        const uint8_t before = frame->ProgStatus;
        // Copied before each tick because only afterwards is it known whether a run began on it.
        // This copy then becomes boardBefore_, the contents that CheckProductionLog needs to tell
        // which bits a write could set.
        const walk::ChipState chip = ChipNow();
        BeforeTick();
        Tick();
        AfterTick();
        if (IsBroken()) return;
        // Going from 0 to another state within one tick marks the start of a run; a state that was
        // already set belongs to something begun earlier.
        if (before == 0 && frame->ProgStatus != 0) {
            // A board's run began on this tick: the sequencer carries it.
            boardInAction_ = true;
            boardBefore_ = chip;
            runSteps_.clear();
            // The loop's run, not one of 编程: its boxes are the board's
            // message, judged by its line; nothing of an earlier start carries over.
            runFirstState_ = 0;
            runRefused_.clear();
            Log("  a board's run (serial " +
                (frame->Production->board.serial ? std::to_string(*frame->Production->board.serial)
                                                 : std::string("none")) +
                ")");
            RunUntilIdle();
            if (!FrameAlive() || IsBroken()) return;
            continue;
        }
        wxTheApp->Yield(true);
        wxMilliSleep(40);
    }
}

// Gives the address and bytes of the current board's serial if they lie in the memory asked for.
// It gives nullopt until the board has a number and its images are patched, so a caller does not
// expect the serial in an image too early.
std::optional<std::pair<uint32_t, Bytes>> WalkTest::BoardSerial(
    USBASPFrm::FlashEEPROM which) const {
    if (!FrameAlive() || !frame->Production || !job_ || !job_->serial) return std::nullopt;
    const lorvane::BoardInProgress& b = frame->Production->board;
    if (!b.imagesPatched || !b.serial) return std::nullopt;
    const lorvane::SerialSpec& s = *job_->serial;
    if ((s.memory == lorvane::SerialMemory::Flash) != (which == USBASPFrm::FLASH))
        return std::nullopt;
    const lorvane::SerialBytes bytes = lorvane::encodeSerial(s, *b.serial);
    if (!bytes.result.ok()) return std::nullopt;
    return std::make_pair(s.address, bytes.bytes);
}

void WalkTest::CheckForeignBoard() {
    // The rule binds only the running loop, so nothing is judged once it has stopped.
    if (IsBroken() || !foreignBoard_ || !FrameAlive() || !lorvane::ProductionActive(*frame)) return;
    const std::string changed = walk::WhatChanged(*foreignBoard_, ChipNow());
    if (!changed.empty())
        Broken("a board of " + cableChip_ + ", not the job's chip " +
               (job_ ? job_->device : std::string("?")) + ", had its " + changed + " changed");
}

// Judges the log lines added since the last call, comparing each with the window, the job file on
// disk and the chip on the cable. The chip's contents are read now, so a line has to be judged
// while its board is still on the cable.
void WalkTest::CheckProductionLog() {
    CheckForeignBoard();
    if (IsBroken() || logPath_.empty()) return;
    const std::vector<std::vector<std::string>> lines = LogLines(logPath_);
    // The counter outlives the call, so a line is judged once; judging it again would report its
    // own serial number as a duplicate.
    for (; logLinesJudged_ < lines.size() && !IsBroken(); ++logLinesJudged_) {
        const std::vector<std::string>& line = lines[logLinesJudged_];
        const std::string result = Column(line, "result");
        const std::string serialText = Column(line, "serial");
        const std::string shown = FrameAlive() ? U8(frame->Production->result->GetLabel()) : "";
        Log("  log: " + Column(line, "chip") + " " + Column(line, "signature") + " serial '" +
            serialText + "' " + result + " " + Column(line, "message"));
        if (!job_) return Broken("a log line without a loop started in this window");
        const bool good = result == "ok";
        // The window's word on the board is the line's.
        if (FrameAlive()) {
            CountJudged("production: result shown");
            // The label must hold the word for a good board exactly when the line says ok; the two
            // tests cover one direction each.
            if (!good && shown.find("良品") != std::string::npos)
                return Broken("the board's line says " + result + ", the window \"" + shown + "\"");
            if (good && shown.find("良品") == std::string::npos)
                return Broken("the board's line says ok, the window \"" + shown + "\"");
        }
        const walk::ChipSpec* jobChip = SpecNamed(job_->device);
        const walk::ChipState chip = ChipNow();
        if (!serialText.empty()) {
            const uint64_t number = std::stoull(serialText);
            CountJudged("production: serial numbers once");
            // This runs for bad boards too: a number that was logged is spent even if the board
            // failed.
            if (!loggedSerials_.insert(number).second)
                return Broken("the serial number " + serialText + " is in the log twice");
            maxSerial_ = std::max(maxSerial_, number);
            if (expectNext_ && number != *expectNext_)
                return Broken("the board got the serial number " + serialText +
                              ", the job's counter stood at " + std::to_string(*expectNext_));
            // With the counter at 100 and a step of 5, the first board must log 100 and the next
            // 105. The step is added to the number logged, bad boards included.
            if (job_->serial) expectNext_ = number + job_->serial->step;
            const lorvane::JobFileRead stored = lorvane::readJobFile(Column(line, "job"));
            // The stored counter must be strictly larger: after 100 was logged, a stored 100 would
            // hand out the same number again at the next start.
            if (!stored.job || !stored.job->serial || stored.job->serial->next <= number)
                return Broken("the job file's counter (" +
                              (stored.job && stored.job->serial
                                   ? std::to_string(stored.job->serial->next)
                                   : std::string("none")) +
                              ") is not past the number " + serialText + " in the log");
            if (job_->serial) {
                const lorvane::SerialBytes want = lorvane::encodeSerial(*job_->serial, number);
                if (HexPairs(want.bytes) != Column(line, "serial_bytes"))
                    return Broken("the log gives the serial " + serialText + " as " +
                                  Column(line, "serial_bytes") + ", its format " +
                                  HexPairs(want.bytes));
            }
        } else if (job_->serial && good) {
            // Only a good board must have a number; one that failed may have done so before it got
            // any.
            return Broken("a board logged good without a serial number, the job has them");
        }
        if (!good) {
            CountJudged("production: bad board");
            continue;
        }
        // A board logged good is the job's chip and holds the job.
        if (jobChip == nullptr || chip.signature != jobChip->signature)
            return Broken("a board of " + cableChip_ + " logged good for the job's " +
                          job_->device);
        const bool erased = job_->has(lorvane::JobStep::kErase);
        const walk::ChipState before = boardBefore_.value_or(chip);
        const walk::ChipSpec& spec = CableSpec();
        // Lock bits that forbid writing go away only with an erase. Without that step the loop
        // could not have changed the contents, so they are counted as not judged.
        if (!erased && walk::WriteLocked(spec, before.lock)) {
            CountUnjudged("production: good board: a write-locked chip not erased");
            continue;
        }
        for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
            const bool flash = which == USBASPFrm::FLASH;
            if (!job_->has(flash ? lorvane::JobStep::kWriteFlash : lorvane::JobStep::kWriteEeprom))
                continue;
            const Memory& m = memory_[which];
            Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
            // Only the bytes that the file covers are compared, plus the serial's own range added
            // below. What lies between or after them is not checked.
            uint32_t from = 0, to = m.loaded ? m.loaded->extent : 0;
            std::vector<std::pair<uint32_t, uint32_t>> ranges = {{from, to}};
            // The two comparisons agree only when the memory of this pass is the one the serial
            // lies in.
            if (job_->serial && (job_->serial->memory == lorvane::SerialMemory::Flash) == flash &&
                !serialText.empty()) {
                // The logged bytes can stand for the expected ones because they were compared with
                // the job's format above. They go into a local copy of the image, so the record of
                // the file stays as it was.
                const Bytes bytes = ParsePairs(Column(line, "serial_bytes"));
                const uint32_t at = job_->serial->address;
                for (size_t k = 0; k < bytes.size() && at + k < image.size(); ++k)
                    image[at + k] = bytes[k];
                ranges.push_back({at, at + static_cast<uint32_t>(bytes.size())});
            }
            const Bytes& now = flash ? chip.flash : chip.eeprom;
            const Bytes& was = flash ? before.flash : before.eeprom;
            bool settable = true;
            // Writing flash without an erase can only turn ones into zeros. If a byte was 0x0F and
            // the image wants 0x1F, the AND gives 0x0F and the bit cannot be set, so the flash is
            // not judged; from 0xFF the same byte can be written.
            for (const auto& [a0, a1] : ranges)
                for (uint32_t a = a0; a < a1 && a < now.size(); ++a)
                    if (flash && !erased && (was[a] & image[a]) != image[a]) settable = false;
            if (!settable) {
                CountUnjudged("production: good board: flash bits a write cannot set");
                continue;
            }
            CountJudged(std::string("production: good board's ") + (flash ? "flash" : "EEPROM"));
            for (const auto& [a0, a1] : ranges)
                for (uint32_t a = a0; a < a1 && a < now.size(); ++a)
                    if (now[a] != image[a])
                        return Broken(std::string("a board logged good (serial '") + serialText +
                                      "') holds " + Hex2(now[a]) + " at " +
                                      (flash ? "flash " : "EEPROM ") + Hex4(a) +
                                      " where the job has " + Hex2(image[a]));
        }
        // The fuses and lock byte logged are the board's.
        const std::string fuses = Column(line, "fuses"), lock = Column(line, "lock");
        if (!fuses.empty() && spec.family == lorvane::emu::ChipFamily::Avr) {
            const Bytes logged = ParsePairs(fuses);
            size_t k = 0;
            CountJudged("production: logged fuses");
            for (uint8_t b = 0; b < 3 && k < logged.size(); ++b) {
                // The log is read as listing only the fuse bytes the device has, so k moves on
                // only for those. With bytes 0 and 2 present, the second pair is compared with
                // fuses[2].
                if (!lorvane::fuseBytePresent(frame->FuseEnableMask, b)) continue;
                // Bits outside the mask do not count: with a mask of 0x07, a logged 0xF9 matches a
                // chip's 0x01, as they differ only in the upper five bits.
                if (((logged[k] ^ chip.fuses[b]) & spec.fuseMask[b]) != 0)
                    return Broken("the log gives the fuses " + fuses + ", the board holds " +
                                  Hex2(chip.fuses[0]) + " " + Hex2(chip.fuses[1]) + " " +
                                  Hex2(chip.fuses[2]));
                ++k;
            }
        }
        if (!lock.empty() && spec.family == lorvane::emu::ChipFamily::Avr) {
            CountJudged("production: logged lock");
            const uint8_t logged = static_cast<uint8_t>(std::stoul(lock, nullptr, 16));
            // Compared under the chip's lock mask in the same way, so the bits it leaves out may
            // differ between log and board.
            if (((logged ^ chip.lock) & spec.lockMask) != 0)
                return Broken("the log gives the lock byte " + lock + ", the board holds " +
                              Hex2(chip.lock));
        }
    }
}
