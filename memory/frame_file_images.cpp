// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an ELF or S-record file into the window: the whole file read, the
// chip it names checked, the reader run for the selected device, and its
// memories committed as one load.
#include "memory/frame_file_images.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "chip/frame_chip_session.h"
#include "chip/frame_chip_tpi.h"
#include "chip/fuse_word.h"
#include "chip/lock_form.h"
#include "devices/chip_class.h"
#include "frame/file_name_text.h"
#include "memory/elf_file.h"
#include "memory/frame_file_chip.h"
#include "memory/frame_file_time.h"
#include "memory/frame_image_commit.h"
#include "memory/frame_transfer_start.h"
#include "memory/srec_file.h"
#include "memory/transfer_monitor.h"

namespace lorvane {

namespace {

// No build file of an AVR comes near this; it keeps a wrong choice (a disk
// image named .elf) from filling the memory.
constexpr wxFileOffset kLargestFile = 64 * 1024 * 1024;

// Reading for this chip gives the name a file carries whatever chip is
// selected: its memories hold every address the linker scripts use.
constexpr ChipMemories kAnyChip{0x800000, 0x10000, 3, true};

void ErrorBox(USBASPFrm& f, const wxString& text) {
    wxMessageBox(text, wxS("出错"), wxOK | wxICON_ERROR, &f);
}

bool ReadWhole(USBASPFrm& f, const wxString& path, std::vector<uint8_t>& bytes) {
    wxLogNull quiet;
    wxFile file;
    if (!file.Open(path, wxFile::read)) {
        wxMessageBox(wxS("文件打开失败！"), wxS("提示"), wxOK | wxICON_INFORMATION, &f);
        return false;
    }
    const wxFileOffset length = file.Length();
    if (length > kLargestFile) {
        ErrorBox(f, wxS("文件") + ShownFileName(wxFileNameFromPath(path)) +
                        wxS("大于64MB，不是芯片的程序文件，未载入！"));
        return false;
    }
    bytes.resize(length > 0 ? static_cast<size_t>(length) : 0);
    if (length < 0 || (length > 0 && file.Read(bytes.data(), bytes.size()) !=
                                         static_cast<ssize_t>(bytes.size()))) {
        wxMessageBox(wxS("文件读取失败！"), wxS("提示"), wxOK | wxICON_INFORMATION, &f);
        return false;
    }
    return true;
}

// The lines of a text file, cut at '\n' (the reader drops a CR left at the end).
std::vector<std::string> LinesOf(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The fault in the user's words: what is wrong, where, and that nothing loaded.
wxString FaultText(const USBASPFrm& f, const FileImagesFault& fault, FileKind kind,
                   const wxString& path) {
    const wxString file = wxS("文件") + ShownFileName(wxFileNameFromPath(path));
    const bool elf = kind == FileKind::Elf;
    const wxString address =
        wxString::Format(wxS("0x%llX"), static_cast<unsigned long long>(fault.address));
    wxString text;
    switch (fault.error) {
        case FileImagesError::NotThisFormat:
            text = file + (elf ? wxS("不是ELF文件") : wxS("不是S-record文件"));
            break;
        case FileImagesError::Unsupported:
            text = file + wxS("不是AVR的程序文件（须为32位、小端、AVR的ELF可执行文件）");
            break;
        case FileImagesError::Malformed:
            text = file + (elf ? wxS("结构有误（文件头、程序段或节超出文件，或文件不完整）")
                               : wxS("格式错误"));
            break;
        case FileImagesError::Checksum:
            text = file + wxS("校验和错误");
            break;
        case FileImagesError::CountMismatch:
            text = file + wxS("的记录计数（S5/S6）与数据记录数不符");
            break;
        case FileImagesError::OutsideMemory:
            text = file + wxS("在地址") + address + wxS("有数据，超出") + f.DeviceName +
                   wxS("的存储器");
            break;
        case FileImagesError::FuseMisplaced:
            text = file + wxS("的熔丝位或锁定位不在") + f.DeviceName +
                   wxS("的熔丝位、锁定位地址上（地址") + address + wxS("）");
            // avr-libc's FUSES of an avrtiny chip: loaded after .data, in flash.
            if (elf && fault.address < kElfEepromBase)
                text +=
                    wxS("；ATtiny4/5/9/10/20/40/102/104的熔丝位须放在.config段（地址0x820000）");
            break;
        case FileImagesError::TooManyFuses:
            text = file + wxString::Format(wxS("设置的熔丝字节多于%s的%d个"), f.DeviceName,
                                           SelectedChipMemories(f).fuseBytes);
            break;
        case FileImagesError::None:
            break;
    }
    text += wxS("，未载入任何数据！");
    if (fault.line > 0)
        text += wxString::Format(wxS("\n第%lu行"), static_cast<unsigned long>(fault.line));
    return text;
}

FileImage ImageOf(const MemoryBytes& memory, int32_t time) {
    FileImage image;
    image.bytes = memory.bytes;
    image.loadedLength = memory.loadedLength;
    image.time = time;
    return image;
}

wxString FuseText(const FileImages& images) {
    static const wxString kNames[3] = {wxS("低位"), wxS("高位"), wxS("扩展位")};
    wxString text;
    for (size_t i = 0; i < images.fuses.size() && i < 3; ++i)
        text += wxString::Format(wxS("%s%02X "), kNames[i], images.fuses[i]);
    return text.Trim();
}

}  // namespace

ChipMemories SelectedChipMemories(const USBASPFrm& f) {
    ChipMemories chip;
    chip.flashSize = static_cast<uint32_t>(f.FlashBuf.size());
    chip.eepromSize = ChipLacksEeprom(f) ? 0 : static_cast<uint32_t>(f.EEPROMBuf.size());
    chip.fuseBytes = 0;
    if (chipHasFuses(f.ChipClass))
        while (chip.fuseBytes < 3 &&
               fuseBytePresent(f.FuseEnableMask, static_cast<uint8_t>(chip.fuseBytes)))
            ++chip.fuseBytes;
    chip.hasLock = lockFormsFor(f.ChipClass).known;
    return chip;
}

void ApplyFileImages(USBASPFrm& f, const FileImages& images, const wxString& path,
                     int32_t fileTime) {
    if (images.flash.present)
        CommitFileImage(f, USBASPFrm::FLASH, path, ImageOf(images.flash, fileTime));
    if (images.eeprom.present)
        CommitFileImage(f, USBASPFrm::EEPROM, path, ImageOf(images.eeprom, fileTime));
    if (images.fuses.empty() && !images.lock) return;
    for (size_t i = 0; i < images.fuses.size(); ++i)
        f.FuseValue = withFuseByte(f.FuseValue, static_cast<uint8_t>(i), images.fuses[i]);
    // Set only when the file gives every fuse byte of the chip: a byte it
    // lacks would otherwise go to the chip as the device's default.
    if (!images.fuses.empty() &&
        images.fuses.size() >= static_cast<size_t>(SelectedChipMemories(f).fuseBytes))
        f.FuseValuesSet = true;
    if (images.lock) {
        f.LockValue = *images.lock;
        f.LockValueSet = true;
    }
    f.RefreshFuse();
    f.RefreshFuseGuide();
    // Set, not written: the run writes them only where 编程熔丝 or 芯片锁定
    // is ticked, and the user ticks those.
    wxString what;
    if (!images.fuses.empty()) what = wxS("熔丝位（") + FuseText(images) + wxS("）");
    if (images.lock)
        what += (what.empty() ? wxS("") : wxS("和")) +
                wxString::Format(wxS("锁定位（%02X）"), *images.lock);
    ChipStatus(f, what + wxS("来自文件") + ShownFileName(wxFileNameFromPath(path)) +
                      wxS("，尚未写入芯片"));
}

void LoadSeveralMemoriesFile(USBASPFrm& f, USBASPFrm::FlashEEPROM which, FileKind kind,
                             const wxString& path) {
    // Taken before the read: a change while it reads is offered again.
    const int32_t time = FileModificationTime(path);
    std::vector<uint8_t> bytes;
    if (!ReadWhole(f, path, bytes)) return;
    const bool eepromTool = which == USBASPFrm::EEPROM;
    const std::vector<std::string> lines =
        kind == FileKind::Srec ? LinesOf(bytes) : std::vector<std::string>();
    const auto read = [&](const ChipMemories& chip) {
        return kind == FileKind::Elf ? readAvrElf(bytes, chip)
                                     : readSrecFile(lines, chip, eepromTool);
    };
    // The chip the file was built for comes first: a file for a larger chip
    // is offered the switch, not refused for its size. (The EEPROM tool's
    // S-records carry no signature.)
    const FileImagesRead probe = read(kAnyChip);
    if (probe.images && CheckFileChip(f, path, *probe.images) == FileChipChoice::Refused) return;
    FileImagesRead result = read(SelectedChipMemories(f));
    if (!result.images) {
        ErrorBox(f, FaultText(f, result.fault, kind, path));
        return;
    }
    FileImages& images = *result.images;
    // The EEPROM tool takes the file's EEPROM data and nothing else.
    if (eepromTool) {
        images.flash.present = false;
        images.fuses.clear();
        images.lock.reset();
    }
    if (!images.flash.present && !images.eeprom.present && images.fuses.empty() && !images.lock) {
        wxMessageBox(wxS("文件") + ShownFileName(wxFileNameFromPath(path)) +
                         (eepromTool ? wxS("中没有EEPROM数据，未载入！")
                                     : wxS("中没有可载入的数据，未载入！")),
                     wxS("提示"), wxOK | wxICON_INFORMATION, &f);
        return;
    }
    // A flash load that would fill the EEPROM image a transfer is using.
    if (images.eeprom.present && !eepromTool && f.Transfer &&
        f.Transfer->usesImage(USBASPFrm::EEPROM)) {
        ShowProgrammerBusy(f);
        return;
    }
    ApplyFileImages(f, images, path, time);
}

}  // namespace lorvane
