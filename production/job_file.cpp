// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/job_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "memory/atomic_file.h"
#include "platform/utf8_valid.h"

namespace lorvane {

// Reads, checks and writes job files, an INI-like text of groups and Key=Value lines. Reading runs
// in stages: ReadText loads the bytes, ScanText finds the known entries and their positions, JobOf
// turns them into a Job, and CheckJob tests what ties the keys together. Saving runs CheckJob
// first and then writes the text that jobText builds. storeNextSerial goes through the reading
// stages again but replaces only one value in the text. Faults travel back as a JobFileError with
// line, key and value, which describeJobFileError makes into a sentence.
const char* const kJobStepNames[kJobStepCount] = {
    "ReadID",      "Erase",        "WriteFlash", "VerifyFlash",
    "WriteEEPROM", "VerifyEEPROM", "WriteFuses", "Lock",
};

namespace {

// In bytes: 1048576 still passes, one more is refused.
constexpr std::uintmax_t kLargestFile = 1 << 20;

// Counting '\r' as a blank lets files with CRLF line ends read like those with LF alone.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// [begin, end) of `line` without the blanks at its ends.
void Trim(const std::string& text, std::size_t& begin, std::size_t& end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One entry of a known group, with where its value sits in the text.
struct Entry {
    std::string value;
    int line = 0;
    // Byte offsets into the whole text, not into the line, so that storeNextSerial can replace
    // exactly this value. They are equal when the value is empty.
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// The entries of the groups read ("Job/Device" and so on) and the line of
// each group's first header.
struct Scan {
    std::map<std::string, Entry> entries;
    std::map<std::string, int> groups;
};

// Groups and keys outside these two lists are skipped without a fault. A new key must be added
// here, or JobOf will never see it.
const char* const kGroups[] = {"Job", "Serial", "Log"};
const char* const kKeys[] = {
    "Job/Device",       "Job/Flash",      "Job/FlashSHA256", "Job/EEPROM",
    "Job/EEPROMSHA256", "Job/Steps",      "Job/Fuses",       "Job/Lock",
    "Serial/Memory",    "Serial/Address", "Serial/Format",   "Serial/Width",
    "Serial/Prefix",    "Serial/Next",    "Serial/Step",     "Log/File",
};

bool IsKnown(const std::string& name, const char* const* list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (name == list[i]) return true;
    return false;
}

JobFileError Fault(int line, const std::string& key, const std::string& value,
                   const std::string& what) {
    return {line, key, value, what};
}

// Walks the text line by line and fills `scan` with the known entries. It stops at the first fault
// and leaves `scan` partly filled, so the callers drop it then.
std::optional<JobFileError> ScanText(const std::string& text, Scan& scan) {
    std::string group;  // the top level, before any header, is not read
    bool known = false;
    std::size_t start = 0;
    // A byte order mark some editors put first.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    int line = 0;
    while (start < text.size()) {
        ++line;
        std::size_t end = text.find('\n', start);
        // The last line may lack its '\n'. `start` then becomes size + 1, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::size_t begin = start, stop = end;
        start = end + 1;
        Trim(text, begin, stop);
        if (begin == stop || text[begin] == ';' || text[begin] == '#') continue;
        const std::string trimmed = text.substr(begin, stop - begin);
        if (trimmed[0] == '[') {
            if (trimmed.back() != ']')
                return Fault(line, "", trimmed, "a group header must end in ']'");
            // The name is taken as it stands between the brackets, so "[ Job ]" with inner blanks
            // is an unknown group. A lone "[" has already failed the test above, so the length is
            // at least 2 here.
            group = trimmed.substr(1, trimmed.size() - 2);
            known = IsKnown(group, kGroups, std::size(kGroups));
            // emplace keeps the line of the first header. A group may be opened again further
            // down, and its entries join the earlier ones.
            if (known) scan.groups.emplace(group, line);
            continue;
        }
        // Lines of an unknown group are not even checked for a '=', so foreign groups may hold
        // free text.
        if (!known) continue;
        // The search runs over the whole text and may find a '=' on a later line; the test against
        // `stop` rules that out. The first '=' splits, so a value may itself contain '='.
        const std::size_t equals = text.find('=', begin);
        if (equals == std::string::npos || equals >= stop)
            return Fault(line, group + "/", trimmed, "neither a group header nor Key=Value");
        std::size_t nameEnd = equals, valueBegin = equals + 1, valueEnd = stop;
        Trim(text, begin, nameEnd);
        Trim(text, valueBegin, valueEnd);
        const std::string key = group + "/" + text.substr(begin, nameEnd - begin);
        if (!IsKnown(key, kKeys, std::size(kKeys))) continue;
        Entry entry{text.substr(valueBegin, valueEnd - valueBegin), line, valueBegin, valueEnd};
        // emplace does not replace an entry already there, so on a duplicate `at` still points to
        // the first one and its line can be named.
        const auto [at, added] = scan.entries.emplace(key, entry);
        if (!added)
            return Fault(line, key, entry.value,
                         "given twice (first on line " + std::to_string(at->second.line) + ")");
    }
    return std::nullopt;
}

// Hex byte: one or two digits, "0x" allowed.
std::optional<uint8_t> ParseHexByte(std::string text) {
    // The prefix is cut only when something follows it. "0xE2" becomes "E2" and gives 14 * 16 + 2
    // = 226, while "0x" alone stays whole and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return static_cast<uint8_t>(value);
}

bool IsSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (HexDigit(c) < 0) return false;
    return true;
}

// Touches only A to F, which is enough for the digests it is given. With one spelling kept,
// digests that differ only in letter case compare equal in Job::operator==.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Gives two digits even for small values: 10 becomes "0A".
std::string HexByte(uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// A value that a line of the file can hold and give back unchanged.
bool IsLineSafe(const std::string& value) {
    // A line break would split the value over two lines, and blanks at its ends would be trimmed
    // away when the file is read again.
    if (value.find_first_of("\r\n") != std::string::npos) return false;
    return value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()));
}

// The checks that tie keys together, shared by reading and saving so that
// whatever is saved opens again. `lineOf` gives the line of a key, 0 when
// the job did not come from a file.
template <typename LineOf>
std::optional<JobFileError> CheckJob(const Job& job, LineOf lineOf) {
    auto fault = [&](const std::string& key, const std::string& value, const std::string& what) {
        return Fault(lineOf(key), key, value, what);
    };
    if (job.device.empty()) return fault("Job/Device", "", "no chip named");
    // A named string makes both arms of the conditional below lvalues, so the reference in the
    // table binds to a lasting object and not to a temporary.
    static const std::string kNoText;
    const struct {
        const char* key;
        const std::string& value;
    } texts[] = {{"Job/Device", job.device},
                 {"Job/Flash", job.flash},
                 {"Job/EEPROM", job.eeprom},
                 {"Log/File", job.logFile},
                 {"Serial/Prefix", job.serial ? job.serial->prefix : kNoText}};
    for (const auto& t : texts)
        if (!IsLineSafe(t.value))
            return fault(t.key, t.value, "a line break or blanks at its ends");
    const struct {
        const char* pathKey;
        const char* hashKey;
        const std::string& path;
        const std::string& hash;
    } files[] = {{"Job/Flash", "Job/FlashSHA256", job.flash, job.flashSha256},
                 {"Job/EEPROM", "Job/EEPROMSHA256", job.eeprom, job.eepromSha256}};
    for (const auto& f : files) {
        // A path and its digest must come together. In the messages, + 4 skips the "Job/" of the
        // key, so "Job/Flash" reads "Flash".
        if (f.path.empty() && !f.hash.empty())
            return fault(f.hashKey, f.hash, std::string("given without ") + (f.pathKey + 4));
        if (!f.path.empty() && f.hash.empty())
            // Shown at the line of the file it belongs to.
            return Fault(lineOf(f.pathKey), f.hashKey, "",
                         std::string("missing for ") + (f.pathKey + 4));
        // JobOf has already tested digests that come from a file; this catches those of a job
        // about to be saved.
        if (!f.hash.empty() && !IsSha256Hex(f.hash))
            return fault(f.hashKey, f.hash, "not 64 hex digits");
    }
    if (job.fuses.size() > 3) return fault("Job/Fuses", "", "more than three fuse bytes");
    // A step that would have nothing to write.
    if (const std::optional<JobStep> step = stepWithoutInput(job)) {
        // Stands for the lock step, which has no case below. ReadID and Erase need no input, so
        // stepWithoutInput does not return them.
        const char* needs = "Lock";
        switch (*step) {
            case JobStep::kWriteFlash:
            case JobStep::kVerifyFlash:
                needs = "Flash";
                break;
            case JobStep::kWriteEeprom:
            case JobStep::kVerifyEeprom:
                needs = "EEPROM";
                break;
            case JobStep::kWriteFuses:
                needs = "Fuses";
                break;
            default:
                break;
        }
        return fault("Job/Steps", kJobStepNames[static_cast<std::size_t>(*step)],
                     std::string("a step without Job/") + needs);
    }
    if (job.serial) {
        const SerialSpec& s = *job.serial;
        // The number rules live in checkSerialSpec; the switch only finds the key that each error
        // belongs to, so that the message can name it and its line.
        const SerialResult checked = checkSerialSpec(s);
        switch (checked.error) {
            case SerialError::None:
                break;
            case SerialError::BadWidth:
                return fault("Serial/Width", std::to_string(s.width), checked.detail);
            case SerialError::StepZero:
                return fault("Serial/Step", std::to_string(s.step), checked.detail);
            case SerialError::PrefixNotPrintable:
            case SerialError::PrefixWithoutAscii:
                return fault("Serial/Prefix", s.prefix, checked.detail);
            default:  // NumberTooLarge: the settings' own checks make no other
                return fault("Serial/Next", std::to_string(s.next), checked.detail);
        }
    }
    return std::nullopt;
}

// The job the scanned entries describe, or the first value that does not pass.
JobFileRead JobOf(const Scan& scan) {
    JobFileRead result;
    // For a key that is missing, the line of its group's header serves instead, and 0 when the
    // group is missing too. A job without Serial/Next is thus reported at the [Serial] line.
    auto lineOf = [&](const std::string& key) {
        const auto e = scan.entries.find(key);
        if (e != scan.entries.end()) return e->second.line;
        const auto g = scan.groups.find(key.substr(0, key.find('/')));
        return g != scan.groups.end() ? g->second : 0;
    };
    // A null pointer means the key is not in the file, which is not the same as a key with an
    // empty value. The pointer leads into `scan` and stays valid while that is unchanged.
    auto value = [&](const std::string& key) -> const std::string* {
        const auto e = scan.entries.find(key);
        return e == scan.entries.end() ? nullptr : &e->second.value;
    };
    auto fail = [&](const std::string& key, const std::string& text, const std::string& what) {
        result.error = Fault(lineOf(key), key, text, what);
        return result;
    };
    Job job;
    if (!value("Job/Device")) return fail("Job/Device", "", "missing");
    job.device = *value("Job/Device");
    if (const std::string* v = value("Job/Flash")) job.flash = *v;
    if (const std::string* v = value("Job/FlashSHA256")) {
        if (!IsSha256Hex(*v)) return fail("Job/FlashSHA256", *v, "not 64 hex digits");
        job.flashSha256 = Lower(*v);
    }
    if (const std::string* v = value("Job/EEPROM")) job.eeprom = *v;
    if (const std::string* v = value("Job/EEPROMSHA256")) {
        if (!IsSha256Hex(*v)) return fail("Job/EEPROMSHA256", *v, "not 64 hex digits");
        job.eepromSha256 = Lower(*v);
    }
    if (const std::string* v = value("Job/Steps")) {
        std::size_t start = 0;
        // The test is <= so that a trailing comma is noticed: "Erase," has 6 characters, the
        // second round starts at 6, finds an empty name and fails. An entirely empty value is
        // allowed and means no steps.
        while (!v->empty() && start <= v->size()) {
            std::size_t end = v->find(',', start);
            if (end == std::string::npos) end = v->size();
            std::size_t begin = start, stop = end;
            Trim(*v, begin, stop);
            const std::string name = v->substr(begin, stop - begin);
            start = end + 1;
            // The position in kJobStepNames is also the index into job.steps. The order written in
            // the file is therefore not kept, and a step named twice counts once.
            std::size_t k = 0;
            while (k < kJobStepCount && name != kJobStepNames[k]) ++k;
            if (k == kJobStepCount)
                return fail("Job/Steps", name, name.empty() ? "an empty step" : "not a known step");
            job.steps[k] = true;
        }
    }
    if (const std::string* v = value("Job/Fuses")) {
        std::size_t start = 0;
        // Bytes are separated by runs of spaces or tabs: "E2  D9" gives two bytes, in the order
        // written. An empty value gives none.
        while (start < v->size()) {
            const std::size_t begin = v->find_first_not_of(" \t", start);
            if (begin == std::string::npos) break;
            std::size_t end = v->find_first_of(" \t", begin);
            if (end == std::string::npos) end = v->size();
            const std::string byte = v->substr(begin, end - begin);
            start = end;
            const std::optional<uint8_t> fuse = ParseHexByte(byte);
            if (!fuse) return fail("Job/Fuses", byte, "not a hex byte");
            // Tested before the push, so a fourth byte is refused and the list never grows past
            // three.
            if (job.fuses.size() == 3) return fail("Job/Fuses", *v, "more than three fuse bytes");
            job.fuses.push_back(*fuse);
        }
    }
    if (const std::string* v = value("Job/Lock")) {
        const std::optional<uint8_t> lock = ParseHexByte(*v);
        if (!lock) return fail("Job/Lock", *v, "not a hex byte");
        job.lock = lock;
    }
    // The header alone is enough to ask for serial numbers: an empty [Serial] group fails with
    // Serial/Memory missing instead of being passed over.
    if (scan.groups.count("Serial")) {
        // The keys' values go to serialFromKeys as they are; the first key,
        // in this order, that is missing or that it cannot read is named
        // here with the file's line.
        const struct {
            const char* name;
            std::string SerialKeys::*field;
            bool required;
            const char* what;
        } fields[] = {
            {"Memory", &SerialKeys::memory, true, "neither EEPROM nor FLASH"},
            {"Address", &SerialKeys::address, true,
             "not an address (decimal, or 0x and hex digits)"},
            {"Format", &SerialKeys::format, true, "not a known format"},
            {"Width", &SerialKeys::width, false, "not a number of digits"},
            {"Prefix", &SerialKeys::prefix, false, ""},
            {"Next", &SerialKeys::next, true, "not a number (decimal, or 0x and hex digits)"},
            {"Step", &SerialKeys::step, false, "not a number (decimal, or 0x and hex digits)"},
        };
        SerialKeys keys;
        for (const auto& f : fields)
            if (const std::string* v = value(std::string("Serial/") + f.name)) keys.*f.field = *v;
        // All keys are read in one go, but the answer is looked at field by field below. A missing
        // or empty key earlier in the table is thus reported before a bad one further down.
        const SerialKeysRead read = serialFromKeys(keys);
        for (const auto& f : fields) {
            const std::string key = std::string("Serial/") + f.name;
            const std::string* v = value(key);
            if (!v && f.required) return fail(key, "", "missing");
            // serialFromKeys takes an empty Width or Step as left out; a key
            // written with nothing after it is more likely a slip.
            if (v && v->empty() && f.field != &SerialKeys::prefix) return fail(key, "", "no value");
            if (read.badKey == f.name) return fail(key, *v, f.what);
        }
        job.serial = read.spec;
    }
    if (const std::string* v = value("Log/File")) job.logFile = *v;
    // Runs last, when all values are in place, and gets lineOf so that its faults carry the line
    // in the file as well.
    if (std::optional<JobFileError> fault = CheckJob(job, lineOf)) {
        result.error = *fault;
        return result;
    }
    result.job = std::move(job);
    return result;
}

struct FileText {
    bool ok = false;
    std::string text;
    std::string reason;
};

// Loads a whole file as text, or gives a reason why not. The path is UTF-8 on every system, hence
// u8path.
FileText ReadText(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path name = fs::u8path(path);
    const fs::file_status status = fs::status(name, error);
    // Asked before the error code, because a missing file may set both and deserves the plainer
    // message.
    if (status.type() == fs::file_type::not_found) return {false, "", "no such file"};
    if (error) return {false, "", error.message()};
    // Directories, devices and pipes are refused before the file is opened; opening a pipe could
    // wait for a writer.
    if (status.type() != fs::file_type::regular) return {false, "", "not a regular file"};
    const std::uintmax_t size = fs::file_size(name, error);
    if (error) return {false, "", error.message()};
    if (size > kLargestFile) return {false, "", "larger than 1 MiB"};
    // Cleared so that an error left over from an earlier call is not given as the reason for this
    // one.
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    if (!in) return {false, "", errno != 0 ? std::strerror(errno) : "cannot open"};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {false, "", "read error"};
    // It may have grown since its size was asked.
    if (bytes.size() > kLargestFile) return {false, "", "larger than 1 MiB"};
    // A zero byte is well-formed UTF-8, so the check after this one would let it through.
    if (bytes.find('\0') != std::string::npos) return {false, "", "not text"};
    if (!isWellFormedUtf8(bytes)) return {false, "", "not UTF-8 text"};
    return {true, std::move(bytes), ""};
}

// Replaces the file with `text` through writeFileAtomically and puts its outcome into words. Both
// saving a job and storing the next number end here.
JobFileWrite Written(const std::string& path, const std::string& text) {
    const FileWriteOutcome outcome =
        writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
    if (outcome.ok()) return {true, ""};
    // Indexed by the numeric value of outcome.failedAt, so the order must follow that enumeration.
    static const char* const kSteps[] = {"", "cannot make a temporary file", "cannot write",
                                         "cannot flush to disk", "cannot rename"};
    std::string reason = kSteps[static_cast<int>(outcome.failedAt)];
#ifdef _WIN32
    // A Windows error code, not an errno.
    if (outcome.error != 0) reason += ": Windows error " + std::to_string(outcome.error);
#else
    if (outcome.error != 0) reason += std::string(": ") + std::strerror(outcome.error);
#endif
    return {false, reason};
}

}  // namespace

// Compares the settings one by one; a field left out here would let two differing jobs pass as
// equal.
bool Job::operator==(const Job& o) const {
    return device == o.device && flash == o.flash && flashSha256 == o.flashSha256 &&
           eeprom == o.eeprom && eepromSha256 == o.eepromSha256 && steps == o.steps &&
           fuses == o.fuses && lock == o.lock && serial == o.serial && logFile == o.logFile;
}

std::string describeJobFileError(const JobFileError& error) {
    std::string text;
    if (error.line > 0) text = "line " + std::to_string(error.line);
    if (!error.key.empty()) {
        if (!text.empty()) text += ", ";
        text += error.key;
        if (!error.value.empty()) text += "=" + error.value;
    } else if (!error.value.empty()) {
        if (!text.empty()) text += ", ";
        text += "\"" + error.value + "\"";
    }
    return text.empty() ? error.what : text + ": " + error.what;
}

JobFileRead parseJobText(const std::string& text) {
    Scan scan;
    if (std::optional<JobFileError> fault = ScanText(text, scan)) {
        JobFileRead result;
        result.error = *fault;
        return result;
    }
    return JobOf(scan);
}

JobFileRead readJobFile(const std::string& path) {
    const FileText file = ReadText(path);
    if (!file.ok) {
        JobFileRead result;
        // Only the reason is set, with no line or key, since the fault lies in the file itself and
        // not in its text.
        result.error.what = file.reason;
        return result;
    }
    return parseJobText(file.text);
}

// Writes the job in the form the reader takes, without checking it; saveJobFile does that first.
// Optional values that are not set leave their lines out, but Steps= is written even when no step
// is chosen.
std::string jobText(const Job& job) {
    std::string text = "[Job]\nDevice=" + job.device + "\n";
    if (!job.flash.empty())
        text += "Flash=" + job.flash + "\nFlashSHA256=" + job.flashSha256 + "\n";
    if (!job.eeprom.empty())
        text += "EEPROM=" + job.eeprom + "\nEEPROMSHA256=" + job.eepromSha256 + "\n";
    std::string steps;
    // Steps come out in the order of kJobStepNames, joined by commas without blanks, such as
    // "Erase,WriteFlash".
    for (std::size_t k = 0; k < kJobStepCount; ++k)
        if (job.steps[k]) steps += (steps.empty() ? "" : ",") + std::string(kJobStepNames[k]);
    text += "Steps=" + steps + "\n";
    if (!job.fuses.empty()) {
        text += "Fuses=";
        for (std::size_t i = 0; i < job.fuses.size(); ++i)
            text += (i ? " " : "") + HexByte(job.fuses[i]);
        text += "\n";
    }
    if (job.lock) text += "Lock=" + HexByte(*job.lock) + "\n";
    if (job.serial) {
        const SerialKeys keys = serialKeys(*job.serial);
        text += "\n[Serial]\nMemory=" + keys.memory + "\nAddress=" + keys.address +
                "\nFormat=" + keys.format + "\n";
        if (!keys.width.empty()) text += "Width=" + keys.width + "\n";
        if (!keys.prefix.empty()) text += "Prefix=" + keys.prefix + "\n";
        text += "Next=" + keys.next + "\nStep=" + keys.step + "\n";
    }
    if (!job.logFile.empty()) text += "\n[Log]\nFile=" + job.logFile + "\n";
    return text;
}

JobFileWrite saveJobFile(const std::string& path, const Job& job) {
    // The same checks as on reading, with 0 for each line because the job has no text yet; the
    // message then starts with the key.
    if (std::optional<JobFileError> fault = CheckJob(job, [](const std::string&) { return 0; }))
        return {false, describeJobFileError(*fault)};
    // A job file is UTF-8 text: a file name that is not (a Latin-1 name on a
    // UTF-8 system) would make a file that never opens again.
    for (const auto& [key, value] :
         {std::pair<const char*, const std::string&>{"Job/Flash", job.flash},
          {"Job/EEPROM", job.eeprom},
          {"Log/File", job.logFile}})
        if (!isWellFormedUtf8(value))
            return {false,
                    describeJobFileError({0, key, "", "a file name that is not UTF-8 text"})};
    // The file is built anew from the job, so comments and unknown keys of an existing file are
    // lost. storeNextSerial keeps them.
    return Written(path, jobText(job));
}

// Gives the first chosen step, in the order of the table below, that has nothing to work on, or
// nullopt when each has its input.
std::optional<JobStep> stepWithoutInput(const Job& job) {
    // A memory without a file may still carry the serial number: its write
    // then sends the number alone (a blank image around it).
    const bool flashSerial = job.serial && job.serial->memory == SerialMemory::Flash;
    const bool eepromSerial = job.serial && job.serial->memory == SerialMemory::Eeprom;
    const bool noFlash = job.flash.empty() && !flashSerial;
    const bool noEeprom = job.eeprom.empty() && !eepromSerial;
    const std::pair<JobStep, bool> needs[] = {
        {JobStep::kWriteFlash, noFlash},           {JobStep::kVerifyFlash, noFlash},
        {JobStep::kWriteEeprom, noEeprom},         {JobStep::kVerifyEeprom, noEeprom},
        {JobStep::kWriteFuses, job.fuses.empty()}, {JobStep::kLock, !job.lock.has_value()}};
    for (const auto& [step, missing] : needs)
        if (job.has(step) && missing) return step;
    return std::nullopt;
}

// Replaces the value of Next= and leaves all other bytes alone, including comments, line ends and
// a byte order mark. "Next=0x1F" with 32 to store becomes "Next=32". It takes no lock itself;
// takeSerialNumber calls it while holding one.
JobFileWrite storeNextSerial(const std::string& path, uint64_t next) {
    const FileText file = ReadText(path);
    if (!file.ok) return {false, file.reason};
    Scan scan;
    if (std::optional<JobFileError> fault = ScanText(file.text, scan))
        return {false, describeJobFileError(*fault)};
    const JobFileRead read = JobOf(scan);
    if (!read.job) return {false, describeJobFileError(read.error)};
    if (!read.job->serial) return {false, "the job has no serial numbers"};
    SerialSpec stored = *read.job->serial;
    stored.next = next;
    // The new number must pass before anything is written, or the file would hold settings that
    // the reader refuses.
    const SerialResult checked = checkSerialSpec(stored);
    if (!checked.ok()) return {false, checked.detail};
    // The entry exists, because JobOf fails on a [Serial] group without Next. Its offsets were
    // taken from file.text, so they fit the copy only until the first change to it.
    const Entry& entry = scan.entries.at("Serial/Next");
    std::string text = file.text;
    text.replace(entry.valueBegin, entry.valueEnd - entry.valueBegin, std::to_string(next));
    return Written(path, text);
}

// Lists the files of the job whose content no longer gives the digest stored with it, each with
// its resolved path and the state found. An empty list means that each file named still matches.
std::vector<JobFileDrift> changedJobFiles(const std::string& jobPath, const Job& job) {
    std::vector<JobFileDrift> drifts;
    const struct {
        const char* key;
        const std::string& path;
        const std::string& hash;
    } files[] = {{"Job/Flash", job.flash, job.flashSha256},
                 {"Job/EEPROM", job.eeprom, job.eepromSha256}};
    for (const auto& f : files) {
        if (f.path.empty()) continue;
        const std::string path = resolveJobPath(jobPath, f.path);
        const FileHashState state = checkFileHash(path, f.hash);
        if (state != FileHashState::kSame) drifts.push_back({f.key, path, state});
    }
    return drifts;
}

// Relative paths count from the folder of the job file: "../fw/a.hex" in "/jobs/x.job" gives
// "/fw/a.hex". An absolute path comes back unchanged, and so does any path when the job file is
// named without a folder.
std::string resolveJobPath(const std::string& jobPath, const std::string& value) {
    namespace fs = std::filesystem;
    if (value.empty()) return value;
    const fs::path path = fs::u8path(value);
    if (path.is_absolute()) return value;
    const fs::path folder = fs::u8path(jobPath).parent_path();
    if (folder.empty()) return value;
    // Works on the text of the path alone: ".." is folded without asking the disk, so symbolic
    // links are not followed and the file need not exist.
    return (folder / path).lexically_normal().u8string();
}

}  // namespace lorvane
