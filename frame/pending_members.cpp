// Members whose work is still to be built. Each body moves to its subsystem's
// folder when that work lands; until then the window has them with their
// final signatures and they do nothing.
#include "frame/USBASPFrm.h"

// clang-format off
void USBASPFrm::RefreshFuse() {}
wxString USBASPFrm::BYTE2Bin(unsigned char, unsigned char) { return wxString(); }
unsigned char USBASPFrm::GetFusePos(unsigned char) { return 8; }
void USBASPFrm::WxChkFuseL7Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL6Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL5Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL4Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL3Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL2Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL1Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseL0Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH7Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH6Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH5Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH4Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH3Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH2Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH1Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseH0Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt0Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt1Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt2Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt3Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt4Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt5Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt6Click(wxCommandEvent&) {}
void USBASPFrm::WxChkFuseExt7Click(wxCommandEvent&) {}
void USBASPFrm::WxChkLB1Click(wxCommandEvent&) {}
void USBASPFrm::WxChkLB2Click(wxCommandEvent&) {}
void USBASPFrm::WxChkBLB01Click(wxCommandEvent&) {}
void USBASPFrm::WxChkBLB02Click(wxCommandEvent&) {}
void USBASPFrm::WxChkBLB11Click(wxCommandEvent&) {}
void USBASPFrm::WxChkBLB12Click(wxCommandEvent&) {}
void USBASPFrm::WxChkNA6Click(wxCommandEvent&) {}
void USBASPFrm::WxChkNA7Click(wxCommandEvent&) {}
void USBASPFrm::WxBtnDefautFuseClick(wxCommandEvent&) {}
void USBASPFrm::RefreshFuseGuide() {}
wxString USBASPFrm::SelectFuseValue(wxString, wxString, wxString*, wxString*) { return wxString(); }
void USBASPFrm::WxTreeCtrl1SelChanged(wxTreeEvent&) {}
// clang-format on
