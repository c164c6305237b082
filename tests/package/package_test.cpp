// The Debian package as a user gets it: built by scripts/package (the ctest
// fixture package_build), unpacked with dpkg-deb into a temporary root and
// checked there. The unpacked program is started from a shell in a folder of
// the user's, on a virtual USBasp, and read through the accessibility bus.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // exit code, or -1 when the command did not end normally
    std::string output;
};

// Runs a shell command; stdout and stderr together.
Outcome Shell(const std::string& command) {
    Outcome r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

std::string Quote(const fs::path& p) {
    std::string s = "'";
    for (char c : p.string()) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

bool Have(const std::string& program) {
    return Shell("command -v " + program + " >/dev/null").status == 0;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Paragraphs of a deb822 file (control, DEP-5 copyright): field -> value,
// continuation lines joined with newlines.
using Paragraph = std::map<std::string, std::string>;
std::vector<Paragraph> Deb822(const std::string& text) {
    std::vector<Paragraph> out(1);
    std::string last;
    for (const std::string& line : Lines(text)) {
        if (Trim(line).empty()) {
            if (!out.back().empty()) out.emplace_back();
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            out.back()[last] += "\n" + Trim(line);
            continue;
        }
        const auto colon = line.find(':');
        last = line.substr(0, colon);
        out.back()[last] = colon == std::string::npos ? "" : Trim(line.substr(colon + 1));
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// Keys of the [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntry(const fs::path& file) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (const std::string& line : Lines(ReadFile(file))) {
        if (!line.empty() && line[0] == '[') inGroup = line == "[Desktop Entry]";
        const auto eq = line.find('=');
        if (inGroup && !line.empty() && line[0] != '#' && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The attributes of every IC element of a device.xml, read with a pattern
// rather than the program's own reader.
std::vector<std::map<std::string, std::string>> IcAttributes(const fs::path& deviceXml) {
    const std::string text = ReadFile(deviceXml);
    std::vector<std::map<std::string, std::string>> out;
    static const std::regex ic("<IC\\s([^>]*)>");
    static const std::regex attr("(\\w+)=\"([^\"]*)\"");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), ic); m != std::sregex_iterator();
         ++m) {
        std::map<std::string, std::string> a;
        const std::string attrs = (*m)[1];
        for (auto k = std::sregex_iterator(attrs.begin(), attrs.end(), attr);
             k != std::sregex_iterator(); ++k)
            a[(*k)[1]] = (*k)[2];
        out.push_back(a);
    }
    return out;
}

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const auto& e : fs::directory_iterator(LORVANE_PACKAGE_OUT)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("lorvane_", 0) == 0 && e.path().extension() == ".deb") deb = e.path();
        }
        char dir[] = "/tmp/lorvane-deb-XXXXXX";
        if (deb.empty() || mkdtemp(dir) == nullptr) return;
        root = dir;
        const Outcome x = Shell("dpkg-deb -x " + Quote(deb) + " " + Quote(root) +
                                " && dpkg-deb -e " + Quote(deb) + " " + Quote(root / "DEBIAN"));
        if (x.status != 0) unpackError = x.output;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    void SetUp() override {
        ASSERT_FALSE(deb.empty()) << "no lorvane_*.deb in " << LORVANE_PACKAGE_OUT;
        ASSERT_EQ(unpackError, "") << "dpkg-deb could not unpack " << deb;
    }

    static Paragraph Control() { return Deb822(ReadFile(root / "DEBIAN/control")).at(0); }

    static fs::path deb;
    static fs::path root;  // the unpacked files; DEBIAN/ holds the control files
    static std::string unpackError;
};
fs::path Package::deb;
fs::path Package::root;
std::string Package::unpackError;

TEST_F(Package, NameAndControlCarryTheVersionAndArchitecture) {
    const Outcome arch = Shell("dpkg --print-architecture");
    ASSERT_EQ(arch.status, 0);
    const std::string machine = Trim(Lines(arch.output).at(0));
    EXPECT_EQ(deb.filename().string(), "lorvane_" LORVANE_VERSION "_" + machine + ".deb");
    const Paragraph control = Control();
    EXPECT_EQ(control.at("Package"), "lorvane");
    EXPECT_EQ(control.at("Version"), LORVANE_VERSION);
    EXPECT_EQ(control.at("Architecture"), machine);
}

struct ShippedFile {
    const char* path;
    mode_t mode;
};

TEST_F(Package, ShipsEachFileWithItsMode) {
    const ShippedFile files[] = {
        {"usr/bin/lorvane", 0755},
        {"usr/share/lorvane/device.xml", 0644},
        {"usr/share/applications/lorvane.desktop", 0644},
        {"usr/share/mime/packages/lorvane.xml", 0644},
        {"usr/share/icons/hicolor/32x32/apps/lorvane.png", 0644},
        {"usr/share/icons/hicolor/64x64/apps/lorvane.png", 0644},
        {"usr/lib/udev/rules.d/60-lorvane-usbasp.rules", 0644},
        {"usr/share/doc/lorvane/copyright", 0644},
        {"usr/share/doc/lorvane/changelog.gz", 0644},
        {"usr/share/doc/lorvane/README.Debian", 0644},
        {"usr/share/man/man1/lorvane.1.gz", 0644},
        {"DEBIAN/postinst", 0755},
        {"DEBIAN/postrm", 0755},
    };
    for (const ShippedFile& f : files) {
        struct stat st {};
        ASSERT_EQ(lstat((root / f.path).c_str(), &st), 0) << f.path << " is missing";
        EXPECT_TRUE(S_ISREG(st.st_mode)) << f.path;
        EXPECT_EQ(st.st_mode & 07777, f.mode) << f.path;
    }
}

// As dpkg would create them: every entry root's, none writable by others.
TEST_F(Package, EveryEntryBelongsToRootAndNoneIsWorldWritable) {
    const Outcome list = Shell("dpkg-deb -c " + Quote(deb));
    ASSERT_EQ(list.status, 0) << list.output;
    const std::vector<std::string> lines = Lines(list.output);
    ASSERT_GT(lines.size(), 10u);
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string perms, owner;
        fields >> perms >> owner;
        ASSERT_EQ(perms.size(), 10u) << line;
        EXPECT_EQ(owner, "root/root") << line;
        EXPECT_NE(perms[8], 'w') << line;
        EXPECT_EQ(perms.find_first_of("sStT"), std::string::npos) << line;
    }
}

TEST_F(Package, CarriesTheSourceTreesFilesUnchanged) {
    const std::pair<const char*, const char*> copies[] = {
        {"usr/share/lorvane/device.xml", "data/device.xml"},
        {"usr/lib/udev/rules.d/60-lorvane-usbasp.rules", "packaging/60-lorvane-usbasp.rules"},
        {"usr/share/doc/lorvane/copyright", "packaging/debian/copyright"},
        {"usr/share/mime/packages/lorvane.xml", "packaging/lorvane-mime.xml"},
        {"DEBIAN/postinst", "packaging/debian/postinst"},
    };
    for (const auto& [installed, source] : copies) {
        const std::string shipped = ReadFile(root / installed);
        EXPECT_FALSE(shipped.empty()) << installed;
        EXPECT_TRUE(shipped == ReadFile(fs::path(LORVANE_SOURCE_DIR) / source))
            << installed << " differs from " << source;
    }
}

TEST_F(Package, IconsArePngsOfTheirDirectorysSize) {
    for (unsigned size : {32u, 64u}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::string png =
            ReadFile(root / "usr/share/icons/hicolor" / dir / "apps/lorvane.png");
        ASSERT_GE(png.size(), 24u) << dir;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << dir;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << dir;
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
                   (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
                   (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
                   static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
        };
        EXPECT_EQ(be32(16), size) << dir << " width";
        EXPECT_EQ(be32(20), size) << dir << " height";
    }
}

TEST_F(Package, DesktopEntryPassesTheValidator) {
    if (!Have("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate not installed";
    const Outcome v =
        Shell("desktop-file-validate " + Quote(root / "usr/share/applications/lorvane.desktop"));
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.output, "") << "hints and warnings count too";
}

// The entry opens Intel HEX, S-record and AVR ELF files and leaves the
// working directory alone: the program finds its database by itself.
TEST_F(Package, DesktopEntryOpensHexSrecAndElfFiles) {
    auto keys = DesktopEntry(root / "usr/share/applications/lorvane.desktop");
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], "lorvane %f");
    EXPECT_EQ(keys["MimeType"], "text/x-ihex;text/x-srec;application/x-avr-elf;");
    EXPECT_EQ(keys.count("Path"), 0u) << keys["Path"];
    EXPECT_EQ(keys["Icon"], "lorvane");
    EXPECT_EQ(keys["Terminal"], "false");
    EXPECT_TRUE(fs::is_regular_file(root / "usr/bin/lorvane"));
}

// The MIME package declares the types the entry opens, with their globs: the
// system's tool builds a database from it without a complaint.
TEST_F(Package, MimePackageDeclaresTheTypesWithTheirGlobs) {
    const fs::path xml = root / "usr/share/mime/packages/lorvane.xml";
    if (Have("xmllint")) {
        const Outcome lint = Shell("xmllint --noout " + Quote(xml));
        EXPECT_EQ(lint.status, 0) << lint.output;
    }
    if (!Have("update-mime-database")) GTEST_SKIP() << "update-mime-database not installed";
    const fs::path mime = root / "mime-check/mime";
    fs::create_directories(mime / "packages");
    fs::copy_file(xml, mime / "packages/lorvane.xml", fs::copy_options::overwrite_existing);
    // A database in the search path, or the tool adds a note that it is not.
    const std::string env = "env XDG_DATA_HOME=" + Quote(mime.parent_path()) +
                            " XDG_DATA_DIRS=" + Quote(mime.parent_path()) + " ";
    const Outcome update = Shell(env + "update-mime-database " + Quote(mime));
    EXPECT_EQ(update.status, 0);
    EXPECT_EQ(update.output, "") << "warnings count too";
    std::map<std::string, std::set<std::string>> globs;
    for (const std::string& line : Lines(ReadFile(mime / "globs2"))) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ':');) f.push_back(field);
        if (f.size() >= 3) globs[f[1]].insert(f[2]);
    }
    EXPECT_EQ(globs["text/x-ihex"], (std::set<std::string>{"*.hex", "*.ihx", "*.eep"}));
    EXPECT_EQ(globs["text/x-srec"],
              (std::set<std::string>{"*.srec", "*.s19", "*.s28", "*.s37", "*.mot"}));
    // No glob for ELF files: other processors' builds are named *.elf too.
    EXPECT_EQ(globs.count("application/x-avr-elf"), 0u);
    const std::string subclasses = ReadFile(mime / "subclasses");
    EXPECT_NE(subclasses.find("text/x-ihex text/plain"), std::string::npos);
    EXPECT_NE(subclasses.find("text/x-srec text/plain"), std::string::npos);
    EXPECT_NE(subclasses.find("application/x-avr-elf application/x-executable"), std::string::npos);
}

// With the system's own types beside the package's, the desktop's content
// type guess (GLib, as file managers use it) gives each build file the type
// the entry opens: an S-record by its name, an ELF file by its machine,
// where an ELF file of another machine stays an ordinary executable.
TEST_F(Package, FileManagersSeeTheTypesTheEntryOpens) {
    const fs::path system = "/usr/share/mime/packages/freedesktop.org.xml";
    if (!Have("update-mime-database") || !fs::exists(system))
        GTEST_SKIP() << "shared-mime-info not installed";
    if (Shell("/usr/bin/python3 -c \"import gi; gi.require_version('Gio', '2.0')\"").status != 0)
        GTEST_SKIP() << "python3-gi missing";
    const fs::path data = root / "mime-guess";
    const fs::path mime = data / "mime";
    fs::create_directories(mime / "packages");
    fs::copy_file(system, mime / "packages/freedesktop.org.xml",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(root / "usr/share/mime/packages/lorvane.xml", mime / "packages/lorvane.xml",
                  fs::copy_options::overwrite_existing);
    const std::string env =
        "env XDG_DATA_HOME=" + Quote(data) + " XDG_DATA_DIRS=" + Quote(data) + " ";
    ASSERT_EQ(Shell(env + "update-mime-database " + Quote(mime)).status, 0);

    // ELF headers: class 32-bit, little-endian, version 1, e_type EXEC and
    // the machine at offset 18 (83 AVR, 40 ARM).
    auto elf = [](uint8_t machine) {
        std::string h(52, '\0');
        h.replace(0, 7,
                  "\x7f"
                  "ELF\x01\x01\x01");
        h[16] = 2;
        h[18] = static_cast<char>(machine);
        h[20] = 1;
        return h;
    };
    const fs::path files = data / "files";
    fs::create_directories(files);
    const std::pair<const char*, std::string> cases[] = {
        {"firmware.elf", elf(83)},
        {"firmware", elf(83)},
        {"arm-firmware.elf", elf(40)},
        {"firmware.srec", "S00600004844521B\r\nS9030000FC\r\n"},
        {"firmware.s19", "S9030000FC\n"},
        {"firmware.mot", "S9030000FC\n"},
        {"firmware.hex", ":00000001FF\r\n"},
    };
    std::string args;
    for (const auto& [name, bytes] : cases) {
        std::ofstream(files / name, std::ios::binary) << bytes;
        args += " " + Quote(files / name);
    }
    const Outcome guess =
        Shell(env +
              "/usr/bin/python3 -c \"import sys, gi; gi.require_version('Gio', '2.0'); "
              "from gi.repository import Gio\n"
              "for p in sys.argv[1:]: print(Gio.content_type_guess(p, open(p, 'rb').read())[0])\"" +
              args);
    ASSERT_EQ(guess.status, 0) << guess.output;
    EXPECT_EQ(Lines(guess.output),
              (std::vector<std::string>{"application/x-avr-elf", "application/x-avr-elf",
                                        "application/x-executable", "text/x-srec", "text/x-srec",
                                        "text/x-srec", "text/x-ihex"}));
}

TEST_F(Package, DependsOnItsLibrariesTheChineseFontAndTheToolkitsCatalogs) {
    std::set<std::string> depends;
    std::istringstream list(Control().at("Depends"));
    for (std::string item; std::getline(list, item, ',');) {
        std::istringstream words(item);
        std::string name;
        words >> name;
        depends.insert(name);
    }
    // The Debian 12 packages of the libraries the program links, the font
    // without which its Chinese texts show as boxes, and the catalogs of
    // wxWidgets', GTK's, GLib's and the C library's own texts in Chinese.
    for (const char* p : {"libc6", "libstdc++6", "libwxgtk3.2-1", "libwxbase3.2-1",
                          "libtinyxml2.6.2v5", "libusb-0.1-4", "libasound2", "fonts-wqy-microhei",
                          "wx3.2-i18n", "libgtk-3-common", "libglib2.0-data"})
        EXPECT_EQ(depends.count(p), 1u) << p << " missing from: " << Control().at("Depends");
}

struct UdevadmCase {
    const char* name;
    int udevadmExit;  // -1: no udevadm on the PATH
    const char* script;
    const char* argument;
    std::vector<std::string> calls;
};

void PrintTo(const UdevadmCase& c, std::ostream* os) {
    *os << c.name;
}

class MaintainerScripts : public Package, public ::testing::WithParamInterface<UdevadmCase> {};

// Each script is run with a PATH holding only a udevadm stand-in that logs
// its arguments (or nothing at all), and must never fail.
TEST_P(MaintainerScripts, ReloadUdevWhereItRunsAndNeverFail) {
    const UdevadmCase& c = GetParam();
    const fs::path bin = root / ("stub-" + std::string(c.name));
    const fs::path log = bin / "calls";
    fs::create_directories(bin);
    if (c.udevadmExit >= 0) {
        std::ofstream stub(bin / "udevadm");
        stub << "#!/bin/sh\necho \"$*\" >> " << Quote(log) << "\nexit " << c.udevadmExit << "\n";
        stub.close();
        fs::permissions(bin / "udevadm", fs::perms::owner_all);
    }
    const Outcome r = Shell("env -i PATH=" + Quote(bin) + " " + Quote(root / "DEBIAN" / c.script) +
                            " " + c.argument);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Lines(ReadFile(log)), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Udev, MaintainerScripts,
    ::testing::Values(
        UdevadmCase{"install",
                    0,
                    "postinst",
                    "configure",
                    {"control --reload-rules", "trigger --subsystem-match=usb --action=change"}},
        UdevadmCase{"install_udev_failing",
                    1,
                    "postinst",
                    "configure",
                    {"control --reload-rules", "trigger --subsystem-match=usb --action=change"}},
        UdevadmCase{"install_without_udev", -1, "postinst", "configure", {}},
        UdevadmCase{"unpack_failed", 0, "postinst", "abort-upgrade", {}},
        UdevadmCase{"remove", 0, "postrm", "remove", {"control --reload-rules"}},
        UdevadmCase{"remove_udev_failing", 1, "postrm", "remove", {"control --reload-rules"}},
        UdevadmCase{"remove_without_udev", -1, "postrm", "remove", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Package, CopyrightIsMachineReadableAndCoversTheAtdfFiles) {
    const std::vector<Paragraph> dep5 = Deb822(ReadFile(root / "usr/share/doc/lorvane/copyright"));
    ASSERT_GE(dep5.size(), 3u);
    EXPECT_EQ(dep5[0].at("Format"),
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");

    // The holder named by the vendored licence file itself.
    const std::string vendored =
        Lines(ReadFile(fs::path(LORVANE_SOURCE_DIR) / "tools/devicedb/atdf/LICENSE")).at(0);
    ASSERT_EQ(vendored.rfind("Copyright (c) ", 0), 0u) << vendored;
    const std::string holder = vendored.substr(14);

    std::set<std::string> defined, used;
    bool atdfCovered = false, databaseCovered = false;
    std::string ownLicence;
    for (const Paragraph& p : dep5) {
        if (!p.count("License")) continue;
        const std::string shortName = Lines(p.at("License")).at(0);
        if (!p.count("Files")) {
            defined.insert(shortName);
            if (shortName == "Apache-2.0") {
                EXPECT_NE(p.at("License").find("/usr/share/common-licenses/Apache-2.0"),
                          std::string::npos);
            }
            if (shortName == "GPL-3+") {
                EXPECT_NE(p.at("License").find("/usr/share/common-licenses/GPL-3\""),
                          std::string::npos);
                EXPECT_NE(p.at("License").find("either version 3 of the License, or"),
                          std::string::npos);
            }
            continue;
        }
        if (p.at("Files") == "*") ownLicence = shortName;
        std::istringstream names(shortName);
        for (std::string n; names >> n;)
            if (n != "and" && n != "or") used.insert(n);
        const std::string files = p.at("Files");
        const bool hasHolder = p.at("Copyright").find(holder) != std::string::npos;
        const bool apache = shortName.find("Apache-2.0") != std::string::npos;
        if (files.find("tools/devicedb/atdf/*") != std::string::npos)
            atdfCovered = hasHolder && apache;
        if (files.find("data/device.xml") != std::string::npos)
            databaseCovered = hasHolder && apache;
    }
    EXPECT_TRUE(atdfCovered) << "no Apache-2.0 paragraph naming " << holder
                             << " for the ATDF files";
    EXPECT_TRUE(databaseCovered) << "the generated device.xml is not covered by the ATDF licence";
    for (const std::string& n : used) EXPECT_EQ(defined.count(n), 1u) << n << " has no text";
    EXPECT_EQ(ownLicence, "GPL-3+") << "the licence of Files: *";
}

// The source tree carries the licence's text as Debian has it.
TEST_F(Package, SourceCarriesTheGplText) {
    const std::string text = ReadFile(fs::path(LORVANE_SOURCE_DIR) / "LICENSE");
    EXPECT_NE(
        text.find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
        std::string::npos);
    if (fs::exists("/usr/share/common-licenses/GPL-3")) {
        EXPECT_TRUE(text == ReadFile("/usr/share/common-licenses/GPL-3"));
    }
}

// With no display at all, as in a terminal over ssh: --version and --help
// answer and end, a wrong option ends with status 2.
TEST_F(Package, UnpackedProgramAnswersItsOptionsWithoutADisplay) {
    const std::string program =
        "env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(root / "usr/bin/lorvane");
    const Outcome version = Shell(program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "lorvane " LORVANE_VERSION "\n");
    const Outcome help = Shell(program + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(
        help.output.rfind(
            "Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE | --job FILE [--start]]\n", 0),
        0u)
        << help.output;
    const Outcome wrong = Shell(program + " --no-such-option");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find(
                  "Usage: lorvane [--programmer SERIAL|BUS-PORT] [FILE | --job FILE [--start]]"),
              std::string::npos)
        << wrong.output;
}

TEST_F(Package, ManualPageAndChangelogAreCompressedAndCurrent) {
    const Outcome man = Shell("gzip -dc " + Quote(root / "usr/share/man/man1/lorvane.1.gz"));
    ASSERT_EQ(man.status, 0) << man.output;
    EXPECT_EQ(Lines(man.output).at(0).rfind(".TH LORVANE 1 ", 0), 0u);
    EXPECT_NE(man.output.find("\"Lorvane " LORVANE_VERSION "\""), std::string::npos);
    const Outcome log = Shell("gzip -dc " + Quote(root / "usr/share/doc/lorvane/changelog.gz"));
    ASSERT_EQ(log.status, 0) << log.output;
    EXPECT_EQ(Lines(log.output).at(0).rfind("lorvane (" LORVANE_VERSION ") ", 0), 0u);
}

struct Session {
    Outcome run;
    std::vector<std::string> devices, labels, exits;
    std::vector<std::vector<std::string>> boxes;
    std::string requests;  // the virtual programmer's log
};

// The unpacked program started from a shell in `workdir` with `args`, on a
// virtual USBasp carrying an ATmega8, driven by atspi_session.py: it reads
// the device list and labels, presses the signature button and exits.
Session RunUnpacked(const fs::path& root, const fs::path& workdir, const std::string& args,
                    const std::string& tag) {
    const fs::path program = root / "usr/bin/lorvane";
    const fs::path report = root / (tag + ".tsv"), log = root / (tag + ".log");
    Session s;
    // Settings of its own, none to start with: a first start, and nothing
    // written into the home of whoever runs the tests.
    const fs::path config = root / ("config-" + tag);
    fs::remove_all(config);
    // An ATmega8 answering with a signature no listed chip carries: the
    // signature button then shows the plain notice, not an offer of chips.
    const fs::path state = root / (tag + ".state");
    std::ofstream(state) << "virtual-chip 1\nchip ATmega8\nsignature 1E 93 99\n";
    s.run = Shell("env XDG_CONFIG_HOME=" + Quote(config) + " timeout 240 /usr/bin/python3 " +
                  Quote(LORVANE_ATSPI_SESSION) + " --runner " + Quote(LORVANE_VIRTUAL_USBASP) +
                  " --chip ATmega8 --state " + Quote(state) + " --log " + Quote(log) +
                  " --workdir " + Quote(workdir) + " --out " + Quote(report) + " -- " +
                  Quote(program) + (args.empty() ? "" : " " + args));
    for (const std::string& line : Lines(ReadFile(report))) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
        if (f.size() < 2) continue;
        if (f[0] == "device") s.devices.push_back(f[1]);
        if (f[0] == "label") s.labels.push_back(f[1]);
        if (f[0] == "exit") s.exits.push_back(f[1]);
        if (f[0] == "box") s.boxes.emplace_back(f.begin() + 1, f.end());
    }
    s.requests = ReadFile(log);
    return s;
}

class UnpackedProgram : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        if (std::string(LORVANE_VIRTUAL_USBASP).empty()) GTEST_SKIP() << "no virtual-usbasp runner";
        if (!Have("Xvfb") || !Have("dbus-run-session") ||
            Shell("/usr/bin/python3 -c \"import gi; gi.require_version('Atspi', '2.0')\"").status !=
                0)
            GTEST_SKIP() << "Xvfb, dbus-run-session or python3-gi with Atspi missing";
    }
    // A folder of the user's own, away from the program's files.
    static fs::path Elsewhere(const std::string& name) {
        const fs::path dir = root / "home" / name;
        fs::create_directories(dir);
        return dir;
    }
    static int Count(const std::vector<std::string>& v, const std::string& x) {
        return static_cast<int>(std::count(v.begin(), v.end(), x));
    }
};

std::vector<std::string> Names(const std::vector<std::map<std::string, std::string>>& ics) {
    std::vector<std::string> names;
    for (const auto& ic : ics) names.push_back(ic.at("name"));
    return names;
}

// The only box: the mismatch notice after the signature check (no error box
// about device.xml at start-up). 1E 93 99: the signature the session's chip
// answers with. GTK names a notice box by its kind, in Chinese as every
// toolkit text.
const std::vector<std::vector<std::string>> kMismatchBoxOnly = {
    {"信息", "目标芯片ID:1E9399与选定MCU不同!"}};

// Started from a shell in a folder of the user's, as a terminal would: the
// program finds the device.xml of its own package, lists its devices,
// selects the first, and the signature button reads the virtual chip and
// reports that it is not that device.
TEST_F(UnpackedProgram, StartedElsewhereListsThePackagedDevicesAndReadsTheProgrammer) {
    const Session s = RunUnpacked(root, Elsewhere("plain"), "", "plain");
    EXPECT_EQ(s.run.status, 0) << s.run.output;

    const auto ics = IcAttributes(root / "usr/share/lorvane/device.xml");
    ASSERT_FALSE(ics.empty());
    EXPECT_EQ(s.devices, Names(ics));
    const auto& first = ics.front();
    for (const std::string& label :
         {"芯片特征字：" + first.at("ID"), "FLASH: 0/" + first.at("FlashSize"),
          "EEPROM: 0/" + first.at("EEPROMSize")})
        EXPECT_EQ(Count(s.labels, label), 1) << label;
    EXPECT_EQ(s.boxes, kMismatchBoxOnly);
    EXPECT_EQ(s.exits, std::vector<std::string>{"0"});
    for (const char* read : {"SETUP C0 03 30 00 00 00 04 00 -> 4 [transmit] IN: 00 30 00 1E",
                             "SETUP C0 03 30 00 01 00 04 00 -> 4 [transmit] IN: 00 30 00 93",
                             "SETUP C0 03 30 00 02 00 04 00 -> 4 [transmit] IN: 00 30 00 99"})
        EXPECT_NE(s.requests.find(read), std::string::npos) << read << " not in:\n" << s.requests;
    // The exit tool saved the settings where XDG_CONFIG_HOME points.
    const std::string settings = ReadFile(root / "config-plain/lorvane/settings.ini");
    EXPECT_NE(settings.find("Device=" + first.at("name") + "\n"), std::string::npos) << settings;
}

// A database of one chip, told from the shipped one by its name.
const char kOneChipDatabase[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<devices><class><type name=\"MEGA\">"
    "<IC name=\"MYCHIP\" ID=\"1E9999\" FlashSize=\"2048\" FlashPageSize=\"32\" "
    "EEPROMSize=\"128\" EEPROMPageSize=\"4\" FUSEL=\"A7|A6|A5|A4|A3|A2|A1|A0\" "
    "FUSEH=\"B7|B6|B5|B4|B3|B2|B1|B0\" FUSEEXT=\"NA|NA|NA|NA|NA|NA|NA|NA\" "
    "FUSEDefault=\"62DFFF\" FUSEEnableMask=\"FFFF00\" ClockCali=\"1M|NA|NA|NA\"/>"
    "</type></class></devices>\n";

// The program of a tree unpacked anywhere reads the device.xml of that tree,
// not one of the machine's: a copy of the program beside a database of one
// chip lists that chip, whatever the machine has installed (the shipped
// database, where the package is installed, would list all of its chips).
TEST_F(UnpackedProgram, StartedElsewhereReadsTheDatabaseOfItsOwnTree) {
    const fs::path tree = root / "moved";
    fs::create_directories(tree / "usr/bin");
    fs::create_directories(tree / "usr/share/lorvane");
    fs::copy_file(root / "usr/bin/lorvane", tree / "usr/bin/lorvane",
                  fs::copy_options::overwrite_existing);
    std::ofstream(tree / "usr/share/lorvane/device.xml") << kOneChipDatabase;
    const Session s = RunUnpacked(tree, Elsewhere("moved"), "", "moved");
    EXPECT_EQ(s.run.status, 0) << s.run.output;
    EXPECT_EQ(s.devices, std::vector<std::string>{"MYCHIP"});
    EXPECT_EQ(Count(s.labels, "芯片特征字：1E9999"), 1);
}

// A device.xml in the working directory is read instead of the package's.
TEST_F(UnpackedProgram, ADeviceFileInTheWorkingDirectoryWins) {
    const fs::path dir = Elsewhere("own-database");
    std::ofstream(dir / "device.xml") << kOneChipDatabase;
    const Session s = RunUnpacked(root, dir, "", "own");
    EXPECT_EQ(s.run.status, 0) << s.run.output;
    EXPECT_EQ(s.devices, std::vector<std::string>{"MYCHIP"});
    EXPECT_EQ(Count(s.labels, "芯片特征字：1E9999"), 1);
    EXPECT_EQ(Count(s.labels, "FLASH: 0/2048"), 1);
    EXPECT_EQ(s.boxes, kMismatchBoxOnly);
}

// A HEX file named relative to the working directory, as a shell passes it,
// is in the flash image when the window shows.
TEST_F(UnpackedProgram, AHexFileOnTheCommandLineIsLoadedAtStart) {
    const fs::path dir = Elsewhere("with-file");
    // 16 bytes at 0 (0x00 to 0x0F) and the end record.
    std::ofstream(dir / "blink.hex") << ":10000000000102030405060708090A0B0C0D0E0F78\n"
                                        ":00000001FF\n";
    const Session s = RunUnpacked(root, dir, "blink.hex", "file");
    EXPECT_EQ(s.run.status, 0) << s.run.output;
    const auto ics = IcAttributes(root / "usr/share/lorvane/device.xml");
    ASSERT_FALSE(ics.empty());
    EXPECT_EQ(Count(s.labels, "FLASH: 16/" + ics.front().at("FlashSize")), 1)
        << "labels seen: " << ::testing::PrintToString(s.labels);
    EXPECT_EQ(s.boxes, kMismatchBoxOnly);
}

}  // namespace
