// SPDX-License-Identifier: GPL-3.0-or-later
// A production job: the chip, the files and their SHA-256, the steps, the
// fuse and lock bytes to write, the serial-number settings and the log, kept
// as an INI file of three groups:
//
//   [Job]     Device, Flash, FlashSHA256, EEPROM, EEPROMSHA256, Steps, Fuses, Lock
//   [Serial]  Memory, Address, Format, Width, Prefix, Next, Step
//   [Log]     File
//
// Reading is strict about the values of the keys it knows (the error names
// the key and the line) and ignores keys and groups it does not know. The
// [Serial] values are read and checked by serial_number.h (names in any
// letter case, numbers decimal or 0x hex); a [Serial] key given with
// nothing after '=' is refused, except Prefix. Blanks at the ends of a value are
// dropped, so a text value (paths, Device, Prefix) cannot begin or end with
// one: saveJobFile refuses such a job rather than lose the blank. Paths
// are kept as written; a relative one is taken from the job file's folder
// (resolveJobPath). A job file is never written except by saveJobFile and
// storeNextSerial.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/serial_number.h"
#include "production/sha256.h"

namespace lorvane {

// The steps a job can tick, in the order Steps= lists them when saved.
enum class JobStep {
    kReadId,
    kErase,
    kWriteFlash,
    kVerifyFlash,
    kWriteEeprom,
    kVerifyEeprom,
    kWriteFuses,
    kLock
};
constexpr std::size_t kJobStepCount = 8;
// "ReadID", "Erase", "WriteFlash", "VerifyFlash", "WriteEEPROM",
// "VerifyEEPROM", "WriteFuses", "Lock": the names in Steps=.
extern const char* const kJobStepNames[kJobStepCount];

struct Job {
    std::string device;       // the chip's name, e.g. ATmega328P; never empty
    std::string flash;        // path as written in the file; empty: none
    std::string flashSha256;  // 64 lowercase hex digits when flash is set
    std::string eeprom;
    std::string eepromSha256;
    std::array<bool, kJobStepCount> steps{};  // indexed by JobStep
    std::vector<uint8_t> fuses;               // low, high, extended: the bytes the chip has (0..3)
    std::optional<uint8_t> lock;
    std::optional<SerialSpec> serial;  // no [Serial] group: no serial numbers
    std::string logFile;               // [Log] File=; empty: none
    bool has(JobStep s) const { return steps[static_cast<std::size_t>(s)]; }
    bool operator==(const Job& o) const;
};

struct JobFileError {
    int line = 0;       // 1-based line of the fault; 0 when not on one line
    std::string key;    // "Group/Key" at fault; empty for the file as a whole
    std::string value;  // the value that was refused, as written
    std::string what;   // what is wrong, in English, e.g. "not a hex byte"
};
// "line 7, Serial/Format=u24: not a known format" and the like.
std::string describeJobFileError(const JobFileError& error);

struct JobFileRead {
    std::optional<Job> job;  // set when the file was read and every value passed
    JobFileError error;      // !job: the first fault found
};

// Parses the text of a job file. Lines are "[Group]", "Key=Value", blank
// or comments (';' or '#'); blanks around names and values are dropped. A key
// given twice in a group is an error; so is a line that is neither.
JobFileRead parseJobText(const std::string& text);
// Reads and parses the file at `path` (UTF-8): larger than 1 MiB, NUL bytes
// or text that is not UTF-8 are refused like the settings file's faults.
JobFileRead readJobFile(const std::string& path);

// The text saveJobFile writes: the three groups, keys in the order above,
// keys with nothing to say left out.
std::string jobText(const Job& job);

struct JobFileWrite {
    bool ok = false;
    std::string reason;  // !ok: what failed, for the message box
};
// Writes the job as a whole new file through a temporary file in the same
// folder (flushed, then renamed over it): the old file or the new, never a
// mix. Comments and unknown keys of an earlier file are not kept.
JobFileWrite saveJobFile(const std::string& path, const Job& job);

// The first ticked step that would have nothing to write or compare: a
// write or verify of a memory with neither a file nor the serial number in
// it, the fuse step without Fuses=, the lock step without Lock=.
std::optional<JobStep> stepWithoutInput(const Job& job);

// Stores `next` as [Serial] Next= of the job file at `path`, changing
// nothing else in it byte for byte, atomically as saveJobFile does; done
// before each board is written, so that a crash never hands one number to
// two boards. Refused when the file is not a job with a [Serial] group.
JobFileWrite storeNextSerial(const std::string& path, uint64_t next);

// A path from a job file as the program opens it: absolute ones as they are,
// relative ones from the folder of the job file at `jobPath`. Empty stays empty.
std::string resolveJobPath(const std::string& jobPath, const std::string& value);

// A file of the job that is not what the job was made with.
struct JobFileDrift {
    std::string key;   // "Job/Flash" or "Job/EEPROM"
    std::string path;  // as opened: resolved against the job file's folder
    FileHashState state = FileHashState::kChanged;  // kChanged or kMissing
};
// The job's flash and EEPROM files whose content no longer has the SHA-256
// the job gives, flash first; empty when every file is as it was. The job
// file at `jobPath` gives the folder of relative paths.
std::vector<JobFileDrift> changedJobFiles(const std::string& jobPath, const Job& job);

}  // namespace lorvane
