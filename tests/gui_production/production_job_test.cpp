// Job files through the window: saved from what it shows, opened into it
// (after a restart too), refused with a box and nothing changed where the
// job cannot be taken, and a changed file loaded only on a Yes.
#include <fstream>

#include "production/frame_job.h"
#include "production/frame_production.h"
#include "production/job_file.h"
#include "tests/gui_production/production_fixture.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class JobInWindow : public ProductionTest {
protected:
    // ATmega328P with a flash and an EEPROM file, fuses, lock and a serial.
    std::string SaveFullJob() {
        Use("ATmega328P");
        LoadThroughDialog(USBASPFrm::FLASH, MakeHex("fw.hex", {{0, Pattern(1000, 71)}}));
        LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("data.eep", {{0, Pattern(16, 72)}}));
        for (wxCheckBox* box :
             {frame->WxChkReadID, frame->WxChkChipErasure, frame->WxChkChipFlashBurn,
              frame->WxChkVerifyFlash, frame->WxChkChipEEPROMBurn, frame->WxChkFuseBurn})
            box->SetValue(true);
        for (wxCheckBox* box :
             {frame->WxChkChipBlank, frame->WxChkVerifyEEPROM, frame->WxChkChipLock})
            box->SetValue(false);
        frame->FuseValue = 0xE2D9FD;
        frame->FuseValuesSet = true;
        frame->LockValue = 0xFC;
        frame->LockValueSet = true;
        frame->RefreshFuse();
        SetSerial({"EEPROM", "0x0100", "ascii-dec", "5", "A-", "77", "2"});
        Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
        const std::string path = WorkDir() + "/full.job";
        EXPECT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(path)));
        return path;
    }
};

TEST_F(JobInWindow, ASavedJobOpensIntoAFreshWindowAsItWasSaved) {
    const std::string path = SaveFullJob();
    const std::string text = Slurp(path);
    for (const char* line :
         {"Device=ATmega328P", "Steps=ReadID,Erase,WriteFlash,VerifyFlash,WriteEEPROM,WriteFuses",
          "Fuses=E2 D9 FD", "Lock=FC", "Format=ascii-dec", "Width=5", "Prefix=A-", "Next=77",
          "Step=2", "Address=0x0100"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // A restart on another device: the job brings everything back.
    CloseFrame();
    StartFrame();
    SelectDevice("ATmega8");
    ASSERT_TRUE(lorvane::OpenJob(*frame, wxString::FromUTF8(path)));
    EXPECT_EQ(U8(frame->DeviceName), "ATmega328P");
    EXPECT_EQ(U8(frame->FlashFilePath), WorkDir() + "/fw.hex");
    EXPECT_EQ(U8(frame->EEPROMFilePath), WorkDir() + "/data.eep");
    EXPECT_EQ(frame->FlashDataLen, 1000);
    EXPECT_TRUE(frame->WxChkChipEEPROMBurn->GetValue());
    EXPECT_FALSE(frame->WxChkVerifyEEPROM->GetValue());
    EXPECT_FALSE(frame->WxChkChipLock->GetValue());
    EXPECT_EQ(frame->FuseValue & 0xFFFFFF, 0xE2D9FDu);
    EXPECT_TRUE(frame->FuseValuesSet);
    EXPECT_EQ(frame->LockValue, 0xFC);
    EXPECT_TRUE(frame->WxChkFuseL7->GetValue());  // E2: bit 7 is 1
    EXPECT_EQ(U8(Page().serialFormat->GetStringSelection()), "ascii-dec");
    EXPECT_EQ(U8(Page().serialPrefix->GetValue()), "A-");
    EXPECT_EQ(U8(Page().serialNext->GetValue()), "77");
    EXPECT_EQ(U8(Page().logFile->GetValue()), LogPath());
    EXPECT_EQ(Page().jobFile, path);
    // The window shows the job: it may start as it is.
    wxString error;
    const std::optional<lorvane::Job> shown = lorvane::JobOfWindow(*frame, error);
    ASSERT_TRUE(shown) << U8(error);
    EXPECT_TRUE(*shown == *Page().job);
    // And the recent list keeps it across the restart.
    CloseFrame();
    StartFrame();
    ASSERT_GE(Page().recentJobs->GetCount(), 1u);
    EXPECT_EQ(U8(Page().recentJobs->GetString(0)), path);
}

TEST_F(JobInWindow, AChangedFileIsLoadedOnlyOnAYes) {
    const std::string path = SaveFullJob();
    const std::string hexPath = WorkDir() + "/fw.hex";
    const std::string original = Slurp(hexPath);
    MakeHex("fw.hex", {{0, Pattern(1000, 73)}});  // rebuilt since the job was saved
    CloseFrame();
    StartFrame();
    SelectDevice("ATmega8");
    dialogs.Answer(wxID_NO);
    EXPECT_FALSE(lorvane::OpenJob(*frame, wxString::FromUTF8(path)));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_NE(dialogs.shown.back().message.find("SHA-256"), std::string::npos);
    EXPECT_TRUE(HasQuestionIcon(dialogs.shown.back().style));
    EXPECT_EQ(U8(frame->DeviceName), "ATmega8");
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_FALSE(Page().job.has_value());

    dialogs.Answer(wxID_YES);
    ASSERT_TRUE(lorvane::OpenJob(*frame, wxString::FromUTF8(path)));
    EXPECT_EQ(U8(frame->DeviceName), "ATmega328P");
    const Bytes now = Pattern(1000, 73);
    EXPECT_TRUE(std::equal(now.begin(), now.end(), frame->FlashBuf.begin()));
    // The digest kept (and logged) is the file's as loaded, not the old one.
    EXPECT_EQ(Page().job->flashSha256, lorvane::sha256OfFile(hexPath).hex);
    EXPECT_NE(lorvane::sha256HexOf(original), Page().job->flashSha256);
    // The job file itself is only read.
    EXPECT_NE(Slurp(path).find(lorvane::sha256HexOf(original)), std::string::npos);
}

// The same device anew: a file loaded before, which the job has none of, is
// neither in the image nor named as loaded, and the window shows the job.
TEST_F(JobInWindow, AJobOfTheSameDeviceWithoutAFileLeavesNoneNamedAsLoaded) {
    Use("ATmega8");
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("only.hex", {{0, Pattern(300, 74)}}));
    for (wxCheckBox* box :
         {frame->WxChkChipBlank, frame->WxChkChipFlashBurn, frame->WxChkVerifyFlash,
          frame->WxChkChipEEPROMBurn, frame->WxChkVerifyEEPROM})
        box->SetValue(false);
    frame->WxChkChipErasure->SetValue(true);
    Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
    const std::string erase = WorkDir() + "/erase.job";
    ASSERT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(erase)));
    LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("later.eep", {{0, Pattern(20, 75)}}));
    ASSERT_EQ(U8(frame->EEPROMFilePath), WorkDir() + "/later.eep");
    ASSERT_TRUE(lorvane::OpenJob(*frame, wxString::FromUTF8(erase)));
    EXPECT_EQ(U8(frame->DeviceName), "ATmega8");
    EXPECT_EQ(U8(frame->FlashFilePath), WorkDir() + "/only.hex");
    EXPECT_EQ(frame->FlashBuf[0], Pattern(300, 74)[0]);
    EXPECT_TRUE(frame->EEPROMFilePath.empty()) << U8(frame->EEPROMFilePath);
    EXPECT_EQ(frame->EEPROMDataLen, 0);
    EXPECT_EQ(frame->EEPROMBuf[0], 0xFF);
    const wxString label = frame->WxStaEEPROMPath->GetLabel();
    EXPECT_TRUE(label.empty() || label.StartsWith(wxS("上次："))) << U8(label);
    wxString error;
    const std::optional<lorvane::Job> shown = lorvane::JobOfWindow(*frame, error);
    ASSERT_TRUE(shown) << U8(error);
    EXPECT_TRUE(*shown == *Page().job);

    // The device file gone since the window started: the job is refused
    // with a box before anything changes, the device record and images kept.
    std::remove((WorkDir() + "/device.xml").c_str());
    LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("kept.eep", {{0, Pattern(20, 76)}}));
    const size_t boxes = dialogs.shown.size();
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(lorvane::OpenJob(*frame, wxString::FromUTF8(erase)));
    ASSERT_GT(dialogs.shown.size(), boxes);
    EXPECT_NE(dialogs.shown.back().message.find("未打开任务"), std::string::npos);
    EXPECT_TRUE(frame->DeviceLoaded);
    EXPECT_EQ(U8(frame->EEPROMFilePath), WorkDir() + "/kept.eep");
    EXPECT_EQ(frame->EEPROMBuf[0], Pattern(20, 76)[0]);
    EXPECT_EQ(frame->EEPROMDataLen, 20);
}

TEST_F(JobInWindow, AJobTheWindowCannotTakeIsRefusedAndNothingChanges) {
    const std::string path = SaveFullJob();
    const std::string good = Slurp(path);
    struct Case {
        const char* name;
        std::string from, to;  // text replaced in the saved job
        const char* said;
    };
    const Case cases[] = {
        {"unknown chip", "Device=ATmega328P", "Device=ATmega999", "不在器件库中"},
        {"missing file", "fw.hex", "gone.hex", "不存在"},
        {"two fuse bytes for three", "Fuses=E2 D9 FD", "Fuses=E2 D9", "熔丝字节"},
        {"malformed", "Lock=FC", "Lock=XYZ", "Lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        const std::string bad = WorkDir() + "/bad.job";
        Spit(bad, text);
        SelectDevice("ATmega8");
        const size_t before = dialogs.shown.size();
        dialogs.Answer(wxID_OK);
        EXPECT_FALSE(lorvane::OpenJob(*frame, wxString::FromUTF8(bad)));
        ASSERT_EQ(dialogs.shown.size(), before + 1);
        EXPECT_NE(dialogs.shown.back().message.find(c.said), std::string::npos)
            << dialogs.shown.back().message;
        EXPECT_EQ(Page().jobFile, path);  // the job opened last is still the page's
        EXPECT_EQ(Slurp(bad), text);
    }
}

TEST_F(JobInWindow, SerialsThatCannotWorkAreRefusedWhenTheJobIsMade) {
    Use("ATmega8");
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("fw.hex", {{0, Pattern(300, 74)}}));
    Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
    frame->WxChkChipBlank->SetValue(false);
    frame->WxChkChipFlashBurn->SetValue(true);
    frame->WxChkChipEEPROMBurn->SetValue(true);
    struct Case {
        SerialFields fields;
        const char* said;
    };
    const Case cases[] = {
        {{"FLASH", "0x0100", "u16le", "", "", "1", "1"}, "重叠"},         // over the file
        {{"EEPROM", "0x01FF", "u16le", "", "", "1", "1"}, "超出存储器"},  // 512 bytes
        {{"EEPROM", "0x0000", "u8", "", "", "256", "1"}, "超出格式"},
        {{"EEPROM", "0x0000", "u16le", "", "", "1", "0"}, "步长"},
        {{"EEPROM", "0x0000", "u16le", "", "SN", "1", "1"}, "前缀"},
        {{"EEPROM", "0x0000", "ascii-dec", "", "", "1", "1"}, "位数"},
        {{"EEPROM", "12x", "u16le", "", "", "1", "1"}, "地址"},
    };
    const std::string path = WorkDir() + "/serial.job";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        SetSerial(c.fields);
        dialogs.Answer(wxID_OK);
        EXPECT_FALSE(lorvane::SaveJob(*frame, wxString::FromUTF8(path)));
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_NE(dialogs.shown.back().message.find(c.said), std::string::npos)
            << dialogs.shown.back().message;
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(path)));
    }
    // An EEPROM number without the EEPROM write would never reach a board.
    SetSerial({"EEPROM", "0x0000", "u16le", "", "", "1", "1"});
    frame->WxChkChipEEPROMBurn->SetValue(false);
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(lorvane::SaveJob(*frame, wxString::FromUTF8(path)));
    EXPECT_NE(dialogs.shown.back().message.find("编程EEPROM"), std::string::npos);
}

TEST_F(JobInWindow, ATickedStepWithNothingToWriteIsRefusedInChinese) {
    Use("ATmega8");
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("fw.hex", {{0, Pattern(100, 75)}}));
    Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
    const std::string path = WorkDir() + "/steps.job";
    const auto untickAll = [this] {
        for (wxCheckBox* box :
             {frame->WxChkReadID, frame->WxChkChipErasure, frame->WxChkChipBlank,
              frame->WxChkChipFlashBurn, frame->WxChkChipEEPROMBurn, frame->WxChkVerifyFlash,
              frame->WxChkVerifyEEPROM, frame->WxChkFuseBurn, frame->WxChkChipLock})
            box->SetValue(false);
    };
    struct Case {
        wxCheckBox* box;
        const char* said;
    };
    for (const Case& c :
         {Case{frame->WxChkChipEEPROMBurn, "编程EEPROM"},
          Case{frame->WxChkVerifyEEPROM, "校验EEPROM"}, Case{frame->WxChkFuseBurn, "编程熔丝"},
          Case{frame->WxChkChipLock, "芯片锁定"}}) {
        SCOPED_TRACE(c.said);
        untickAll();
        frame->WxChkChipFlashBurn->SetValue(true);
        c.box->SetValue(true);
        dialogs.Answer(wxID_OK);
        EXPECT_FALSE(lorvane::SaveJob(*frame, wxString::FromUTF8(path)));
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_NE(dialogs.shown.back().message.find(c.said), std::string::npos)
            << dialogs.shown.back().message;
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(path)));
    }
    // With the EEPROM carrying the serial alone, its write has something to send.
    untickAll();
    frame->WxChkChipEEPROMBurn->SetValue(true);
    SetSerial({"EEPROM", "0x0000", "u16le", "", "", "1", "1"});
    EXPECT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(path)));
}

TEST_F(JobInWindow, TheLoopStartsOnlyOnTheJobTheWindowShows) {
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(Start());  // no job yet
    EXPECT_NE(dialogs.shown.back().message.find("请先打开或保存量产任务"), std::string::npos);
    SaveFullJob();
    frame->WxChkVerifyEEPROM->SetValue(true);  // changed after the save
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(Start());
    EXPECT_NE(dialogs.shown.back().message.find("不同"), std::string::npos);
    EXPECT_EQ(Page().loop.phase(), lorvane::LoopPhase::Stopped);
    frame->WxChkVerifyEEPROM->SetValue(false);
    EXPECT_TRUE(Start());
    // Nothing of the job can be changed while it runs.
    EXPECT_FALSE(frame->WxPageProgram->IsEnabled());
    EXPECT_FALSE(Page().openJob->IsEnabled());
    lorvane::StopProduction(*frame);
    EXPECT_TRUE(frame->WxPageProgram->IsEnabled());
}

}  // namespace
