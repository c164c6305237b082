// The frame's static event table: exactly the bindings of the window, in
// order, and nothing bound at run time.
#include <gtest/gtest.h>

#include "tests/support/frame_fixture.h"

namespace {

// Reaches the protected static table of the frame class.
struct EventTableProbe : USBASPFrm {
    static const wxEventTable& Table() { return sm_eventTable; }
    static const wxEventTable* FrameTable() { return &wxFrame::sm_eventTable; }
};

struct Binding {
    int id;
    wxEventType type;
    wxObjectEventFunction handler;
    const char* name;
    int lastId = wxID_ANY;
};

#define CMD(id, type, fn) \
    { id, type, wxCommandEventHandler(USBASPFrm::fn), #fn }

std::vector<Binding> ExpectedBindings() {
    std::vector<Binding> b = {
        {wxID_ANY, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(USBASPFrm::OnClose), "OnClose"},
        {1232, wxEVT_TIMER, wxTimerEventHandler(USBASPFrm::WxTimer_sysTimer), "WxTimer_sysTimer"},
        CMD(1233, wxEVT_BUTTON, WxBtnResetMCUClick),
        CMD(1220, wxEVT_BUTTON, WxBtnWriteLockBitClick),
        CMD(1182, wxEVT_BUTTON, WxBtnReadLockBitClick),
        CMD(1219, wxEVT_CHECKBOX, WxChkLB1Click),
        CMD(1218, wxEVT_CHECKBOX, WxChkLB2Click),
        CMD(1217, wxEVT_CHECKBOX, WxChkBLB01Click),
        CMD(1216, wxEVT_CHECKBOX, WxChkBLB02Click),
        CMD(1215, wxEVT_CHECKBOX, WxChkBLB11Click),
        CMD(1214, wxEVT_CHECKBOX, WxChkNA6Click),
        CMD(1213, wxEVT_CHECKBOX, WxChkNA7Click),
        CMD(1212, wxEVT_CHECKBOX, WxChkBLB12Click),
        CMD(1175, wxEVT_CHECKBOX, WxChkFuseL7Click),
        CMD(1174, wxEVT_CHECKBOX, WxChkFuseL6Click),
        CMD(1173, wxEVT_CHECKBOX, WxChkFuseL5Click),
        CMD(1172, wxEVT_CHECKBOX, WxChkFuseL4Click),
        CMD(1171, wxEVT_CHECKBOX, WxChkFuseL3Click),
        CMD(1170, wxEVT_CHECKBOX, WxChkFuseL2Click),
        CMD(1169, wxEVT_CHECKBOX, WxChkFuseL1Click),
        CMD(1168, wxEVT_CHECKBOX, WxChkFuseL0Click),
        CMD(1139, wxEVT_CHECKBOX, WxChkFuseH7Click),
        CMD(1138, wxEVT_CHECKBOX, WxChkFuseH6Click),
        CMD(1137, wxEVT_CHECKBOX, WxChkFuseH5Click),
        CMD(1136, wxEVT_CHECKBOX, WxChkFuseH4Click),
        CMD(1135, wxEVT_CHECKBOX, WxChkFuseH3Click),
        CMD(1134, wxEVT_CHECKBOX, WxChkFuseH2Click),
        CMD(1133, wxEVT_CHECKBOX, WxChkFuseH1Click),
        CMD(1132, wxEVT_CHECKBOX, WxChkFuseH0Click),
        CMD(1103, wxEVT_CHECKBOX, WxChkFuseExt0Click),
        CMD(1102, wxEVT_CHECKBOX, WxChkFuseExt1Click),
        CMD(1101, wxEVT_CHECKBOX, WxChkFuseExt2Click),
        CMD(1100, wxEVT_CHECKBOX, WxChkFuseExt3Click),
        CMD(1099, wxEVT_CHECKBOX, WxChkFuseExt4Click),
        CMD(1098, wxEVT_CHECKBOX, WxChkFuseExt5Click),
        CMD(1097, wxEVT_CHECKBOX, WxChkFuseExt6Click),
        CMD(1096, wxEVT_CHECKBOX, WxChkFuseExt7Click),
        {1181, wxEVT_TREE_SEL_CHANGED, wxTreeEventHandler(USBASPFrm::WxTreeCtrl1SelChanged),
         "WxTreeCtrl1SelChanged"},
        CMD(1069, wxEVT_CHECKBOX, WxChkSoundClick),
        CMD(1065, wxEVT_BUTTON, WxBtnDefautFuseClick),
        CMD(1063, wxEVT_BUTTON, WxBtnProgrameClick),
        CMD(1062, wxEVT_BUTTON, WxBtnErasureClick),
        CMD(1051, wxEVT_BUTTON, WxBtnReadClockClick),
        CMD(1045, wxEVT_CHOICE, WxChoice1Selected),
        CMD(1041, wxEVT_BUTTON, WxBtnWriteFuseClick),
        CMD(1040, wxEVT_BUTTON, WxBtnReadFuseClick),
        CMD(1014, wxEVT_BUTTON, WxBtnReadIDClick),
        CMD(1085, wxEVT_MENU, WxTBExitClick),
        CMD(1083, wxEVT_MENU, WxTBProgramingClick),
        CMD(1081, wxEVT_MENU, WxTBReadEEPROMClick),
        CMD(1080, wxEVT_MENU, WxTBReadFLASHClick),
        CMD(1078, wxEVT_MENU, WxTBWriteFuseClick),
        CMD(1077, wxEVT_MENU, WxTBReadFuseClick),
        CMD(1050, wxEVT_MENU, WxTBOpenEEPROMClick),
        CMD(1049, wxEVT_MENU, WxTBOpenFLASHClick),
    };
    return b;
}

#define GRID(id, type) \
    { id, type, wxGridEventHandler(USBASPFrm::GridRightClick), "GridRightClick" }

// The save menu of the memory views follows the window's own 55 entries:
// right clicks on cells and labels of both grids, and the six menu items.
std::vector<Binding> SaveMenuBindings() {
    return {
        GRID(1092, wxEVT_GRID_CELL_RIGHT_CLICK),
        GRID(1092, wxEVT_GRID_LABEL_RIGHT_CLICK),
        GRID(1094, wxEVT_GRID_CELL_RIGHT_CLICK),
        GRID(1094, wxEVT_GRID_LABEL_RIGHT_CLICK),
        {1300, wxEVT_MENU, wxCommandEventHandler(USBASPFrm::SaveGridMenuClick), "SaveGridMenuClick",
         1305},
    };
}

// Then the cursor of each memory view, whose row a screen reader speaks.
std::vector<Binding> SpokenRowBindings() {
    return {
        {1092, wxEVT_GRID_SELECT_CELL, wxGridEventHandler(USBASPFrm::GridCellSelected),
         "GridCellSelected"},
        {1094, wxEVT_GRID_SELECT_CELL, wxGridEventHandler(USBASPFrm::GridCellSelected),
         "GridCellSelected"},
    };
}

// Then the device search field: typing and Enter.
std::vector<Binding> DeviceSearchBindings() {
    return {
        CMD(1010, wxEVT_TEXT, WxEditFindDeviceUpdated),
        CMD(1010, wxEVT_TEXT_ENTER, WxEditFindDeviceEnter),
    };
}

// Then the main notebook's page change, which writes the page "关于" anew.
std::vector<Binding> PageBindings() {
    return {{1093, wxEVT_NOTEBOOK_PAGE_CHANGED,
             wxBookCtrlEventHandler(USBASPFrm::WxNotebookMainPageChanged),
             "WxNotebookMainPageChanged"}};
}

TEST(EventTable, BindsTheFiftyFiveEntriesThenTheSaveMenuViewCursorsDeviceSearchAndPageChange) {
    const wxEventTable& table = EventTableProbe::Table();
    EXPECT_EQ(table.baseTable, EventTableProbe::FrameTable());
    std::vector<Binding> expected = ExpectedBindings();
    ASSERT_EQ(expected.size(), 55u);
    for (const Binding& b : SaveMenuBindings()) expected.push_back(b);
    for (const Binding& b : SpokenRowBindings()) expected.push_back(b);
    for (const Binding& b : DeviceSearchBindings()) expected.push_back(b);
    for (const Binding& b : PageBindings()) expected.push_back(b);
    size_t n = 0;
    for (const wxEventTableEntry* e = table.entries; e->m_fn != nullptr; ++e, ++n) {
        ASSERT_LT(n, expected.size()) << "extra entry";
        SCOPED_TRACE(expected[n].name);
        EXPECT_EQ(e->m_id, expected[n].id);
        EXPECT_EQ(e->m_lastId, expected[n].lastId);
        EXPECT_EQ(e->m_eventType, expected[n].type);
        EXPECT_TRUE(e->m_fn->GetEvtMethod() == expected[n].handler);
    }
    EXPECT_EQ(n, expected.size());
}

}  // namespace
