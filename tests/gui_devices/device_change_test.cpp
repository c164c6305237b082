// Choosing a device in the list, and reloading the current one without reset.
#include <cstdio>
#include <fstream>

#include "tests/gui_devices/example_documents.h"
#include "tests/support/frame_fixture.h"

namespace {

class DeviceChange : public FrameTest {
protected:
    std::string DeviceXmlText() const override { return kExampleDevices; }

    // What a user would have done after start-up: files loaded, bytes and
    // fuses edited.
    void EditState() {
        frame->FlashBuf[5] = 0x42;
        frame->EEPROMBuf[1] = 0x17;
        frame->FlashDataLen = 7;
        frame->EEPROMDataLen = 2;
        frame->FlashFilePath = wxS("/tmp/a.hex");
        frame->EEPROMFilePath = wxS("/tmp/a.eep");
        frame->WxStaFlashSize->SetLabel(wxS("Flash文件：7"));
        frame->WxStaFlashPath->SetLabel(wxS("/tmp/a.hex"));
        frame->WxStaEEPROMSize->SetLabel(wxS("EEPROM文件：2"));
        frame->WxStaEEPROMPath->SetLabel(wxS("/tmp/a.eep"));
        frame->FuseValue = 0x123456;
        frame->LockValue = 0x3C;
        frame->WxStaLockBit->SetLabel(wxS("锁定位：3C"));
    }
};

TEST_F(DeviceChange, AnotherDeviceResetsImagesPathsLabelsLockAndGrids) {
    EditState();
    // Watched through weak references: a new grid may well be given the
    // address of the old one.
    wxWeakRef<wxGrid> oldFlashGrid(frame->WxGridFlash);
    wxWeakRef<wxGrid> oldEEPROMGrid(frame->WxGridEEPROM);
    Choose(frame->WxChoice1, 1);  // DEMO51

    EXPECT_EQ(U8(frame->DeviceName), "DEMO51");
    EXPECT_EQ(frame->ChipClass, 3);
    EXPECT_EQ(U8(frame->WxStaticText1->GetLabel()), "芯片特征字：654321");
    EXPECT_EQ(frame->FlashBuf, std::vector<unsigned char>(4096, 0xFF));
    EXPECT_TRUE(frame->EEPROMBuf.empty());
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_EQ(frame->EEPROMDataLen, 0);
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(frame->EEPROMFilePath.empty());
    EXPECT_EQ(U8(frame->WxStaFlashSize->GetLabel()), "Flash文件：");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "");
    EXPECT_EQ(U8(frame->WxStaEEPROMSize->GetLabel()), "EEPROM文件：");
    EXPECT_EQ(U8(frame->WxStaEEPROMPath->GetLabel()), "");
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 0/4096");
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 0/0");
    EXPECT_EQ(frame->LockValue, 0xFF);
    EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()), "锁定位：FF");
    EXPECT_EQ(frame->FuseValue, 0u);
    EXPECT_EQ(frame->FuseDefault, 0u);
    EXPECT_EQ(frame->FuseEnableMask, 0u);
    EXPECT_EQ(U8(frame->LowFuseBitNames), "NA|NA|NA|NA|NA|NA|NA|NA");
    EXPECT_EQ(oldFlashGrid.get(), nullptr);  // destroyed and replaced
    EXPECT_EQ(oldEEPROMGrid.get(), nullptr);
    ASSERT_NE(frame->WxGridFlash, nullptr);
    EXPECT_EQ(frame->WxGridFlash->GetNumberRows(), 256);
    EXPECT_EQ(U8(frame->WxGridFlash->GetCellValue(0, 5)), "FF");
    EXPECT_EQ(frame->WxGridEEPROM->GetNumberRows(), 0);
    EXPECT_EQ(frame->WxPageFlash->GetChildren().GetCount(), 1u);
    for (wxCheckBox* box : {frame->WxChkFuseL7, frame->WxChkFuseH3, frame->WxChkFuseExt0}) {
        EXPECT_EQ(U8(box->GetLabel()), "0 NA");
        EXPECT_FALSE(box->GetValue());
        EXPECT_FALSE(box->IsEnabled());
    }
    for (wxRadioButton* r : {frame->WxRadClockCali1, frame->WxRadClockCali2, frame->WxRadClockCali3,
                             frame->WxRadClockCali4}) {
        EXPECT_EQ(U8(r->GetLabel()), "NA");
        EXPECT_FALSE(r->IsEnabled());
    }
    for (wxTextCtrl* e : {frame->WxEdit_1M_Cali, frame->WxEdit_8M_Cali})
        EXPECT_FALSE(e->IsEnabled());

    // and back to the MEGA chip: its record, names and defaults return
    Choose(frame->WxChoice1, 0);
    EXPECT_EQ(frame->ChipClass, 2);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(U8(frame->WxChkFuseL7->GetLabel()), "1 L7");
    EXPECT_TRUE(frame->WxChkFuseL7->IsEnabled());
    EXPECT_TRUE(frame->WxRadClockCali2->IsEnabled());
    EXPECT_EQ(frame->WxGridEEPROM->GetNumberRows(), 32);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DeviceChange, TheSameDeviceAgainChangesNothing) {
    EditState();
    wxWeakRef<wxGrid> grid(frame->WxGridFlash);
    frame->WxEdit_1M_Cali->SetValue(wxS("A4"));
    Choose(frame->WxChoice1, 0);
    EXPECT_EQ(frame->FlashBuf[5], 0x42);
    EXPECT_EQ(frame->EEPROMBuf[1], 0x17);
    EXPECT_EQ(frame->FlashDataLen, 7);
    EXPECT_EQ(U8(frame->FlashFilePath), "/tmp/a.hex");
    EXPECT_EQ(U8(frame->EEPROMFilePath), "/tmp/a.eep");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "/tmp/a.hex");
    EXPECT_EQ(frame->FuseValue, 0x123456u);
    EXPECT_EQ(frame->LockValue, 0x3C);
    EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()), "锁定位：3C");
    EXPECT_EQ(U8(frame->WxEdit_1M_Cali->GetValue()), "A4");
    ASSERT_NE(grid.get(), nullptr);  // never destroyed
    EXPECT_EQ(frame->WxGridFlash, grid.get());
}

TEST_F(DeviceChange, NoChangeWhileARunIsInProgress) {
    EditState();
    frame->ProgStatus = 5;
    Choose(frame->WxChoice1, 1);
    EXPECT_EQ(U8(frame->DeviceName), "DEMO8");
    EXPECT_EQ(U8(frame->WxChoice1->GetStringSelection()), "DEMO8");
    EXPECT_EQ(frame->FlashBuf[5], 0x42);
    EXPECT_EQ(U8(frame->FlashFilePath), "/tmp/a.hex");
    EXPECT_EQ(U8(frame->WxStatusBar1->GetStatusText(0)), "正在操作芯片，完成后才能更换器件");
    frame->ProgStatus = 0;
    Choose(frame->WxChoice1, 1);
    EXPECT_EQ(U8(frame->DeviceName), "DEMO51");
}

TEST_F(DeviceChange, ReloadWithoutResetRestoresFusesOnly) {
    EditState();
    wxWeakRef<wxGrid> grid(frame->WxGridFlash);
    frame->WxChkFuseL7->SetValue(false);
    frame->WxEdit_2M_Cali->SetValue(wxS("A8"));
    frame->LoadDeviceInfo(wxS("DEMO8"), false);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_TRUE(frame->WxChkFuseL7->GetValue());
    EXPECT_EQ(U8(frame->WxEdit_2M_Cali->GetValue()), "FF");
    // lock byte, images, files and grids stay
    EXPECT_EQ(frame->LockValue, 0x3C);
    EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()), "锁定位：3C");
    EXPECT_EQ(frame->FlashBuf[5], 0x42);
    EXPECT_EQ(frame->FlashDataLen, 7);
    EXPECT_EQ(U8(frame->FlashFilePath), "/tmp/a.hex");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "/tmp/a.hex");
    ASSERT_NE(grid.get(), nullptr);  // never destroyed
    EXPECT_EQ(frame->WxGridFlash, grid.get());
}

TEST_F(DeviceChange, UnknownNameClearsTheClassAndKeepsTheRest) {
    EditState();
    frame->LoadDeviceInfo(wxS("NOSUCHCHIP"), true);
    EXPECT_EQ(frame->ChipClass, 0);
    EXPECT_EQ(U8(frame->DeviceID), "123456");
    EXPECT_EQ(frame->FlashSize, 8192);
    EXPECT_EQ(frame->FuseValue, 0x123456u);
    EXPECT_EQ(frame->LockValue, 0x3C);
    EXPECT_EQ(frame->FlashBuf[5], 0x42);
    EXPECT_TRUE(dialogs.shown.empty());
}

// A device file that went away, or no longer holds the chosen chip, keeps the
// device the window holds: the list, the record and the images stay its own.
TEST_F(DeviceChange, AChipTheFileCannotGiveKeepsTheDeviceLoaded) {
    struct Case {
        const char* name;
        const char* fileText;  // nullptr: the file is removed
        const char* message;   // after the path
    };
    const Case cases[] = {
        {"removed", nullptr, "\n仍使用DEMO8"},
        {"without the chip", "<devices><class><type name=\"MEGA\"></type></class></devices>",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditState();
        const std::string path = WorkDir() + "/device.xml";
        if (c.fileText == nullptr)
            std::remove(path.c_str());
        else
            std::ofstream(path, std::ios::binary) << c.fileText;
        dialogs.shown.clear();
        dialogs.Answer(wxID_OK);
        Choose(frame->WxChoice1, 1);  // DEMO51
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
        EXPECT_EQ(dialogs.shown[0].message,
                  c.message != nullptr ? "加载器件配置信息失败！路径" + path + c.message
                                       : "器件配置文件" + path + "中没有DEMO51，仍使用DEMO8");
        EXPECT_EQ(U8(frame->DeviceName), "DEMO8");
        EXPECT_EQ(U8(frame->WxChoice1->GetStringSelection()), "DEMO8");
        EXPECT_EQ(frame->ChipClass, 2);
        EXPECT_TRUE(frame->DeviceLoaded);
        EXPECT_EQ(frame->FlashBuf.size(), 8192u);
        EXPECT_EQ(frame->FlashBuf[5], 0x42);
        EXPECT_EQ(frame->FlashDataLen, 7);
        EXPECT_EQ(frame->LockValue, 0x3C);
    }
    // The file back: the change goes through.
    std::ofstream(WorkDir() + "/device.xml", std::ios::binary) << kExampleDevices;
    Choose(frame->WxChoice1, 1);
    EXPECT_EQ(U8(frame->DeviceName), "DEMO51");
    EXPECT_EQ(frame->ChipClass, 3);
}

// 默认 reloads the device's record; a file that went away gives one box and
// the window keeps the record, name and images it holds: chip operations go
// on, and a change the file cannot give renames nothing either.
TEST_F(DeviceChange, AReloadTheFileCannotGiveKeepsTheRecord) {
    EditState();
    std::remove((WorkDir() + "/device.xml").c_str());
    dialogs.Answer(wxID_OK);
    Click(frame->WxBtnDefautFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(frame->DeviceLoaded);
    EXPECT_EQ(frame->ChipClass, 2);
    EXPECT_EQ(frame->FlashSize, 8192);
    dialogs.Answer(wxID_OK);
    Choose(frame->WxChoice1, 1);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(U8(frame->DeviceName), "DEMO8");
    EXPECT_EQ(U8(frame->WxChoice1->GetStringSelection()), "DEMO8");
    EXPECT_EQ(frame->FlashBuf.size(), 8192u);
    EXPECT_EQ(frame->FlashBuf[5], 0x42);
    EXPECT_TRUE(frame->DeviceLoaded);
}

}  // namespace
