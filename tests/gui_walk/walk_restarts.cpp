// The walker beyond one window: closing it (退出, the close box, or while a
// transfer runs) and starting a new one on the same settings folder, as the
// program starts, at times with a file argument; and what changes around
// the window meanwhile: the device file, the settings file.
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "frame/control_ids.h"
#include "frame/file_name_text.h"
#include "memory/transfer_monitor.h"
#include "platform/command_line.h"
#include "platform/program_arguments.h"
#include "platform/settings_file.h"
#include "platform/working_dir.h"
#include "sequencer/run_steps.h"
#include "tests/gui_walk/walk_view.h"
#include "tests/gui_walk/walk_fixture.h"
#include "usbasp/usbasp.h"

namespace {

namespace fs = std::filesystem;

// The widget whose accessible object carries a window's spoken name, as
// frame/accessibility_gtk.cpp picks it.
GtkWidget* FocusWidget(wxWindow* window) {
    return window->m_wxwindow != nullptr ? window->m_wxwindow : window->m_widget;
}

void HeardStatus(AtkObject* object, GParamSpec*, gpointer heard) {
    const char* name = atk_object_get_name(object);
    if (name != nullptr && *name != '\0')
        static_cast<std::vector<std::string>*>(heard)->push_back(name);
}

void HeardLabel(GObject* label, GParamSpec*, gpointer heard) {
    const char* text = gtk_label_get_text(GTK_LABEL(label));
    if (text != nullptr && *text != '\0')
        static_cast<std::vector<std::string>*>(heard)->push_back(text);
}

// The file argument as main() and OnInit hand it to the window (app/
// USBASPApp.cpp): the command line as parsed for a run, its file's bytes as
// the file system's name. Empty when the command line is refused.
wxString StartFileArgument(const std::string& argument) {
    std::string program = "lorvane";
    std::string file = argument;
    char* argv[] = {program.data(), file.data(), nullptr};
    const lorvane::CommandLine line =
        lorvane::parseCommandLine(lorvane::programArguments(2, argv), lorvane::WorkingDirectory());
    if (line.action != lorvane::CommandLine::Action::kRun) return wxString();
    return FileNameFromBytes(line.file);
}

// A text that says the chip was left incomplete.
bool Incomplete(const std::string& t) {
    return t.find("不完整") != std::string::npos || t.find("未完成编程") != std::string::npos;
}

}  // namespace

void WalkTest::ListenToTexts() {
    StopListening();
    AtkObject* status = gtk_widget_get_accessible(FocusWidget(frame->WxStatusBar1));
    if (status != nullptr) {
        statusObject_ = status;
        statusSignal_ =
            g_signal_connect(status, "notify::accessible-name", G_CALLBACK(HeardStatus), &heard_);
    }
    GtkWidget* label = frame->WxStaProgStatus->m_widget;
    if (label != nullptr && GTK_IS_LABEL(label)) {
        labelObject_ = label;
        labelSignal_ = g_signal_connect(label, "notify::label", G_CALLBACK(HeardLabel), &heard_);
    }
}

void WalkTest::StopListening() {
    if (statusObject_ != nullptr && statusSignal_ != 0)
        g_signal_handler_disconnect(statusObject_, statusSignal_);
    if (labelObject_ != nullptr && labelSignal_ != 0)
        g_signal_handler_disconnect(labelObject_, labelSignal_);
    statusObject_ = labelObject_ = nullptr;
    statusSignal_ = labelSignal_ = 0;
}

void WalkTest::TimerEvent(wxTimerEvent& event) {
    // The window's own timer: each tick is checked as the walk's own are;
    // one inside a box of a tick goes to the window unchecked.
    if (!realTimer_ || tickDepth_ > 0) {
        event.Skip();
        return;
    }
    ++tickDepth_;
    BeforeTick();
    frame->WxTimer_sysTimer(event);
    ++ticks_;
    if (offerAnswers_ != static_cast<size_t>(-1)) AdoptOfferedFiles(offerAnswers_);
    AfterTick();
    --tickDepth_;
}

void WalkTest::AfterStart() {
    // The walk delivers the ticks itself, but for RealTimer.
    frame->WxTimer_sys->Stop();
    frame->Bind(
        wxEVT_TIMER, [this](wxTimerEvent& e) { TimerEvent(e); }, ID_WXTIMER_SYS);
    ListenToTexts();
    noDevices_ = frame->WxChoice1->GetCount() == 0;
    listFromOtherFile_ = deviceFileState_ != 0;
    // A new window has loaded no file and set no fuse or lock value, and
    // holds no job.
    ForgetProductionWindow();
    memory_ = {};
    fuseSet_ = lockSet_ = false;
    // What the chip went through before this window is not this window's.
    actionBefore_ = tickBefore_ = ChipNow();
    runSteps_.clear();
    runRefused_.clear();
}

bool WalkTest::Closing() const {
    return frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame);
}

void WalkTest::CloseWindow(bool viaExitTool) {
    StopListening();
    if (viaExitTool)
        ClickTool(ID_WXTBEXIT);
    else
        frame->Close();
    if (!Closing()) {
        // The user chose to stay (a question while a transfer runs).
        ListenToTexts();
        return;
    }
    DestroyFrame();
    // A new process starts with no programmer open.
    usbasp_close();
}

void WalkTest::StartWindow(const std::string& startFile) {
    StartFrame();
    AfterStart();
    ++restarts_;
    const wxString path = startFile.empty() ? wxString() : StartFileArgument(startFile);
    if (!path.empty()) frame->OpenFileAt(path);
}

void WalkTest::RestartWindow() {
    const bool viaExit = Chance(0.5);
    Log(std::string("close the window (") + (viaExit ? "退出" : "close box") + ")");
    CloseWindow(viaExit);
    if (FrameAlive()) return Log("  the window stays");
    // While no window is open.
    if (Chance(0.15))
        TamperDeviceFile(Uniform(1, 3));
    else if (deviceFileState_ != 0 && Chance(0.6))
        TamperDeviceFile(0);
    if (Chance(0.12)) CorruptSettingsFile();
    if (!Chance(0.3)) {
        Log("start the window again");
        StartWindow(std::string());
        return;
    }
    // `lorvane FILE`: the file is there before the window; its size is the
    // memory of the device the window starts with, so it is written after
    // the frame is built and before the file argument is taken, as OnInit
    // takes it after building the frame.
    StartFrame();
    AfterStart();
    ++restarts_;
    const auto which = Chance(0.8) ? USBASPFrm::FLASH : USBASPFrm::EEPROM;
    // An EEP file goes to the EEPROM, any other to flash: a file of the
    // memory chosen, of the kinds a load of that memory writes.
    walk::ImageFile f;
    for (int tries = 0; tries < 20; ++tries) {
        f = walk::MakeImageFile(rng_, WorkDir(), MemorySize(which), which == USBASPFrm::EEPROM,
                                ++serial_, options_.onlyGoodFiles);
        const std::string lower = wxString::FromUTF8(f.name.c_str()).Lower().utf8_str().data();
        const bool eep = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".eep") == 0;
        if (eep == (which == USBASPFrm::EEPROM)) break;
    }
    if (Chance(0.3)) {
        // A name that is not UTF-8 (Latin-1 é), as the file system holds it.
        const std::string renamed = "caf\xe9-" + std::to_string(serial_) + "-" + f.name;
        fs::rename(f.path(), f.dir + "/" + renamed);
        f.name = renamed;
    }
    onDisk_[f.path()] = f;
    const bool relative = Chance(0.5) && f.dir.rfind(WorkDir(), 0) == 0;
    const std::string argument = relative ? fs::relative(f.path(), WorkDir()).string() : f.path();
    Log(std::string("start the window with the file argument ") + argument + " (" +
        walk::KindName(f.kind) + ")");
    const wxString path = StartFileArgument(argument);
    if (path.empty()) return Broken("the command line lorvane " + argument + " was refused");
    frame->OpenFileAt(path);
    if (f.loads && frame->DeviceLoaded && MemorySize(which) > 0) memory_[which].loaded = f;
}

void WalkTest::TamperDeviceFile(int how) {
    const std::string path = WorkDir() + "/device.xml";
    std::error_code ignored;
    switch (how) {
        case 0:
            std::ofstream(path, std::ios::binary | std::ios::trunc) << deviceFileText_;
            Log("put device.xml back");
            break;
        case 1:
            fs::remove(path, ignored);
            Log("remove device.xml");
            break;
        case 2: {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            if (Chance(0.5))
                out << deviceFileText_.substr(0, deviceFileText_.size() / 3);
            else
                out << "\x01\x02 not a device file <<<";
            Log("damage device.xml");
            break;
        }
        default: {
            // A file of another version that lacks the chip selected now.
            const std::string name = FrameAlive() ? U8(frame->DeviceName) : cableChip_;
            std::string text = deviceFileText_;
            const size_t at = text.find("<IC name=\"" + name + "\"");
            const size_t end = at == std::string::npos ? at : text.find("</IC>", at);
            if (end != std::string::npos) text.erase(at, end + 5 - at);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            Log("replace device.xml by one without " + name);
            break;
        }
    }
    deviceFileState_ = how;
}

void WalkTest::TamperDeviceFileNow() {
    TamperDeviceFile(deviceFileState_ != 0 && Chance(0.7) ? 0 : Uniform(1, 3));
}

void WalkTest::CorruptSettingsFile() {
    const std::string path = lorvane::settingsFilePathOfProcess();
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    switch (Uniform(0, 3)) {
        case 0: {
            // A group nested deep, well under the size cap.
            std::string group = "[";
            for (int i = 0; i < 30000; ++i) group += "a/";
            out << group << "a]\nx=1\n";
            Log("settings file: a group nested 30000 deep");
            break;
        }
        case 1:
            out << "\xff\xfe\x00\x01 garbage \x80\x81\n[";
            Log("settings file: bytes that are no settings");
            break;
        case 2:
            out << "device=ATmega9999\nsteps=\xe9\xe9\n[files/flash]\n=\n";
            Log("settings file: values that mean nothing");
            break;
        default:
            Log("settings file: empty");
            break;
    }
}

void WalkTest::QuitDuringTransfer() {
    const bool running = frame->Transfer && frame->Transfer->running();
    const size_t mark = dialogs.shown.size(), heard = heard_.size();
    const lorvane::RunStep step = lorvane::runStep(frame->ProgStatus);
    const bool writing = running && step.work == lorvane::StepWork::FinishWrite;
    const auto which = step.memory == 0 ? USBASPFrm::FLASH : USBASPFrm::EEPROM;
    const walk::Bytes image = walk::ImageOf(memory_[which].loaded, MemorySize(which));
    const uint32_t extent = memory_[which].loaded ? memory_[which].loaded->extent : 0;
    const bool rightDevice = SelectedSpec() != nullptr && SelectedSpec()->name == CableSpec().name;
    const std::optional<walk::ChipState> began = memory_[which].beforeWrite;
    const bool viaExit = Chance(0.5);
    Log(std::string("quit (") + (viaExit ? "退出" : "close box") + ")" +
        (running ? " while a transfer runs" : " between two steps of a run"));
    CloseWindow(viaExit);
    if (FrameAlive()) return Log("  the window stays");
    // A run is going (this is called between its ticks): quitting asks first.
    bool asked = false;
    for (size_t i = mark; i < dialogs.shown.size(); ++i)
        asked = asked || (dialogs.shown[i].style & wxYES_NO) != 0;
    if (!asked)
        Broken(std::string("the window closed while ") +
               (running ? "a transfer was running" : "a run was going") +
               ", without asking first and without a word that the chip is left incomplete");
    // A write cut off between blocks leaves the memory part written: the
    // window says so.
    const walk::ChipState chip = ChipNow();
    const walk::Bytes& now = which == USBASPFrm::FLASH ? chip.flash : chip.eeprom;
    // Only where a whole write gives the image: an unlocked chip whose
    // flash bits the image needs were set when the write began.
    bool writable = began && !walk::WriteLocked(CableSpec(), began->lock) && rightDevice;
    const walk::Bytes* was =
        began ? (which == USBASPFrm::FLASH ? &began->flash : &began->eeprom) : nullptr;
    bool complete = true;
    for (uint32_t a = 0; a < extent && a < now.size(); ++a) {
        complete = complete && now[a] == image[a];
        if (which == USBASPFrm::FLASH && was != nullptr && ((*was)[a] & image[a]) != image[a])
            writable = false;
    }
    if (writing && writable && !complete && !IsBroken()) {
        bool said = false;
        for (size_t i = heard; i < heard_.size(); ++i) said = said || Incomplete(heard_[i]);
        for (size_t i = mark; i < dialogs.shown.size(); ++i)
            said = said || Incomplete(dialogs.shown[i].message);
        if (!said)
            Broken(
                "the window closed in the middle of a write, the chip's memory differs from "
                "the image, and nothing said the chip is incomplete");
    }
    Log("start the window again");
    StartWindow(std::string());
}
