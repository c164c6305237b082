// Saving a memory view from its context menu: what the view shows (the last
// read-back or the loaded image) reaches the file whole, srec_cat reads the
// HEX back to the same bytes, a saved read-back copies one chip to another,
// and a failed write leaves nothing behind.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "frame/control_ids.h"
#include "memory/frame_judgements.h"
#include "memory/frame_memory_save.h"
#include "memory/transfer_monitor.h"
#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

// GTK's own gtk_menu_popdown, found in the running process so the test needs
// no GTK headers: closes a popup menu as a click outside it would.
void PopDown(void* gtkMenu) {
    using PopDownFn = void (*)(void*);
    auto fn = reinterpret_cast<PopDownFn>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
    ASSERT_NE(fn, nullptr);
    fn(gtkMenu);
}

// Watches for the popup menu opening, notes its items and closes it, so
// that PopupMenu returns instead of waiting for a user.
class PopupCloser : public wxEventFilter {
public:
    PopupCloser() { wxEvtHandler::AddFilter(this); }
    ~PopupCloser() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_MENU_OPEN) return Event_Skip;
        wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
        if (menu == nullptr || !labels.empty()) return Event_Skip;
        for (const wxMenuItem* item : menu->GetMenuItems())
            labels.push_back(std::to_string(item->GetId()) + " " +
                             std::string(item->GetItemLabelText().utf8_str()));
        PopDown(menu->m_menu);
        return Event_Skip;
    }
    std::vector<std::string> labels;
};

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

class SaveView : public MemoryFrameTest {
protected:
    // Chooses a menu item as the popup menu does and answers the save dialog
    // with `path`.
    void SaveThroughMenu(int menuId, const std::string& path) {
        dialogs.Answer(wxID_OK, wxString::FromUTF8(path.c_str()));
        wxCommandEvent event(wxEVT_MENU, menuId);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
    // What srec_cat reads from a HEX file over `size` bytes, holes 0xFF.
    Bytes SrecImage(const std::string& hex, size_t size) {
        const std::string bin = hex + ".oracle.bin";
        const std::string cmd = "srec_cat '" + hex + "' -intel -crop 0 " + std::to_string(size) +
                                " -fill 0xFF 0 " + std::to_string(size) + " -o '" + bin +
                                "' -binary";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string text = ReadFile(bin);
        std::remove(bin.c_str());
        return Bytes(text.begin(), text.end());
    }
    // What srec_cat reads from an S-record file over `size` bytes, holes
    // 0xFF; srec_cat also checks every checksum and the record count.
    Bytes SrecFileImage(const std::string& srec, size_t size) {
        const std::string bin = srec + ".oracle.bin";
        const std::string cmd = "srec_cat '" + srec + "' -motorola -fill 0xFF 0 " +
                                std::to_string(size) + " -o '" + bin + "' -binary";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string text = ReadFile(bin);
        std::remove(bin.c_str());
        return Bytes(text.begin(), text.end());
    }
    void ReadBack(USBASPFrm::FlashEEPROM which) {
        ASSERT_EQ(frame->ReadTarget(which), 1);
        ASSERT_TRUE(WaitForTransfer());
        ASSERT_FALSE(frame->Transfer->record().failed);
        lorvane::ShowReadBack(*frame, which);
    }
};

TEST_F(SaveView, EachViewsMenuOffersHexBinAndSrecWithItsOwnIds) {
    struct Case {
        USBASPFrm::FlashEEPROM which;
        int hexId, binId, srecId;
    };
    for (const Case& c :
         {Case{USBASPFrm::FLASH, 1300, 1301, 1304}, Case{USBASPFrm::EEPROM, 1302, 1303, 1305}}) {
        const std::unique_ptr<wxMenu> menu = lorvane::NewGridSaveMenu(c.which);
        ASSERT_EQ(menu->GetMenuItemCount(), 3u);
        const wxMenuItemList& items = menu->GetMenuItems();
        EXPECT_EQ(items[0]->GetId(), c.hexId);
        EXPECT_EQ(U8(items[0]->GetItemLabelText()), "保存为HEX文件…");
        EXPECT_EQ(items[1]->GetId(), c.binId);
        EXPECT_EQ(U8(items[1]->GetItemLabelText()), "保存为BIN文件…");
        EXPECT_EQ(items[2]->GetId(), c.srecId);
        EXPECT_EQ(U8(items[2]->GetItemLabelText()), "保存为S-record文件…");
    }
}

// A right click on a cell or a label of either view pops up that view's menu.
TEST_F(SaveView, RightClickingAViewPopsUpItsMenu) {
    struct Case {
        wxGrid* grid;
        wxEventType type;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> flash = {"1300 保存为HEX文件…", "1301 保存为BIN文件…",
                                            "1304 保存为S-record文件…"};
    const std::vector<std::string> eeprom = {"1302 保存为HEX文件…", "1303 保存为BIN文件…",
                                             "1305 保存为S-record文件…"};
    for (const Case& c : {Case{frame->WxGridFlash, wxEVT_GRID_CELL_RIGHT_CLICK, flash},
                          Case{frame->WxGridFlash, wxEVT_GRID_LABEL_RIGHT_CLICK, flash},
                          Case{frame->WxGridEEPROM, wxEVT_GRID_CELL_RIGHT_CLICK, eeprom},
                          Case{frame->WxGridEEPROM, wxEVT_GRID_LABEL_RIGHT_CLICK, eeprom}}) {
        PopupCloser closer;
        wxGridEvent event(c.grid->GetId(), c.type, c.grid, 2, 3);
        c.grid->ProcessWindowEvent(event);
        EXPECT_EQ(closer.labels, c.labels);
    }
}

// Every item opens a save dialog that asks before overwriting; Cancel writes
// nothing.
TEST_F(SaveView, TheItemsOpenASaveDialogThatAsksBeforeOverwriting) {
    const std::set<std::string> before = Entries(WorkDir());
    const std::vector<std::pair<int, std::string>> items = {
        {1300, "保存为HEX文件"}, {1301, "保存为BIN文件"},      {1302, "保存为HEX文件"},
        {1303, "保存为BIN文件"}, {1304, "保存为S-record文件"}, {1305, "保存为S-record文件"}};
    for (const auto& [id, caption] : items) {
        dialogs.Answer(wxID_CANCEL);
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
        ASSERT_FALSE(dialogs.shown.empty());
        const ShownDialog& d = dialogs.shown.back();
        EXPECT_EQ(d.className, "wxFileDialog");
        EXPECT_EQ(d.caption, caption);
        EXPECT_EQ(d.style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        EXPECT_EQ(d.style & wxFD_OPEN, 0);
    }
    EXPECT_EQ(dialogs.shown.size(), 6u);
    EXPECT_EQ(Entries(WorkDir()), before);
}

// Which buffer a view shows is the table's own answer.
TEST_F(SaveView, TheViewShowsTheImageUntilAReadBackAndAgainAfterALoad) {
    EXPECT_EQ(lorvane::GridBytes(frame->WxGridFlash), &frame->FlashBuf);
    EXPECT_EQ(lorvane::GridBytes(frame->WxGridEEPROM), &frame->EEPROMBuf);
    ReadBack(USBASPFrm::FLASH);
    EXPECT_EQ(lorvane::GridBytes(frame->WxGridFlash), &frame->FlashReadBuf);
    EXPECT_EQ(lorvane::GridBytes(frame->WxGridEEPROM), &frame->EEPROMBuf);
    LoadThroughDialog(USBASPFrm::FLASH, WriteFile("a.bin", Pattern(10)));
    EXPECT_EQ(lorvane::GridBytes(frame->WxGridFlash), &frame->FlashBuf);
}

// With no read-back shown, the loaded image is saved: the whole memory as
// BIN, and a HEX that srec_cat reads as the same bytes.
TEST_F(SaveView, TheLoadedImageIsSavedWhenNoReadBackIsShown) {
    Bytes file = Pattern(3000, 5);
    std::fill(file.begin() + 1000, file.begin() + 1600, 0xFF);
    LoadThroughDialog(USBASPFrm::FLASH, WriteFile("in.bin", file));
    const std::string hex = WorkDir() + "/image.hex";
    const std::string bin = WorkDir() + "/image.bin";
    SaveThroughMenu(ID_MENU_SAVE_FLASH_HEX, hex);
    SaveThroughMenu(ID_MENU_SAVE_FLASH_BIN, bin);
    Bytes expected(8192, 0xFF);
    std::copy(file.begin(), file.end(), expected.begin());
    EXPECT_EQ(SrecImage(hex, 8192), expected);
    const std::string saved = ReadFile(bin);
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), expected);
    EXPECT_EQ(Status(), "已保存：" + bin);
    EXPECT_EQ(dialogs.shown.size(), 3u);  // the open dialog and two save dialogs
}

// A read-back of chip A, saved and loaded through the normal open path,
// written to a fresh chip B: the two chips are equal, above 64 KB too.
TEST_F(SaveView, ASavedReadBackCopiesOneChipToAnother) {
    for (const char* chip : {"ATmega8", "ATmega128", "ATmega2560"}) {
        SCOPED_TRACE(chip);
        Use(chip);
        const size_t size = bed->flash().size();
        Bytes content = Pattern(size, 9);
        std::fill(content.begin() + static_cast<long>(size / 3),
                  content.begin() + static_cast<long>(size / 2), 0xFF);
        std::fill(content.end() - 100, content.end(), 0xFF);
        bed->setFlash(0, content);
        // The image holds something else: the view's read-back is what counts.
        LoadThroughDialog(USBASPFrm::FLASH, WriteFile("other.bin", Pattern(64, 1)));
        ReadBack(USBASPFrm::FLASH);
        const std::string hex = WorkDir() + "/" + chip + "_copy.hex";
        SaveThroughMenu(ID_MENU_SAVE_FLASH_HEX, hex);
        EXPECT_EQ(SrecImage(hex, size), content);

        bed->replaceChip(chip);
        ASSERT_EQ(bed->flash(), Bytes(size, 0xFF));
        LoadThroughDialog(USBASPFrm::FLASH, hex);
        ASSERT_TRUE(StartSession());
        ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
        ASSERT_TRUE(WaitForTransfer());
        ASSERT_FALSE(frame->Transfer->record().failed);
        EXPECT_EQ(bed->flash(), content);
    }
}

// A read-back of each memory saved as S-records: srec_cat reads the chip's
// memory back from the file, the dialog proposes a .srec name, and the
// header names the file. Above 64 KB the records take 3-byte addresses.
// Loaded again and written, the file copies one chip to another.
TEST_F(SaveView, AReadBackSavedAsSrecHoldsTheChipsMemory) {
    struct Case {
        const char* chip;
        USBASPFrm::FlashEEPROM which;
        int menuId;
        const char* proposed;
        char dataType;
    };
    for (const Case& c :
         {Case{"ATmega8", USBASPFrm::FLASH, ID_MENU_SAVE_FLASH_SREC, "ATmega8_flash.srec", '1'},
          Case{"ATmega8", USBASPFrm::EEPROM, ID_MENU_SAVE_EEPROM_SREC, "ATmega8_eeprom.srec", '1'},
          Case{"ATmega2560", USBASPFrm::FLASH, ID_MENU_SAVE_FLASH_SREC, "ATmega2560_flash.srec",
               '2'}}) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.proposed);
        Use(c.chip);
        const bool flash = c.which == USBASPFrm::FLASH;
        const size_t size = flash ? bed->flash().size() : bed->eeprom().size();
        Bytes content = Pattern(size, 11);
        std::fill(content.begin() + static_cast<long>(size / 4),
                  content.begin() + static_cast<long>(size / 2), 0xFF);
        if (flash)
            bed->setFlash(0, content);
        else
            bed->setEeprom(0, content);
        ReadBack(c.which);
        dialogs.shown.clear();
        const std::string path = WorkDir() + "/" + c.chip + (flash ? "_f" : "_e") + ".srec";
        SaveThroughMenu(c.menuId, path);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "保存为S-record文件");
        EXPECT_EQ(dialogs.shown[0].fileName, c.proposed);
        EXPECT_EQ(Status(), "已保存：" + path);
        EXPECT_EQ(SrecFileImage(path, size), flash ? bed->flash() : bed->eeprom());
        const std::string text = ReadFile(path);
        EXPECT_EQ(text.rfind("S0", 0), 0u);
        const std::string name = std::string(c.chip) + (flash ? "_f" : "_e") + ".srec";
        std::string header;
        for (char ch : name) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(ch));
            header += hex;
        }
        EXPECT_EQ(text.substr(8, header.size()), header);
        const size_t firstData = text.find("\r\nS") + 2;
        EXPECT_EQ(text[firstData + 1], c.dataType);

        // Loaded through the same memory's open dialog and written to a
        // fresh chip, the file copies the memory.
        bed->replaceChip(c.chip);
        LoadThroughDialog(c.which, path);
        ASSERT_TRUE(StartSession());
        ASSERT_EQ(frame->ChipWrite(c.which), 1);
        ASSERT_TRUE(WaitForTransfer());
        ASSERT_FALSE(frame->Transfer->record().failed);
        EXPECT_EQ(flash ? bed->flash() : bed->eeprom(), content);
    }
}

TEST_F(SaveView, AnEepromReadBackIsSavedWholeAsBin) {
    const Bytes content = Pattern(512, 4);
    bed->setEeprom(0, content);
    ReadBack(USBASPFrm::EEPROM);
    const std::string bin = WorkDir() + "/eeprom.bin";
    SaveThroughMenu(ID_MENU_SAVE_EEPROM_BIN, bin);
    const std::string saved = ReadFile(bin);
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), content);
}

// The chosen name is taken by a folder: the write fails at the rename, one
// error box says so, and neither a file nor a temporary is left.
TEST_F(SaveView, AFailedWriteShowsOneErrorBoxAndLeavesNothing) {
    const std::string taken = WorkDir() + "/taken.hex";
    ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
    const std::set<std::string> before = Entries(WorkDir());
    for (int id : {ID_MENU_SAVE_FLASH_HEX, ID_MENU_SAVE_EEPROM_BIN}) {
        dialogs.shown.clear();
        dialogs.Answer(wxID_OK, wxString::FromUTF8(taken.c_str()));
        dialogs.Answer(wxID_OK);
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
        ASSERT_EQ(dialogs.shown.size(), 2u);
        const ShownDialog& box = dialogs.shown[1];
        EXPECT_EQ(box.caption, "出错了！");
        EXPECT_TRUE(HasErrorIcon(box.style));
        EXPECT_EQ(box.message.rfind("保存文件失败：" + taken, 0), 0u) << box.message;
        EXPECT_EQ(Entries(WorkDir()), before);
        EXPECT_TRUE(Entries(taken).empty());
    }
}

}  // namespace
