// A fresh main frame per test, started in a temporary working directory that
// holds the device file the test chooses, with its dialogs answered by a
// DialogAnswerer and its tones recorded instead of played.
#pragma once

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frame/USBASPFrm.h"
#include "tests/support/dialog_answerer.h"

struct Tone {
    unsigned frequencyHz;
    unsigned durationMs;
    bool operator==(const Tone& o) const {
        return frequencyHz == o.frequencyHz && durationMs == o.durationMs;
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The device file copied into the working directory before the frame is
    // built; empty: no device file at all. Defaults to the shipped one.
    virtual std::string DeviceXmlSource() const;
    // Contents to write as device.xml instead of copying a file (when non-empty).
    virtual std::string DeviceXmlText() const { return std::string(); }
    // Queues answers for the dialogs the constructor is expected to show.
    virtual void ExpectStartupDialogs() {}

    // Destroys the frame the way closing does and waits until it is gone.
    void DestroyFrame();
    // Closes the frame as the user's close box does (its close handler runs,
    // saving the settings) and waits until it is gone.
    void CloseFrame();
    // Builds and shows a new frame, as a new start of the program does.
    void StartFrame();
    // Whether the frame still exists.
    bool FrameAlive() const { return frameRef_.get() != nullptr; }

    // Sends the events a user's click would send.
    void Click(wxButton* button);
    void Toggle(wxCheckBox* box, bool value);
    void ClickTool(int toolId);
    void Choose(wxChoice* choice, int index);

    std::vector<Tone> Tones();
    std::string WorkDir() const { return workDir_; }
    // XDG_CONFIG_HOME while the test runs: a folder in WorkDir(), not made
    // until the program writes its settings.
    std::string ConfigHome() const { return workDir_ + "/config"; }
    static std::string U8(const wxString& s) { return std::string(s.utf8_str()); }

    USBASPFrm* frame = nullptr;
    DialogAnswerer dialogs;

private:
    wxWeakRef<USBASPFrm> frameRef_;
    std::string workDir_;
    std::string oldDir_;
    std::optional<std::string> oldConfigHome_;
    std::mutex tonesMutex_;
    std::vector<Tone> tones_;
};

// Processes pending GUI events, timers and idle work for `ms` milliseconds.
void YieldFor(int ms);
// Pumps events until pred() holds or the time is up; returns pred().
template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs) {
    wxStopWatch watch;
    while (!pred() && watch.Time() < timeoutMs) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return pred();
}
