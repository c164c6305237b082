// Settings kept between two starts of the window: the device, the step
// ticks, the sound box, the window position and each device's last files,
// which the next start names but does not load. A settings file that cannot
// be used is ignored with one line on stderr.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <wx/display.h>

#include "frame/control_ids.h"
#include "platform/settings_file.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class Settings : public FrameTest {
protected:
    std::string SettingsPath() const { return ConfigHome() + "/lorvane/settings.ini"; }

    std::string WriteFile(const std::string& name, const Bytes& bytes) const {
        const std::string path = WorkDir() + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return path;
    }
    static Bytes Pattern(size_t n, unsigned seed) {
        std::mt19937 random(seed);
        Bytes bytes(n);
        for (auto& b : bytes) b = static_cast<unsigned char>(random() % 0xFF);  // never 0xFF
        return bytes;
    }
    void ChooseDevice(const char* name) {
        const int index = frame->WxChoice1->FindString(wxString::FromUTF8(name), true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        Choose(frame->WxChoice1, index);
        ASSERT_EQ(U8(frame->DeviceName), name);
    }
    void LoadThroughDialog(int tool, const std::string& path) {
        dialogs.Answer(wxID_OK, wxString::FromUTF8(path.c_str()));
        ClickTool(tool);
    }
    std::vector<wxCheckBox*> StepBoxes() const {
        return {frame->WxChkReadID,   frame->WxChkChipErasure,   frame->WxChkChipBlank,
                frame->WxChkChipLock, frame->WxChkChipFlashBurn, frame->WxChkChipEEPROMBurn,
                frame->WxChkFuseBurn, frame->WxChkVerifyFlash,   frame->WxChkVerifyEEPROM};
    }
    // Starts the window again, with what the last one left.
    void Restart() {
        CloseFrame();
        StartFrame();
    }
    static bool AllErased(const Bytes& image) {
        return std::all_of(image.begin(), image.end(), [](unsigned char b) { return b == 0xFF; });
    }
    // What the first start shows, against which a start that ignored its
    // settings is judged.
    void ExpectFirstStart(const wxPoint& centred) {
        EXPECT_EQ(frame->WxChoice1->GetSelection(), 0);
        EXPECT_EQ(U8(frame->DeviceName), "ATtiny13");
        EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 0/1024");
        for (wxCheckBox* box : StepBoxes()) EXPECT_FALSE(box->GetValue()) << U8(box->GetName());
        EXPECT_FALSE(frame->WxChkSound->GetValue());
        EXPECT_FALSE(frame->SoundEnabled);
        EXPECT_EQ(frame->GetPosition(), centred);
        EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "");
        EXPECT_EQ(U8(frame->WxStaEEPROMPath->GetLabel()), "");
    }
};

TEST_F(Settings, TheSettingsFileLivesInTheXdgConfigFolder) {
    EXPECT_EQ(lorvane::settingsFilePathOfProcess(), SettingsPath());
    EXPECT_EQ(U8(frame->SettingsFile), SettingsPath());
    // Nothing is written before the window closes or something changes.
    EXPECT_FALSE(fs::exists(SettingsPath()));
}

TEST_F(Settings, ASecondStartRestoresWhatTheFirstLeftAndLoadsNoFile) {
    const wxPoint centred = frame->GetPosition();
    ChooseDevice("ATmega328P");
    const std::vector<bool> ticks = {true, false, true, false, true, true, false, true, false};
    for (size_t k = 0; k < ticks.size(); ++k) Toggle(StepBoxes()[k], ticks[k]);
    Toggle(frame->WxChkSound, true);
    const Bytes flashBytes = Pattern(300, 1), eepromBytes = Pattern(40, 2);
    const std::string flash = WriteFile("固件/blink.bin", flashBytes);
    const std::string eeprom = WriteFile("data/table.bin", eepromBytes);
    LoadThroughDialog(ID_WXTBOPENFLASH, flash);
    LoadThroughDialog(ID_WXTBOPENEEPROM, eeprom);
    ASSERT_EQ(U8(frame->FlashFilePath), flash);
    ASSERT_EQ(U8(frame->EEPROMFilePath), eeprom);
    frame->Move(centred.x - 100, centred.y - 20);
    const wxPoint moved = frame->GetPosition();
    ASSERT_NE(moved, centred);

    Restart();
    EXPECT_TRUE(fs::is_regular_file(SettingsPath()));
    // The device comes back through a full record load: sizes, grid, fuses.
    EXPECT_EQ(U8(frame->WxChoice1->GetStringSelection()), "ATmega328P");
    EXPECT_EQ(U8(frame->DeviceName), "ATmega328P");
    EXPECT_EQ(frame->FlashSize, 32768);
    EXPECT_EQ(frame->FlashBuf.size(), 32768u);
    EXPECT_EQ(frame->WxGridFlash->GetNumberRows(), 2048);
    EXPECT_EQ(U8(frame->WxStaticText1->GetLabel()), "芯片特征字：1E950F");
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 0/32768");
    EXPECT_EQ(frame->FuseValue, frame->FuseDefault);
    EXPECT_TRUE(frame->WxTreeCtrl1->GetCount() > 0);
    for (size_t k = 0; k < ticks.size(); ++k)
        EXPECT_EQ(StepBoxes()[k]->GetValue(), ticks[k]) << U8(StepBoxes()[k]->GetName());
    EXPECT_TRUE(frame->WxChkSound->GetValue());
    EXPECT_TRUE(frame->SoundEnabled);
    EXPECT_EQ(frame->GetPosition(), moved);

    // The files are named, marked as not loaded; the images stay blank and no
    // path is held, so nothing claims bytes that are not there.
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：blink.bin（未加载）");
    EXPECT_EQ(U8(frame->WxStaEEPROMPath->GetLabel()), "上次：table.bin（未加载）");
    EXPECT_NE(frame->WxStaFlashPath->GetForegroundColour(), wxColour(0, 0, 255));
    EXPECT_NE(U8(frame->WxStaFlashPath->GetToolTipText()).find(flash), std::string::npos);
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(frame->EEPROMFilePath.empty());
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_TRUE(AllErased(frame->FlashBuf));
    EXPECT_TRUE(AllErased(frame->EEPROMBuf));
    EXPECT_EQ(U8(frame->WxGridFlash->GetCellValue(0, 0)), "FF");

    // The reload watch stays off: a changed file is not offered (a question
    // would fail the test), and the image is left alone.
    frame->WxChkReloadFlash->SetValue(true);
    WriteFile("固件/blink.bin", Pattern(300, 3));
    struct utimbuf later {};
    later.actime = later.modtime = time(nullptr) + 30;
    ASSERT_EQ(utime(flash.c_str(), &later), 0);
    wxTimerEvent tick(*frame->WxTimer_sys);
    for (int i = 0; i < 3; ++i) frame->WxTimer_sysTimer(tick);
    EXPECT_TRUE(AllErased(frame->FlashBuf));
    frame->WxChkReloadFlash->SetValue(false);

    // One confirmation loads it: the open dialog proposes exactly that file.
    const size_t before = dialogs.shown.size();
    LoadThroughDialog(ID_WXTBOPENFLASH, flash);
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.back().directory, WorkDir() + "/固件");
    EXPECT_EQ(dialogs.shown.back().fileName, "blink.bin");
    EXPECT_EQ(U8(frame->FlashFilePath), flash);
    // The label's claim holds for the image: every byte of the file, the
    // rest still erased.
    const Bytes changed = Pattern(300, 3);
    EXPECT_EQ(frame->FlashDataLen, 300);
    EXPECT_TRUE(std::equal(changed.begin(), changed.end(), frame->FlashBuf.begin()));
    EXPECT_TRUE(AllErased(Bytes(frame->FlashBuf.begin() + 300, frame->FlashBuf.end())));
    EXPECT_TRUE(AllErased(frame->EEPROMBuf));
    EXPECT_EQ(frame->WxStaFlashPath->GetForegroundColour(), wxColour(0, 0, 255));
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()).find("上次"), std::string::npos);
    // The EEPROM's save dialog starts beside its remembered file.
    dialogs.Answer(wxID_CANCEL);
    wxCommandEvent save(wxEVT_MENU, ID_MENU_SAVE_EEPROM_BIN);
    save.SetEventObject(frame);
    frame->ProcessWindowEvent(save);
    EXPECT_EQ(dialogs.shown.back().directory, WorkDir() + "/data");
    // A loaded memory's dialog proposes nothing, as before.
    dialogs.Answer(wxID_CANCEL);
    ClickTool(ID_WXTBOPENFLASH);
    EXPECT_EQ(dialogs.shown.back().fileName, "");
}

TEST_F(Settings, ARememberedFileThatIsGoneIsShownAsGoneAndNotProposed) {
    ChooseDevice("ATmega8");
    const std::string eeprom = WriteFile("gone.bin", Pattern(16, 4));
    LoadThroughDialog(ID_WXTBOPENEEPROM, eeprom);
    ASSERT_EQ(U8(frame->EEPROMFilePath), eeprom);
    CloseFrame();
    fs::remove(eeprom);
    StartFrame();
    EXPECT_EQ(U8(frame->DeviceName), "ATmega8");
    EXPECT_EQ(U8(frame->WxStaEEPROMPath->GetLabel()), "上次：gone.bin（已不存在）");
    EXPECT_TRUE(frame->EEPROMFilePath.empty());
    EXPECT_TRUE(AllErased(frame->EEPROMBuf));
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "");
    dialogs.Answer(wxID_CANCEL);
    ClickTool(ID_WXTBOPENEEPROM);
    EXPECT_EQ(dialogs.shown.back().fileName, "");
}

// The proposed file, turned down and then failing to load, stays named as not
// loaded; once it loads, the image holds it.
TEST_F(Settings, ARememberedFileStaysNotLoadedUntilALoadSucceeds) {
    ChooseDevice("ATmega8");
    const Bytes first = Pattern(64, 9);
    const std::string flash = WriteFile("fw/app.bin", first);
    LoadThroughDialog(ID_WXTBOPENFLASH, flash);
    ASSERT_EQ(U8(frame->FlashFilePath), flash);
    Restart();
    ASSERT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：app.bin（未加载）");
    auto expectNotLoaded = [&] {
        EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：app.bin（未加载）");
        EXPECT_TRUE(frame->FlashFilePath.empty());
        EXPECT_EQ(frame->FlashDataLen, 0);
        EXPECT_TRUE(AllErased(frame->FlashBuf));
    };

    // Turned down.
    dialogs.Answer(wxID_CANCEL);
    ClickTool(ID_WXTBOPENFLASH);
    EXPECT_EQ(dialogs.shown.back().fileName, "app.bin");
    expectNotLoaded();

    // Emptied meanwhile: the load fails with its notice.
    WriteFile("fw/app.bin", Bytes());
    const size_t before = dialogs.shown.size();
    dialogs.Answer(wxID_OK, wxString::FromUTF8(flash.c_str()));
    dialogs.Answer(wxID_OK);
    ClickTool(ID_WXTBOPENFLASH);
    ASSERT_EQ(dialogs.shown.size(), before + 2);
    EXPECT_EQ(dialogs.shown.back().message, "FLASH BIN文件打开失败！");
    expectNotLoaded();

    // Written again: it is still proposed, and this load fills the image.
    const Bytes second = Pattern(48, 10);
    WriteFile("fw/app.bin", second);
    LoadThroughDialog(ID_WXTBOPENFLASH, flash);
    EXPECT_EQ(dialogs.shown.back().fileName, "app.bin");
    EXPECT_EQ(U8(frame->FlashFilePath), flash);
    EXPECT_EQ(frame->FlashDataLen, 48);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), frame->FlashBuf.begin()));
    EXPECT_TRUE(AllErased(Bytes(frame->FlashBuf.begin() + 48, frame->FlashBuf.end())));
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()).find("上次"), std::string::npos);
}

TEST_F(Settings, EachDeviceKeepsItsOwnLastFiles) {
    const std::string m8 = WriteFile("m8.bin", Pattern(64, 5));
    const std::string t85 = WriteFile("t85.bin", Pattern(64, 6));
    ChooseDevice("ATmega8");
    LoadThroughDialog(ID_WXTBOPENFLASH, m8);
    ChooseDevice("ATtiny85");
    // A device with nothing remembered shows nothing.
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "");
    LoadThroughDialog(ID_WXTBOPENFLASH, t85);
    // Back on the first device its file is named again, not loaded.
    ChooseDevice("ATmega8");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：m8.bin（未加载）");
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(AllErased(frame->FlashBuf));
    Restart();
    EXPECT_EQ(U8(frame->DeviceName), "ATmega8");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：m8.bin（未加载）");
    EXPECT_TRUE(AllErased(frame->FlashBuf));
    ChooseDevice("ATtiny85");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：t85.bin（未加载）");
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(AllErased(frame->FlashBuf));
}

TEST_F(Settings, TheLastWindowToCloseWinsButKeepsTheOtherDevicesFiles) {
    const std::string m8 = WriteFile("m8.bin", Pattern(64, 7));
    const std::string t85 = WriteFile("t85.bin", Pattern(64, 8));
    USBASPFrm* first = frame;
    ChooseDevice("ATmega8");
    LoadThroughDialog(ID_WXTBOPENFLASH, m8);
    // A second window, started before the first closes.
    auto* second = new USBASPFrm(nullptr);
    second->Show();
    frame = second;
    ChooseDevice("ATtiny85");
    LoadThroughDialog(ID_WXTBOPENFLASH, t85);
    Toggle(second->WxChkChipErasure, true);
    frame = first;
    Toggle(first->WxChkReadID, true);
    // The first closes, then the second.
    wxWeakRef<USBASPFrm> firstRef(first), secondRef(second);
    first->Close();
    second->Close();
    for (int i = 0; i < 100 && (firstRef.get() != nullptr || secondRef.get() != nullptr); ++i) {
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
    }
    ASSERT_EQ(firstRef.get(), nullptr);
    ASSERT_EQ(secondRef.get(), nullptr);
    StartFrame();
    EXPECT_EQ(U8(frame->DeviceName), "ATtiny85");
    EXPECT_TRUE(frame->WxChkChipErasure->GetValue());
    EXPECT_FALSE(frame->WxChkReadID->GetValue());
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：t85.bin（未加载）");
    // The first window's file for its device survives the second's save.
    ChooseDevice("ATmega8");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "上次：m8.bin（未加载）");
}

TEST_F(Settings, APositionHangingOffTheScreenIsPulledOntoIt) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxSize size = frame->GetSize();
    DestroyFrame();
    struct Case {
        wxPoint stored, shown;
    };
    const Case cases[] = {
        {{area.x - 300, area.y + 50}, {area.x, area.y + 50}},
        {{area.GetRight() - 100, area.y + 10},
         {area.x + area.width - size.GetWidth(), area.y + 10}},
        {{area.x + 20, area.GetBottom() - 50},
         {area.x + 20, area.y + area.height - size.GetHeight()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.x) + "," + std::to_string(c.stored.y));
        fs::create_directories(fs::path(SettingsPath()).parent_path());
        std::ofstream(SettingsPath())
            << "[Window]\nX=" << c.stored.x << "\nY=" << c.stored.y << "\n";
        StartFrame();
        EXPECT_EQ(frame->GetPosition(), c.shown);
        DestroyFrame();
    }
}

// Settings files that cannot be used, or hold values that do not pass: the
// window starts as on a first start for what was ignored, and stderr has one
// line about the file.
struct BadFile {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool soundKept;  // the file's valid "Sound=1" still counts
};

TEST_F(Settings, AFileThatCannotBeUsedIsIgnoredWithOneLineOnStderr) {
    const wxPoint centred = frame->GetPosition();
    DestroyFrame();
    auto write = [](const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    std::string garbage;
    std::mt19937 random(11);
    for (int i = 0; i < 600; ++i) garbage += static_cast<char>(random() % 256);
    const BadFile cases[] = {
        {"garbage bytes", [&](const std::string& p) { write(p, garbage); }, false},
        {"text that is no settings file",
         [&](const std::string& p) { write(p, "Device=ATmega328P\nSound=1\n]]] not a line\n"); },
         false},
        {"wrong values",
         [&](const std::string& p) {
             write(p,
                   "Device=ATmega9999\nSound=1\n[Steps]\nReadID=abc\n"
                   "[Window]\nX=-90000\nY=-90000\n");
         },
         true},
        {"a folder where the file should be",
         [&](const std::string& p) { fs::create_directories(p); }, false},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(ConfigHome(), ignored);
        c.make(SettingsPath());
        testing::internal::CaptureStderr();
        StartFrame();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(SettingsPath()), std::string::npos) << err;
        EXPECT_TRUE(dialogs.shown.empty());
        if (c.soundKept) {
            EXPECT_TRUE(frame->WxChkSound->GetValue());
            EXPECT_NE(err.find("Steps/ReadID=abc"), std::string::npos) << err;
            Toggle(frame->WxChkSound, false);
        }
        ExpectFirstStart(centred);
        DestroyFrame();
    }
}

// Files the program never writes but that fit under the size cap: groups
// nested deep, very many groups, keys of great length. The window starts, the
// groups and keys the program writes still count and the rest is ignored.
TEST_F(Settings, AnyFileUnderTheSizeCapStartsTheWindow) {
    DestroyFrame();
    std::string deep;  // 30,000 groups deep in one header, 60 KB
    for (int i = 0; i < 30000; ++i) deep += i == 0 ? "a" : "/a";
    std::string deepKey;  // an entry whose name reaches 30,000 groups down
    for (int i = 0; i < 30000; ++i) deepKey += "b/";
    std::string manyGroups;  // 100,000 groups, about 1 MB
    for (int i = 0; i < 100000; ++i) manyGroups += "[g" + std::to_string(i) + "]\n";
    const std::string longKey(900000, 'k');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a group nested 30,000 deep", "Sound=1\n[" + deep + "]\nx=1\n[Steps]\nErase=1\n"},
        {"a known group with groups below it",
         "Sound=1\n[Steps/" + deep + "]\nx=1\n[Steps]\nErase=1\n"},
        {"headers that climb down one by one",
         [] {
             std::string text = "Sound=1\n[Steps]\nErase=1\n";
             std::string path = "Window";
             for (int i = 0; i < 700; ++i) text += "[" + (path += "/w") + "]\n";
             return text;
         }()},
        {"an entry name 30,000 groups deep", "Sound=1\n" + deepKey + "x=1\n[Steps]\nErase=1\n"},
        {"100,000 groups", "Sound=1\n" + manyGroups + "[Steps]\nErase=1\n"},
        {"a key of 900,000 bytes", "Sound=1\n" + longKey + "=1\n[Steps]\nErase=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.text.size(), size_t{1} << 20);
        std::error_code ignored;
        fs::remove_all(ConfigHome(), ignored);
        fs::create_directories(fs::path(SettingsPath()).parent_path());
        std::ofstream(SettingsPath(), std::ios::binary) << c.text;
        testing::internal::CaptureStderr();
        wxStopWatch watch;
        StartFrame();
        const long took = watch.Time();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_LT(took, 10000);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(frame->WxChkSound->GetValue());
        EXPECT_TRUE(frame->WxChkChipErasure->GetValue());
        // The next save writes the program's own file over it.
        Toggle(frame->WxChkSound, false);
        CloseFrame();
        testing::internal::CaptureStderr();
        StartFrame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(frame->WxChkSound->GetValue());
        EXPECT_TRUE(frame->WxChkChipErasure->GetValue());
        EXPECT_LT(fs::file_size(SettingsPath()), 1000u);
        DestroyFrame();
    }
}

// Root reads the file whatever its mode says: as root the case runs as nobody.
TEST_F(Settings, AnUnreadableFileIsIgnored) {
    if (!lorvane::test::RunsHereUnprivileged()) return;
    const wxPoint centred = frame->GetPosition();
    DestroyFrame();
    fs::create_directories(fs::path(SettingsPath()).parent_path());
    std::ofstream(SettingsPath()) << "Device=ATmega328P\n";
    ASSERT_EQ(chmod(SettingsPath().c_str(), 0), 0);
    ASSERT_NE(access(SettingsPath().c_str(), R_OK), 0) << "the file stays readable";
    testing::internal::CaptureStderr();
    StartFrame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ExpectFirstStart(centred);
}

TEST_F(Settings, AFailedSaveCostsOneLineOnStderrAndNothingElse) {
    // A file where the settings folder should be.
    std::ofstream(ConfigHome()) << "in the way";
    Toggle(frame->WxChkSound, true);
    testing::internal::CaptureStderr();
    CloseFrame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(FrameAlive());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("not written"), std::string::npos) << err;
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Settings, ABrokenFileIsReplacedByTheNextSave) {
    DestroyFrame();
    fs::create_directories(fs::path(SettingsPath()).parent_path());
    std::ofstream(SettingsPath(), std::ios::binary) << std::string("\0\1\2garbage", 10);
    testing::internal::CaptureStderr();
    StartFrame();
    testing::internal::GetCapturedStderr();
    ChooseDevice("AT89S52");
    testing::internal::CaptureStderr();
    Restart();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(U8(frame->DeviceName), "AT89S52");
}

}  // namespace
