// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkits' texts in Chinese under any locale, numbers and file names as
// they were. Each case runs in a child process: the language and the locale
// are the whole process's.
#include "platform/interface_language.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs `check` in a child with LANG=lang and no other locale variables, and
// the locale taken from them as a C program does; gives its failures.
template <class Check>
std::string InChild(const char* lang, Check check) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LC_NUMERIC", "LANGUAGE"})
            unsetenv(var);
        if (lang != nullptr)
            setenv("LANG", lang, 1);
        else
            unsetenv("LANG");
        std::string failures = check();
        (void)!write(pipefd[1], failures.data(), failures.size());
        _exit(0);
    }
    close(pipefd[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) out += "child did not end normally";
    return out;
}

std::string Expect(const std::string& what, const std::string& got, const std::string& want) {
    return got == want ? "" : what + ": got \"" + got + "\", want \"" + want + "\"\n";
}

// What GTK asks gettext for, as GTK binds its domain.
std::string Gtk(const char* msgid) {
    bindtextdomain("gtk30", "/usr/share/locale");
    bind_textdomain_codeset("gtk30", "UTF-8");
    return dgettext("gtk30", msgid);
}

std::string Printed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

class InterfaceLanguage : public ::testing::TestWithParam<const char*> {};

// The process as wxWidgets leaves it (every category "C", GTK kept from
// setlocale), under the user's LANG: GTK's texts are Chinese, numbers and
// dates stay "C".
TEST_P(InterfaceLanguage, GtkTextsAreChineseAndNumbersStayC) {
    const std::string failures = InChild(GetParam(), [] {
        std::string f;
        f += Expect("before, in the C locale", Gtk("_Cancel"), "_Cancel");
        if (!lorvane::UseInterfaceLanguage()) f += "C.UTF-8 could not be set\n";
        f += Expect("LC_MESSAGES", std::setlocale(LC_MESSAGES, nullptr), "C.UTF-8");
        f += Expect("LC_NUMERIC", std::setlocale(LC_NUMERIC, nullptr), "C");
        f += Expect("LC_CTYPE", std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
        f += Expect("_Cancel", Gtk("_Cancel"), "取消(_C)");
        f += Expect("Recent", Gtk("Recent"), "最近使用");
        f += Expect("_Replace", Gtk("_Replace"), "替换(_R)");
        f += Expect("LC_TIME", std::setlocale(LC_TIME, nullptr), "C");
        f += Expect("a number", Printed(1.5), "1.5");
        return f;
    });
    EXPECT_EQ(failures, "");
}

// In a process that took the user's locale, numbers and dates keep it.
TEST_P(InterfaceLanguage, NumbersAndDatesKeepTheUsersCategories) {
    const std::string failures = InChild(GetParam(), [] {
        std::setlocale(LC_ALL, "");
        const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        const std::string time = std::setlocale(LC_TIME, nullptr);
        std::string f;
        lorvane::UseInterfaceLanguage();
        f += Expect("LC_NUMERIC", std::setlocale(LC_NUMERIC, nullptr), numeric);
        f += Expect("LC_TIME", std::setlocale(LC_TIME, nullptr), time);
        f += Expect("LC_CTYPE", std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
        f += Expect("_OK", Gtk("_OK"), "确定(_O)");
        return f;
    });
    EXPECT_EQ(failures, "");
}

// The C library's error texts (the save dialog's error box shows one), and
// GLib's, which GLib converts from LC_CTYPE's set: Chinese UTF-8, not "????".
TEST_P(InterfaceLanguage, SystemErrorTextsAreChineseUtf8) {
    const std::string failures = InChild(GetParam(), [] {
        std::string f;
        f += Expect("before", std::strerror(EACCES), "Permission denied");
        lorvane::UseInterfaceLanguage();
        f += Expect("EACCES", std::strerror(EACCES), "权限不够");
        f += Expect("ENAMETOOLONG", std::strerror(ENAMETOOLONG), "文件名过长");
        return f;
    });
    EXPECT_EQ(failures, "");
}

// No LANG at all, C.UTF-8, and a locale of this machine that is not Chinese
// (scripts/deps --test generates it).
INSTANTIATE_TEST_SUITE_P(Locales, InterfaceLanguage,
                         ::testing::Values(nullptr, "C.UTF-8", "en_US.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const char* l = info.param;
                             if (l == nullptr) return std::string("NoLang");
                             return std::string(std::strcmp(l, "C.UTF-8") == 0 ? "CUtf8"
                                                                               : "EnUsUtf8");
                         });

}  // namespace
