// SPDX-License-Identifier: GPL-3.0-or-later
// The window's absolute layout: every control with its id, position, size,
// style and initial state; the toolbar, status bar and system timer.
#include "frame/USBASPFrm.h"
#include "production/frame_production.h"

#include "frame/accessibility.h"
#include "frame/compact_notebook.h"
#include "frame/control_ids.h"
#include "frame/radio_group.h"
#include "frame/spoken_status_bar.h"
#include "frame/images/Self_USBASPFrm_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBExit_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBOpenEEPROM_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBOpenFLASH_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBPrograming_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBReadEEPROM_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBReadFLASH_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBReadFuse_XPM.xpm"
#include "frame/images/USBASPFrm_WxTBWriteFuse_XPM.xpm"

namespace {

const wxColour kLockBitColour(wxS("BLUE"));

// The old extended-selection tree style; wxWidgets 3.2 only defines it in 2.8
// compatibility builds and gives it no effect, so the tree keeps its single
// selection either way.
constexpr long kTreeExtendedStyle = 0x0040;

constexpr int kLayoutFontPoints = 8;
// Room for the size grip GTK draws in the last status field, and its gap.
constexpr int kStatusGripWidth = 24;

wxStaticText* MakeStaticText(wxWindow* parent, int id, const wxString& label, int x, int y, int w,
                             int h, long style, const wxString& name) {
    return new wxStaticText(parent, id, label, wxPoint(x, y), wxSize(w, h), style, name);
}

wxCheckBox* MakeCheckBox(wxWindow* parent, int id, const wxString& label, int x, int y, int w,
                         int h, const wxString& name) {
    return new wxCheckBox(parent, id, label, wxPoint(x, y), wxSize(w, h), 0, wxDefaultValidator,
                          name);
}

wxButton* MakeButton(wxWindow* parent, int id, const wxString& label, int x, int y, int w, int h,
                     const wxString& name) {
    return new wxButton(parent, id, label, wxPoint(x, y), wxSize(w, h), 0, wxDefaultValidator,
                        name);
}

wxTextCtrl* MakeCalibrationField(wxWindow* parent, int id, int x, int y, int w, int h,
                                 const wxString& name) {
    auto* field = new wxTextCtrl(parent, id, wxS("00"), wxPoint(x, y), wxSize(w, h), 0,
                                 wxDefaultValidator, name);
    field->SetMaxLength(2);
    return field;
}

// A lock-bit box starts ticked (unprogrammed) with its label in blue.
wxCheckBox* MakeLockBox(wxWindow* parent, int id, const wxString& label, int x, int y, int w, int h,
                        const wxString& name) {
    auto* box = MakeCheckBox(parent, id, label, x, y, w, h, name);
    box->SetValue(true);
    box->SetForegroundColour(kLockBitColour);
    return box;
}

wxPanel* MakePage(wxWindow* notebook, int id, int w, int h) {
    return new wxPanel(notebook, id, wxPoint(4, 28), wxSize(w, h), wxNO_BORDER | wxTAB_TRAVERSAL);
}

// The shape a grid has until a device is loaded.
struct GridShape {
    int rows, cols, colWidth, rowHeight, colLabelHeight;
};

wxGrid* MakeGrid(wxWindow* page, int id, const wxRect& rect, const GridShape& shape,
                 const wxString& spokenName) {
    auto* grid = new wxGrid(page, id, rect.GetPosition(), rect.GetSize(), wxWANTS_CHARS);
    SetAccessibleRole(grid->GetGridWindow(), AccessibleRole::Table, spokenName);
    grid->CreateGrid(shape.rows, shape.cols, wxGrid::wxGridSelectCells);
    grid->SetDefaultColSize(shape.colWidth);
    grid->SetDefaultRowSize(shape.rowHeight);
    grid->SetRowLabelSize(50);
    grid->SetColLabelSize(shape.colLabelHeight);
    return grid;
}

void AddTool(wxToolBar* bar, int id, const wxString& label, const char* const* xpm,
             const wxString& help) {
    bar->AddTool(id, label, wxBitmap(xpm), wxNullBitmap, wxITEM_NORMAL, help, help);
}

}  // namespace

void USBASPFrm::CreateGUIControls() {
    // The handlers are process-wide; a second frame finds them registered.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxInitAllImageHandlers();
    // The absolute layout was drawn for a compact font; the children inherit
    // this size, so the Chinese labels fit their fixed boxes.
    SetFont(wxFont(wxFontInfo(kLayoutFontPoints)));

    WxStatusBar1 = new SpokenStatusBar(this, ID_WXSTATUSBAR1, wxST_SIZEGRIP);
    // The message takes every pixel the caption "状态：" does not need: a lost
    // programmer's message names the step and the address and runs long. The
    // caption's field holds its text, the margins and the size grip.
    const int captionWidth = WxStatusBar1->GetTextExtent(wxS("状态：")).x +
                             4 * WxStatusBar1->GetBorderX() + kStatusGripWidth;
    const int statusWidths[2] = {-1, captionWidth};
    WxStatusBar1->SetFieldsCount(2, statusWidths);
    WxStatusBar1->SetStatusText(wxEmptyString, 0);
    WxStatusBar1->SetStatusText(wxS("状态："), 1);

    WxToolBar1 = new wxToolBar(this, ID_WXTOOLBAR1, wxPoint(0, 0), wxSize(707, 57), wxTB_TEXT);
    AddTool(WxToolBar1, ID_WXTBOPENFLASH, wxS("加载FLASH"), USBASPFrm_WxTBOpenFLASH_XPM,
            wxS("从文件加载FLASH内容"));
    AddTool(WxToolBar1, ID_WXTBOPENEEPROM, wxS("加载EEPROM"), USBASPFrm_WxTBOpenEEPROM_XPM,
            wxS("从文件加载EEPROM内容"));
    WxToolBar1->AddSeparator();
    AddTool(WxToolBar1, ID_WXTBREADFUSE, wxS("读熔丝位"), USBASPFrm_WxTBReadFuse_XPM,
            wxS("从目标芯片读取熔丝位"));
    AddTool(WxToolBar1, ID_WXTBWRITEFUSE, wxS("写熔丝位"), USBASPFrm_WxTBWriteFuse_XPM,
            wxS("将熔丝位设置写入目标芯片"));
    WxToolBar1->AddSeparator();
    AddTool(WxToolBar1, ID_WXTBREADFLASH, wxS("读FLASH"), USBASPFrm_WxTBReadFLASH_XPM,
            wxS("读目标芯片FLASH内容"));
    AddTool(WxToolBar1, ID_WXTBREADEEPROM, wxS("读EEPROM"), USBASPFrm_WxTBReadEEPROM_XPM,
            wxS("读目标芯片EEPROM内容"));
    WxToolBar1->AddSeparator();
    AddTool(WxToolBar1, ID_WXTBPROGRAMING, wxS("编程芯片"), USBASPFrm_WxTBPrograming_XPM,
            wxS("将程序写入目标芯片中"));
    WxToolBar1->AddSeparator();
    AddTool(WxToolBar1, ID_WXTBEXIT, wxS("退出"), USBASPFrm_WxTBExit_XPM, wxS("退出本程序"));

    WxNotebookMain = new wxNotebook(this, ID_WXNOTEBOOKMAIN, wxPoint(0, 57), wxSize(707, 529));
    WxPageProgram = MakePage(WxNotebookMain, ID_WXPAGEPROGRAM, 699, 497);
    WxNotebookMain->AddPage(WxPageProgram, wxS("编程项"), false);
    wxPanel* page = WxPageProgram;

    WxBoxDevice =
        new wxStaticBox(page, ID_WXBOXDEVICE, wxS("器件选择"), wxPoint(3, 7), wxSize(211, 146));
    WxBtnReadID =
        MakeButton(page, ID_WXBTNREADID, wxS("读取"), 141, 116, 64, 30, wxS("WxBtnReadID"));
    WxStaticText1 = MakeStaticText(page, ID_WXSTATICTEXT1, wxS("芯片特征值："), 14, 65, 171, 23,
                                   wxST_NO_AUTORESIZE, wxS("WxStaticText1"));
    WxStaFlashUsed = MakeStaticText(page, ID_WXSTAFLASHUSED, wxS("FLASH："), 15, 92, 143, 22,
                                    wxST_NO_AUTORESIZE, wxS("WxStaFlashUsed"));
    WxStaEEPROMUsed = MakeStaticText(page, ID_WXSTAEEPROMUSED, wxS("EEPROM："), 14, 118, 125, 23,
                                     wxST_NO_AUTORESIZE, wxS("WxStaEEPROMUsed"));
    WxBoxClockCali = new wxStaticBox(page, ID_WXBOXCLOCKCALI, wxS("时钟校正"), wxPoint(216, 7),
                                     wxSize(219, 147));
    WxBoxFuse =
        new wxStaticBox(page, ID_WXBOXFUSE, wxS("熔丝配置"), wxPoint(3, 155), wxSize(433, 340));
    // The four calibration choices form one group of which none starts selected.
    WxRadClockCali1 =
        new wxRadioButton(page, ID_WXRADCLOCKCALI1, wxS("1M"), wxPoint(229, 30), wxSize(83, 26),
                          wxRB_GROUP, wxDefaultValidator, wxS("WxRadClockCali1"));
    WxRadClockCali2 =
        new wxRadioButton(page, ID_WXRADCLOCKCALI2, wxS("2M"), wxPoint(229, 61), wxSize(83, 23), 0,
                          wxDefaultValidator, wxS("WxRadClockCali2"));
    WxRadClockCali3 =
        new wxRadioButton(page, ID_WXRADCLOCKCALI3, wxS("4M"), wxPoint(229, 90), wxSize(86, 19), 0,
                          wxDefaultValidator, wxS("WxRadClockCali3"));
    WxRadClockCali4 =
        new wxRadioButton(page, ID_WXRADCLOCKCALI4, wxS("8M"), wxPoint(229, 120), wxSize(85, 19), 0,
                          wxDefaultValidator, wxS("WxRadClockCali4"));
    ShowNoRadioSelected(WxRadClockCali1);
    WxEdit_1M_Cali =
        MakeCalibrationField(page, ID_WXEDIT_1M_CALI, 318, 33, 39, 23, wxS("WxEdit_1M_Cali"));
    WxEdit_2M_Cali =
        MakeCalibrationField(page, ID_WXEDIT_2M_CALI, 318, 60, 39, 24, wxS("WxEdit_2M_Cali"));
    WxEdit_4M_Cali =
        MakeCalibrationField(page, ID_WXEDIT_4M_CALI, 318, 89, 39, 25, wxS("WxEdit_4M_Cali"));
    WxEdit_8M_Cali =
        MakeCalibrationField(page, ID_WXEDIT_8M_CALI, 318, 119, 39, 24, wxS("WxEdit_8M_Cali"));
    WxStaticText4 = MakeStaticText(page, ID_WXSTATICTEXT4, wxS("低位值："), 9, 439, 74, 18,
                                   wxST_NO_AUTORESIZE, wxS("WxStaticText4"));
    WxStaticText5 = MakeStaticText(page, ID_WXSTATICTEXT5, wxS("高位值："), 83, 439, 69, 17,
                                   wxST_NO_AUTORESIZE, wxS("WxStaticText5"));
    WxStaticText6 = MakeStaticText(page, ID_WXSTATICTEXT6, wxS("扩展熔丝位："), 157, 438, 93, 17,
                                   wxST_NO_AUTORESIZE, wxS("WxStaticText6"));
    WxBtnReadFuse =
        MakeButton(page, ID_WXBTNREADFUSE, wxS("读取"), 12, 460, 63, 29, wxS("WxBtnReadFuse"));
    WxBtnWriteFuse =
        MakeButton(page, ID_WXBTNWRITEFUSE, wxS("写入"), 178, 460, 64, 29, wxS("WxBtnWriteFuse"));
    WxChoice1 = new wxChoice(page, ID_WXCHOICE1, wxPoint(11, 34), wxSize(194, 25), wxArrayString(),
                             0, wxDefaultValidator, wxS("WxChoice1"));
    WxChoice1->SetToolTip(
        wxS("注意：更改器件选择后，需重新加载烧录文件！\n且熔丝位也需要重新设置！"));
    WxChoice1->SetSelection(wxNOT_FOUND);
    // Under the list's right end, beside the signature: typing a device's
    // name finds it in the long list.
    WxEditFindDevice =
        new wxTextCtrl(page, ID_WXEDITFINDDEVICE, wxEmptyString, wxPoint(141, 63), wxSize(64, 24),
                       wxTE_PROCESS_ENTER, wxDefaultValidator, wxS("WxEditFindDevice"));
    WxEditFindDevice->SetHint(wxS("查找型号"));
    WxBoxProgOptions = new wxStaticBox(page, ID_WXBOXPROGOPTIONS, wxS("编程选项"), wxPoint(440, 6),
                                       wxSize(259, 327));
    WxBtnReadClock =
        MakeButton(page, ID_WXBTNREADCLOCK, wxS("读取"), 366, 115, 64, 30, wxS("WxBtnReadClock"));
    WxChkChipErasure = MakeCheckBox(page, ID_WXCHKCHIPERASURE, wxS("芯片擦除"), 449, 69, 101, 27,
                                    wxS("WxChkChipErasure"));
    WxChkChipBlank = MakeCheckBox(page, ID_WXCHKCHIPBLANK, wxS("空片检查"), 449, 113, 101, 25,
                                  wxS("WxChkChipBlank"));
    WxChkReadID =
        MakeCheckBox(page, ID_WXCHKREADID, wxS("读识别字"), 449, 27, 101, 31, wxS("WxChkReadID"));
    WxChkChipLock = MakeCheckBox(page, ID_WXCHKCHIPLOCK, wxS("芯片锁定"), 449, 151, 101, 33,
                                 wxS("WxChkChipLock"));
    WxChkChipFlashBurn = MakeCheckBox(page, ID_WXCHKCHIPFLASHBURN, wxS("编程FLASH"), 589, 29, 98,
                                      32, wxS("WxChkChipFlashBurn"));
    WxChkChipEEPROMBurn = MakeCheckBox(page, ID_WXCHKCHIPEEPROMBURN, wxS("编程EEPROM"), 589, 61, 95,
                                       31, wxS("WxChkChipEEPROMBurn"));
    WxChkVerifyFlash = MakeCheckBox(page, ID_WXCHKVERIFYFLASH, wxS("校验FLASH"), 589, 122, 89, 33,
                                    wxS("WxChkVerifyFlash"));
    WxChkVerifyEEPROM = MakeCheckBox(page, ID_WXCHKVERIFYEEPROM, wxS("校验EEPROM"), 589, 154, 96,
                                     32, wxS("WxChkVerifyEEPROM"));
    WxChkFuseBurn = MakeCheckBox(page, ID_WXCHKFUSEBURN, wxS("编程熔丝"), 589, 91, 81, 32,
                                 wxS("WxChkFuseBurn"));
    WxBtnErasure =
        MakeButton(page, ID_WXBTNERASURE, wxS("擦除"), 599, 244, 63, 29, wxS("WxBtnErasure"));
    WxBtnPrograme =
        MakeButton(page, ID_WXBTNPROGRAME, wxS("编程"), 599, 198, 63, 29, wxS("WxBtnPrograme"));
    WxBtnDefautFuse =
        MakeButton(page, ID_WXBTNDEFAUTFUSE, wxS("默认"), 95, 460, 64, 29, wxS("WxBtnDefautFuse"));
    WxBtnDefautFuse->SetToolTip(
        wxS("点默认按钮后还需点击写入按钮将默认熔丝设置更新到目标单片机中。"));
    WxChkReloadFlash = MakeCheckBox(page, ID_WXCHKRELOADFLASH, wxS("自动加载FLASH"), 446, 243, 121,
                                    31, wxS("WxChkReloadFlash"));
    WxChkReloadEEPROM = MakeCheckBox(page, ID_WXCHKRELOADEEPROM, wxS("自动加载EEPROM"), 446, 269,
                                     125, 31, wxS("WxChkReloadEEPROM"));
    WxChkSound =
        MakeCheckBox(page, ID_WXCHKSOUND, wxS("提示音"), 446, 297, 108, 25, wxS("WxChkSound"));

    WxNotebookFuse = new wxNotebook(page, ID_WXNOTEBOOKFUSE, wxPoint(8, 173), wxSize(422, 261));
    UseCompactNotebookStyle(WxNotebookFuse);
    WxPageFuseGuide = MakePage(WxNotebookFuse, ID_WXPAGEFUSEGUIDE, 414, 229);
    WxNotebookFuse->AddPage(WxPageFuseGuide, wxS("向导配置模式"), false);
    WxTreeCtrl1 = new wxTreeCtrl(WxPageFuseGuide, ID_WXTREECTRL1, wxPoint(0, 0), wxSize(414, 232),
                                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS |
                                     kTreeExtendedStyle | wxTR_HIDE_ROOT,
                                 wxDefaultValidator, wxS("WxTreeCtrl1"));
    // Named after its page's tab, which is all a sighted user sees of it.
    SetAccessibleRole(WxTreeCtrl1, AccessibleRole::Tree, wxS("向导配置模式"));
    WxPageFuseBits = MakePage(WxNotebookFuse, ID_WXPAGEFUSEBITS, 414, 229);
    WxNotebookFuse->AddPage(WxPageFuseBits, wxS("位配置模式"), false);
    wxPanel* bits = WxPageFuseBits;

    WxChkFuseExt7 = MakeCheckBox(bits, ID_WXCHKFUSEEXT7, wxS("WxChkFuseExt7"), 208, 3, 98, 23,
                                 wxS("WxChkFuseExt7"));
    WxChkFuseExt6 = MakeCheckBox(bits, ID_WXCHKFUSEEXT6, wxS("WxChkFuseExt6"), 208, 33, 100, 18,
                                 wxS("WxChkFuseExt6"));
    WxChkFuseExt5 = MakeCheckBox(bits, ID_WXCHKFUSEEXT5, wxS("WxChkFuseExt5"), 208, 62, 99, 18,
                                 wxS("WxChkFuseExt5"));
    WxChkFuseExt4 = MakeCheckBox(bits, ID_WXCHKFUSEEXT4, wxS("WxChkFuseExt4"), 208, 92, 99, 17,
                                 wxS("WxChkFuseExt4"));
    WxChkFuseExt3 = MakeCheckBox(bits, ID_WXCHKFUSEEXT3, wxS("WxChkFuseExt3"), 208, 120, 98, 17,
                                 wxS("WxChkFuseExt3"));
    WxChkFuseExt2 = MakeCheckBox(bits, ID_WXCHKFUSEEXT2, wxS("WxChkFuseExt2"), 208, 146, 100, 23,
                                 wxS("WxChkFuseExt2"));
    WxChkFuseExt1 = MakeCheckBox(bits, ID_WXCHKFUSEEXT1, wxS("WxChkFuseExt1"), 208, 181, 99, 15,
                                 wxS("WxChkFuseExt1"));
    WxChkFuseExt0 = MakeCheckBox(bits, ID_WXCHKFUSEEXT0, wxS("WxChkFuseExt0"), 208, 209, 98, 18,
                                 wxS("WxChkFuseExt0"));
    WxChkFuseH0 = MakeCheckBox(bits, ID_WXCHKFUSEH0, wxS("WxChkFuseH0"), 105, 209, 103, 18,
                               wxS("WxChkFuseH0"));
    WxChkFuseH1 = MakeCheckBox(bits, ID_WXCHKFUSEH1, wxS("WxChkFuseH1"), 105, 181, 98, 15,
                               wxS("WxChkFuseH1"));
    WxChkFuseH2 = MakeCheckBox(bits, ID_WXCHKFUSEH2, wxS("WxChkFuseH2"), 105, 147, 100, 23,
                               wxS("WxChkFuseH2"));
    WxChkFuseH3 = MakeCheckBox(bits, ID_WXCHKFUSEH3, wxS("WxChkFuseH3"), 105, 119, 101, 17,
                               wxS("WxChkFuseH3"));
    WxChkFuseH4 = MakeCheckBox(bits, ID_WXCHKFUSEH4, wxS("WxChkFuseH4"), 105, 91, 101, 17,
                               wxS("WxChkFuseH4"));
    WxChkFuseH5 =
        MakeCheckBox(bits, ID_WXCHKFUSEH5, wxS("WxChkFuseH5"), 105, 63, 99, 18, wxS("WxChkFuseH5"));
    WxChkFuseH6 = MakeCheckBox(bits, ID_WXCHKFUSEH6, wxS("WxChkFuseH6"), 105, 32, 100, 18,
                               wxS("WxChkFuseH6"));
    WxChkFuseH7 =
        MakeCheckBox(bits, ID_WXCHKFUSEH7, wxS("WxChkFuseH7"), 105, 2, 100, 23, wxS("WxChkFuseH7"));
    WxChkFuseL0 =
        MakeCheckBox(bits, ID_WXCHKFUSEL0, wxS("WxChkFuseL0"), 2, 209, 99, 18, wxS("WxChkFuseL0"));
    WxChkFuseL1 =
        MakeCheckBox(bits, ID_WXCHKFUSEL1, wxS("WxChkFuseL1"), 2, 181, 99, 15, wxS("WxChkFuseL1"));
    WxChkFuseL2 =
        MakeCheckBox(bits, ID_WXCHKFUSEL2, wxS("WxChkFuseL2"), 2, 147, 98, 23, wxS("WxChkFuseL2"));
    WxChkFuseL3 =
        MakeCheckBox(bits, ID_WXCHKFUSEL3, wxS("WxChkFuseL3"), 2, 118, 98, 17, wxS("WxChkFuseL3"));
    WxChkFuseL4 =
        MakeCheckBox(bits, ID_WXCHKFUSEL4, wxS("WxChkFuseL4"), 2, 90, 98, 17, wxS("WxChkFuseL4"));
    WxChkFuseL5 =
        MakeCheckBox(bits, ID_WXCHKFUSEL5, wxS("WxChkFuseL5"), 2, 62, 100, 18, wxS("WxChkFuseL5"));
    WxChkFuseL6 =
        MakeCheckBox(bits, ID_WXCHKFUSEL6, wxS("WxChkFuseL6"), 2, 33, 97, 18, wxS("WxChkFuseL6"));
    WxChkFuseL7 =
        MakeCheckBox(bits, ID_WXCHKFUSEL7, wxS("WxChkFuseL7"), 2, 3, 99, 23, wxS("WxChkFuseL7"));
    WxChkFuseL7->SetToolTip(wxS("0被编程1未编程"));

    WxChkBLB12 =
        MakeLockBox(bits, ID_WXCHKBLB12, wxS("1 BLB12"), 322, 62, 108, 18, wxS("WxChkBLB12"));
    WxChkNA7 = MakeLockBox(bits, ID_WXCHKNA7, wxS("1 NA"), 322, 3, 108, 23, wxS("WxChkNA7"));
    WxChkNA7->Enable(false);
    WxChkNA6 = MakeLockBox(bits, ID_WXCHKNA6, wxS("1 NA"), 322, 33, 109, 18, wxS("WxChkNA6"));
    WxChkNA6->Enable(false);
    WxChkBLB11 =
        MakeLockBox(bits, ID_WXCHKBLB11, wxS("1 BLB11"), 322, 92, 106, 17, wxS("WxChkBLB11"));
    WxChkBLB02 =
        MakeLockBox(bits, ID_WXCHKBLB02, wxS("1 BLB02"), 322, 120, 107, 17, wxS("WxChkBLB02"));
    WxChkBLB01 =
        MakeLockBox(bits, ID_WXCHKBLB01, wxS("1 BLB01"), 322, 146, 109, 23, wxS("WxChkBLB01"));
    WxChkLB2 = MakeLockBox(bits, ID_WXCHKLB2, wxS("1 LB2"), 322, 181, 110, 15, wxS("WxChkLB2"));
    WxChkLB1 = MakeLockBox(bits, ID_WXCHKLB1, wxS("1 LB1"), 322, 209, 107, 18, wxS("WxChkLB1"));
    WxLineLockBits =
        new wxStaticLine(bits, ID_WXLINELOCKBITS, wxPoint(317, 6), wxSize(-1, 222), wxLI_VERTICAL);

    WxBtnReadLockBit = MakeButton(page, ID_WXBTNREADLOCKBIT, wxS("读取锁定位"), 270, 459, 80, 29,
                                  wxS("WxBtnReadLockBit"));
    WxStaLockBit = MakeStaticText(page, ID_WXSTALOCKBIT, wxS("锁定位：FF"), 286, 438, 93, 17,
                                  wxST_NO_AUTORESIZE, wxS("WxStaLockBit"));
    WxBtnWriteLockBit = MakeButton(page, ID_WXBTNWRITELOCKBIT, wxS("写锁定位"), 353, 459, 72, 29,
                                   wxS("WxBtnWriteLockBit"));
    WxLineLockButtons = new wxStaticLine(page, ID_WXLINELOCKBUTTONS, wxPoint(257, 438),
                                         wxSize(-1, 48), wxLI_VERTICAL);
    WxBoxFileInfo = new wxStaticBox(page, ID_WXBOXFILEINFO, wxS("文件信息"), wxPoint(440, 334),
                                    wxSize(258, 101));
    WxBoxProgress =
        new wxStaticBox(page, ID_WXBOXPROGRESS, wxS("进度"), wxPoint(440, 435), wxSize(258, 60));
    WxGauProcess =
        new wxGauge(page, ID_WXGAUPROCESS, 100, wxPoint(445, 467), wxSize(248, 23),
                    wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, wxS("WxGauProcess"));
    WxGauProcess->SetRange(100);
    WxGauProcess->SetValue(0);
    WxStaFlashSize = MakeStaticText(page, ID_WXSTAFLASHSIZE, wxS("Flash文件："), 445, 353, -1, -1,
                                    0, wxS("WxStaFlashSize"));
    WxStaFlashPath = MakeStaticText(page, ID_WXSTAFLASHPATH, wxS("WxStaFlashPath"), 450, 371, -1,
                                    -1, 0, wxS("WxStaFlashPath"));
    WxStaEEPROMSize = MakeStaticText(page, ID_WXSTAEEPROMSIZE, wxS("EEPROM文件："), 445, 390, -1,
                                     -1, 0, wxS("WxStaEEPROMSize"));
    WxStaEEPROMPath = MakeStaticText(page, ID_WXSTAEEPROMPATH, wxS("WxStaEEPROMPath"), 450, 410, -1,
                                     -1, 0, wxS("WxStaEEPROMPath"));
    WxBtnResetMCU = MakeButton(page, ID_WXBTNRESETMCU, wxS("复位单片机"), 590, 287, 83, 28,
                               wxS("WxBtnResetMCU"));
    WxStaProgStatus = MakeStaticText(page, ID_WXSTAPROGSTATUS, wxS("WxStaProgStatus"), 479, 446, -1,
                                     -1, 0, wxS("WxStaProgStatus"));
    WxStaticText7 = MakeStaticText(page, ID_WXSTATICTEXT7, wxS("WxStaticText7"), 466, 199, -1, -1,
                                   0, wxS("WxStaticText7"));
    WxStaticText7->Show(false);

    WxPageFlash = MakePage(WxNotebookMain, ID_WXPAGEFLASH, 699, 497);
    WxNotebookMain->AddPage(WxPageFlash, wxS("FLASH"), false);
    WxGridFlash = MakeGrid(WxPageFlash, ID_WXGRIDFLASH, wxRect(1, 1, 590, 494),
                           {4096, 16, 25, 18, 20}, wxS("FLASH"));

    WxPageEEPROM = MakePage(WxNotebookMain, ID_WXPAGEEEPROM, 699, 497);
    WxNotebookMain->AddPage(WxPageEEPROM, wxS("EEPROM"), false);
    WxGridEEPROM = MakeGrid(WxPageEEPROM, ID_WXGRIDEEPROM, wxRect(2, 2, 591, 495),
                            {5, 5, 50, 25, 25}, wxS("EEPROM"));

    WxPageAbout = MakePage(WxNotebookMain, ID_WXPAGEABOUT, 699, 497);
    WxNotebookMain->AddPage(WxPageAbout, wxS("关于"), false);
    WxEdit5 = new wxTextCtrl(WxPageAbout, ID_WXEDIT5, wxS("WxEdit5"), wxPoint(17, 20),
                             wxSize(437, 299), wxTE_MULTILINE, wxDefaultValidator, wxS("WxEdit5"));

    lorvane::CreateProductionPage(*this);

    WxTimer_sys = new wxTimer();
    WxTimer_sys->SetOwner(this, ID_WXTIMER_SYS);
    WxTimer_sys->Start(100, wxTIMER_CONTINUOUS);

    WxToolBar1->SetToolBitmapSize(wxSize(32, 32));
    WxToolBar1->SetToolSeparation(50);
    WxToolBar1->Realize();
    SetToolBar(WxToolBar1);
    SetStatusBar(WxStatusBar1);

    SetTitle(wxS("Lorvane"));
    SetIcon(wxIcon(Self_USBASPFrm_XPM));
    SetSize(8, 8, 723, 644);
    Center();
}
