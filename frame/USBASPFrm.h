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
#include <vector>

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
    void WxTBOpenFLASHClick(wxCommandEvent& event);
    void WxTBOpenEEPROMClick(wxCommandEvent& event);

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
    wxString ClockCali;
    int32_t FlashFileTime;
    int32_t EEPROMFileTime;
    bool FlashReloadAsking;
    bool EEPROMReloadAsking;
    double FlashSize;
    double FlashPageSize;
    double EEPROMSize;
    double EEPROMPageSize;
    int FlashDataLen;
    int EEPROMDataLen;
    wxString LowFuseBitNames;
    wxString HighFuseBitNames;
    wxString ExtFuseBitNames;
    wxString FuseDefaultText;
    wxString FuseEnableMaskText;
    wxString GuideDefaultValue;
    uint32_t FuseValue;
    uint32_t FuseEnableMask;
    uint32_t FuseDefault;
    wxString DeviceName;
    wxString DeviceID;
    wxString ChipID;
    bool IDMatched;
    uint8_t LockValue;
    uint8_t ChipClass;
    uint8_t ClockOption;
    wxTreeItemId FuseTreeRoot;
    bool SoundEnabled;
    uint8_t ProgStatus;
    std::vector<unsigned char> FlashBuf;
    std::vector<unsigned char> EEPROMBuf;
    std::vector<unsigned char> CheckBuf;
    std::vector<unsigned char> FlashReadBuf;
    std::vector<unsigned char> EEPROMReadBuf;
    wxTimer* WxTimer_sys;

    // The 99 windows of the layout, last created first.
    wxTextCtrl* WxEdit5;
    wxPanel* WxPageAbout;
    wxGrid* WxGridEEPROM;
    wxPanel* WxPageEEPROM;
    wxGrid* WxGridFlash;
    wxPanel* WxPageFlash;
    wxStaticText* WxStaticText7;
    wxStaticText* WxStaProgStatus;
    wxButton* WxBtnResetMCU;
    wxStaticText* WxStaEEPROMPath;
    wxStaticText* WxStaEEPROMSize;
    wxStaticText* WxStaFlashPath;
    wxStaticText* WxStaFlashSize;
    wxGauge* WxGauProcess;
    wxStaticBox* WxBoxProgress;
    wxStaticBox* WxBoxFileInfo;
    wxStaticLine* WxLineLockButtons;
    wxButton* WxBtnWriteLockBit;
    wxStaticText* WxStaLockBit;
    wxButton* WxBtnReadLockBit;
    wxStaticLine* WxLineLockBits;
    wxCheckBox* WxChkLB1;
    wxCheckBox* WxChkLB2;
    wxCheckBox* WxChkBLB01;
    wxCheckBox* WxChkBLB02;
    wxCheckBox* WxChkBLB11;
    wxCheckBox* WxChkNA6;
    wxCheckBox* WxChkNA7;
    wxCheckBox* WxChkBLB12;
    wxCheckBox* WxChkFuseL7;
    wxCheckBox* WxChkFuseL6;
    wxCheckBox* WxChkFuseL5;
    wxCheckBox* WxChkFuseL4;
    wxCheckBox* WxChkFuseL3;
    wxCheckBox* WxChkFuseL2;
    wxCheckBox* WxChkFuseL1;
    wxCheckBox* WxChkFuseL0;
    wxCheckBox* WxChkFuseH7;
    wxCheckBox* WxChkFuseH6;
    wxCheckBox* WxChkFuseH5;
    wxCheckBox* WxChkFuseH4;
    wxCheckBox* WxChkFuseH3;
    wxCheckBox* WxChkFuseH2;
    wxCheckBox* WxChkFuseH1;
    wxCheckBox* WxChkFuseH0;
    wxCheckBox* WxChkFuseExt0;
    wxCheckBox* WxChkFuseExt1;
    wxCheckBox* WxChkFuseExt2;
    wxCheckBox* WxChkFuseExt3;
    wxCheckBox* WxChkFuseExt4;
    wxCheckBox* WxChkFuseExt5;
    wxCheckBox* WxChkFuseExt6;
    wxCheckBox* WxChkFuseExt7;
    wxPanel* WxPageFuseBits;
    wxTreeCtrl* WxTreeCtrl1;
    wxPanel* WxPageFuseGuide;
    wxNotebook* WxNotebookFuse;
    wxCheckBox* WxChkSound;
    wxCheckBox* WxChkReloadEEPROM;
    wxCheckBox* WxChkReloadFlash;
    wxButton* WxBtnDefautFuse;
    wxButton* WxBtnPrograme;
    wxButton* WxBtnErasure;
    wxCheckBox* WxChkFuseBurn;
    wxCheckBox* WxChkVerifyEEPROM;
    wxCheckBox* WxChkVerifyFlash;
    wxCheckBox* WxChkChipEEPROMBurn;
    wxCheckBox* WxChkChipFlashBurn;
    wxCheckBox* WxChkChipLock;
    wxCheckBox* WxChkReadID;
    wxCheckBox* WxChkChipBlank;
    wxCheckBox* WxChkChipErasure;
    wxButton* WxBtnReadClock;
    wxStaticBox* WxBoxProgOptions;
    wxChoice* WxChoice1;
    wxButton* WxBtnWriteFuse;
    wxButton* WxBtnReadFuse;
    wxStaticText* WxStaticText6;
    wxStaticText* WxStaticText5;
    wxStaticText* WxStaticText4;
    wxTextCtrl* WxEdit_8M_Cali;
    wxTextCtrl* WxEdit_4M_Cali;
    wxTextCtrl* WxEdit_2M_Cali;
    wxTextCtrl* WxEdit_1M_Cali;
    wxRadioButton* WxRadClockCali4;
    wxRadioButton* WxRadClockCali3;
    wxRadioButton* WxRadClockCali2;
    wxRadioButton* WxRadClockCali1;
    wxStaticBox* WxBoxFuse;
    wxStaticBox* WxBoxClockCali;
    wxStaticText* WxStaEEPROMUsed;
    wxStaticText* WxStaFlashUsed;
    wxStaticText* WxStaticText1;
    wxButton* WxBtnReadID;
    wxStaticBox* WxBoxDevice;
    wxPanel* WxPageProgram;
    wxNotebook* WxNotebookMain;
    wxToolBar* WxToolBar1;
    wxStatusBar* WxStatusBar1;

    wxCheckBox* BitCheckBoxes[8];

private:
    DECLARE_EVENT_TABLE()
};
