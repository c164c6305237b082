#include "tests/support/frame_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/tone.h"

namespace fs = std::filesystem;

void YieldFor(int ms) {
    wxStopWatch watch;
    do {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    } while (watch.Time() < ms);
}

namespace {

// Where the settings file's place comes from (platform/settings_path*.cpp).
#ifdef _WIN32
const wxString kConfigHomeVariable = wxS("APPDATA");
#else
const wxString kConfigHomeVariable = wxS("XDG_CONFIG_HOME");
#endif

// A new folder of this process's own under the system's temporary folder.
std::string NewWorkDir() {
    static int counter = 0;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return std::string();
    const std::string stem = "lorvane-test-" + std::to_string(wxGetProcessId()) + "-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path dir = base / (stem + std::to_string(counter++));
        if (fs::create_directory(dir, error)) return dir.string();
    }
    return std::string();
}

}  // namespace

std::string FrameTest::DeviceXmlSource() const {
    // A case run as nobody from a copy of the executable gets a copy of the file.
    if (const char* copy = std::getenv("LORVANE_TEST_DEVICE_XML"); copy != nullptr && *copy)
        return copy;
    return std::string(LORVANE_SOURCE_DIR) + "/data/device.xml";
}

void FrameTest::SetUp() {
    workDir_ = NewWorkDir();
    ASSERT_FALSE(workDir_.empty());
    const std::string text = DeviceXmlText();
    const std::string source = DeviceXmlSource();
    if (!text.empty()) {
        std::ofstream(workDir_ + "/device.xml", std::ios::binary) << text;
    } else if (!source.empty() && fs::exists(source)) {
        fs::copy_file(source, workDir_ + "/device.xml");
    }
    oldDir_ = fs::current_path().string();
    fs::current_path(workDir_);
    // Settings are read and written in the test's own folder, never in the
    // home of whoever runs the tests: every case starts with nothing stored.
    wxString old;
    if (wxGetEnv(kConfigHomeVariable, &old)) oldConfigHome_ = std::string(old.utf8_str());
    wxSetEnv(kConfigHomeVariable, wxString::FromUTF8(ConfigHome().c_str()));

    lorvane::SetToneObserver([this](unsigned hz, unsigned ms) {
        std::lock_guard<std::mutex> lock(tonesMutex_);
        tones_.push_back({hz, ms});
    });

    ExpectStartupDialogs();
    StartFrame();
}

void FrameTest::StartFrame() {
    frame = new USBASPFrm(nullptr);
    frameRef_ = frame;
    frame->Show();
}

void FrameTest::CloseFrame() {
    if (frameRef_.get() != nullptr) frameRef_->Close();
    DestroyFrame();
}

void FrameTest::TearDown() {
    DestroyFrame();
    lorvane::SetToneObserver(nullptr);
    if (!oldDir_.empty()) fs::current_path(oldDir_);
    if (oldConfigHome_)
        wxSetEnv(kConfigHomeVariable, wxString::FromUTF8(oldConfigHome_->c_str()));
    else
        wxUnsetEnv(kConfigHomeVariable);
    std::error_code ignored;
    if (!workDir_.empty()) fs::remove_all(workDir_, ignored);
}

void FrameTest::DestroyFrame() {
    if (frameRef_.get() != nullptr && !frameRef_->IsBeingDeleted()) frameRef_->Destroy();
    // Top-level windows are deleted from idle processing.
    for (int i = 0; i < 100 && frameRef_.get() != nullptr; ++i) {
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
    }
    frame = nullptr;
}

void FrameTest::Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void FrameTest::Toggle(wxCheckBox* box, bool value) {
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

void FrameTest::ClickTool(int toolId) {
    wxCommandEvent event(wxEVT_MENU, toolId);
    event.SetEventObject(frame->WxToolBar1);
    frame->WxToolBar1->GetEventHandler()->ProcessEvent(event);
}

void FrameTest::Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    event.SetString(choice->GetString(index));
    choice->GetEventHandler()->ProcessEvent(event);
}

std::vector<Tone> FrameTest::Tones() {
    std::lock_guard<std::mutex> lock(tonesMutex_);
    return tones_;
}
