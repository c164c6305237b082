// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: owns every control, the selected device's record, the
// memory images, the fuse and lock bytes and the sequencer state.
#pragma once

#include <wx/wx.h>
#include <wx/file.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/statline.h>
#include <wx/textfile.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/settings_values.h"
#include "sequencer/sequencer_state.h"

namespace lorvane {
class TransferMonitor;
struct ProductionPage;
}  // namespace lorvane

class USBASPFrm : public wxFrame {
public:
    // Selects the target memory of image, transfer, verify and read-back work.
    enum FlashEEPROM { FLASH = 0, EEPROM = 1 };

    USBASPFrm(wxWindow* parent, wxWindowID id = 1, const wxString& title = wxS("USBASP"),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
    virtual ~USBASPFrm();

    // --- application shell --------------------------------------------------
    void OnClose(wxCloseEvent& event);
    void WxTBExitClick(wxCommandEvent& event);
    void WxChkSoundClick(wxCommandEvent& event);
    void CreateGUIControls();
    // The page "关于": rediscovers the programmer when nothing is using it.
    void RefreshAbout();
    void WxNotebookMainPageChanged(wxBookCtrlEvent& event);

    // --- ISP primitives -----------------------------------------------------
    bool chipInit();
    bool chipEntryProgram();
    bool chipErasure();
    bool chipSignature(unsigned char* signature);
    bool chipCrystal(unsigned char* calibration);
    bool chipRWLock(unsigned char form, unsigned char* value);
    bool chipRWFuse(unsigned char read, unsigned char which, unsigned char* value);

    // --- signature, erase, reset ---------------------------------------------
    unsigned char ReadID();
    bool EraseTarget();
    void WxBtnReadIDClick(wxCommandEvent& event);
    void WxBtnErasureClick(wxCommandEvent& event);
    void WxBtnResetMCUClick(wxCommandEvent& event);

    // --- fuses, lock bits, calibration -----------------------------------------
    bool ReadFuse();
    bool WriteFuseBit();
    bool WriteLockBit();
    void WxBtnReadFuseClick(wxCommandEvent& event);
    void WxBtnWriteFuseClick(wxCommandEvent& event);
    void WxBtnReadLockBitClick(wxCommandEvent& event);
    void WxBtnWriteLockBitClick(wxCommandEvent& event);
    void WxBtnReadClockClick(wxCommandEvent& event);
    void WxTBReadFuseClick(wxCommandEvent& event);
    void WxTBWriteFuseClick(wxCommandEvent& event);

    // --- images and file loading ------------------------------------------------
    int Hex2Bin(FlashEEPROM which);
    int OpenFile(FlashEEPROM which);
    // Loads the file at the full `path` as if it had been chosen in an open
    // dialog: an EEP file into the EEPROM image, any other into flash.
    void OpenFileAt(const wxString& path);
    // Loads the file at the full `path` into the image of `which`, as if it
    // had been chosen in that memory's open dialog.
    void OpenFileInto(FlashEEPROM which, const wxString& path);
    void WxTBOpenFLASHClick(wxCommandEvent& event);
    void WxTBOpenEEPROMClick(wxCommandEvent& event);
    // Right click on a memory view: the save menu; its items save the view.
    void GridRightClick(wxGridEvent& event);
    void SaveGridMenuClick(wxCommandEvent& event);
    // The cursor of a memory view moves: its new row is what a screen
    // reader speaks for the view.
    void GridCellSelected(wxGridEvent& event);

    // --- transfers, verify, read-back ---------------------------------------------
    int ChipWrite(unsigned char which);
    void SetProgress(unsigned char percent);
    int ChipVerify(unsigned char which);
    int ReadTarget(unsigned char which);
    int ChipCheckBlank(unsigned char which);

    // --- sequencer ----------------------------------------------------------------
    void WxTimer_sysTimer(wxTimerEvent& event);
    void WxBtnProgrameClick(wxCommandEvent& event);
    void WxTBProgramingClick(wxCommandEvent& event);
    void WxTBReadFLASHClick(wxCommandEvent& event);
    void WxTBReadEEPROMClick(wxCommandEvent& event);

    // --- device database ------------------------------------------------------------
    void LoadDevice();
    void LoadDeviceInfo(wxString name, bool reset);
    void WxChoice1Selected(wxCommandEvent& event);
    // The device search field beside the list: a unique match is selected as
    // the user types, Enter selects the best match.
    void WxEditFindDeviceUpdated(wxCommandEvent& event);
    void WxEditFindDeviceEnter(wxCommandEvent& event);

    // --- settings kept between runs -------------------------------------------------
    // Writes the device, step ticks, sound box, window position and the
    // remembered files to SettingsFile.
    void SaveSettings();
    // The selected device's remembered files in the path labels, marked as
    // not loaded (or as gone), where no file of this run is loaded.
    void ShowRememberedFiles();
    // `path` was loaded into a memory while DeviceName was selected.
    void RememberLoadedFile(FlashEEPROM which, const wxString& path);

    // --- fuse editor: bits ------------------------------------------------------------
    void RefreshFuse();
    wxString BYTE2Bin(unsigned char value, unsigned char widthMask);
    unsigned char GetFusePos(unsigned char mask);
    void WxChkFuseL7Click(wxCommandEvent& event);
    void WxChkFuseL6Click(wxCommandEvent& event);
    void WxChkFuseL5Click(wxCommandEvent& event);
    void WxChkFuseL4Click(wxCommandEvent& event);
    void WxChkFuseL3Click(wxCommandEvent& event);
    void WxChkFuseL2Click(wxCommandEvent& event);
    void WxChkFuseL1Click(wxCommandEvent& event);
    void WxChkFuseL0Click(wxCommandEvent& event);
    void WxChkFuseH7Click(wxCommandEvent& event);
    void WxChkFuseH6Click(wxCommandEvent& event);
    void WxChkFuseH5Click(wxCommandEvent& event);
    void WxChkFuseH4Click(wxCommandEvent& event);
    void WxChkFuseH3Click(wxCommandEvent& event);
    void WxChkFuseH2Click(wxCommandEvent& event);
    void WxChkFuseH1Click(wxCommandEvent& event);
    void WxChkFuseH0Click(wxCommandEvent& event);
    void WxChkFuseExt0Click(wxCommandEvent& event);
    void WxChkFuseExt1Click(wxCommandEvent& event);
    void WxChkFuseExt2Click(wxCommandEvent& event);
    void WxChkFuseExt3Click(wxCommandEvent& event);
    void WxChkFuseExt4Click(wxCommandEvent& event);
    void WxChkFuseExt5Click(wxCommandEvent& event);
    void WxChkFuseExt6Click(wxCommandEvent& event);
    void WxChkFuseExt7Click(wxCommandEvent& event);
    void WxChkLB1Click(wxCommandEvent& event);
    void WxChkLB2Click(wxCommandEvent& event);
    void WxChkBLB01Click(wxCommandEvent& event);
    void WxChkBLB02Click(wxCommandEvent& event);
    void WxChkBLB11Click(wxCommandEvent& event);
    void WxChkBLB12Click(wxCommandEvent& event);
    void WxChkNA6Click(wxCommandEvent& event);
    void WxChkNA7Click(wxCommandEvent& event);
    void WxBtnDefautFuseClick(wxCommandEvent& event);

    // --- fuse editor: guided tree ------------------------------------------------------
    void RefreshFuseGuide();
    wxString SelectFuseValue(wxString fieldName, wxString optionText, wxString* mask,
                             wxString* fuse);
    uint32_t strHexToInt(wxString text);
    void WxTreeCtrl1SelChanged(wxTreeEvent& event);

    // --- state, in declaration order ----------------------------------------------------
    wxTextFile HexFile;
    wxFile BinFile;
    wxString FileName;
    wxString FileExt;
    wxString FileDir;
    wxString FlashFilePath;
    wxString EEPROMFilePath;
    // The file last chosen or loaded for each memory: its dialogs open beside it.
    wxString FlashLastFile;
    wxString EEPROMLastFile;
    wxString ClockCali;
    int32_t FlashFileTime = 0;
    int32_t EEPROMFileTime = 0;
    bool FlashReloadAsking = false;
    bool EEPROMReloadAsking = false;
    double FlashSize = 0;
    double FlashPageSize = 0;
    double EEPROMSize = 0;
    double EEPROMPageSize = 0;
    // The top flash bytes that hold a USB AVR's factory bootloader; 0: none.
    double DfuBootSize = 0;
    double FlashWriteMs = 0;  // device.xml's write times, 0 = not given
    double EEPROMWriteMs = 0;
    int FlashDataLen = 0;
    int EEPROMDataLen = 0;
    wxString LowFuseBitNames;
    wxString HighFuseBitNames;
    wxString ExtFuseBitNames;
    wxString FuseDefaultText;
    wxString FuseEnableMaskText;
    wxString GuideDefaultValue;
    uint32_t FuseValue = 0;
    uint32_t FuseEnableMask = 0;
    uint32_t FuseDefault = 0;
    wxString DeviceName;
    // The device.xml the device list was read from; every later read of the
    // device database takes this file.
    wxString DeviceFile;
    wxString DeviceID;
    wxString ChipID;
    bool IDMatched = false;
    uint8_t LockValue = 0xFF;
    // The lock bits the selected device has, from its lock fields in
    // device.xml; 0 when the record names none (the class's bits count then).
    uint8_t LockBitMask = 0;
    // The fuse bytes and the lock byte in the editor were set for the
    // selected device in this window: edited by bit or in the tree, read
    // from the chip or loaded. Until then they are only the device's
    // defaults, which a programming run must not write over the chip's own.
    bool FuseValuesSet = false;
    bool LockValueSet = false;
    // A device record is loaded: without one (no device.xml, or none of its
    // chips) no chip operation may start.
    bool DeviceLoaded = false;
    uint8_t ChipClass = 0;
    uint8_t ClockOption = 0;
    wxTreeItemId FuseTreeRoot;
    bool SoundEnabled = false;
    uint8_t ProgStatus = 0;
    std::vector<unsigned char> FlashBuf;
    std::vector<unsigned char> EEPROMBuf;
    std::vector<unsigned char> CheckBuf;
    std::vector<unsigned char> FlashReadBuf;
    std::vector<unsigned char> EEPROMReadBuf;
    wxTimer* WxTimer_sys = nullptr;
    // The settings file of this run, and what it remembers.
    wxString SettingsFile;
    lorvane::Settings Remembered;
    lorvane::RememberedFileChanges RememberedChanges;

    // The 99 windows of the layout, last created first.
    wxTextCtrl* WxEdit5 = nullptr;
    wxPanel* WxPageAbout = nullptr;
    wxGrid* WxGridEEPROM = nullptr;
    wxPanel* WxPageEEPROM = nullptr;
    wxGrid* WxGridFlash = nullptr;
    wxPanel* WxPageFlash = nullptr;
    wxStaticText* WxStaticText7 = nullptr;
    wxStaticText* WxStaProgStatus = nullptr;
    wxButton* WxBtnResetMCU = nullptr;
    wxStaticText* WxStaEEPROMPath = nullptr;
    wxStaticText* WxStaEEPROMSize = nullptr;
    wxStaticText* WxStaFlashPath = nullptr;
    wxStaticText* WxStaFlashSize = nullptr;
    wxGauge* WxGauProcess = nullptr;
    wxStaticBox* WxBoxProgress = nullptr;
    wxStaticBox* WxBoxFileInfo = nullptr;
    wxStaticLine* WxLineLockButtons = nullptr;
    wxButton* WxBtnWriteLockBit = nullptr;
    wxStaticText* WxStaLockBit = nullptr;
    wxButton* WxBtnReadLockBit = nullptr;
    wxStaticLine* WxLineLockBits = nullptr;
    wxCheckBox* WxChkLB1 = nullptr;
    wxCheckBox* WxChkLB2 = nullptr;
    wxCheckBox* WxChkBLB01 = nullptr;
    wxCheckBox* WxChkBLB02 = nullptr;
    wxCheckBox* WxChkBLB11 = nullptr;
    wxCheckBox* WxChkNA6 = nullptr;
    wxCheckBox* WxChkNA7 = nullptr;
    wxCheckBox* WxChkBLB12 = nullptr;
    wxCheckBox* WxChkFuseL7 = nullptr;
    wxCheckBox* WxChkFuseL6 = nullptr;
    wxCheckBox* WxChkFuseL5 = nullptr;
    wxCheckBox* WxChkFuseL4 = nullptr;
    wxCheckBox* WxChkFuseL3 = nullptr;
    wxCheckBox* WxChkFuseL2 = nullptr;
    wxCheckBox* WxChkFuseL1 = nullptr;
    wxCheckBox* WxChkFuseL0 = nullptr;
    wxCheckBox* WxChkFuseH7 = nullptr;
    wxCheckBox* WxChkFuseH6 = nullptr;
    wxCheckBox* WxChkFuseH5 = nullptr;
    wxCheckBox* WxChkFuseH4 = nullptr;
    wxCheckBox* WxChkFuseH3 = nullptr;
    wxCheckBox* WxChkFuseH2 = nullptr;
    wxCheckBox* WxChkFuseH1 = nullptr;
    wxCheckBox* WxChkFuseH0 = nullptr;
    wxCheckBox* WxChkFuseExt0 = nullptr;
    wxCheckBox* WxChkFuseExt1 = nullptr;
    wxCheckBox* WxChkFuseExt2 = nullptr;
    wxCheckBox* WxChkFuseExt3 = nullptr;
    wxCheckBox* WxChkFuseExt4 = nullptr;
    wxCheckBox* WxChkFuseExt5 = nullptr;
    wxCheckBox* WxChkFuseExt6 = nullptr;
    wxCheckBox* WxChkFuseExt7 = nullptr;
    wxPanel* WxPageFuseBits = nullptr;
    wxTreeCtrl* WxTreeCtrl1 = nullptr;
    wxPanel* WxPageFuseGuide = nullptr;
    wxNotebook* WxNotebookFuse = nullptr;
    wxCheckBox* WxChkSound = nullptr;
    wxCheckBox* WxChkReloadEEPROM = nullptr;
    wxCheckBox* WxChkReloadFlash = nullptr;
    wxButton* WxBtnDefautFuse = nullptr;
    wxButton* WxBtnPrograme = nullptr;
    wxButton* WxBtnErasure = nullptr;
    wxCheckBox* WxChkFuseBurn = nullptr;
    wxCheckBox* WxChkVerifyEEPROM = nullptr;
    wxCheckBox* WxChkVerifyFlash = nullptr;
    wxCheckBox* WxChkChipEEPROMBurn = nullptr;
    wxCheckBox* WxChkChipFlashBurn = nullptr;
    wxCheckBox* WxChkChipLock = nullptr;
    wxCheckBox* WxChkReadID = nullptr;
    wxCheckBox* WxChkChipBlank = nullptr;
    wxCheckBox* WxChkChipErasure = nullptr;
    wxButton* WxBtnReadClock = nullptr;
    wxStaticBox* WxBoxProgOptions = nullptr;
    wxChoice* WxChoice1 = nullptr;
    wxTextCtrl* WxEditFindDevice = nullptr;
    wxButton* WxBtnWriteFuse = nullptr;
    wxButton* WxBtnReadFuse = nullptr;
    wxStaticText* WxStaticText6 = nullptr;
    wxStaticText* WxStaticText5 = nullptr;
    wxStaticText* WxStaticText4 = nullptr;
    wxTextCtrl* WxEdit_8M_Cali = nullptr;
    wxTextCtrl* WxEdit_4M_Cali = nullptr;
    wxTextCtrl* WxEdit_2M_Cali = nullptr;
    wxTextCtrl* WxEdit_1M_Cali = nullptr;
    wxRadioButton* WxRadClockCali4 = nullptr;
    wxRadioButton* WxRadClockCali3 = nullptr;
    wxRadioButton* WxRadClockCali2 = nullptr;
    wxRadioButton* WxRadClockCali1 = nullptr;
    wxStaticBox* WxBoxFuse = nullptr;
    wxStaticBox* WxBoxClockCali = nullptr;
    wxStaticText* WxStaEEPROMUsed = nullptr;
    wxStaticText* WxStaFlashUsed = nullptr;
    wxStaticText* WxStaticText1 = nullptr;
    wxButton* WxBtnReadID = nullptr;
    wxStaticBox* WxBoxDevice = nullptr;
    wxPanel* WxPageProgram = nullptr;
    wxNotebook* WxNotebookMain = nullptr;
    wxToolBar* WxToolBar1 = nullptr;
    wxStatusBar* WxStatusBar1 = nullptr;

    wxCheckBox* BitCheckBoxes[8] = {};

    // The transfer worker's bookkeeping, shared with the worker thread: the
    // frame waits for the worker before it goes.
    std::shared_ptr<lorvane::TransferMonitor> Transfer;
    // Between the ticks of a programming run.
    lorvane::SequencerRuntime Sequencer;
    // The page "量产": its controls, the job and the board-after-board loop.
    std::unique_ptr<lorvane::ProductionPage> Production;

private:
    DECLARE_EVENT_TABLE()
};
