// The window as built: every control's kind, id, parent, label, geometry,
// style and window name, and the initial states that later work relies on.
#include <gtest/gtest.h>
#include <wx/tooltip.h>

#include <functional>
#include <set>

#include "production/production_page.h"
#include "tests/support/frame_fixture.h"

namespace {

using Getter = std::function<wxWindow*(USBASPFrm*)>;
#define MEMBER(m) #m, [](USBASPFrm * f) -> wxWindow* { return f->m; }

struct ControlRow {
    const char* member;
    Getter get;
    wxClassInfo* kind;
    int id;
    const char* parent;  // member name of the parent, or "frame"
    const char* label;   // nullptr: set by device loading, checked elsewhere
    int x, y, w, h;      // -1: framework default / managed by the parent
    long style;          // bits that must be set
    bool ownName;        // created with its member name as window name
};

const char* kNoLabel = "";

// clang-format off
const ControlRow kControls[] = {
    {MEMBER(WxStatusBar1), wxCLASSINFO(wxStatusBar), 1002, "frame", nullptr, -1, -1, -1, -1, wxST_SIZEGRIP, false},
    {MEMBER(WxToolBar1), wxCLASSINFO(wxToolBar), 1003, "frame", nullptr, -1, -1, -1, -1, wxTB_TEXT, false},
    {MEMBER(WxNotebookMain), wxCLASSINFO(wxNotebook), 1093, "frame", nullptr, -1, -1, -1, -1, 0, false},
    {MEMBER(WxPageProgram), wxCLASSINFO(wxPanel), 1004, "WxNotebookMain", nullptr, -1, -1, -1, -1, wxNO_BORDER | wxTAB_TRAVERSAL, false},
    {MEMBER(WxBoxDevice), wxCLASSINFO(wxStaticBox), 1012, "WxPageProgram", "器件选择", 3, 7, 211, 146, 0, false},
    {MEMBER(WxBtnReadID), wxCLASSINFO(wxButton), 1014, "WxPageProgram", "读取", 141, 116, 64, 30, 0, true},
    {MEMBER(WxStaticText1), wxCLASSINFO(wxStaticText), 1016, "WxPageProgram", nullptr, 14, 65, 171, 23, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxStaFlashUsed), wxCLASSINFO(wxStaticText), 1017, "WxPageProgram", nullptr, 15, 92, 143, 22, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxStaEEPROMUsed), wxCLASSINFO(wxStaticText), 1018, "WxPageProgram", nullptr, 14, 118, 125, 23, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxBoxClockCali), wxCLASSINFO(wxStaticBox), 1052, "WxPageProgram", "时钟校正", 216, 7, 219, 147, 0, false},
    {MEMBER(WxBoxFuse), wxCLASSINFO(wxStaticBox), 1087, "WxPageProgram", "熔丝配置", 3, 155, 433, 340, 0, false},
    {MEMBER(WxRadClockCali1), wxCLASSINFO(wxRadioButton), 1020, "WxPageProgram", nullptr, 229, 30, 83, 26, 0, true},
    {MEMBER(WxRadClockCali2), wxCLASSINFO(wxRadioButton), 1021, "WxPageProgram", nullptr, 229, 61, 83, 23, 0, true},
    {MEMBER(WxRadClockCali3), wxCLASSINFO(wxRadioButton), 1022, "WxPageProgram", nullptr, 229, 90, 86, 19, 0, true},
    {MEMBER(WxRadClockCali4), wxCLASSINFO(wxRadioButton), 1023, "WxPageProgram", nullptr, 229, 120, 85, 19, 0, true},
    {MEMBER(WxEdit_1M_Cali), wxCLASSINFO(wxTextCtrl), 1024, "WxPageProgram", nullptr, 318, 33, 39, 23, 0, true},
    {MEMBER(WxEdit_2M_Cali), wxCLASSINFO(wxTextCtrl), 1028, "WxPageProgram", nullptr, 318, 60, 39, 24, 0, true},
    {MEMBER(WxEdit_4M_Cali), wxCLASSINFO(wxTextCtrl), 1029, "WxPageProgram", nullptr, 318, 89, 39, 25, 0, true},
    {MEMBER(WxEdit_8M_Cali), wxCLASSINFO(wxTextCtrl), 1030, "WxPageProgram", nullptr, 318, 119, 39, 24, 0, true},
    {MEMBER(WxStaticText4), wxCLASSINFO(wxStaticText), 1037, "WxPageProgram", nullptr, 9, 439, 74, 18, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxStaticText5), wxCLASSINFO(wxStaticText), 1038, "WxPageProgram", nullptr, 83, 439, 69, 17, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxStaticText6), wxCLASSINFO(wxStaticText), 1039, "WxPageProgram", nullptr, 157, 438, 93, 17, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxBtnReadFuse), wxCLASSINFO(wxButton), 1040, "WxPageProgram", "读取", 12, 460, 63, 29, 0, true},
    {MEMBER(WxBtnWriteFuse), wxCLASSINFO(wxButton), 1041, "WxPageProgram", "写入", 178, 460, 64, 29, 0, true},
    {MEMBER(WxChoice1), wxCLASSINFO(wxChoice), 1045, "WxPageProgram", nullptr, 11, 34, 194, 25, 0, true},
    {MEMBER(WxEditFindDevice), wxCLASSINFO(wxTextCtrl), 1010, "WxPageProgram", "", 141, 63, 64, 24, wxTE_PROCESS_ENTER, true},
    {MEMBER(WxBoxProgOptions), wxCLASSINFO(wxStaticBox), 1048, "WxPageProgram", "编程选项", 440, 6, 259, 327, 0, false},
    {MEMBER(WxBtnReadClock), wxCLASSINFO(wxButton), 1051, "WxPageProgram", "读取", 366, 115, 64, 30, 0, true},
    {MEMBER(WxChkChipErasure), wxCLASSINFO(wxCheckBox), 1053, "WxPageProgram", "芯片擦除", 449, 69, 101, 27, 0, true},
    {MEMBER(WxChkChipBlank), wxCLASSINFO(wxCheckBox), 1054, "WxPageProgram", "空片检查", 449, 113, 101, 25, 0, true},
    {MEMBER(WxChkReadID), wxCLASSINFO(wxCheckBox), 1055, "WxPageProgram", "读识别字", 449, 27, 101, 31, 0, true},
    {MEMBER(WxChkChipLock), wxCLASSINFO(wxCheckBox), 1056, "WxPageProgram", "芯片锁定", 449, 151, 101, 33, 0, true},
    {MEMBER(WxChkChipFlashBurn), wxCLASSINFO(wxCheckBox), 1057, "WxPageProgram", "编程FLASH", 589, 29, 98, 32, 0, true},
    {MEMBER(WxChkChipEEPROMBurn), wxCLASSINFO(wxCheckBox), 1058, "WxPageProgram", "编程EEPROM", 589, 61, 95, 31, 0, true},
    {MEMBER(WxChkVerifyFlash), wxCLASSINFO(wxCheckBox), 1059, "WxPageProgram", "校验FLASH", 589, 122, 89, 33, 0, true},
    {MEMBER(WxChkVerifyEEPROM), wxCLASSINFO(wxCheckBox), 1060, "WxPageProgram", "校验EEPROM", 589, 154, 96, 32, 0, true},
    {MEMBER(WxChkFuseBurn), wxCLASSINFO(wxCheckBox), 1061, "WxPageProgram", "编程熔丝", 589, 91, 81, 32, 0, true},
    {MEMBER(WxBtnErasure), wxCLASSINFO(wxButton), 1062, "WxPageProgram", "擦除", 599, 244, 63, 29, 0, true},
    {MEMBER(WxBtnPrograme), wxCLASSINFO(wxButton), 1063, "WxPageProgram", "编程", 599, 198, 63, 29, 0, true},
    {MEMBER(WxBtnDefautFuse), wxCLASSINFO(wxButton), 1065, "WxPageProgram", "默认", 95, 460, 64, 29, 0, true},
    {MEMBER(WxChkReloadFlash), wxCLASSINFO(wxCheckBox), 1066, "WxPageProgram", "自动加载FLASH", 446, 243, 121, 31, 0, true},
    {MEMBER(WxChkReloadEEPROM), wxCLASSINFO(wxCheckBox), 1067, "WxPageProgram", "自动加载EEPROM", 446, 269, 125, 31, 0, true},
    {MEMBER(WxChkSound), wxCLASSINFO(wxCheckBox), 1069, "WxPageProgram", "提示音", 446, 297, 108, 25, 0, true},
    {MEMBER(WxNotebookFuse), wxCLASSINFO(wxNotebook), 1089, "WxPageProgram", nullptr, 8, 173, 422, 261, 0, false},
    {MEMBER(WxPageFuseGuide), wxCLASSINFO(wxPanel), 1035, "WxNotebookFuse", nullptr, -1, -1, -1, -1, wxNO_BORDER | wxTAB_TRAVERSAL, false},
    {MEMBER(WxTreeCtrl1), wxCLASSINFO(wxTreeCtrl), 1181, "WxPageFuseGuide", nullptr, 0, 0, 414, 232, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_HIDE_ROOT, true},
    {MEMBER(WxPageFuseBits), wxCLASSINFO(wxPanel), 1036, "WxNotebookFuse", nullptr, -1, -1, -1, -1, wxNO_BORDER | wxTAB_TRAVERSAL, false},
    {MEMBER(WxChkFuseExt7), wxCLASSINFO(wxCheckBox), 1096, "WxPageFuseBits", nullptr, 208, 3, 98, 23, 0, true},
    {MEMBER(WxChkFuseExt6), wxCLASSINFO(wxCheckBox), 1097, "WxPageFuseBits", nullptr, 208, 33, 100, 18, 0, true},
    {MEMBER(WxChkFuseExt5), wxCLASSINFO(wxCheckBox), 1098, "WxPageFuseBits", nullptr, 208, 62, 99, 18, 0, true},
    {MEMBER(WxChkFuseExt4), wxCLASSINFO(wxCheckBox), 1099, "WxPageFuseBits", nullptr, 208, 92, 99, 17, 0, true},
    {MEMBER(WxChkFuseExt3), wxCLASSINFO(wxCheckBox), 1100, "WxPageFuseBits", nullptr, 208, 120, 98, 17, 0, true},
    {MEMBER(WxChkFuseExt2), wxCLASSINFO(wxCheckBox), 1101, "WxPageFuseBits", nullptr, 208, 146, 100, 23, 0, true},
    {MEMBER(WxChkFuseExt1), wxCLASSINFO(wxCheckBox), 1102, "WxPageFuseBits", nullptr, 208, 181, 99, 15, 0, true},
    {MEMBER(WxChkFuseExt0), wxCLASSINFO(wxCheckBox), 1103, "WxPageFuseBits", nullptr, 208, 209, 98, 18, 0, true},
    {MEMBER(WxChkFuseH0), wxCLASSINFO(wxCheckBox), 1132, "WxPageFuseBits", nullptr, 105, 209, 103, 18, 0, true},
    {MEMBER(WxChkFuseH1), wxCLASSINFO(wxCheckBox), 1133, "WxPageFuseBits", nullptr, 105, 181, 98, 15, 0, true},
    {MEMBER(WxChkFuseH2), wxCLASSINFO(wxCheckBox), 1134, "WxPageFuseBits", nullptr, 105, 147, 100, 23, 0, true},
    {MEMBER(WxChkFuseH3), wxCLASSINFO(wxCheckBox), 1135, "WxPageFuseBits", nullptr, 105, 119, 101, 17, 0, true},
    {MEMBER(WxChkFuseH4), wxCLASSINFO(wxCheckBox), 1136, "WxPageFuseBits", nullptr, 105, 91, 101, 17, 0, true},
    {MEMBER(WxChkFuseH5), wxCLASSINFO(wxCheckBox), 1137, "WxPageFuseBits", nullptr, 105, 63, 99, 18, 0, true},
    {MEMBER(WxChkFuseH6), wxCLASSINFO(wxCheckBox), 1138, "WxPageFuseBits", nullptr, 105, 32, 100, 18, 0, true},
    {MEMBER(WxChkFuseH7), wxCLASSINFO(wxCheckBox), 1139, "WxPageFuseBits", nullptr, 105, 2, 100, 23, 0, true},
    {MEMBER(WxChkFuseL0), wxCLASSINFO(wxCheckBox), 1168, "WxPageFuseBits", nullptr, 2, 209, 99, 18, 0, true},
    {MEMBER(WxChkFuseL1), wxCLASSINFO(wxCheckBox), 1169, "WxPageFuseBits", nullptr, 2, 181, 99, 15, 0, true},
    {MEMBER(WxChkFuseL2), wxCLASSINFO(wxCheckBox), 1170, "WxPageFuseBits", nullptr, 2, 147, 98, 23, 0, true},
    {MEMBER(WxChkFuseL3), wxCLASSINFO(wxCheckBox), 1171, "WxPageFuseBits", nullptr, 2, 118, 98, 17, 0, true},
    {MEMBER(WxChkFuseL4), wxCLASSINFO(wxCheckBox), 1172, "WxPageFuseBits", nullptr, 2, 90, 98, 17, 0, true},
    {MEMBER(WxChkFuseL5), wxCLASSINFO(wxCheckBox), 1173, "WxPageFuseBits", nullptr, 2, 62, 100, 18, 0, true},
    {MEMBER(WxChkFuseL6), wxCLASSINFO(wxCheckBox), 1174, "WxPageFuseBits", nullptr, 2, 33, 97, 18, 0, true},
    {MEMBER(WxChkFuseL7), wxCLASSINFO(wxCheckBox), 1175, "WxPageFuseBits", nullptr, 2, 3, 99, 23, 0, true},
    {MEMBER(WxChkBLB12), wxCLASSINFO(wxCheckBox), 1212, "WxPageFuseBits", nullptr, 322, 62, 108, 18, 0, true},
    {MEMBER(WxChkNA7), wxCLASSINFO(wxCheckBox), 1213, "WxPageFuseBits", nullptr, 322, 3, 108, 23, 0, true},
    {MEMBER(WxChkNA6), wxCLASSINFO(wxCheckBox), 1214, "WxPageFuseBits", nullptr, 322, 33, 109, 18, 0, true},
    {MEMBER(WxChkBLB11), wxCLASSINFO(wxCheckBox), 1215, "WxPageFuseBits", nullptr, 322, 92, 106, 17, 0, true},
    {MEMBER(WxChkBLB02), wxCLASSINFO(wxCheckBox), 1216, "WxPageFuseBits", nullptr, 322, 120, 107, 17, 0, true},
    {MEMBER(WxChkBLB01), wxCLASSINFO(wxCheckBox), 1217, "WxPageFuseBits", nullptr, 322, 146, 109, 23, 0, true},
    {MEMBER(WxChkLB2), wxCLASSINFO(wxCheckBox), 1218, "WxPageFuseBits", nullptr, 322, 181, 110, 15, 0, true},
    {MEMBER(WxChkLB1), wxCLASSINFO(wxCheckBox), 1219, "WxPageFuseBits", nullptr, 322, 209, 107, 18, 0, true},
    {MEMBER(WxLineLockBits), wxCLASSINFO(wxStaticLine), 1223, "WxPageFuseBits", kNoLabel, 317, 6, -1, 222, wxLI_VERTICAL, false},
    {MEMBER(WxBtnReadLockBit), wxCLASSINFO(wxButton), 1182, "WxPageProgram", "读取锁定位", 270, 459, 80, 29, 0, true},
    {MEMBER(WxStaLockBit), wxCLASSINFO(wxStaticText), 1183, "WxPageProgram", nullptr, 286, 438, 93, 17, wxST_NO_AUTORESIZE, true},
    {MEMBER(WxBtnWriteLockBit), wxCLASSINFO(wxButton), 1220, "WxPageProgram", "写锁定位", 353, 459, 72, 29, 0, true},
    {MEMBER(WxLineLockButtons), wxCLASSINFO(wxStaticLine), 1221, "WxPageProgram", kNoLabel, 257, 438, -1, 48, wxLI_VERTICAL, false},
    {MEMBER(WxBoxFileInfo), wxCLASSINFO(wxStaticBox), 1225, "WxPageProgram", "文件信息", 440, 334, 258, 101, 0, false},
    {MEMBER(WxBoxProgress), wxCLASSINFO(wxStaticBox), 1226, "WxPageProgram", "进度", 440, 435, 258, 60, 0, false},
    {MEMBER(WxGauProcess), wxCLASSINFO(wxGauge), 1227, "WxPageProgram", nullptr, 445, 467, 248, 23, wxGA_HORIZONTAL | wxGA_SMOOTH, true},
    {MEMBER(WxStaFlashSize), wxCLASSINFO(wxStaticText), 1228, "WxPageProgram", nullptr, 445, 353, -1, -1, 0, true},
    {MEMBER(WxStaFlashPath), wxCLASSINFO(wxStaticText), 1229, "WxPageProgram", nullptr, 450, 371, -1, -1, 0, true},
    {MEMBER(WxStaEEPROMSize), wxCLASSINFO(wxStaticText), 1230, "WxPageProgram", nullptr, 445, 390, -1, -1, 0, true},
    {MEMBER(WxStaEEPROMPath), wxCLASSINFO(wxStaticText), 1231, "WxPageProgram", nullptr, 450, 410, -1, -1, 0, true},
    {MEMBER(WxBtnResetMCU), wxCLASSINFO(wxButton), 1233, "WxPageProgram", "复位单片机", 590, 287, 83, 28, 0, true},
    {MEMBER(WxStaProgStatus), wxCLASSINFO(wxStaticText), 1234, "WxPageProgram", nullptr, 479, 446, -1, -1, 0, true},
    {MEMBER(WxStaticText7), wxCLASSINFO(wxStaticText), 1235, "WxPageProgram", "WxStaticText7", 466, 199, -1, -1, 0, true},
    {MEMBER(WxPageFlash), wxCLASSINFO(wxPanel), 1005, "WxNotebookMain", nullptr, -1, -1, -1, -1, wxNO_BORDER | wxTAB_TRAVERSAL, false},
    {MEMBER(WxGridFlash), wxCLASSINFO(wxGrid), 1092, "WxPageFlash", nullptr, -1, -1, -1, -1, wxWANTS_CHARS, false},
    {MEMBER(WxPageEEPROM), wxCLASSINFO(wxPanel), 1009, "WxNotebookMain", nullptr, -1, -1, -1, -1, wxNO_BORDER | wxTAB_TRAVERSAL, false},
    {MEMBER(WxGridEEPROM), wxCLASSINFO(wxGrid), 1094, "WxPageEEPROM", nullptr, -1, -1, -1, -1, wxWANTS_CHARS, false},
    {MEMBER(WxPageAbout), wxCLASSINFO(wxPanel), 1064, "WxNotebookMain", nullptr, -1, -1, -1, -1, wxNO_BORDER | wxTAB_TRAVERSAL, false},
    {MEMBER(WxEdit5), wxCLASSINFO(wxTextCtrl), 1095, "WxPageAbout", nullptr, 17, 20, 437, 299, wxTE_MULTILINE, true},
};
// clang-format on

wxWindow* ByMember(USBASPFrm* f, const std::string& name) {
    if (name == "frame") return f;
    for (const ControlRow& row : kControls) {
        if (name == row.member) return row.get(f);
    }
    return nullptr;
}

wxString TextOf(wxWindow* w) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->GetValue();
    return w->GetLabel();
}

using LayoutTest = FrameTest;

TEST_F(LayoutTest, EveryControlHasItsKindIdParentGeometryStyleAndName) {
    // The 99 windows of the layout and the device search field.
    EXPECT_EQ(std::size(kControls), 100u);
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.member);
        wxWindow* w = row.get(frame);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsKindOf(row.kind)) << U8(w->GetClassInfo()->GetClassName());
        EXPECT_EQ(w->GetId(), row.id);
        EXPECT_EQ(w->GetParent(), ByMember(frame, row.parent));
        if (row.label != nullptr) {
            EXPECT_EQ(U8(TextOf(w)), row.label);
        }
        if (row.x >= 0) {
            EXPECT_EQ(w->GetPosition(), wxPoint(row.x, row.y));
        }
        if (row.w >= 0) {
            EXPECT_EQ(w->GetSize().GetWidth(), row.w);
        }
        if (row.h >= 0) {
            EXPECT_EQ(w->GetSize().GetHeight(), row.h);
        }
        EXPECT_EQ(w->GetWindowStyleFlag() & row.style, row.style);
        if (row.ownName) {
            EXPECT_EQ(U8(w->GetName()), row.member);
        } else {
            EXPECT_NE(U8(w->GetName()), row.member);
        }
    }
}

TEST_F(LayoutTest, ControlsAreCreatedInTabOrderWithinTheirParents) {
    // Creation order is the keyboard order: each parent lists its children in
    // the order of the table.
    std::map<wxWindow*, std::vector<wxWindow*>> expected;
    for (const ControlRow& row : kControls) {
        wxWindow* w = row.get(frame);
        if (w->GetParent() != frame) expected[w->GetParent()].push_back(w);
    }
    for (const auto& [parent, children] : expected) {
        std::vector<wxWindow*> actual;
        for (wxWindow* child : parent->GetChildren()) {
            if (std::find(children.begin(), children.end(), child) != children.end())
                actual.push_back(child);
        }
        EXPECT_EQ(actual, children) << U8(parent->GetName());
    }
}

TEST_F(LayoutTest, IdsAreUniqueAcrossWindowsToolsAndTimer) {
    std::multiset<int> ids;
    for (const ControlRow& row : kControls) ids.insert(row.get(frame)->GetId());
    for (size_t i = 0; i < frame->WxToolBar1->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = frame->WxToolBar1->GetToolByPos(static_cast<int>(i));
        if (!tool->IsSeparator()) ids.insert(tool->GetId());
    }
    ids.insert(frame->WxTimer_sys->GetId());
    for (int id : ids) {
        EXPECT_EQ(ids.count(id), 1u) << id;
        EXPECT_GE(id, 1002);
        EXPECT_LE(id, 1235);
    }
    EXPECT_EQ(ids.size(), 100u + 8u + 1u);  // windows, tools, timer
}

TEST_F(LayoutTest, FrameIsTitledFixedSizeAndCentred) {
    EXPECT_EQ(U8(frame->GetTitle()), "Lorvane");
    EXPECT_EQ(frame->GetSize(), wxSize(723, 644));
    const long style = frame->GetWindowStyleFlag();
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_TRUE(style & wxMINIMIZE_BOX);
    EXPECT_TRUE(style & wxCLOSE_BOX);
    EXPECT_TRUE(style & wxCAPTION);
    EXPECT_EQ(U8(frame->GetName()), "frame");
    EXPECT_EQ(frame->GetId(), 1);
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_EQ(frame->GetIcon().GetWidth(), 32);
    const wxRect screen = wxGetClientDisplayRect();
    const wxPoint centre = frame->GetRect().GetPosition() + frame->GetSize() / 2;
    EXPECT_NEAR(centre.x, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(centre.y, screen.y + screen.height / 2, 40);  // window decorations vary
    EXPECT_EQ(frame->GetToolBar(), frame->WxToolBar1);
    EXPECT_EQ(frame->GetStatusBar(), frame->WxStatusBar1);
}

TEST_F(LayoutTest, MainNotebookSitsDirectlyUnderTheToolbarWithFivePages) {
    // The frame's client area starts under its toolbar and the notebook, its
    // only other child, fills it: on screen it sits directly under the tools.
    YieldFor(50);
    const wxRect tools = frame->WxToolBar1->GetScreenRect();
    const wxRect book = frame->WxNotebookMain->GetScreenRect();
    EXPECT_EQ(book.GetTop(), tools.GetBottom() + 1);
    EXPECT_EQ(book.GetLeft(), tools.GetLeft());
    EXPECT_EQ(book.GetWidth(), frame->GetClientSize().GetWidth());
    ASSERT_EQ(frame->WxNotebookMain->GetPageCount(), 5u);
    const char* titles[] = {"编程项", "量产", "FLASH", "EEPROM", "关于"};
    wxWindow* pages[] = {frame->WxPageProgram, frame->Production->page, frame->WxPageFlash,
                         frame->WxPageEEPROM, frame->WxPageAbout};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(U8(frame->WxNotebookMain->GetPageText(i)), titles[i]);
        EXPECT_EQ(frame->WxNotebookMain->GetPage(i), pages[i]);
    }
    EXPECT_EQ(frame->WxNotebookMain->GetSelection(), 0);
    ASSERT_EQ(frame->WxNotebookFuse->GetPageCount(), 2u);
    EXPECT_EQ(U8(frame->WxNotebookFuse->GetPageText(0)), "向导配置模式");
    EXPECT_EQ(U8(frame->WxNotebookFuse->GetPageText(1)), "位配置模式");
    EXPECT_EQ(frame->WxNotebookFuse->GetPage(0), frame->WxPageFuseGuide);
    EXPECT_EQ(frame->WxNotebookFuse->GetSelection(), 0);
}

TEST_F(LayoutTest, ToolbarHasItsToolsInOrderWithLabelsHelpAndBitmaps) {
    struct ToolRow {
        int id;  // 0: separator
        const char* label;
        const char* help;
    };
    const ToolRow tools[] = {
        {1049, "加载FLASH", "从文件加载FLASH内容"},
        {1050, "加载EEPROM", "从文件加载EEPROM内容"},
        {0, nullptr, nullptr},
        {1077, "读熔丝位", "从目标芯片读取熔丝位"},
        {1078, "写熔丝位", "将熔丝位设置写入目标芯片"},
        {0, nullptr, nullptr},
        {1080, "读FLASH", "读目标芯片FLASH内容"},
        {1081, "读EEPROM", "读目标芯片EEPROM内容"},
        {0, nullptr, nullptr},
        {1083, "编程芯片", "将程序写入目标芯片中"},
        {0, nullptr, nullptr},
        {1085, "退出", "退出本程序"},
    };
    wxToolBar* bar = frame->WxToolBar1;
    ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        SCOPED_TRACE(i);
        if (tools[i].id == 0) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_EQ(U8(tool->GetLabel()), tools[i].label);
        EXPECT_EQ(U8(tool->GetShortHelp()), tools[i].help);
        EXPECT_EQ(U8(tool->GetLongHelp()), tools[i].help);
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
    }
    EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(32, 32));
    EXPECT_EQ(bar->GetToolSeparation(), 50);
}

TEST_F(LayoutTest, StatusBarHasTwoFieldsWithTheStateCaption) {
    wxStatusBar* bar = frame->WxStatusBar1;
    ASSERT_EQ(bar->GetFieldsCount(), 2);
    // The message takes the width; the caption keeps what it needs.
    EXPECT_EQ(bar->GetStatusWidth(0), -1);
    EXPECT_GT(bar->GetStatusWidth(1), 0);
    EXPECT_EQ(U8(bar->GetStatusText(0)), "");
    EXPECT_EQ(U8(bar->GetStatusText(1)), "状态：");
}

// The longest messages the window gives are shown whole, and so is the caption.
TEST_F(LayoutTest, TheStatusFieldHoldsTheLongestMessagesWhole) {
    wxStatusBar* bar = frame->WxStatusBar1;
    YieldFor(50);
    wxRect caption;
    ASSERT_TRUE(bar->GetFieldRect(1, caption));
    EXPECT_GE(caption.width, bar->GetTextExtent(wxS("状态：")).x + 8);
    for (const wxString text : {wxS("编程器连接中断：写入Flash在地址0x3800处失败，操作未完成！"),
                                wxS("编程器连接中断：校验EEPROM在地址0x0FF0处失败，操作未完成！"),
                                wxS("编程操作已中止，芯片可能未完成编程，请重新编程。")}) {
        SCOPED_TRACE(U8(text));
        bar->SetStatusText(text, 0);
        wxRect field;
        ASSERT_TRUE(bar->GetFieldRect(0, field));
        // The text starts a few pixels into its field.
        EXPECT_GE(field.width, bar->GetTextExtent(text).x + 12)
            << "field " << field.width << " px, text " << bar->GetTextExtent(text).x << " px";
    }
}

TEST_F(LayoutTest, OnlyThreeControlsCarryTooltips) {
    std::set<std::string> withTips;
    for (const ControlRow& row : kControls) {
        if (row.get(frame)->GetToolTip() != nullptr) withTips.insert(row.member);
    }
    EXPECT_EQ(withTips, (std::set<std::string>{"WxChkFuseL7", "WxBtnDefautFuse", "WxChoice1"}));
    EXPECT_EQ(U8(frame->WxChkFuseL7->GetToolTipText()), "0被编程1未编程");
    EXPECT_EQ(U8(frame->WxBtnDefautFuse->GetToolTipText()),
              "点默认按钮后还需点击写入按钮将默认熔丝设置更新到目标单片机中。");
    EXPECT_EQ(U8(frame->WxChoice1->GetToolTipText()),
              "注意：更改器件选择后，需重新加载烧录文件！\n且熔丝位也需要重新设置！");
}

TEST_F(LayoutTest, HiddenStepLabelStaysHidden) {
    EXPECT_FALSE(frame->WxStaticText7->IsShown());
    YieldFor(250);  // a few timer ticks with nothing to do
    EXPECT_FALSE(frame->WxStaticText7->IsShown());
}

TEST_F(LayoutTest, CalibrationFieldsTakeAtMostTwoCharacters) {
    for (wxTextCtrl* field : {frame->WxEdit_1M_Cali, frame->WxEdit_2M_Cali, frame->WxEdit_4M_Cali,
                              frame->WxEdit_8M_Cali}) {
        SCOPED_TRACE(U8(field->GetName()));
        field->ChangeValue(wxEmptyString);
        field->SetFocus();
        field->WriteText(wxS("ABC"));
        EXPECT_LE(field->GetValue().length(), 2u);
        field->ChangeValue(wxS("00"));
    }
}

TEST_F(LayoutTest, OptionBoxesStartClearAndNoRadioButtonIsSelected) {
    for (wxCheckBox* box :
         {frame->WxChkReadID, frame->WxChkChipErasure, frame->WxChkChipBlank, frame->WxChkChipLock,
          frame->WxChkChipFlashBurn, frame->WxChkChipEEPROMBurn, frame->WxChkFuseBurn,
          frame->WxChkVerifyFlash, frame->WxChkVerifyEEPROM, frame->WxChkReloadFlash,
          frame->WxChkReloadEEPROM, frame->WxChkSound}) {
        EXPECT_FALSE(box->GetValue()) << U8(box->GetName());
    }
    for (wxRadioButton* radio : {frame->WxRadClockCali1, frame->WxRadClockCali2,
                                 frame->WxRadClockCali3, frame->WxRadClockCali4}) {
        EXPECT_FALSE(radio->GetValue()) << U8(radio->GetName());
    }
    // One group: choosing one clears the others.
    frame->WxRadClockCali2->Enable(true);
    frame->WxRadClockCali3->Enable(true);
    frame->WxRadClockCali2->SetValue(true);
    frame->WxRadClockCali3->SetValue(true);
    EXPECT_FALSE(frame->WxRadClockCali2->GetValue());
    EXPECT_TRUE(frame->WxRadClockCali3->GetValue());
}

TEST_F(LayoutTest, LockBoxesStartTickedInBlueWithTheTwoReservedBitsDisabled) {
    struct LockRow {
        wxCheckBox* box;
        const char* label;
        bool enabled;
    };
    const LockRow rows[] = {
        {frame->WxChkNA7, "1 NA", false},     {frame->WxChkNA6, "1 NA", false},
        {frame->WxChkBLB12, "1 BLB12", true}, {frame->WxChkBLB11, "1 BLB11", true},
        {frame->WxChkBLB02, "1 BLB02", true}, {frame->WxChkBLB01, "1 BLB01", true},
        {frame->WxChkLB2, "1 LB2", true},     {frame->WxChkLB1, "1 LB1", true},
    };
    int previousY = -1;
    for (const LockRow& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(row.box->GetValue());
        EXPECT_EQ(row.box->GetForegroundColour(), wxColour(wxS("BLUE")));
        EXPECT_EQ(row.box->IsEnabled(), row.enabled);
        EXPECT_EQ(row.box->GetPosition().x, 322);
        EXPECT_GT(row.box->GetPosition().y, previousY);  // bit 7 at the top
        previousY = row.box->GetPosition().y;
    }
}

TEST_F(LayoutTest, GaugeAndAboutPageStartAsBuilt) {
    EXPECT_EQ(frame->WxGauProcess->GetRange(), 100);
    EXPECT_EQ(frame->WxGauProcess->GetValue(), 0);
    EXPECT_TRUE(frame->WxEdit5->IsMultiLine());
    // The frame writes the page once the device list and the programmer are known.
    EXPECT_EQ(U8(frame->WxEdit5->GetValue()).rfind("Lorvane ", 0), 0u);
    EXPECT_FALSE(frame->WxEdit5->IsEditable());
}

TEST_F(LayoutTest, GridsUseCellSelection) {
    for (wxGrid* grid : {frame->WxGridFlash, frame->WxGridEEPROM}) {
        EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectCells);
        EXPECT_EQ(grid->GetRowLabelSize(), 50);
    }
}

// Without a device file the grids keep the shapes the layout gave them.
class LayoutWithoutDevicesTest : public FrameTest {
protected:
    std::string DeviceXmlSource() const override { return std::string(); }
    void ExpectStartupDialogs() override {
        // Both the list and the record loader report the missing file.
        dialogs.Answer(wxID_OK);
        dialogs.Answer(wxID_OK);
    }
};

TEST_F(LayoutWithoutDevicesTest, GridsKeepTheShapeTheLayoutGaveThem) {
    struct GridShape {
        wxGrid* grid;
        wxRect rect;
        int rows, cols, colWidth, rowHeight, colLabelHeight;
    };
    const GridShape shapes[] = {{frame->WxGridFlash, wxRect(1, 1, 590, 494), 4096, 16, 25, 18, 20},
                                {frame->WxGridEEPROM, wxRect(2, 2, 591, 495), 5, 5, 50, 25, 25}};
    for (const GridShape& s : shapes) {
        EXPECT_EQ(s.grid->GetRect(), s.rect);
        EXPECT_EQ(s.grid->GetNumberRows(), s.rows);
        EXPECT_EQ(s.grid->GetNumberCols(), s.cols);
        EXPECT_EQ(s.grid->GetDefaultColSize(), s.colWidth);
        EXPECT_EQ(s.grid->GetDefaultRowSize(), s.rowHeight);
        EXPECT_EQ(s.grid->GetRowLabelSize(), 50);
        EXPECT_EQ(s.grid->GetColLabelSize(), s.colLabelHeight);
    }
    EXPECT_EQ(frame->WxChoice1->GetCount(), 0u);
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 0/0");
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 0/0");
}

}  // namespace
