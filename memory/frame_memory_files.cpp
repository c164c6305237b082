// Loading a HEX, EEP or BIN file into the flash or EEPROM image: the open
// dialogs, the path and used labels, the image views and the data the reload
// watch compares.
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "devices/frame_image_grid.h"
#include "frame/USBASPFrm.h"
#include "frame/utf8_text.h"
#include "memory/binary_image.h"
#include "memory/frame_file_time.h"
#include "memory/frame_judgements.h"
#include "memory/frame_transfer_start.h"
#include "memory/intel_hex.h"
#include "memory/shown_path.h"
#include "memory/transfer_monitor.h"

namespace {

std::u32string ToU32(const wxString& s) {
    const std::wstring w = s.ToStdWstring();
    return std::u32string(w.begin(), w.end());
}

wxString FromU32(const std::u32string& s) {
    return wxString(std::wstring(s.begin(), s.end()));
}

void HexError(USBASPFrm& f, const wxString& text) {
    wxMessageBox(text, wxS("出错"), wxOK | wxICON_ERROR, &f);
}

void FileNotice(USBASPFrm& f, const wxString& text) {
    wxMessageBox(text, wxS("提示"), wxOK | wxICON_INFORMATION, &f);
}

// Data that did not fit the memory is never stored; the user hears how much.
void ReportDropped(USBASPFrm& f, const wxString& path, size_t bytes) {
    if (bytes == 0) return;
    HexError(f, wxString::Format(wxS("文件%s超出存储器容量，%lu字节未载入！"), path,
                                 static_cast<unsigned long>(bytes)));
}

void SetUsedLabel(USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    if (which == USBASPFrm::FLASH)
        f.WxStaFlashUsed->SetLabel(wxString::Format(
            wxS("FLASH: %ld/%0.0f"), static_cast<long>(f.FlashDataLen), f.FlashSize));
    else
        f.WxStaEEPROMUsed->SetLabel(wxString::Format(
            wxS("EEPROM: %ld/%0.0f"), static_cast<long>(f.EEPROMDataLen), f.EEPROMSize));
}

void RewriteView(USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    if (which == USBASPFrm::FLASH)
        lorvane::ShowImageBytes(f.WxGridFlash, &f.FlashBuf);
    else
        lorvane::ShowImageBytes(f.WxGridEEPROM, &f.EEPROMBuf);
}

void LoadBinary(USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& path,
                std::vector<unsigned char>& image, int& loadedLength) {
    wxLogNull quiet;
    if (!f.BinFile.Open(path, wxFile::read)) {
        FileNotice(f, wxS("文件打开失败！"));
        return;
    }
    std::fill(image.begin(), image.end(), 0xFF);
    const wxFileOffset fileLength = f.BinFile.Length();
    const size_t wanted = static_cast<size_t>(
        std::min<wxFileOffset>(std::max<wxFileOffset>(fileLength, 0), image.size()));
    std::vector<uint8_t> bytes(wanted);
    const ssize_t got = wanted == 0 ? 0 : f.BinFile.Read(bytes.data(), wanted);
    f.BinFile.Close();
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    const lorvane::BinaryLoadOutcome outcome = lorvane::loadBinaryImage(bytes, image);
    loadedLength = outcome.loadedLength;
    if (bytes.empty()) {
        FileNotice(f, which == USBASPFrm::FLASH ? wxS("FLASH BIN文件打开失败！")
                                                : wxS("EEPROM BIN文件读取失败！"));
        return;
    }
    RewriteView(f, which);
    SetUsedLabel(f, which);
    if (got == static_cast<ssize_t>(wanted) && fileLength > static_cast<wxFileOffset>(wanted))
        ReportDropped(f, path, static_cast<size_t>(fileLength) - wanted);
}

}  // namespace

namespace lorvane {

void ShowImageBytes(wxGrid* grid, const std::vector<unsigned char>* bytes) {
    if (grid == nullptr) return;
    if (auto* table = dynamic_cast<ImageGridTable*>(grid->GetTable())) table->ShowBytes(bytes);
    grid->ForceRefresh();
}

}  // namespace lorvane

int USBASPFrm::Hex2Bin(FlashEEPROM which) {
    std::vector<std::string> lines;
    lines.reserve(HexFile.GetLineCount());
    for (size_t i = 0; i < HexFile.GetLineCount(); ++i) lines.push_back(ToUtf8(HexFile.GetLine(i)));
    std::vector<unsigned char>& image = which == FLASH ? FlashBuf : EEPROMBuf;
    const lorvane::HexDecodeOutcome out = lorvane::decodeIntelHex(lines, image);
    // A load replaces the whole image: with no data stored nothing is loaded.
    (which == FLASH ? FlashDataLen : EEPROMDataLen) = out.lengthSet ? out.loadedLength : 0;
    switch (out.result) {
        case lorvane::HEX_MISSING_COLON:
            HexError(*this, wxS("文件格式错误，文件行起始应为\":\",\n实际为\"") +
                                FromUtf8(out.firstCharacter) + wxS("\""));
            break;
        case lorvane::HEX_CHECKSUM_ERROR:
            HexError(*this, wxString::Format(wxS("地址：%X校验和%X=%X"), out.address,
                                             out.checksumField, out.checksumExpected));
            break;
        case lorvane::HEX_BEYOND_IMAGE:
            HexError(*this, wxString::Format(wxS("0x%08X地址超出缓冲区范围！多出数据被丢弃！"),
                                             out.address));
            break;
        default:
            break;
    }
    if (out.result != lorvane::HEX_BEYOND_IMAGE)
        ReportDropped(*this, FileDir + wxFileName::GetPathSeparator() + FileName,
                      out.bytesBeyondImage);
    return out.result;
}

int USBASPFrm::OpenFile(FlashEEPROM which) {
    if (FileName.empty()) return 0;
    // The image a transfer is sending or comparing stays as it is.
    if (Transfer && Transfer->usesImage(which)) {
        lorvane::ShowProgrammerBusy(*this);
        return 0;
    }
    const wxString fullPath = FileDir + wxFileName::GetPathSeparator() + FileName;
    const char32_t separator = static_cast<char32_t>(wxFileName::GetPathSeparator().GetValue());
    const wxString shown = FromU32(lorvane::shownPath(ToU32(FileDir), ToU32(FileName), separator));
    wxStaticText* pathLabel = which == FLASH ? WxStaFlashPath : WxStaEEPROMPath;
    pathLabel->SetLabel(shown);
    pathLabel->SetToolTip(fullPath);
    pathLabel->SetForegroundColour(wxColour(wxS("BLUE")));
    (which == FLASH ? FlashFilePath : EEPROMFilePath) = fullPath;
    (which == FLASH ? FlashFileTime : EEPROMFileTime) = lorvane::FileModificationTime(fullPath);

    std::vector<unsigned char>& image = which == FLASH ? FlashBuf : EEPROMBuf;
    int& loadedLength = which == FLASH ? FlashDataLen : EEPROMDataLen;
    if (FileExt == wxS("HEX") || FileExt == wxS("EEP")) {
        bool opened;
        {
            wxLogNull quiet;
            opened = HexFile.Open(fullPath);
        }
        if (!opened) {
            FileNotice(*this, wxS("文件打开失败！"));
            return 0;
        }
        std::fill(image.begin(), image.end(), 0xFF);
        Hex2Bin(which);
        RewriteView(*this, which);
        SetUsedLabel(*this, which);
        HexFile.Close();
    } else if (FileExt == wxS("BIN")) {
        LoadBinary(*this, which, fullPath, image, loadedLength);
    }
    return 0;
}

namespace {

void ChooseAndOpen(USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& caption,
                   const wxString& filter) {
    wxFileDialog dialog(&f, caption, wxEmptyString, wxEmptyString, filter, wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK) return;
    f.FileName = dialog.GetFilename();
    f.FileDir = dialog.GetDirectory();
    f.FileExt = f.FileName.Right(3).Upper();
    f.OpenFile(which);
}

}  // namespace

void USBASPFrm::WxTBOpenFLASHClick(wxCommandEvent& /*event*/) {
    ChooseAndOpen(*this, FLASH, wxS("选择Flash程序文件"),
                  wxS("HEX文件(*.hex)|*.hex|BIN文件(*.bin)|*.bin"));
}

void USBASPFrm::WxTBOpenEEPROMClick(wxCommandEvent& /*event*/) {
    ChooseAndOpen(*this, EEPROM, wxS("选择EEPROM文件"),
                  wxS("HEX文件(*.hex)|*.hex|EEP文件(*.eep)|*.eep|BIN文件(*.bin)|*.bin"));
}
