// Job files: what a good file gives, the key and line a bad one is refused
// at, save and open again, the counter stored alone, and relative paths.
#include "production/job_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "job_test_folder.h"
#include "production/sha256.h"

namespace lorvane {
namespace {

const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

Job FullJob() {
    Job job;
    job.device = "ATmega328P";
    job.flash = "firmware/main.hex";
    job.flashSha256 = kHashA;
    job.eeprom = "/srv/boards/eeprom.bin";
    job.eepromSha256 = kHashB;
    job.steps.fill(true);
    job.fuses = {0xFF, 0xDE, 0xFD};
    job.lock = 0x3C;
    // Memory, address, format, width, prefix, next, step.
    job.serial = SerialSpec{SerialMemory::Eeprom, 0x10, SerialFormat::AsciiDec, 6, "SN-", 1000, 1};
    job.logFile = "log/production.csv";
    return job;
}

struct Good {
    const char* name;
    std::string text;
    Job expected;
};

std::vector<Good> GoodFiles() {
    std::vector<Good> cases;
    {
        Job job;
        job.device = "ATtiny85";
        cases.push_back(
            {"only a chip: no steps, no serial, no log", "[Job]\nDevice=ATtiny85\n", job});
    }
    cases.push_back({"every key",
                     "[Job]\nDevice=ATmega328P\nFlash=firmware/main.hex\nFlashSHA256=" + kHashA +
                         "\nEEPROM=/srv/boards/eeprom.bin\nEEPROMSHA256=" + kHashB +
                         "\nSteps=ReadID,Erase,WriteFlash,VerifyFlash,WriteEEPROM,VerifyEEPROM,"
                         "WriteFuses,Lock\nFuses=FF DE FD\nLock=3C\n[Serial]\nMemory=EEPROM\n"
                         "Address=0x0010\nFormat=ascii-dec\nWidth=6\nPrefix=SN-\nNext=1000\n"
                         "Step=1\n[Log]\nFile=log/production.csv\n",
                     FullJob()});
    {
        Job job;
        job.device = "ATmega8";
        job.flash = "a b.hex";
        job.flashSha256 = kHashA;  // written in capitals, kept in small letters
        job.steps[static_cast<std::size_t>(JobStep::kWriteFlash)] = true;
        job.steps[static_cast<std::size_t>(JobStep::kReadId)] = true;
        job.fuses = {0x0E, 0xD9};
        job.serial =
            SerialSpec{SerialMemory::Flash, 0x1FFC, SerialFormat::U32Be, 0, "", 4294967295u, 5};
        cases.push_back(
            {"blanks, comments, CRLF, a byte order mark, unknown keys and groups, 0x bytes",
             "\xEF\xBB\xBF; made by hand\r\nTop=ignored\r\n[Other]\r\nno equals sign here\r\n"
             "[Job]\r\n  Device = ATmega8  \r\n# a comment\r\nFlash= a b.hex\r\nFlashSHA256=" +
                 std::string(64, 'A') +
                 "\r\nSteps = WriteFlash , ReadID\r\nFuses=0x0E  D9\r\nColour=blue\r\n"
                 "[Serial]\r\nMemory=FLASH\r\nAddress=8188\r\nFormat=u32be\r\nNext=4294967295\r\n"
                 "Step=5\r\n",
             job});
    }
    {
        Job job;
        job.device = "AT89S52";
        job.lock = 0x00;
        job.steps[static_cast<std::size_t>(JobStep::kLock)] = true;
        job.serial =
            SerialSpec{SerialMemory::Eeprom, 0, SerialFormat::AsciiHex, 16, "", UINT64_MAX, 1};
        cases.push_back(
            {"no fuses; ascii-hex at its widest; Step left at 1; empty Steps items none",
             "[Job]\nDevice=AT89S52\nLock=0\nSteps=Lock\n[Serial]\nMemory=EEPROM\n"
             "Address=0x0\nFormat=ascii-hex\nWidth=16\nNext=18446744073709551615\n",
             job});
    }
    {
        Job job;
        job.device = "ATmega328P";
        job.serial = SerialSpec{SerialMemory::Eeprom, 0, SerialFormat::Bcd4, 0, "", 9999, 1};
        cases.push_back({"bcd4 at its largest; empty Steps",
                         "[Job]\nDevice=ATmega328P\nSteps=\n[Serial]\nMemory=EEPROM\nAddress=0\n"
                         "Format=bcd4\nNext=9999\n",
                         job});
    }
    {
        Job job;
        job.device = "ATmega328P";
        job.serial =
            SerialSpec{SerialMemory::Flash, 0x7F00, SerialFormat::AsciiDec, 8, "LOT 7 /", 0x10, 2};
        cases.push_back(
            {"names in other letter cases, hex Next and Step, a prefix with blanks inside",
             "[Job]\nDevice=ATmega328P\n[Serial]\nMemory=flash\nAddress=32512\n"
             "Format=ASCII-Dec\nWidth=8\nPrefix= LOT 7 /  \nNext=0x10\nStep=0X2\n",
             job});
    }
    return cases;
}

TEST(JobFile, GoodFilesGiveTheirJob) {
    for (const Good& g : GoodFiles()) {
        const JobFileRead read = parseJobText(g.text);
        ASSERT_TRUE(read.job) << g.name << ": " << describeJobFileError(read.error);
        EXPECT_TRUE(*read.job == g.expected) << g.name << "\n" << jobText(*read.job);
    }
}

struct Bad {
    std::string text;
    int line;
    const char* key;
    const char* what;  // a part of the message
};

const std::string kHead = "[Job]\nDevice=ATmega328P\n";                 // lines 1-2
const std::string kSerial = "[Serial]\nMemory=EEPROM\nAddress=0x10\n";  // 3-5

std::vector<Bad> BadFiles() {
    return {
        {"", 0, "Job/Device", "missing"},
        {"[Job]\nFlash=x.hex\n", 1, "Job/Device", "missing"},
        {"[Job]\nDevice=\n", 2, "Job/Device", "no chip"},
        {kHead + "[Serial\n", 3, "", "must end in ']'"},
        {kHead + "Steps\n", 3, "Job/", "Key=Value"},
        {kHead + "Device=ATtiny85\n", 3, "Job/Device", "twice (first on line 2)"},
        {kHead + "Flash=a.hex\n", 3, "Job/FlashSHA256", "missing for Flash"},
        {kHead + "FlashSHA256=" + kHashA + "\n", 3, "Job/FlashSHA256", "without Flash"},
        {kHead + "Flash=a.hex\nFlashSHA256=abc\n", 4, "Job/FlashSHA256", "64 hex"},
        {kHead + "EEPROM=e.bin\nEEPROMSHA256=" + std::string(63, 'a') + "g\n", 4,
         "Job/EEPROMSHA256", "64 hex"},
        {kHead + "Steps=ReadID,Program\n", 3, "Job/Steps", "not a known step"},
        {kHead + "Steps=ReadID,,Erase\n", 3, "Job/Steps", "empty step"},
        {kHead + "Steps=readid\n", 3, "Job/Steps", "not a known step"},
        {kHead + "Steps=WriteFlash\n", 3, "Job/Steps", "without Job/Flash"},
        {kHead + "Steps=VerifyEEPROM\n", 3, "Job/Steps", "without Job/EEPROM"},
        {kHead + "Steps=WriteFuses\n", 3, "Job/Steps", "without Job/Fuses"},
        {kHead + "Steps=Lock\n", 3, "Job/Steps", "without Job/Lock"},
        {kHead + "Fuses=FF DE 05 00\n", 3, "Job/Fuses", "more than three"},
        {kHead + "Fuses=FF 1DE\n", 3, "Job/Fuses", "not a hex byte"},
        {kHead + "Fuses=FF,DE\n", 3, "Job/Fuses", "not a hex byte"},
        {kHead + "Lock=GG\n", 3, "Job/Lock", "not a hex byte"},
        {kHead + "Lock=\n", 3, "Job/Lock", "not a hex byte"},
        {kHead + "[Serial]\n", 3, "Serial/Memory", "missing"},
        {kHead + "[Serial]\nMemory=RAM\nAddress=0\nFormat=u8\nNext=1\n", 4, "Serial/Memory",
         "neither EEPROM nor FLASH"},
        {kHead + "[Serial]\nMemory=FLASH\nFormat=u8\nNext=1\n", 3, "Serial/Address", "missing"},
        {kHead + kSerial.substr(0, 23) + "Address=0x1G\n", 5, "Serial/Address", "not an address"},
        {kHead + kSerial.substr(0, 23) + "Address=0x100000000\n", 5, "Serial/Address",
         "not an address"},
        {kHead + kSerial + "Next=1\n", 3, "Serial/Format", "missing"},
        {kHead + kSerial + "Format=u24\nNext=1\n", 6, "Serial/Format", "not a known format"},
        {kHead + kSerial + "Format=u8\n", 3, "Serial/Next", "missing"},
        {kHead + kSerial + "Format=u8\nNext=-1\n", 7, "Serial/Next", "not a number"},
        {kHead + kSerial + "Format=u8\nNext=18446744073709551616\n", 7, "Serial/Next",
         "not a number"},
        {kHead + kSerial + "Format=u8\nNext=0x1G\n", 7, "Serial/Next", "not a number"},
        {kHead + kSerial + "Format=u8\nNext=256\n", 7, "Serial/Next",
         "does not fit u8 (largest 255)"},
        {kHead + kSerial + "Format=u16be\nNext=65536\n", 7, "Serial/Next", "(largest 65535)"},
        {kHead + kSerial + "Format=bcd8\nNext=100000000\n", 7, "Serial/Next", "(largest 99999999)"},
        {kHead + kSerial + "Format=ascii-dec\nWidth=4\nNext=10000\n", 8, "Serial/Next",
         "(largest 9999)"},
        {kHead + kSerial + "Format=ascii-hex\nWidth=2\nNext=256\n", 8, "Serial/Next",
         "(largest 255)"},
        {kHead + kSerial + "Format=ascii-dec\nNext=1\n", 3, "Serial/Width",
         "ascii-dec needs a width of 1 to 20"},
        {kHead + kSerial + "Format=ascii-dec\nWidth=0\nNext=1\n", 7, "Serial/Width", "1 to 20"},
        {kHead + kSerial + "Format=ascii-hex\nWidth=17\nNext=1\n", 7, "Serial/Width", "1 to 16"},
        {kHead + kSerial + "Format=ascii-hex\nWidth=x\nNext=1\n", 7, "Serial/Width", "digits"},
        {kHead + kSerial + "Format=u16le\nWidth=4\nNext=1\n", 7, "Serial/Width", "fixed width"},
        {kHead + kSerial + "Format=u16le\nWidth=\nNext=1\n", 7, "Serial/Width", "no value"},
        {kHead + kSerial + "Format=ascii-dec\nWidth=1001\nNext=1\n", 7, "Serial/Width", "digits"},
        {kHead + kSerial + "Format=u16le\nPrefix=SN\nNext=1\n", 7, "Serial/Prefix",
         "only before an ASCII number"},
        {kHead + kSerial + "Format=ascii-dec\nWidth=4\nPrefix=N\xC2\xB0\nNext=1\n", 8,
         "Serial/Prefix", "printable ASCII"},
        {kHead + kSerial + "Format=u8\nNext=1\nStep=0\n", 8, "Serial/Step", "step of 0"},
        {kHead + kSerial + "Format=u8\nNext=1\nStep=+1\n", 8, "Serial/Step", "not a number"},
        {kHead + kSerial + "Format=u8\nNext=1\nStep=\n", 8, "Serial/Step", "no value"},
        {kHead + kSerial + "Format=u8\nNext=\n", 7, "Serial/Next", "no value"},
    };
}

TEST(JobFile, BadFilesNameTheKeyAndLine) {
    for (const Bad& b : BadFiles()) {
        const JobFileRead read = parseJobText(b.text);
        ASSERT_FALSE(read.job) << b.text;
        EXPECT_EQ(read.error.line, b.line) << b.text;
        EXPECT_EQ(read.error.key, b.key) << b.text;
        EXPECT_NE(read.error.what.find(b.what), std::string::npos) << b.text << "\n"
                                                                   << read.error.what;
    }
}

TEST(JobFile, DescriptionSaysLineKeyValueAndFault) {
    const JobFileRead read = parseJobText(kHead + kSerial + "Format=u24\nNext=1\n");
    ASSERT_FALSE(read.job);
    EXPECT_EQ(describeJobFileError(read.error), "line 6, Serial/Format=u24: not a known format");
}

std::vector<Job> JobsToSave() {
    std::vector<Job> jobs{FullJob()};
    Job bare;
    bare.device = "ATtiny13A";
    jobs.push_back(bare);
    const SerialFormat formats[] = {
        SerialFormat::U8,    SerialFormat::U16Le,    SerialFormat::U16Be,
        SerialFormat::U32Le, SerialFormat::U32Be,    SerialFormat::Bcd4,
        SerialFormat::Bcd8,  SerialFormat::AsciiDec, SerialFormat::AsciiHex};
    for (std::size_t f = 0; f < std::size(formats); ++f) {
        Job job = FullJob();
        job.serial->format = formats[f];
        const bool ascii =
            formats[f] == SerialFormat::AsciiDec || formats[f] == SerialFormat::AsciiHex;
        job.serial->width = ascii ? 3 : 0;
        // Blanks and '=' inside a prefix are kept as they are.
        job.serial->prefix = ascii ? (f % 2 ? "B# =" : "S N-") : "";
        job.serial->memory = f % 2 ? SerialMemory::Flash : SerialMemory::Eeprom;
        job.serial->address = 0xABCDE + static_cast<uint32_t>(f);
        job.serial->next = serialMaxValue(*job.serial);
        job.serial->step = f + 1;
        job.fuses.resize(f % 4);
        job.steps[f % kJobStepCount] = false;
        if (job.fuses.empty()) job.steps[static_cast<std::size_t>(JobStep::kWriteFuses)] = false;
        jobs.push_back(job);
    }
    return jobs;
}

TEST(JobFile, SavedJobOpensAsTheSameJob) {
    jobtest::TestFolder folder;
    const std::string path = folder.path("board.job");
    for (const Job& job : JobsToSave()) {
        const JobFileWrite saved = saveJobFile(path, job);
        ASSERT_TRUE(saved.ok) << saved.reason;
        EXPECT_EQ(jobtest::readFile(path), jobText(job));
        const JobFileRead read = readJobFile(path);
        ASSERT_TRUE(read.job) << describeJobFileError(read.error) << "\n" << jobText(job);
        EXPECT_TRUE(*read.job == job) << jobText(job) << "---\n" << jobText(*read.job);
    }
    // Only the job file is in the folder: no temporary file is left behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(std::filesystem::u8path(folder.root())),
                      std::filesystem::directory_iterator()),
        1);
}

TEST(JobFile, SavedTextIsTheDocumentedLayout) {
    EXPECT_EQ(jobText(FullJob()),
              "[Job]\nDevice=ATmega328P\nFlash=firmware/main.hex\nFlashSHA256=" + kHashA +
                  "\nEEPROM=/srv/boards/eeprom.bin\nEEPROMSHA256=" + kHashB +
                  "\nSteps=ReadID,Erase,WriteFlash,VerifyFlash,WriteEEPROM,VerifyEEPROM,WriteFuses,"
                  "Lock\nFuses=FF DE FD\nLock=3C\n\n[Serial]\nMemory=EEPROM\nAddress=0x0010\n"
                  "Format=ascii-dec\nWidth=6\nPrefix=SN-\nNext=1000\nStep=1\n\n[Log]\n"
                  "File=log/production.csv\n");
}

TEST(JobFile, JobThatWouldNotOpenAgainIsNotSaved) {
    jobtest::TestFolder folder;
    const std::string path = folder.path("board.job");
    ASSERT_TRUE(saveJobFile(path, FullJob()).ok);
    const std::string before = jobtest::readFile(path);
    std::vector<Job> bad(9, FullJob());
    bad[0].device.clear();
    bad[1].flashSha256 = "12";
    bad[2].serial->next = 1000000;  // six digits
    bad[3].flash.clear();           // WriteFlash ticked, the serial goes to EEPROM
    bad[4].logFile = "two\nlines.csv";
    bad[5].serial->prefix = " SN";  // blanks the file would lose
    bad[6].serial->prefix = "SN ";
    bad[7].serial->step = 0;
    bad[8].serial->prefix = "SN\n";
    for (const Job& job : bad) {
        const JobFileWrite saved = saveJobFile(path, job);
        EXPECT_FALSE(saved.ok) << jobText(job);
        EXPECT_FALSE(saved.reason.empty());
    }
    EXPECT_EQ(jobtest::readFile(path), before);
    // The EEPROM write of a job whose EEPROM gets only the serial number.
    Job serialOnly = FullJob();
    serialOnly.eeprom.clear();
    serialOnly.eepromSha256.clear();
    EXPECT_TRUE(saveJobFile(path, serialOnly).ok);
    serialOnly.serial.reset();
    EXPECT_FALSE(saveJobFile(path, serialOnly).ok);
}

TEST(JobFile, FilesThatAreNotJobTextAreRefused) {
    jobtest::TestFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        const char* what;
    } files[] = {
        {"nul.job", kHead + std::string("Lock=3F\0\n", 9), "not text"},
        {"latin1.job", kHead + "Flash=gr\xFC\xDF.hex\n", "not UTF-8"},
        {"large.job", kHead + ";" + std::string(1 << 20, 'x') + "\n", "larger than 1 MiB"},
    };
    for (const auto& f : files) {
        jobtest::writeFile(folder.path(f.name), f.bytes);
        const JobFileRead read = readJobFile(folder.path(f.name));
        ASSERT_FALSE(read.job) << f.name;
        EXPECT_NE(read.error.what.find(f.what), std::string::npos) << read.error.what;
    }
    EXPECT_FALSE(readJobFile(folder.path("absent.job")).job);
    EXPECT_FALSE(readJobFile(folder.root()).job);
    // Chinese in a path is text like any other.
    jobtest::writeFile(folder.path("good.job"),
                       kHead + "Flash=固件.hex\nFlashSHA256=" + kHashA + "\n");
    const JobFileRead read = readJobFile(folder.path("good.job"));
    ASSERT_TRUE(read.job) << describeJobFileError(read.error);
    EXPECT_EQ(read.job->flash, "固件.hex");
}

TEST(JobFile, ReadingLeavesTheFileAsItWas) {
    jobtest::TestFolder folder;
    const std::string path = folder.path("board.job");
    const std::string text = "; notes\r\n[Job]\r\nDevice=ATmega328P\r\nColour=blue\r\n";
    jobtest::writeFile(path, text);
    ASSERT_TRUE(readJobFile(path).job);
    EXPECT_EQ(jobtest::readFile(path), text);
}

TEST(JobFile, StoredCounterChangesOnlyTheNextValue) {
    jobtest::TestFolder folder;
    const std::string path = folder.path("board.job");
    const std::string before =
        "; line one\r\n[Job]\r\nDevice=ATmega328P\r\nColour=blue\r\n[Other]\r\nNext=7\r\n"
        "[Serial]\r\nMemory=EEPROM\r\nAddress=0x10\r\nFormat=u16le\r\n  Next =  999  \r\n"
        "Step=1\r\n";
    jobtest::writeFile(path, before);
    const JobFileWrite stored = storeNextSerial(path, 1000);
    ASSERT_TRUE(stored.ok) << stored.reason;
    std::string expected = before;
    expected.replace(expected.find("999"), 3, "1000");
    EXPECT_EQ(jobtest::readFile(path), expected);
    EXPECT_EQ(readJobFile(path).job->serial->next, 1000u);

    // A number the format cannot hold is not stored.
    EXPECT_FALSE(storeNextSerial(path, 65536).ok);
    EXPECT_EQ(jobtest::readFile(path), expected);
    EXPECT_TRUE(storeNextSerial(path, 65535).ok);
    EXPECT_EQ(readJobFile(path).job->serial->next, 65535u);
}

TEST(JobFile, CounterIsNotStoredIntoWhatIsNotAJobWithSerials) {
    jobtest::TestFolder folder;
    const std::string noSerial = folder.path("plain.job");
    jobtest::writeFile(noSerial, kHead);
    EXPECT_FALSE(storeNextSerial(noSerial, 5).ok);
    EXPECT_EQ(jobtest::readFile(noSerial), kHead);
    const std::string broken = folder.path("broken.job");
    const std::string text = kHead + kSerial + "Format=u99\nNext=1\n";
    jobtest::writeFile(broken, text);
    const JobFileWrite stored = storeNextSerial(broken, 5);
    EXPECT_FALSE(stored.ok);
    EXPECT_NE(stored.reason.find("Serial/Format"), std::string::npos) << stored.reason;
    EXPECT_EQ(jobtest::readFile(broken), text);
    EXPECT_FALSE(storeNextSerial(folder.path("absent.job"), 5).ok);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder.path("absent.job"))));
}

TEST(JobFile, RelativePathsAreTakenFromTheJobFilesFolder) {
    const struct {
        const char* job;
        const char* value;
        const char* expected;
    } cases[] = {
#ifdef _WIN32
        {"C:\\srv\\jobs\\board.job", "main.hex", "C:\\srv\\jobs\\main.hex"},
        {"C:\\srv\\jobs\\board.job", "fw/main.hex", "C:\\srv\\jobs\\fw\\main.hex"},
        {"C:\\srv\\jobs\\board.job", "..\\fw\\.\\main.hex", "C:\\srv\\fw\\main.hex"},
        {"C:\\srv\\jobs\\board.job", "D:\\opt\\main.hex", "D:\\opt\\main.hex"},
        {"C:\\srv\\jobs\\board.job", "", ""},
        {"board.job", "main.hex", "main.hex"},
        {"jobs\\board.job", "main.hex", "jobs\\main.hex"},
#else
        {"/srv/jobs/board.job", "main.hex", "/srv/jobs/main.hex"},
        {"/srv/jobs/board.job", "fw/main.hex", "/srv/jobs/fw/main.hex"},
        {"/srv/jobs/board.job", "../fw/./main.hex", "/srv/fw/main.hex"},
        {"/srv/jobs/board.job", "/opt/main.hex", "/opt/main.hex"},
        {"/srv/jobs/board.job", "", ""},
        {"board.job", "main.hex", "main.hex"},
        {"jobs/board.job", "main.hex", "jobs/main.hex"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveJobPath(c.job, c.value), c.expected) << c.job << " " << c.value;
}

TEST(JobFile, ChangedAndMissingFilesOfAJobAreNamed) {
    jobtest::TestFolder folder;
    std::filesystem::create_directories(std::filesystem::u8path(folder.path("fw")));
    jobtest::writeFile(folder.path("fw/main.hex"), ":00000001FF\n");
    jobtest::writeFile(folder.path("eeprom.bin"), std::string(16, '\x5A'));
    const std::string jobPath = folder.path("board.job");
    Job job;
    job.device = "ATmega328P";
    job.flash = "fw/main.hex";  // relative: from the job file's folder
    job.flashSha256 = sha256HexOf(":00000001FF\n");
    job.eeprom = folder.path("eeprom.bin");
    job.eepromSha256 = sha256HexOf(std::string(16, '\x5A'));
    EXPECT_TRUE(changedJobFiles(jobPath, job).empty());

    jobtest::writeFile(folder.path("fw/main.hex"), ":00000001FE\n");
    std::filesystem::remove(std::filesystem::u8path(folder.path("eeprom.bin")));
    const std::vector<JobFileDrift> drifts = changedJobFiles(jobPath, job);
    ASSERT_EQ(drifts.size(), 2u);
    EXPECT_EQ(drifts[0].key, "Job/Flash");
    EXPECT_EQ(drifts[0].path, resolveJobPath(jobPath, "fw/main.hex"));
    EXPECT_EQ(drifts[0].state, FileHashState::kChanged);
    EXPECT_EQ(drifts[1].key, "Job/EEPROM");
    EXPECT_EQ(drifts[1].state, FileHashState::kMissing);

    Job bare;
    bare.device = "ATtiny85";
    EXPECT_TRUE(changedJobFiles(jobPath, bare).empty());
}

}  // namespace
}  // namespace lorvane
