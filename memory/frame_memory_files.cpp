// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a HEX, EEP or BIN file into the flash or EEPROM image: the open
// dialogs, the path and used labels, the image views and the data the reload
// watch compares. ELF and S-record files, which can fill several memories,
// are read in frame_file_images.cpp and committed here.
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "chip/frame_chip_tpi.h"
#include "devices/frame_image_grid.h"
#include "frame/USBASPFrm.h"
#include "frame/file_name_text.h"
#include "frame/frame_settings.h"
#include "frame/utf8_text.h"
#include "memory/binary_image.h"
#include "memory/frame_dialog_folder.h"
#include "memory/frame_file_time.h"
#include "memory/frame_image_commit.h"
#include "memory/frame_judgements.h"
#include "memory/frame_memory_save.h"
#include "memory/frame_transfer_start.h"
#include "memory/file_kind.h"
#include "memory/frame_file_images.h"
#include "memory/intel_hex.h"
#include "memory/shown_path.h"
#include "memory/transfer_monitor.h"
#include "production/frame_production.h"

namespace {

void HexError(USBASPFrm& f, const wxString& text) {
    wxMessageBox(text, wxS("出错"), wxOK | wxICON_ERROR, &f);
}

void FileNotice(USBASPFrm& f, const wxString& text) {
    wxMessageBox(text, wxS("提示"), wxOK | wxICON_INFORMATION, &f);
}

void NoDeviceForFiles(USBASPFrm& f) {
    wxMessageBox(wxS("没有加载器件信息（未找到器件库device.xml，或其中没有芯片），无法加载文件！"),
                 wxS("出错了！"), wxOK | wxICON_ERROR, &f);
}

// Data that did not fit the memory is never stored; the user hears how much.
void ReportDropped(USBASPFrm& f, const wxString& path, size_t bytes) {
    if (bytes == 0) return;
    HexError(f, wxString::Format(wxS("文件%s超出存储器容量，%lu字节未载入！"), ShownFileName(path),
                                 static_cast<unsigned long>(bytes)));
}

void RewriteView(USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    if (which == USBASPFrm::FLASH)
        lorvane::ShowImageBytes(f.WxGridFlash, &f.FlashBuf);
    else
        lorvane::ShowImageBytes(f.WxGridEEPROM, &f.EEPROMBuf);
}

// Hex2Bin's result when the file cannot be opened.
constexpr int kNotOpened = -4;

wxString FullPath(const USBASPFrm& f) {
    return f.FileDir + wxFileName::GetPathSeparator() + f.FileName;
}

// A line of a HEX file that stopped the load: the message and where it is.
void HexLineError(USBASPFrm& f, const wxString& text, size_t line) {
    HexError(f, text + wxString::Format(wxS("\n第%lu行"), static_cast<unsigned long>(line)));
}

bool ReadBinary(USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& path,
                lorvane::FileImage& file) {
    wxLogNull quiet;
    if (!f.BinFile.Open(path, wxFile::read)) {
        FileNotice(f, wxS("文件打开失败！"));
        return false;
    }
    const wxFileOffset fileLength = f.BinFile.Length();
    const size_t wanted = static_cast<size_t>(
        std::min<wxFileOffset>(std::max<wxFileOffset>(fileLength, 0), file.bytes.size()));
    std::vector<uint8_t> bytes(wanted);
    const ssize_t got = wanted == 0 ? 0 : f.BinFile.Read(bytes.data(), wanted);
    f.BinFile.Close();
    // An empty file, or one that cannot be read to its end, loads nothing.
    if (got <= 0 || static_cast<size_t>(got) != wanted) {
        FileNotice(f, which == USBASPFrm::FLASH ? wxS("FLASH BIN文件打开失败！")
                                                : wxS("EEPROM BIN文件读取失败！"));
        return false;
    }
    const lorvane::BinaryLoadOutcome outcome = lorvane::loadBinaryImage(bytes, file.bytes);
    file.loadedLength = outcome.loadedLength;
    file.bytesBeyond = static_cast<size_t>(fileLength) - wanted;
    return true;
}

}  // namespace

namespace lorvane {

FileImage FreshImage(const USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& path) {
    FileImage file;
    file.bytes.assign((which == USBASPFrm::FLASH ? f.FlashBuf : f.EEPROMBuf).size(), 0xFF);
    // Taken before the read: a change while it reads is offered again.
    file.time = FileModificationTime(path);
    return file;
}

void CommitFileImage(USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& path,
                     const FileImage& file) {
    // Nothing of the file fits the memory (an EEPROM file for a chip without
    // EEPROM): no image holds it, so no path may name it.
    if (file.loadedLength == 0 && file.bytesBeyond > 0) {
        HexError(f, wxString::Format(wxS("文件%s超出存储器容量，未载入任何数据！"),
                                     ShownFileName(path)));
        return;
    }
    const bool flash = which == USBASPFrm::FLASH;
    // Copied, not swapped: the view keeps pointing at the same bytes.
    std::vector<unsigned char>& image = flash ? f.FlashBuf : f.EEPROMBuf;
    std::copy(file.bytes.begin(), file.bytes.end(), image.begin());
    (flash ? f.FlashDataLen : f.EEPROMDataLen) = file.loadedLength;

    const char32_t separator = static_cast<char32_t>(wxFileName::GetPathSeparator().GetValue());
    wxStaticText* pathLabel = flash ? f.WxStaFlashPath : f.WxStaEEPROMPath;
    pathLabel->SetLabel(FromU32(
        shownPath(ToU32(ShownFileName(f.FileDir)), ToU32(ShownFileName(f.FileName)), separator)));
    pathLabel->SetToolTip(ShownFileName(path));
    pathLabel->SetForegroundColour(wxColour(wxS("BLUE")));
    (flash ? f.FlashFilePath : f.EEPROMFilePath) = path;
    (flash ? f.FlashFileTime : f.EEPROMFileTime) = file.time;
    NoteFileUsed(f, which, path);
    f.RememberLoadedFile(which, path);

    RewriteView(f, which);
    ShowUsedLabel(f, which);
    ReportDropped(f, path, file.bytesBeyond);
}

void ShowImageBytes(wxGrid* grid, const std::vector<unsigned char>* bytes) {
    if (grid == nullptr) return;
    if (auto* table = dynamic_cast<ImageGridTable*>(grid->GetTable())) table->ShowBytes(bytes);
    grid->ForceRefresh();
    SpeakGridRow(grid, grid->GetGridCursorRow());
}

void ShowUsedLabel(USBASPFrm& f, unsigned char which) {
    const bool flash = which == USBASPFrm::FLASH;
    const std::vector<unsigned char>& readBack = flash ? f.FlashReadBuf : f.EEPROMReadBuf;
    wxStaticText* label = flash ? f.WxStaFlashUsed : f.WxStaEEPROMUsed;
    const wxString name = flash ? wxS("FLASH") : wxS("EEPROM");
    // Told by the view itself, so that it cannot claim a read-back a failed
    // read never put there.
    if (GridBytes(flash ? f.WxGridFlash : f.WxGridEEPROM) == &readBack)
        label->SetLabel(wxString::Format(wxS("%s: 读回 %lu"), name,
                                         static_cast<unsigned long>(readBack.size())));
    else
        label->SetLabel(wxString::Format(
            wxS("%s: %ld/%0.0f"), name, static_cast<long>(flash ? f.FlashDataLen : f.EEPROMDataLen),
            flash ? f.FlashSize : f.EEPROMSize));
}

}  // namespace lorvane

// Loads the HEX or EEP file named by FileDir and FileName into the image
// `which` selects, whole or not at all.
int USBASPFrm::Hex2Bin(FlashEEPROM which) {
    const wxString path = FullPath(*this);
    lorvane::FileImage file = lorvane::FreshImage(*this, which, path);
    bool opened;
    {
        wxLogNull quiet;
        opened = HexFile.Open(path);
    }
    if (!opened) {
        FileNotice(*this, wxS("文件打开失败！"));
        return kNotOpened;
    }
    std::vector<std::string> lines;
    lines.reserve(HexFile.GetLineCount());
    for (size_t i = 0; i < HexFile.GetLineCount(); ++i) lines.push_back(ToUtf8(HexFile.GetLine(i)));
    HexFile.Close();

    const lorvane::HexDecodeOutcome out = lorvane::decodeIntelHex(lines, file.bytes);
    switch (out.result) {
        case lorvane::HEX_MISSING_COLON:
            HexLineError(*this,
                         wxS("文件格式错误，文件行起始应为\":\",\n实际为\"") +
                             FromUtf8(out.firstCharacter) + wxS("\""),
                         out.line);
            return out.result;
        case lorvane::HEX_CHECKSUM_ERROR:
            HexLineError(*this,
                         wxString::Format(wxS("地址：%X校验和%X=%X"), out.address,
                                          out.checksumField, out.checksumExpected),
                         out.line);
            return out.result;
        default:
            break;
    }
    file.loadedLength = out.loadedLength;
    file.bytesBeyond = out.bytesBeyondImage;
    lorvane::CommitFileImage(*this, which, path, file);
    return out.result;
}

int USBASPFrm::OpenFile(FlashEEPROM which) {
    if (FileName.empty()) return 0;
    const lorvane::FileKind kind = lorvane::fileKindOf(ToUtf8(FileExt), ToUtf8(FileName));
    if (kind == lorvane::FileKind::Unknown) {
        FileNotice(*this, wxS("只能加载HEX、EEP、BIN、ELF和S-record文件！"));
        return 0;
    }
    // Without a device record the memories have no size: nothing can be
    // loaded, and no path may name a file whose bytes are not in an image.
    if (!DeviceLoaded) {
        NoDeviceForFiles(*this);
        return 0;
    }
    if (which == EEPROM && lorvane::ChipLacksEeprom(*this)) {
        FileNotice(*this, lorvane::NoEepromText(*this, wxS("加载EEPROM文件")));
        return 0;
    }
    // The image a transfer is sending or comparing stays as it is, and so do
    // the job's images while the production loop runs; a flash load of a file
    // with several memories may fill both images.
    const bool several = lorvane::holdsSeveralMemories(kind);
    if ((Transfer && (Transfer->usesImage(which) ||
                      (several && which == FLASH && Transfer->usesImage(EEPROM)))) ||
        lorvane::ProductionActive(*this)) {
        lorvane::ShowProgrammerBusy(*this);
        return 0;
    }
    if (kind == lorvane::FileKind::IntelHex) {
        Hex2Bin(which);
        return 0;
    }
    const wxString path = FullPath(*this);
    if (lorvane::holdsSeveralMemories(kind)) {
        lorvane::LoadSeveralMemoriesFile(*this, which, kind, path);
        return 0;
    }
    lorvane::FileImage file = lorvane::FreshImage(*this, which, path);
    if (ReadBinary(*this, which, path, file)) lorvane::CommitFileImage(*this, which, path, file);
    return 0;
}

namespace {

// The S-record files of the open dialogs, of every extension the tool chains use.
const wxString kSrecFilter =
    wxS("S-record文件(*.srec;*.s19;*.s28;*.s37;*.mot)|*.srec;*.s19;*.s28;*.s37;*.mot");

// The file to open next, named by its full path.
void TakePath(USBASPFrm& f, const wxString& path) {
    const wxFileName file(path);
    f.FileName = file.GetFullName();
    f.FileDir = file.GetPath();
    f.FileExt = f.FileName.Right(3).Upper();
}

// The filter of `filter` ("TEXT|*.hex|TEXT|*.s19;*.mot") that shows files
// of the extension `ext`; 0 when none does.
int FilterIndexOf(const wxString& filter, const wxString& ext) {
    const wxArrayString parts = wxSplit(filter, '|');
    for (size_t i = 1; i < parts.size(); i += 2)
        for (const wxString& pattern : wxSplit(parts[i], ';'))
            if (pattern.Lower() == wxS("*.") + ext.Lower()) return static_cast<int>(i / 2);
    return 0;
}

void ChooseAndOpen(USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& caption,
                   const wxString& filter) {
    if (!f.DeviceLoaded) {
        NoDeviceForFiles(f);
        return;
    }
    // The file remembered from an earlier run, not loaded yet, is proposed:
    // loading it is one confirmation away.
    const wxFileName offered(RememberedFileToOffer(f, which));
    wxFileDialog dialog(&f, caption,
                        offered.IsOk() ? offered.GetPath() : lorvane::DialogFolder(f, which),
                        offered.IsOk() ? offered.GetFullName() : wxString(), filter, wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (offered.IsOk()) dialog.SetFilterIndex(FilterIndexOf(filter, offered.GetExt()));
    if (dialog.ShowModal() != wxID_OK) return;
    // Chosen is used: a file that fails to load is fixed and chosen again
    // from the same folder.
    lorvane::NoteFileUsed(f, which, dialog.GetPath());
    // The folder of the file itself: the chooser's current folder differs
    // from it when a path is typed or a recent file is chosen.
    TakePath(f, dialog.GetPath());
    f.OpenFile(which);
}

}  // namespace

void USBASPFrm::OpenFileAt(const wxString& path) {
    TakePath(*this, path);
    OpenFile(FileExt == wxS("EEP") ? EEPROM : FLASH);
}

void USBASPFrm::OpenFileInto(FlashEEPROM which, const wxString& path) {
    lorvane::NoteFileUsed(*this, which, path);
    TakePath(*this, path);
    OpenFile(which);
}

void USBASPFrm::WxTBOpenFLASHClick(wxCommandEvent& /*event*/) {
    ChooseAndOpen(
        *this, FLASH, wxS("选择Flash程序文件"),
        wxS("HEX文件(*.hex)|*.hex|BIN文件(*.bin)|*.bin|ELF文件(*.elf)|*.elf|") + kSrecFilter);
}

void USBASPFrm::WxTBOpenEEPROMClick(wxCommandEvent& /*event*/) {
    // No file dialog for a memory the chip does not have.
    if (DeviceLoaded && lorvane::ChipLacksEeprom(*this)) {
        FileNotice(*this, lorvane::NoEepromText(*this, wxS("加载EEPROM文件")));
        return;
    }
    ChooseAndOpen(*this, EEPROM, wxS("选择EEPROM文件"),
                  wxS("HEX文件(*.hex)|*.hex|EEP文件(*.eep)|*.eep|BIN文件(*.bin)|*.bin|"
                      "ELF文件(*.elf)|*.elf|") +
                      kSrecFilter);
}
