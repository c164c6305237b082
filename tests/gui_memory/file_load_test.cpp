// Loading files into the images through the open dialogs: labels, views,
// the data the reload watch keeps, and files that cannot be used.
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

// Answers the open dialog with `path` as GTK's chooser leaves it when OK is
// pressed. wxGTK takes GetPath() from the chooser's file and GetDirectory()
// from the folder the chooser shows; after a typed full path (ctrl+L) that
// is the folder it was showing, after a "Recent" entry it is none. `shown`
// is that folder; `afterChoice` runs once the chooser holds the path.
// Message boxes go on to the fixture's answerer.
class ChooserAnswer : public wxModalDialogHook {
public:
    ChooserAnswer(std::string path, std::string shown, std::function<void()> afterChoice = {})
        : path_(std::move(path)), shown_(std::move(shown)), after_(std::move(afterChoice)) {
        Register();
    }
    bool used = false;

protected:
    int Enter(wxDialog* dialog) override {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (chooser == nullptr || used) return wxID_NONE;
        used = true;
        EXPECT_TRUE(SetFileDialogPath(chooser, wxString::FromUTF8(path_.c_str()))) << path_;
        // What wxGTK reads from the chooser's current folder on OK.
        chooser->wxFileDialogBase::SetDirectory(wxString::FromUTF8(shown_.c_str()));
        if (after_) after_();
        return wxID_OK;
    }

private:
    std::string path_;
    std::string shown_;
    std::function<void()> after_;
};

struct ShownMemory {
    Bytes image;
    int length = 0;
    std::string path, tip, used, watched, cell;
    wxColour colour;
    int32_t time = 0;
};

class FileLoad : public MemoryFrameTest {
protected:
    // Chooses `path` in the open dialog of `which` while the chooser shows
    // the folder `shown`.
    void ChooseFile(USBASPFrm::FlashEEPROM which, const std::string& path, const std::string& shown,
                    std::function<void()> afterChoice = {}) {
        ChooserAnswer answer(path, shown, std::move(afterChoice));
        ClickTool(which == USBASPFrm::FLASH ? 1049 : 1050);
        EXPECT_TRUE(answer.used);
    }
    std::string Folder(const std::string& path) const { return path.substr(0, path.rfind('/')); }
    // What the window shows of `which`'s image and file now.
    ShownMemory Shown(USBASPFrm::FlashEEPROM which) const {
        const bool flash = which == USBASPFrm::FLASH;
        ShownMemory m;
        const std::vector<unsigned char>& image = flash ? frame->FlashBuf : frame->EEPROMBuf;
        m.image.assign(image.begin(), image.end());
        m.length = flash ? frame->FlashDataLen : frame->EEPROMDataLen;
        wxStaticText* label = flash ? frame->WxStaFlashPath : frame->WxStaEEPROMPath;
        m.path = U8(label->GetLabel());
        m.tip = U8(label->GetToolTipText());
        m.colour = label->GetForegroundColour();
        m.used = U8((flash ? frame->WxStaFlashUsed : frame->WxStaEEPROMUsed)->GetLabel());
        m.watched = U8(flash ? frame->FlashFilePath : frame->EEPROMFilePath);
        m.time = flash ? frame->FlashFileTime : frame->EEPROMFileTime;
        m.cell = Cell(flash ? frame->WxGridFlash : frame->WxGridEEPROM, 0x10, 1);
        return m;
    }
};

TEST_F(FileLoad, HexIntoFlashSetsPathUsedLabelViewAndWatchData) {
    const std::string path = MakeHex("prog.hex", {{0x0010, {0x0C, 0x94, 0x34, 0x00}}});
    const std::string before = ReadFile(path);
    LoadThroughDialog(USBASPFrm::FLASH, path);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "选择Flash程序文件");
    EXPECT_EQ(frame->FlashDataLen, 0x14);
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 20/8192");
    EXPECT_EQ(U8(frame->FlashFilePath), path);
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetToolTipText()), path);
    EXPECT_EQ(frame->WxStaFlashPath->GetForegroundColour(), wxColour(0, 0, 255));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(frame->FlashFileTime, static_cast<int32_t>(st.st_mtime));
    EXPECT_EQ(Cell(frame->WxGridFlash, 1, 0), "0C");
    EXPECT_EQ(Cell(frame->WxGridFlash, 1, 3), "00");
    EXPECT_EQ(Cell(frame->WxGridFlash, 1, 4), "FF");
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "FF");
    EXPECT_EQ(ReadFile(path), before) << "the file was changed";
}

TEST_F(FileLoad, EepAndBinGoIntoTheEeprom) {
    LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("data.eep", {{0x20, {1, 2, 3}}}));
    EXPECT_EQ(dialogs.shown.back().caption, "选择EEPROM文件");
    EXPECT_EQ(frame->EEPROMDataLen, 0x23);
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 35/512");
    EXPECT_EQ(Cell(frame->WxGridEEPROM, 2, 2), "03");

    // A load replaces the whole image: nothing of the HEX file survives.
    LoadThroughDialog(USBASPFrm::EEPROM, WriteFile("data.bin", Pattern(100)));
    EXPECT_EQ(frame->EEPROMDataLen, 100);
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 100/512");
    EXPECT_EQ(frame->EEPROMBuf[0x22], Pattern(100)[0x22]);
    EXPECT_EQ(frame->EEPROMBuf[100], 0xFF);
    EXPECT_EQ(frame->FlashDataLen, 0);
}

TEST_F(FileLoad, ABinLargerThanTheMemoryStoresWhatFitsAndSaysHowMuchWasLeft) {
    LoadThroughDialog(USBASPFrm::EEPROM, WriteFile("big.bin", Pattern(600)), 1);
    EXPECT_EQ(frame->EEPROMDataLen, 512);
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 512/512");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[1].message.find("big.bin"), std::string::npos);
    EXPECT_NE(dialogs.shown[1].message.find("88"), std::string::npos);
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[1].style));
}

TEST_F(FileLoad, HexRecordsOutOfOrderLoadUpToTheHighestEnd) {
    const std::string high = MakeHex("high.hex", {{0x100, Pattern(16, 7)}});
    const std::string low = MakeHex("low.hex", {{0x000, Pattern(16, 9)}});
    // Concatenate the data records of both, high first, then one end record.
    std::string text;
    for (const std::string& p : {high, low}) {
        std::string t = ReadFile(p);
        t.erase(t.find(":00000001FF"));
        text += t;
    }
    text += ":00000001FF\n";
    const std::string path = WriteFile("order2.hex", Bytes(text.begin(), text.end()));
    LoadThroughDialog(USBASPFrm::FLASH, path);
    EXPECT_EQ(frame->FlashDataLen, 0x110);
    EXPECT_EQ(frame->FlashBuf[0x100], Pattern(16, 7)[0]);
    EXPECT_EQ(frame->FlashBuf[0], Pattern(16, 9)[0]);
}

// A full path typed into the chooser, or a file picked under "Recent",
// names a file outside the folder the chooser shows: that file is loaded.
TEST_F(FileLoad, ATypedPathOrARecentFileLoadsThatFile) {
    dialogs.answerWhenNoneQueued = wxID_OK;
    ASSERT_EQ(mkdir((WorkDir() + "/elsewhere").c_str(), 0755), 0);
    struct Case {
        USBASPFrm::FlashEEPROM which;
        const char* name;
        std::string shown;  // the chooser's folder
    };
    for (const Case& c : {Case{USBASPFrm::FLASH, "elsewhere/prog.hex", WorkDir()},
                          Case{USBASPFrm::EEPROM, "elsewhere/data.eep", WorkDir()},
                          Case{USBASPFrm::FLASH, "elsewhere/recent.bin", ""}}) {
        SCOPED_TRACE(c.name);
        const bool flash = c.which == USBASPFrm::FLASH;
        const Bytes bytes = Pattern(40, flash ? 2 : 3);
        const std::string path = std::string(c.name).find(".bin") != std::string::npos
                                     ? WriteFile(c.name, bytes)
                                     : MakeHex(c.name, {{0, bytes}});
        const size_t boxes = dialogs.shown.size();
        ChooseFile(c.which, path, c.shown);
        EXPECT_EQ(dialogs.shown.size(), boxes) << dialogs.shown.back().message;
        EXPECT_EQ(U8(flash ? frame->FlashFilePath : frame->EEPROMFilePath), path);
        EXPECT_EQ(U8((flash ? frame->WxStaFlashPath : frame->WxStaEEPROMPath)->GetToolTipText()),
                  path);
        EXPECT_EQ(U8(frame->FileDir), WorkDir() + "/elsewhere");
        EXPECT_EQ(flash ? frame->FlashDataLen : frame->EEPROMDataLen, 40);
        const std::vector<unsigned char>& image = flash ? frame->FlashBuf : frame->EEPROMBuf;
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 40), bytes);
    }
}

// What the window shows of a memory and what the reload watch keeps.
// A file that cannot be loaded whole loads nothing: the image, its labels
// and the watch data stay those of the file loaded before, and one box says
// why, with the line at fault.
TEST_F(FileLoad, AFileThatCannotBeLoadedWholeChangesNothingAndSaysWhy) {
    dialogs.answerWhenNoneQueued = wxID_OK;
    // Four data records at 0x00 to 0x30: line 1 is srec_cat's base record.
    const std::string base = MakeHex("base.hex", {{0, Pattern(0x40, 5)}});
    std::vector<std::string> lines;
    {
        std::istringstream in(ReadFile(base));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 6u);
    ASSERT_EQ(lines[2].substr(0, 7), ":100010");
    const auto hexText = [](const std::vector<std::string>& ls) {
        std::string t;
        for (const std::string& l : ls) t += l + "\n";
        return Bytes(t.begin(), t.end());
    };
    // Line 3 with its checksum one more than right.
    const unsigned right = std::stoul(lines[2].substr(lines[2].size() - 2), nullptr, 16);
    char spoiled[4];
    std::snprintf(spoiled, sizeof spoiled, "%02X", (right + 1) & 0xFF);
    std::vector<std::string> badSum = lines;
    badSum[2] = lines[2].substr(0, lines[2].size() - 2) + spoiled;
    std::vector<std::string> noColon = lines;
    noColon.insert(noColon.begin() + 1, "");
    // Line 3 cut after its first data byte, one that makes the bytes there
    // sum to 0: the missing ones and the checksum would read as 0.
    unsigned header = 0;
    for (size_t i = 1; i < 9; i += 2) header += std::stoul(lines[2].substr(i, 2), nullptr, 16);
    char first[4];
    std::snprintf(first, sizeof first, "%02X", (0x100 - header % 0x100) & 0xFF);
    std::vector<std::string> cut = lines;
    cut[2] = lines[2].substr(0, 9) + first;
    const std::string good = MakeHex("good.hex", {{0x100, Pattern(0x20, 3)}});

    struct Case {
        const char* name;
        Bytes content;
        bool removedAfterChoice;  // gone before it could be read
        std::string message;      // for the flash; "" when the EEPROM's is the same
        std::string eepromMessage;
        const char* caption;
        bool errorIcon;
    };
    char sumText[64];
    std::snprintf(sumText, sizeof sumText, "地址：10校验和%X=%X\n第3行", (right + 1) & 0xFF, right);
    const std::vector<Case> cases = {
        {"checksum.hex", hexText(badSum), false, sumText, "", "出错", true},
        {"colon.hex", hexText(noColon), false,
         "文件格式错误，文件行起始应为\":\",\n实际为\"\"\n第2行", "", "出错", true},
        {"cut.hex", hexText(cut), false, "地址：10校验和0=0\n第3行", "", "出错", true},
        {"gone.hex", hexText(lines), true, "文件打开失败！", "", "提示", false},
        {"gone.bin", Pattern(16), true, "文件打开失败！", "", "提示", false},
        {"empty.bin",
         {},
         false,
         "FLASH BIN文件打开失败！",
         "EEPROM BIN文件读取失败！",
         "提示",
         false},
        {"prog.ihx", hexText(lines), false, "只能加载HEX、EEP、BIN、ELF和S-record文件！", "",
         "提示", false},
        {"prog.hex.txt", hexText(lines), false, "只能加载HEX、EEP、BIN、ELF和S-record文件！", "",
         "提示", false},
    };

    for (const USBASPFrm::FlashEEPROM which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (which == USBASPFrm::FLASH ? " flash" : " eeprom"));
            // The good file first, with a time far from now so a new one shows.
            struct utimbuf old {};
            old.actime = old.modtime = 1000000000;
            ASSERT_EQ(utime(good.c_str(), &old), 0);
            ChooseFile(which, good, Folder(good));
            const ShownMemory was = Shown(which);
            ASSERT_EQ(was.watched, good);
            ASSERT_EQ(was.time, 1000000000);
            ASSERT_GT(was.length, 0);

            const std::string path = WriteFile(c.name, c.content);
            const size_t boxes = dialogs.shown.size();
            ChooseFile(which, path, Folder(path), [&] {
                if (c.removedAfterChoice) std::remove(path.c_str());
            });

            const ShownMemory is = Shown(which);
            EXPECT_TRUE(is.image == was.image) << "the image changed";
            EXPECT_EQ(is.length, was.length);
            EXPECT_EQ(is.path, was.path);
            EXPECT_EQ(is.tip, was.tip);
            EXPECT_EQ(is.colour, was.colour);
            EXPECT_EQ(is.used, was.used);
            EXPECT_EQ(is.watched, was.watched);
            EXPECT_EQ(is.time, was.time);
            EXPECT_EQ(is.cell, was.cell);
            EXPECT_EQ(dialogs.shown.size(), boxes + 1);
            if (dialogs.shown.size() != boxes + 1) continue;
            const ShownDialog& box = dialogs.shown.back();
            const std::string& expected = which == USBASPFrm::EEPROM && !c.eepromMessage.empty()
                                              ? c.eepromMessage
                                              : c.message;
            EXPECT_EQ(box.message, expected);
            EXPECT_EQ(box.caption, c.caption);
            EXPECT_EQ(HasErrorIcon(box.style), c.errorIcon);
            EXPECT_EQ(HasInfoIcon(box.style), !c.errorIcon);
        }
    }
}

// A file given by its full path, as the command line gives it, loads as the
// same file chosen in the open dialog does: EEP into the EEPROM, HEX and BIN
// into flash, whatever the case of the extension. Each file is loaded both
// ways into fresh images, and the window shows the same.
TEST_F(FileLoad, AFileGivenByPathLoadsAsFromTheDialog) {
    struct Case {
        const char* name;
        USBASPFrm::FlashEEPROM which;
        const char* used;
        std::pair<int, int> cell;  // row and column of the first data byte
    };
    const Bytes code = Pattern(0x30, 4);
    const std::vector<Case> cases = {
        {"prog.hex", USBASPFrm::FLASH, "FLASH: 64/8192", {1, 0}},
        {"DATA.Eep", USBASPFrm::EEPROM, "EEPROM: 64/512", {1, 0}},
        {"image.BIN", USBASPFrm::FLASH, "FLASH: 48/8192", {0, 0}},
    };
    // As choosing the device again leaves the window.
    const auto freshImages = [this] {
        frame->LoadDeviceInfo(frame->DeviceName, true);
        frame->FlashFilePath = frame->EEPROMFilePath = wxEmptyString;
        frame->WxStaFlashUsed->SetLabel(wxS("FLASH: 0/8192"));
        frame->WxStaEEPROMUsed->SetLabel(wxS("EEPROM: 0/512"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool bin = std::string(c.name).find(".BIN") != std::string::npos;
        const std::string path = bin ? WriteFile(c.name, code) : MakeHex(c.name, {{0x10, code}});
        const USBASPFrm::FlashEEPROM other =
            c.which == USBASPFrm::FLASH ? USBASPFrm::EEPROM : USBASPFrm::FLASH;

        freshImages();
        const size_t boxes = dialogs.shown.size();
        frame->OpenFileAt(wxString::FromUTF8(path.c_str()));
        EXPECT_EQ(dialogs.shown.size(), boxes);
        const ShownMemory byPath = Shown(c.which);
        const ShownMemory otherByPath = Shown(other);
        EXPECT_EQ(byPath.used, c.used);
        EXPECT_EQ(byPath.watched, path);
        EXPECT_EQ(byPath.tip, path);
        ASSERT_LE(path.size(), 38u) << "the label would shorten it";
        EXPECT_EQ(byPath.path, path);
        EXPECT_EQ(byPath.colour, wxColour(0, 0, 255));
        const int first = bin ? 0 : 0x10;
        EXPECT_EQ(Bytes(byPath.image.begin() + first, byPath.image.begin() + first + code.size()),
                  code);
        wxGrid* grid = c.which == USBASPFrm::FLASH ? frame->WxGridFlash : frame->WxGridEEPROM;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", code[0]);
        EXPECT_EQ(Cell(grid, c.cell.first, c.cell.second), hex);
        EXPECT_EQ(otherByPath.length, 0) << "the other memory was loaded";
        EXPECT_TRUE(otherByPath.watched.empty());

        freshImages();
        LoadThroughDialog(c.which, path);
        const ShownMemory byDialog = Shown(c.which);
        EXPECT_TRUE(byDialog.image == byPath.image);
        EXPECT_EQ(byDialog.length, byPath.length);
        EXPECT_EQ(byDialog.path, byPath.path);
        EXPECT_EQ(byDialog.tip, byPath.tip);
        EXPECT_EQ(byDialog.colour, byPath.colour);
        EXPECT_EQ(byDialog.used, byPath.used);
        EXPECT_EQ(byDialog.watched, byPath.watched);
        EXPECT_EQ(byDialog.time, byPath.time);
    }
}

// A file given by its path that cannot be loaded gets the box the open
// dialog's load gives, and changes nothing.
TEST_F(FileLoad, AFileGivenByPathThatCannotBeLoadedGetsTheDialogsBox) {
    dialogs.answerWhenNoneQueued = wxID_OK;
    struct Case {
        const char* name;
        bool exists;
        const char* message;
    };
    for (const Case& c : {Case{"prog.ihx", true, "只能加载HEX、EEP、BIN、ELF和S-record文件！"},
                          // Only ".srec" of the names ending in "rec" is an S-record file.
                          Case{"prog.rec", true, "只能加载HEX、EEP、BIN、ELF和S-record文件！"},
                          Case{"missing.hex", false, "文件打开失败！"},
                          Case{"missing.bin", false, "文件打开失败！"},
                          Case{"empty.bin", true, "FLASH BIN文件打开失败！"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = WorkDir() + "/" + c.name;
        if (c.exists) WriteFile(c.name, std::string(c.name) == "empty.bin" ? Bytes{} : Bytes{':'});
        const size_t boxes = dialogs.shown.size();
        frame->OpenFileAt(wxString::FromUTF8(path.c_str()));
        ASSERT_EQ(dialogs.shown.size(), boxes + 1);
        EXPECT_EQ(dialogs.shown.back().message, c.message);
        EXPECT_EQ(dialogs.shown.back().caption, "提示");
        EXPECT_EQ(frame->FlashDataLen, 0);
        EXPECT_EQ(frame->EEPROMDataLen, 0);
        EXPECT_TRUE(frame->FlashFilePath.empty());
        EXPECT_TRUE(frame->EEPROMFilePath.empty());
    }
}

// As the optiboot build for the ATmega328P has it: two records at 0x8000,
// past the 32 KB flash, then one that rewrites 0x7FFE-0x7FFF. Every byte
// inside is loaded, the later one winning; one box says what was left out.
TEST_F(FileLoad, RecordsPastTheFlashAreLeftOutWithOneMessage) {
    SelectDevice("ATmega328P");
    const Bytes code = Pattern(0x34, 6);
    ASSERT_NE(code[0x1E], 0x04);
    std::string text = ReadFile(MakeHex("code.hex", {{0x7FE0, code}}));
    const std::string version = ReadFile(MakeHex("version.hex", {{0x7FFE, {0x04, 0x04}}}));
    // The version's data record goes in before the end record.
    const size_t record = version.find(":027FFE00");
    ASSERT_NE(record, std::string::npos);
    text.insert(text.find(":00000001FF"),
                version.substr(record, version.find('\n', record) + 1 - record));
    ASSERT_LT(text.find(":108000"), text.find(":027FFE00"));
    const std::string path = WriteFile("boot.hex", Bytes(text.begin(), text.end()));

    LoadThroughDialog(USBASPFrm::FLASH, path, 1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].message, "文件" + path + "超出存储器容量，20字节未载入！");
    EXPECT_EQ(dialogs.shown[1].caption, "出错");
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[1].style));
    ASSERT_EQ(frame->FlashBuf.size(), 0x8000u);
    EXPECT_EQ(Bytes(frame->FlashBuf.begin() + 0x7FE0, frame->FlashBuf.begin() + 0x7FFE),
              Bytes(code.begin(), code.begin() + 0x1E));
    EXPECT_EQ(frame->FlashBuf[0x7FFE], 0x04);
    EXPECT_EQ(frame->FlashBuf[0x7FFF], 0x04);
    EXPECT_EQ(frame->FlashDataLen, 0x8000);
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 32768/32768");
    EXPECT_EQ(U8(frame->FlashFilePath), path);
    EXPECT_EQ(Cell(frame->WxGridFlash, 0x7FF, 14), "04");
}

// A file none of whose bytes lies inside the memory is no load: the image,
// its path and its label stay those of the file loaded before.
TEST_F(FileLoad, AFileWhollyPastTheMemoryLoadsNothing) {
    SelectDevice("ATmega328P");
    const Bytes code = Pattern(0x40, 9);
    const std::string first = MakeHex("first.hex", {{0x100, code}});
    LoadThroughDialog(USBASPFrm::FLASH, first);
    ASSERT_EQ(frame->FlashDataLen, 0x140);
    const std::string past = MakeHex("past.hex", {{0x8000, Pattern(0x10, 3)}});
    LoadThroughDialog(USBASPFrm::FLASH, past, 1);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().message, "文件" + past + "超出存储器容量，未载入任何数据！");
    EXPECT_EQ(frame->FlashDataLen, 0x140);
    EXPECT_EQ(Bytes(frame->FlashBuf.begin() + 0x100, frame->FlashBuf.begin() + 0x140), code);
    EXPECT_EQ(U8(frame->FlashFilePath), first);
}

// The label shows a path of up to 38 characters whole, a longer one as its
// start, ".../" and the file name, 38 characters in all; a name too long to
// leave room for the start follows the ellipsis alone.
TEST_F(FileLoad, PathLabelKeepsThirtyEightCharacters) {
    const std::string dir = WorkDir();
    ASSERT_LT(dir.size(), 30u);
    for (int total : {38, 39, 50, 80}) {
        const int nameLength = total - static_cast<int>(dir.size()) - 1;
        const std::string name = std::string(static_cast<size_t>(nameLength - 4), 'a') + ".bin";
        const std::string path = WriteFile(name, {0x00});
        LoadThroughDialog(USBASPFrm::FLASH, path);
        const std::string shown = U8(frame->WxStaFlashPath->GetLabel());
        if (total == 38) {
            EXPECT_EQ(shown, path);
        } else if (name.size() > 34) {
            EXPECT_EQ(shown, ".../" + name);
        } else {
            EXPECT_EQ(shown.size(), 38u) << shown;
            EXPECT_EQ(shown, path.substr(0, 34 - name.size()) + ".../" + name);
        }
    }
}

}  // namespace
