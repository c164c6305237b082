// SPDX-License-Identifier: GPL-3.0-or-later
// A production job and the window: opened into the device list, the images,
// the step ticks, the fuse editor and the page "量产"; made from them when
// saved or started. What the loop runs is always what the window shows.
#include <wx/filename.h>

#include "chip/frame_chip_session.h"
#include "chip/frame_chip_tpi.h"
#include "chip/fuse_word.h"
#include "devices/device_file.h"
#include "devices/frame_device_file.h"
#include "devices/frame_device_switch.h"
#include "frame/USBASPFrm.h"
#include "frame/file_name_text.h"
#include "frame/utf8_text.h"
#include "memory/frame_file_time.h"
#include "memory/frame_judgements.h"
#include "production/frame_job.h"
#include "production/frame_production.h"
#include "production/frame_production_view.h"
#include "production/production_page.h"
#include "production/serial_number.h"

namespace lorvane {
namespace {

constexpr uint8_t kFuseByteOrder[3] = {0, 1, 2};  // low, high, extended

wxCheckBox* StepBox(USBASPFrm& f, JobStep step) {
    switch (step) {
        case JobStep::kReadId:
            return f.WxChkReadID;
        case JobStep::kErase:
            return f.WxChkChipErasure;
        case JobStep::kWriteFlash:
            return f.WxChkChipFlashBurn;
        case JobStep::kVerifyFlash:
            return f.WxChkVerifyFlash;
        case JobStep::kWriteEeprom:
            return f.WxChkChipEEPROMBurn;
        case JobStep::kVerifyEeprom:
            return f.WxChkVerifyEEPROM;
        case JobStep::kWriteFuses:
            return f.WxChkFuseBurn;
        case JobStep::kLock:
            return f.WxChkChipLock;
    }
    return f.WxChkReadID;
}

int FuseByteCount(const USBASPFrm& f) {
    int n = 0;
    for (uint8_t which : kFuseByteOrder) n += fuseBytePresent(f.FuseEnableMask, which) ? 1 : 0;
    return n;
}

}  // namespace

wxString SerialErrorText(const SerialResult& r) {
    switch (r.error) {
        case SerialError::None:
            return wxString();
        case SerialError::BadWidth:
            return wxS("位数无效：ASCII格式需要位数（十进制1~20，十六进制1~16），其他格式不用位数");
        case SerialError::StepZero:
            return wxS("步长不能为0");
        case SerialError::PrefixNotPrintable:
            return wxS("前缀只能含可打印的ASCII字符");
        case SerialError::PrefixWithoutAscii:
            return wxS("只有ASCII格式的序列号可以有前缀");
        case SerialError::NumberTooLarge:
            return wxS("序列号超出格式能表示的范围");
        case SerialError::NoMemory:
            return wxS("芯片没有EEPROM");
        case SerialError::OutsideMemory:
            return wxS("序列号超出存储器范围");
        case SerialError::OverFile:
            return wxS("序列号与载入文件的数据重叠");
        case SerialError::Exhausted:
            return wxS("序列号已用尽：下一个号码超出格式的范围");
    }
    return wxString();
}

namespace {

wxString StepWithoutInputText(JobStep step) {
    switch (step) {
        case JobStep::kWriteFlash:
            return wxS("勾选了“编程FLASH”，但没有载入Flash文件");
        case JobStep::kVerifyFlash:
            return wxS("勾选了“校验FLASH”，但没有载入Flash文件");
        case JobStep::kWriteEeprom:
            return wxS("勾选了“编程EEPROM”，但没有载入EEPROM文件");
        case JobStep::kVerifyEeprom:
            return wxS("勾选了“校验EEPROM”，但没有载入EEPROM文件");
        case JobStep::kWriteFuses:
            return wxS("勾选了“编程熔丝”，但熔丝位尚未设置（请编辑、读取或从文件载入）");
        default:
            return wxS("勾选了“芯片锁定”，但锁定位尚未设置");
    }
}

void JobError(USBASPFrm& f, const wxString& text) {
    ChipErrorBox(f, text);
    ChipStatus(f, text.BeforeFirst('\n'));
}

// The serial settings of the page; nullopt with `error` set when a field
// cannot be read.
std::optional<SerialSpec> SerialOfPage(const ProductionPage& p, wxString& error) {
    SerialKeys keys;
    keys.memory = p.serialMemory->GetSelection() == 1 ? "FLASH" : "EEPROM";
    keys.address = ToUtf8(p.serialAddress->GetValue().Strip(wxString::both));
    keys.format = ToUtf8(p.serialFormat->GetStringSelection());
    keys.width = ToUtf8(p.serialWidth->GetValue().Strip(wxString::both));
    keys.prefix = ToUtf8(p.serialPrefix->GetValue());
    keys.next = ToUtf8(p.serialNext->GetValue().Strip(wxString::both));
    keys.step = ToUtf8(p.serialStep->GetValue().Strip(wxString::both));
    const SerialKeysRead read = serialFromKeys(keys);
    if (!read.badKey.empty()) {
        static const std::pair<const char*, const wxChar*> kNames[] = {
            {"Memory", wxS("存储器")}, {"Address", wxS("地址")}, {"Format", wxS("格式")},
            {"Width", wxS("位数")},    {"Prefix", wxS("前缀")},  {"Next", wxS("下一个")},
            {"Step", wxS("步长")}};
        wxString name = FromUtf8(read.badKey);
        for (const auto& [key, text] : kNames)
            if (read.badKey == key) name = text;
        error = wxS("序列号的“") + name + wxS("”无效（数字为十进制或0x开头的十六进制）");
        return std::nullopt;
    }
    return read.spec;
}

void ShowSerialOnPage(ProductionPage& p, const std::optional<SerialSpec>& serial) {
    p.serialOn->SetValue(serial.has_value());
    const SerialSpec spec = serial.value_or(SerialSpec{});
    const SerialKeys keys = serialKeys(spec);
    p.serialMemory->SetSelection(spec.memory == SerialMemory::Flash ? 1 : 0);
    p.serialAddress->ChangeValue(FromUtf8(keys.address));
    p.serialFormat->SetStringSelection(FromUtf8(keys.format));
    p.serialWidth->ChangeValue(FromUtf8(keys.width));
    p.serialPrefix->ChangeValue(FromUtf8(keys.prefix));
    p.serialNext->ChangeValue(FromUtf8(keys.next));
    p.serialStep->ChangeValue(FromUtf8(keys.step));
}

// A memory's file for the job: the one whose bytes the image holds, and
// unchanged since it was loaded.
bool ImageFile(USBASPFrm& f, bool flash, std::string& path, std::string& sha, wxString& error) {
    const wxString& shown = flash ? f.FlashFilePath : f.EEPROMFilePath;
    const int length = flash ? f.FlashDataLen : f.EEPROMDataLen;
    if (shown.empty() || length <= 0) return true;
    const wxString name = flash ? wxS("Flash") : wxS("EEPROM");
    if (FileModificationTime(shown) != (flash ? f.FlashFileTime : f.EEPROMFileTime)) {
        error =
            name + wxS("文件在载入后已改变或已不在，请重新载入后再操作：\n") + ShownFileName(shown);
        return false;
    }
    const FileDigest digest = sha256OfFile(FileNameBytes(shown));
    if (!digest.ok) {
        error = name + wxS("文件无法读取：\n") + ShownFileName(shown);
        return false;
    }
    path = FileNameBytes(shown);
    sha = digest.hex;
    return true;
}

}  // namespace

std::optional<Job> JobOfWindow(USBASPFrm& f, wxString& error) {
    ProductionPage& p = *f.Production;
    if (!f.DeviceLoaded) {
        error = wxS("没有加载器件信息，无法生成量产任务");
        return std::nullopt;
    }
    Job job;
    job.device = ToUtf8(f.DeviceName);
    if (!ImageFile(f, true, job.flash, job.flashSha256, error)) return std::nullopt;
    if (!ChipLacksEeprom(f) && !ImageFile(f, false, job.eeprom, job.eepromSha256, error))
        return std::nullopt;
    for (size_t k = 0; k < kJobStepCount; ++k)
        job.steps[k] = StepBox(f, static_cast<JobStep>(k))->GetValue();
    if (f.WxChkChipBlank->GetValue()) {
        error = wxS("量产任务不含查空步骤：请取消“查空”后再生成任务（擦除后芯片即为空）");
        return std::nullopt;
    }
    if (f.FuseValuesSet)
        for (uint8_t which : kFuseByteOrder)
            if (fuseBytePresent(f.FuseEnableMask, which))
                job.fuses.push_back(fuseByteOf(f.FuseValue, which));
    if (f.LockValueSet) job.lock = f.LockValue;
    if (p.serialOn->GetValue()) {
        std::optional<SerialSpec> spec = SerialOfPage(p, error);
        if (!spec) return std::nullopt;
        SerialTarget target;
        const bool flash = spec->memory == SerialMemory::Flash;
        target.memorySize =
            static_cast<uint32_t>(flash ? f.FlashSize : (ChipLacksEeprom(f) ? 0 : f.EEPROMSize));
        target.loadedLength = static_cast<uint32_t>(flash ? f.FlashDataLen : f.EEPROMDataLen);
        // A number that no ticked write carries would be counted and logged
        // for a board that never got it.
        if (!job.has(flash ? JobStep::kWriteFlash : JobStep::kWriteEeprom)) {
            error = flash ? wxS("序列号写在Flash中，请勾选“编程FLASH”")
                          : wxS("序列号写在EEPROM中，请勾选“编程EEPROM”");
            return std::nullopt;
        }
        const SerialResult checked = checkSerial(*spec, target);
        if (!checked.ok()) {
            error = wxS("序列号设置无效：") + SerialErrorText(checked);
            return std::nullopt;
        }
        job.serial = spec;
    }
    job.logFile = ToUtf8(p.logFile->GetValue().Strip(wxString::both));
    // A ticked step with nothing of the window to write (a memory may carry
    // the serial number alone).
    if (const std::optional<JobStep> step = stepWithoutInput(job)) {
        error = StepWithoutInputText(*step);
        return std::nullopt;
    }
    return job;
}

bool SaveJob(USBASPFrm& f, const wxString& path) {
    ProductionPage& p = *f.Production;
    wxString error;
    std::optional<Job> job = JobOfWindow(f, error);
    if (!job) {
        JobError(f, wxS("未保存量产任务：") + error);
        return false;
    }
    const JobFileWrite written = saveJobFile(FileNameBytes(path), *job);
    if (!written.ok) {
        JobError(f, wxS("无法保存量产任务 ") + ShownFileName(path) + wxS("：\n") +
                        FromUtf8(written.reason));
        return false;
    }
    p.jobFile = FileNameBytes(path);
    p.job = job;
    RememberRecentJob(f, path);
    ShowProductionState(f);
    ChipStatus(f, wxS("已保存量产任务：") + ShownFileName(path));
    return true;
}

bool OpenJob(USBASPFrm& f, const wxString& path) {
    ProductionPage& p = *f.Production;
    if (ProductionActive(f)) return false;
    const std::string file = FileNameBytes(path);
    const JobFileRead read = readJobFile(file);
    if (!read.job) {
        JobError(f, wxS("无法打开量产任务 ") + ShownFileName(path) + wxS("：\n") +
                        FromUtf8(describeJobFileError(read.error)));
        return false;
    }
    Job job = *read.job;
    if (f.WxChoice1->FindString(FromUtf8(job.device), true) == wxNOT_FOUND) {
        JobError(f, wxS("量产任务的芯片") + FromUtf8(job.device) +
                        wxS("不在器件库中，未打开任务：\n") + ShownFileName(path));
        return false;
    }
    // The job's device record must load before anything of the window
    // changes: a device file gone or without the chip keeps the window as it is.
    {
        DeviceRecord probe;
        if (loadDeviceRecord(DeviceFileBytes(f), job.device, probe) != DeviceFileStatus::kOk) {
            JobError(f, wxS("无法加载量产任务的芯片") + FromUtf8(job.device) +
                            wxS("的器件信息，未打开任务：\n") + ShownFileName(DeviceFilePath(f)));
            return false;
        }
    }
    // A file that is not what the job was made with is loaded only on a Yes.
    for (const JobFileDrift& drift : changedJobFiles(file, job)) {
        const wxString name = drift.key == "Job/Flash" ? wxS("Flash") : wxS("EEPROM");
        const wxString where = FileNameFromBytes(drift.path);
        if (drift.state == FileHashState::kMissing) {
            JobError(f, wxS("量产任务的") + name + wxS("文件不存在或无法读取，未打开任务：\n") +
                            ShownFileName(where));
            return false;
        }
        if (!ChipQuestion(f, wxS("量产任务的") + name +
                                 wxS("文件已改变（SHA-256与任务中记录的不同）：\n") +
                                 ShownFileName(where) + wxS("\n仍要载入它吗？"))) {
            ChipStatus(f, wxS("未打开量产任务：") + name + wxS("文件已改变"));
            return false;
        }
    }
    // The device anew: blank images, its defaults in the editor, nothing set.
    if (f.DeviceName != FromUtf8(job.device)) {
        if (!SwitchDevice(f, FromUtf8(job.device))) return false;
    } else {
        // As a change of device does it: no file is loaded into the blank
        // images, so none may be named as loaded.
        f.LoadDeviceInfo(f.DeviceName, true);
        ShowUsedLabel(f, USBASPFrm::FLASH);
        ShowUsedLabel(f, USBASPFrm::EEPROM);
        f.FlashFilePath = wxEmptyString;
        f.EEPROMFilePath = wxEmptyString;
        f.ShowRememberedFiles();
    }
    if (!job.fuses.empty() && static_cast<int>(job.fuses.size()) != FuseByteCount(f)) {
        JobError(f, wxString::Format(wxS("量产任务有%d个熔丝字节，而%s有%d个，未打开任务。"),
                                     static_cast<int>(job.fuses.size()), f.DeviceName,
                                     FuseByteCount(f)));
        return false;
    }
    for (int m = 0; m < 2; ++m) {
        const std::string& value = m == 0 ? job.flash : job.eeprom;
        if (value.empty()) continue;
        const wxString where = FileNameFromBytes(resolveJobPath(file, value));
        const auto which = m == 0 ? USBASPFrm::FLASH : USBASPFrm::EEPROM;
        f.OpenFileInto(which, where);
        // The load said why it failed. The window keeps what it holds now
        // (each image names the file it holds), but no job is taken.
        if ((m == 0 ? f.FlashFilePath : f.EEPROMFilePath) != where) {
            ChipStatus(f, wxS("未打开量产任务：文件未能载入"));
            return false;
        }
        // The bytes in the image are the file's now: their digest is logged.
        const FileDigest digest = sha256OfFile(FileNameBytes(where));
        (m == 0 ? job.flashSha256 : job.eepromSha256) = digest.ok ? digest.hex : std::string();
        // As the window names it, so that the job it shows is this one (a
        // relative path is taken from the job file's folder, as the log's).
        (m == 0 ? job.flash : job.eeprom) = FileNameBytes(where);
    }
    for (size_t k = 0; k < kJobStepCount; ++k)
        StepBox(f, static_cast<JobStep>(k))->SetValue(job.steps[k]);
    f.WxChkChipBlank->SetValue(false);
    if (!job.fuses.empty()) {
        size_t next = 0;
        for (uint8_t which : kFuseByteOrder)
            if (fuseBytePresent(f.FuseEnableMask, which))
                f.FuseValue = withFuseByte(f.FuseValue, which, job.fuses[next++]);
        f.FuseValuesSet = true;
    }
    if (job.lock) {
        f.LockValue = *job.lock;
        f.LockValueSet = true;
    }
    f.RefreshFuse();
    f.RefreshFuseGuide();
    ShowSerialOnPage(p, job.serial);
    p.logFile->ChangeValue(FileNameFromBytes(resolveJobPath(file, job.logFile)));
    job.logFile = ToUtf8(p.logFile->GetValue());
    p.jobFile = file;
    p.job = job;
    RememberRecentJob(f, path);
    ShowProductionState(f);
    ChipStatus(f, wxS("已打开量产任务：") + ShownFileName(path));
    return true;
}

}  // namespace lorvane
