#include "tests/gui_production/production_fixture.h"

#include "production/frame_production.h"
#include "tests/support/production_log_lines.h"

void ProductionTest::SetSerial(const SerialFields& s) {
    lorvane::ProductionPage& p = Page();
    p.serialOn->SetValue(true);
    p.serialMemory->SetStringSelection(wxString::FromUTF8(s.memory));
    p.serialAddress->ChangeValue(wxString::FromUTF8(s.address));
    p.serialFormat->SetStringSelection(wxString::FromUTF8(s.format));
    p.serialWidth->ChangeValue(wxString::FromUTF8(s.width));
    p.serialPrefix->ChangeValue(wxString::FromUTF8(s.prefix));
    p.serialNext->ChangeValue(wxString::FromUTF8(s.next));
    p.serialStep->ChangeValue(wxString::FromUTF8(s.step));
}

std::string ProductionTest::MakeJob(const std::string& chip, const Bytes& flashBytes,
                                    const std::string& name) {
    Use(chip);
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex(chip + ".hex", {{0, flashBytes}}));
    const bool eepromSerial =
        Page().serialOn->GetValue() && Page().serialMemory->GetStringSelection() == wxS("EEPROM");
    for (wxCheckBox* box : {frame->WxChkReadID, frame->WxChkChipBlank, frame->WxChkChipEEPROMBurn,
                            frame->WxChkVerifyEEPROM, frame->WxChkFuseBurn, frame->WxChkChipLock})
        box->SetValue(false);
    for (wxCheckBox* box :
         {frame->WxChkChipErasure, frame->WxChkChipFlashBurn, frame->WxChkVerifyFlash})
        box->SetValue(true);
    frame->WxChkChipEEPROMBurn->SetValue(eepromSerial);
    frame->WxChkVerifyEEPROM->SetValue(eepromSerial);
    Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
    const std::string path = WorkDir() + "/" + name;
    EXPECT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(path))) << Messages().back();
    return path;
}

std::vector<std::vector<std::string>> ProductionTest::LogLines() const {
    return ReadProductionLog(LogPath());
}

std::string ProductionTest::Column(const std::vector<std::string>& line, const std::string& name) {
    return LogField(line, name).value_or("<missing " + name + ">");
}

bool ProductionTest::Start() {
    return lorvane::StartProduction(*frame);
}

bool ProductionTest::WaitForLines(size_t lines, int timeoutMs) {
    return PumpUntil([&] { return LogLines().size() >= lines && !Page().board.active; }, timeoutMs);
}

bool ProductionTest::WaitForPhase(lorvane::LoopPhase phase, int timeoutMs) {
    return PumpUntil([&] { return Page().loop.phase() == phase; }, timeoutMs);
}

bool ProductionTest::NextBoard(const std::string& chip) {
    bed->removeBoard();
    if (!WaitForPhase(lorvane::LoopPhase::WaitChip)) return false;
    bed->insertBoard(chip);
    return true;
}
