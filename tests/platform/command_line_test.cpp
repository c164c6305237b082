#include "platform/command_line.h"
#include "platform/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane {
namespace {

using Action = CommandLine::Action;

struct LineCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    std::string file;   // for kRun
    std::string error;  // for kMisuse
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class Parse : public ::testing::TestWithParam<LineCase> {};

TEST_P(Parse, ActionFileAndError) {
    const LineCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.args, "/home/u/work");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Parse,
    ::testing::Values(
        LineCase{"nothing", {}, Action::kRun, "", ""},
        LineCase{"help", {"--help"}, Action::kHelp, "", ""},
        LineCase{"short_help", {"-h"}, Action::kHelp, "", ""},
        LineCase{"version", {"--version"}, Action::kVersion, "", ""},
        LineCase{
            "first_of_help_and_version_wins", {"--version", "--help"}, Action::kVersion, "", ""},
        LineCase{"help_after_a_file", {"prog.hex", "--help"}, Action::kHelp, "", ""},
        LineCase{"unknown_option", {"--flash"}, Action::kMisuse, "", "unknown option '--flash'"},
        LineCase{
            "unknown_before_help", {"-x", "--help"}, Action::kMisuse, "", "unknown option '-x'"},
        LineCase{"lone_dash", {"-"}, Action::kMisuse, "", "unknown option '-'"},
        LineCase{"relative_file", {"prog.hex"}, Action::kRun, "/home/u/work/prog.hex", ""},
        LineCase{"relative_file_in_a_folder",
                 {"./out//prog.eep"},
                 Action::kRun,
                 "/home/u/work/out/prog.eep",
                 ""},
        LineCase{
            "parent_folder_kept", {"../prog.bin"}, Action::kRun, "/home/u/work/../prog.bin", ""},
        LineCase{"absolute_file", {"/tmp/a b/程序.HEX"}, Action::kRun, "/tmp/a b/程序.HEX", ""},
        LineCase{
            "file_after_double_dash", {"--", "--help"}, Action::kRun, "/home/u/work/--help", ""},
        LineCase{"two_files", {"a.hex", "b.eep"}, Action::kMisuse, "", "one file at most"},
        LineCase{"empty_file_name", {""}, Action::kMisuse, "", "empty file name"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProgrammerCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    std::string programmer;
    std::string file;
};

class ProgrammerOption : public ::testing::TestWithParam<ProgrammerCase> {};

TEST_P(ProgrammerOption, BindsTheWindowOrIsAMisuse) {
    const ProgrammerCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.args, "/w");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.programmer, c.programmer);
    EXPECT_EQ(line.file, c.file);
    if (c.action == Action::kMisuse) {
        EXPECT_NE(line.error.find("--programmer"), std::string::npos);
    }
}

const char* const kNeedsValue = "";
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgrammerOption,
    ::testing::Values(
        ProgrammerCase{"serial", {"--programmer", "LV0001"}, Action::kRun, "LV0001", ""},
        ProgrammerCase{"port_path", {"--programmer", "1-1.4"}, Action::kRun, "1-1.4", ""},
        ProgrammerCase{"with_equals", {"--programmer=3-2"}, Action::kRun, "3-2", ""},
        ProgrammerCase{
            "and_a_file", {"a.hex", "--programmer", "LV0001"}, Action::kRun, "LV0001", "/w/a.hex"},
        // A serial may start with a dash; it is the option's value.
        ProgrammerCase{"value_like_an_option", {"--programmer", "-x"}, Action::kRun, "-x", ""},
        ProgrammerCase{"missing_value", {"--programmer"}, Action::kMisuse, kNeedsValue, ""},
        ProgrammerCase{"empty_value", {"--programmer", ""}, Action::kMisuse, kNeedsValue, ""},
        ProgrammerCase{"empty_after_equals", {"--programmer="}, Action::kMisuse, kNeedsValue, ""},
        ProgrammerCase{"after_double_dash_is_a_file",
                       {"--", "--programmer"},
                       Action::kRun,
                       "",
                       "/w/--programmer"}),
    [](const auto& info) { return std::string(info.param.name); });

struct JobCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    std::string job;  // for kRun
    bool start;       // for kRun
    std::string file;
    std::string programmer;
    std::string error;  // for kMisuse: a part of the error line
};

void PrintTo(const JobCase& c, std::ostream* os) {
    *os << c.name;
}

class JobOption : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobOption, OpensAndStartsTheJobOrIsAMisuse) {
    const JobCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.args, "/home/u/work");
    EXPECT_EQ(line.action, c.action) << line.error;
    if (c.action == Action::kMisuse) {
        EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
        return;
    }
    EXPECT_EQ(line.job, c.job);
    EXPECT_EQ(line.start, c.start);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.programmer, c.programmer);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, JobOption,
    ::testing::Values(
        JobCase{"relative_job",
                {"--job", "line1.ini"},
                Action::kRun,
                "/home/u/work/line1.ini",
                false,
                "",
                "",
                ""},
        JobCase{"job_in_a_folder",
                {"--job", "./jobs//a.ini"},
                Action::kRun,
                "/home/u/work/jobs/a.ini",
                false,
                "",
                "",
                ""},
        JobCase{"parent_folder_kept",
                {"--job", "../a.ini"},
                Action::kRun,
                "/home/u/work/../a.ini",
                false,
                "",
                "",
                ""},
        JobCase{"absolute_job",
                {"--job", "/srv/任务 1.ini"},
                Action::kRun,
                "/srv/任务 1.ini",
                false,
                "",
                "",
                ""},
        JobCase{
            "with_equals", {"--job=a.ini"}, Action::kRun, "/home/u/work/a.ini", false, "", "", ""},
        JobCase{"and_start",
                {"--job", "a.ini", "--start"},
                Action::kRun,
                "/home/u/work/a.ini",
                true,
                "",
                "",
                ""},
        JobCase{"start_first",
                {"--start", "--job=/j/a.ini"},
                Action::kRun,
                "/j/a.ini",
                true,
                "",
                "",
                ""},
        JobCase{"with_a_programmer",
                {"--programmer", "LINE2", "--job", "b.ini", "--start"},
                Action::kRun,
                "/home/u/work/b.ini",
                true,
                "",
                "LINE2",
                ""},
        // The value is the job's name, as --programmer's is its serial.
        JobCase{"value_like_an_option",
                {"--job", "--start"},
                Action::kRun,
                "/home/u/work/--start",
                false,
                "",
                "",
                ""},
        JobCase{"help_wins", {"--job", "a.ini", "--help"}, Action::kHelp, "", false, "", "", ""},
        JobCase{"start_without_job",
                {"--start"},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "--start needs --job"},
        JobCase{"start_with_a_file",
                {"--start", "a.hex"},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "--start needs --job"},
        JobCase{"missing_value",
                {"--job"},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "--job needs a job file"},
        JobCase{"empty_value",
                {"--job", ""},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "--job needs a job file"},
        JobCase{"empty_after_equals",
                {"--job="},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "--job needs a job file"},
        JobCase{"two_jobs",
                {"--job", "a.ini", "--job", "b.ini"},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "one job at most"},
        JobCase{"job_and_a_file",
                {"--job", "a.ini", "prog.hex"},
                Action::kMisuse,
                "",
                false,
                "",
                "",
                "not both"},
        JobCase{"after_double_dash_is_a_file",
                {"--", "--start"},
                Action::kRun,
                "",
                false,
                "/home/u/work/--start",
                "",
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative job is refused without a working folder, as a relative file is.
TEST(CommandLine, ARelativeJobWithoutAWorkingFolderIsRefused) {
    const CommandLine relative = parseCommandLine({"--job", "a.ini", "--start"}, "");
    EXPECT_EQ(relative.action, CommandLine::Action::kMisuse);
    EXPECT_NE(relative.error.find("'a.ini' is relative"), std::string::npos) << relative.error;
    EXPECT_NE(relative.error.find("full path"), std::string::npos) << relative.error;
    const CommandLine absolute = parseCommandLine({"--job", "/j/a.ini", "--start"}, "");
    EXPECT_EQ(absolute.action, CommandLine::Action::kRun);
    EXPECT_EQ(absolute.job, "/j/a.ini");
    EXPECT_TRUE(absolute.start);
}

// A working folder that was removed has no name: a relative file cannot be
// found from it, and is not looked for at the root either.
TEST(CommandLine, ARelativeFileWithoutAWorkingFolderIsRefused) {
    for (const char* file : {"prog.hex", "./prog.hex", "../prog.hex", "caf\xe9.hex"}) {
        SCOPED_TRACE(file);
        const CommandLine line = parseCommandLine({file}, "");
        EXPECT_EQ(line.action, CommandLine::Action::kMisuse);
        EXPECT_EQ(line.file, "");
        EXPECT_NE(line.error.find(file), std::string::npos) << line.error;
        EXPECT_NE(line.error.find("full path"), std::string::npos) << line.error;
    }
    const CommandLine absolute = parseCommandLine({"/tmp/prog.hex"}, "");
    EXPECT_EQ(absolute.action, CommandLine::Action::kRun);
    EXPECT_EQ(absolute.file, "/tmp/prog.hex");
}

// Names are bytes: one that is not UTF-8 reaches the window as it is.
TEST(CommandLine, ANameThatIsNotUtf8IsKeptAsItsBytes) {
    for (const char* file : {"caf\xe9.hex", "\xff\xfe.bin", "x\x80y.eep"}) {
        SCOPED_TRACE(file);
        char* argv[] = {const_cast<char*>("lorvane"), const_cast<char*>(file)};
        const CommandLine line = parseCommandLine(programArguments(2, argv), "/w\xe9");
        EXPECT_EQ(line.action, CommandLine::Action::kRun);
        EXPECT_EQ(line.file, std::string("/w\xe9/") + file);
    }
}

TEST(CommandLineTexts, VersionIsTheBuildsAndUsageNamesTheOptions) {
    EXPECT_EQ(versionText(), "lorvane " LORVANE_EXPECTED_VERSION "\n");
    const std::string usage = usageText();
    EXPECT_EQ(
        usage.rfind("Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE | --job FILE [--start]]\n",
                    0),
        0u);
    for (const char* option : {"--help", "--version", "--programmer SERIAL|BUS-PORT", "--job FILE",
                               "--start", ".hex", ".eep", ".bin", ".elf", ".srec", ".s19"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace lorvane
