// Members whose work is still to be built. Each body moves to its subsystem's
// folder when that work lands; until then the window has them with their
// final signatures and they do nothing.
#include "frame/USBASPFrm.h"

// clang-format off
int USBASPFrm::Hex2Bin(FlashEEPROM) { return 0; }
int USBASPFrm::OpenFile(FlashEEPROM) { return 0; }
void USBASPFrm::WxTBOpenFLASHClick(wxCommandEvent&) {}
void USBASPFrm::WxTBOpenEEPROMClick(wxCommandEvent&) {}
int USBASPFrm::ChipWrite(unsigned char) { return 0; }
void USBASPFrm::SetProgress(unsigned char) {}
int USBASPFrm::ChipVerify(unsigned char) { return 0; }
int USBASPFrm::ReadTarget(unsigned char) { return 0; }
int USBASPFrm::ChipCheckBlank(unsigned char) { return 0; }
void USBASPFrm::WxTimer_sysTimer(wxTimerEvent&) {}
void USBASPFrm::WxBtnProgrameClick(wxCommandEvent&) {}
void USBASPFrm::WxTBProgramingClick(wxCommandEvent&) {}
void USBASPFrm::WxTBReadFLASHClick(wxCommandEvent&) {}
void USBASPFrm::WxTBReadEEPROMClick(wxCommandEvent&) {}
// clang-format on
