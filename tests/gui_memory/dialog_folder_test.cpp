// Where the open and save dialogs of each memory start: in the home folder
// until a file is used for that memory, then beside the file last loaded,
// chosen or saved for it; the save dialog still proposes the chip's name.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "frame/control_ids.h"
#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

class DialogFolders : public MemoryFrameTest {
protected:
    void SetUp() override {
        MemoryFrameTest::SetUp();
        if (HasFatalFailure()) return;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        home_ = Folder("home");
        ASSERT_EQ(setenv("HOME", home_.c_str(), 1), 0);
    }
    void TearDown() override {
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        MemoryFrameTest::TearDown();
    }

    std::string Folder(const std::string& name) const {
        const fs::path dir = fs::path(WorkDir()) / name;
        fs::create_directories(dir);
        return dir.string();
    }
    // Opens the dialog of a tool or a save menu item and cancels it; checks
    // that it starts in `folder`, as wx was told and as GTK's chooser shows.
    ShownDialog Open(int id, const std::string& folder) {
        const size_t before = dialogs.shown.size();
        std::string chooser;
        dialogs.whileShown = [&](const ShownDialog& d) {
            chooser = FileChooserFolder(d.dialog, folder);
        };
        dialogs.Answer(wxID_CANCEL);
        if (id == ID_WXTBOPENFLASH || id == ID_WXTBOPENEEPROM) {
            ClickTool(id);
        } else {
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(frame);
            frame->ProcessWindowEvent(event);
        }
        dialogs.whileShown = nullptr;
        EXPECT_EQ(dialogs.shown.size(), before + 1) << id;
        if (dialogs.shown.size() == before) return ShownDialog();
        const ShownDialog& d = dialogs.shown.back();
        EXPECT_EQ(d.directory, folder) << id;
        EXPECT_EQ(chooser, folder) << id;
        return d;
    }
    // The flash dialogs (open, save HEX, save BIN) start in `flash`, the
    // EEPROM ones in `eeprom`.
    void ExpectFolders(const std::string& flash, const std::string& eeprom) {
        for (int id : {ID_WXTBOPENFLASH, ID_MENU_SAVE_FLASH_HEX, ID_MENU_SAVE_FLASH_BIN})
            Open(id, flash);
        for (int id : {ID_WXTBOPENEEPROM, ID_MENU_SAVE_EEPROM_HEX, ID_MENU_SAVE_EEPROM_BIN})
            Open(id, eeprom);
    }

    std::string home_;
    std::optional<std::string> savedHome_;
};

TEST_F(DialogFolders, EveryDialogStartsAtHomeWithTheNameProposedAsBefore) {
    struct Case {
        int id;
        const char* caption;
        const char* name;
    };
    for (const Case& c : {Case{ID_WXTBOPENFLASH, "选择Flash程序文件", ""},
                          Case{ID_WXTBOPENEEPROM, "选择EEPROM文件", ""},
                          Case{ID_MENU_SAVE_FLASH_HEX, "保存为HEX文件", "ATmega8_flash.hex"},
                          Case{ID_MENU_SAVE_FLASH_BIN, "保存为BIN文件", "ATmega8_flash.bin"},
                          Case{ID_MENU_SAVE_EEPROM_HEX, "保存为HEX文件", "ATmega8_eeprom.hex"},
                          Case{ID_MENU_SAVE_EEPROM_BIN, "保存为BIN文件", "ATmega8_eeprom.bin"}}) {
        SCOPED_TRACE(c.id);
        const ShownDialog d = Open(c.id, home_);
        EXPECT_EQ(d.caption, c.caption);
        EXPECT_EQ(d.fileName, c.name);
    }
}

TEST_F(DialogFolders, EachMemorysDialogsFollowTheFileLastUsedForIt) {
    const std::string flashDir = Folder("工程 A/build");
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("工程 A/build/prog.hex", {{0, {0x01, 0x02}}}));
    ASSERT_EQ(Cell(frame->WxGridFlash, 0, 0), "01");
    ExpectFolders(flashDir, home_);

    const std::string eepromDir = Folder("eeprom");
    LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("eeprom/data.eep", {{0, {0x33}}}));
    ASSERT_EQ(Cell(frame->WxGridEEPROM, 0, 0), "33");
    ExpectFolders(flashDir, eepromDir);

    // A saved file moves its memory's dialogs too.
    const std::string savedDir = Folder("saved");
    dialogs.Answer(wxID_OK, wxString::FromUTF8((savedDir + "/copy.bin").c_str()));
    wxCommandEvent save(wxEVT_MENU, ID_MENU_SAVE_EEPROM_BIN);
    frame->ProcessWindowEvent(save);
    ASSERT_TRUE(fs::exists(savedDir + "/copy.bin"));
    ExpectFolders(flashDir, savedDir);

    // A file that fails to load was still chosen there: the next try starts
    // beside it.
    const std::string brokenDir = Folder("broken");
    LoadThroughDialog(USBASPFrm::FLASH, WriteFile("broken/bad.hex", {'x', 'y'}), 1);
    ASSERT_EQ(Cell(frame->WxGridFlash, 0, 0), "01");
    ExpectFolders(brokenDir, savedDir);

    // A folder since removed: home again.
    fs::remove_all(brokenDir);
    ExpectFolders(home_, savedDir);
}

}  // namespace
