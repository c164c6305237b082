// SPDX-License-Identifier: GPL-3.0-or-later
// Construction, destruction, closing and the static event table of the main
// frame.
#include "frame/USBASPFrm.h"

#include "devices/device_file.h"
#include "frame/about_page.h"
#include "frame/control_ids.h"
#include "frame/file_name_text.h"
#include "frame/frame_settings.h"
#include "frame/settings_store.h"
#include "frame/utf8_text.h"
#include "platform/settings_file.h"
#include "memory/frame_file_drop.h"
#include "memory/frame_quit.h"
#include "memory/transfer_monitor.h"
#include "production/frame_production_view.h"
#include "production/production_page.h"
#include "usbasp/usbasp.h"

// The only place where handlers are bound; nothing is connected at run time.
BEGIN_EVENT_TABLE(USBASPFrm, wxFrame)
EVT_CLOSE(USBASPFrm::OnClose)
EVT_TIMER(ID_WXTIMER_SYS, USBASPFrm::WxTimer_sysTimer)
EVT_BUTTON(ID_WXBTNRESETMCU, USBASPFrm::WxBtnResetMCUClick)
EVT_BUTTON(ID_WXBTNWRITELOCKBIT, USBASPFrm::WxBtnWriteLockBitClick)
EVT_BUTTON(ID_WXBTNREADLOCKBIT, USBASPFrm::WxBtnReadLockBitClick)
EVT_CHECKBOX(ID_WXCHKLB1, USBASPFrm::WxChkLB1Click)
EVT_CHECKBOX(ID_WXCHKLB2, USBASPFrm::WxChkLB2Click)
EVT_CHECKBOX(ID_WXCHKBLB01, USBASPFrm::WxChkBLB01Click)
EVT_CHECKBOX(ID_WXCHKBLB02, USBASPFrm::WxChkBLB02Click)
EVT_CHECKBOX(ID_WXCHKBLB11, USBASPFrm::WxChkBLB11Click)
EVT_CHECKBOX(ID_WXCHKNA6, USBASPFrm::WxChkNA6Click)
EVT_CHECKBOX(ID_WXCHKNA7, USBASPFrm::WxChkNA7Click)
EVT_CHECKBOX(ID_WXCHKBLB12, USBASPFrm::WxChkBLB12Click)
EVT_CHECKBOX(ID_WXCHKFUSEL7, USBASPFrm::WxChkFuseL7Click)
EVT_CHECKBOX(ID_WXCHKFUSEL6, USBASPFrm::WxChkFuseL6Click)
EVT_CHECKBOX(ID_WXCHKFUSEL5, USBASPFrm::WxChkFuseL5Click)
EVT_CHECKBOX(ID_WXCHKFUSEL4, USBASPFrm::WxChkFuseL4Click)
EVT_CHECKBOX(ID_WXCHKFUSEL3, USBASPFrm::WxChkFuseL3Click)
EVT_CHECKBOX(ID_WXCHKFUSEL2, USBASPFrm::WxChkFuseL2Click)
EVT_CHECKBOX(ID_WXCHKFUSEL1, USBASPFrm::WxChkFuseL1Click)
EVT_CHECKBOX(ID_WXCHKFUSEL0, USBASPFrm::WxChkFuseL0Click)
EVT_CHECKBOX(ID_WXCHKFUSEH7, USBASPFrm::WxChkFuseH7Click)
EVT_CHECKBOX(ID_WXCHKFUSEH6, USBASPFrm::WxChkFuseH6Click)
EVT_CHECKBOX(ID_WXCHKFUSEH5, USBASPFrm::WxChkFuseH5Click)
EVT_CHECKBOX(ID_WXCHKFUSEH4, USBASPFrm::WxChkFuseH4Click)
EVT_CHECKBOX(ID_WXCHKFUSEH3, USBASPFrm::WxChkFuseH3Click)
EVT_CHECKBOX(ID_WXCHKFUSEH2, USBASPFrm::WxChkFuseH2Click)
EVT_CHECKBOX(ID_WXCHKFUSEH1, USBASPFrm::WxChkFuseH1Click)
EVT_CHECKBOX(ID_WXCHKFUSEH0, USBASPFrm::WxChkFuseH0Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT0, USBASPFrm::WxChkFuseExt0Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT1, USBASPFrm::WxChkFuseExt1Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT2, USBASPFrm::WxChkFuseExt2Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT3, USBASPFrm::WxChkFuseExt3Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT4, USBASPFrm::WxChkFuseExt4Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT5, USBASPFrm::WxChkFuseExt5Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT6, USBASPFrm::WxChkFuseExt6Click)
EVT_CHECKBOX(ID_WXCHKFUSEEXT7, USBASPFrm::WxChkFuseExt7Click)
EVT_TREE_SEL_CHANGED(ID_WXTREECTRL1, USBASPFrm::WxTreeCtrl1SelChanged)
EVT_CHECKBOX(ID_WXCHKSOUND, USBASPFrm::WxChkSoundClick)
EVT_BUTTON(ID_WXBTNDEFAUTFUSE, USBASPFrm::WxBtnDefautFuseClick)
EVT_BUTTON(ID_WXBTNPROGRAME, USBASPFrm::WxBtnProgrameClick)
EVT_BUTTON(ID_WXBTNERASURE, USBASPFrm::WxBtnErasureClick)
EVT_BUTTON(ID_WXBTNREADCLOCK, USBASPFrm::WxBtnReadClockClick)
EVT_CHOICE(ID_WXCHOICE1, USBASPFrm::WxChoice1Selected)
EVT_BUTTON(ID_WXBTNWRITEFUSE, USBASPFrm::WxBtnWriteFuseClick)
EVT_BUTTON(ID_WXBTNREADFUSE, USBASPFrm::WxBtnReadFuseClick)
EVT_BUTTON(ID_WXBTNREADID, USBASPFrm::WxBtnReadIDClick)
EVT_MENU(ID_WXTBEXIT, USBASPFrm::WxTBExitClick)
EVT_MENU(ID_WXTBPROGRAMING, USBASPFrm::WxTBProgramingClick)
EVT_MENU(ID_WXTBREADEEPROM, USBASPFrm::WxTBReadEEPROMClick)
EVT_MENU(ID_WXTBREADFLASH, USBASPFrm::WxTBReadFLASHClick)
EVT_MENU(ID_WXTBWRITEFUSE, USBASPFrm::WxTBWriteFuseClick)
EVT_MENU(ID_WXTBREADFUSE, USBASPFrm::WxTBReadFuseClick)
EVT_MENU(ID_WXTBOPENEEPROM, USBASPFrm::WxTBOpenEEPROMClick)
EVT_MENU(ID_WXTBOPENFLASH, USBASPFrm::WxTBOpenFLASHClick)
// Saving a memory view, after the window's own bindings.
EVT_GRID_CMD_CELL_RIGHT_CLICK(ID_WXGRIDFLASH, USBASPFrm::GridRightClick)
EVT_GRID_CMD_LABEL_RIGHT_CLICK(ID_WXGRIDFLASH, USBASPFrm::GridRightClick)
EVT_GRID_CMD_CELL_RIGHT_CLICK(ID_WXGRIDEEPROM, USBASPFrm::GridRightClick)
EVT_GRID_CMD_LABEL_RIGHT_CLICK(ID_WXGRIDEEPROM, USBASPFrm::GridRightClick)
EVT_MENU_RANGE(ID_MENU_SAVE_FLASH_HEX, ID_MENU_SAVE_EEPROM_SREC, USBASPFrm::SaveGridMenuClick)
// The row under a memory view's cursor, for a screen reader.
EVT_GRID_CMD_SELECT_CELL(ID_WXGRIDFLASH, USBASPFrm::GridCellSelected)
EVT_GRID_CMD_SELECT_CELL(ID_WXGRIDEEPROM, USBASPFrm::GridCellSelected)
// The device search field beside the list.
EVT_TEXT(ID_WXEDITFINDDEVICE, USBASPFrm::WxEditFindDeviceUpdated)
EVT_TEXT_ENTER(ID_WXEDITFINDDEVICE, USBASPFrm::WxEditFindDeviceEnter)
// The page "关于" is written anew whenever it is shown.
EVT_NOTEBOOK_PAGE_CHANGED(ID_WXNOTEBOOKMAIN, USBASPFrm::WxNotebookMainPageChanged)
END_EVENT_TABLE()

USBASPFrm::USBASPFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, wxS("frame")) {
    // Every state member already holds its initial value here (member
    // initialisers), before the timer starts ticking in the layout step.
    Transfer = std::make_shared<lorvane::TransferMonitor>();
    CreateGUIControls();

    {
        // The list, the first record and its fuse fields from one parse.
        const lorvane::DeviceFileReuse oneParse;
        LoadDevice();
        // With nothing remembered (or a device the list no longer has) the
        // first device, as on a first start.
        SettingsFile = FileNameFromBytes(lorvane::settingsFilePathOfProcess());
        Remembered = lorvane::LoadSettings(FileNameBytes(SettingsFile));
        std::vector<std::string> names;
        for (const wxString& name : WxChoice1->GetStrings()) names.push_back(ToUtf8(name));
        const int remembered = lorvane::rememberedDeviceIndex(names, Remembered.device);
        if (WxChoice1->GetCount() > 0) WxChoice1->SetSelection(remembered >= 0 ? remembered : 0);
        DeviceName = WxChoice1->GetStringSelection();
        LoadDeviceInfo(DeviceName, true);
    }

    WxStaFlashUsed->SetLabel(wxString::Format(wxS("FLASH: 0/%0.0f"), FlashSize));
    WxStaEEPROMUsed->SetLabel(wxString::Format(wxS("EEPROM: 0/%0.0f"), EEPROMSize));
    LockValue = 0xFF;

    // No programmer at start is not an error: every operation opens it again.
    usbasp_open();
    // The link was just opened: the page shows what it found without another discovery.
    WxEdit5->SetEditable(false);
    WxEdit5->ChangeValue(lorvane::AboutText(*this));

    WxStaProgStatus->SetLabel(wxEmptyString);
    ProgStatus = 0;
    FlashReloadAsking = false;
    EEPROMReloadAsking = false;
    RestoreTicksAndPosition(*this);
    SoundEnabled = WxChkSound->GetValue();
    ShowRememberedFiles();
    lorvane::FillRecentJobs(*this);
    lorvane::ListProgrammers(*this);
    lorvane::AcceptFileDrops(*this);
}

USBASPFrm::~USBASPFrm() {
    // A transfer worker reads the images and queues progress to this window:
    // it stops between two blocks, and the window waits until it is gone.
    if (Transfer) Transfer->stopAndWait();
    WxTimer_sys->Stop();
    delete WxTimer_sys;
    WxTimer_sys = nullptr;
    for (auto* buf : {&FlashBuf, &EEPROMBuf, &CheckBuf, &FlashReadBuf, &EEPROMReadBuf}) {
        buf->clear();
        buf->shrink_to_fit();
    }
    if (BinFile.IsOpened()) BinFile.Close();
    if (HexFile.IsOpened()) HexFile.Close();
}

void USBASPFrm::OnClose(wxCloseEvent& event) {
    if (!lorvane::StopChipWorkForClose(*this, event.CanVeto())) {
        event.Veto();
        return;
    }
    SaveSettings();
    Destroy();
}

void USBASPFrm::WxTBExitClick(wxCommandEvent& /*event*/) {
    if (!lorvane::StopChipWorkForClose(*this, true)) return;
    SaveSettings();
    Destroy();
}

void USBASPFrm::WxChkSoundClick(wxCommandEvent& /*event*/) {
    SoundEnabled = WxChkSound->GetValue();
}
