// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkits' own texts in Chinese in a process started as the program
// starts (this test executable's main does it as the program's main does),
// and wxWidgets' from its Chinese catalog, the C library's number format
// left alone.
#include "frame/toolkit_language.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/wx.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/interface_language.h"

namespace {

std::string Category(int category) {
    const char* name = std::setlocale(category, nullptr);
    return name != nullptr ? name : "";
}

TEST(ToolkitLanguage, TheProcessRunsInTheProgramsLanguage) {
    EXPECT_EQ(Category(LC_MESSAGES), "C.UTF-8");
    EXPECT_EQ(Category(LC_CTYPE), "C.UTF-8");
    EXPECT_EQ(Category(LC_NUMERIC), "C");
    const char* language = std::getenv("LANGUAGE");
    EXPECT_EQ(std::string(language != nullptr ? language : ""), lorvane::kInterfaceLanguage);
    // GTK's texts as GTK looks them up (it bound its domain when it started),
    // the C library's, and wxWidgets' stock labels.
    EXPECT_EQ(std::string(dgettext("gtk30", "_Cancel")), "取消(_C)");
    EXPECT_EQ(std::string(std::strerror(EACCES)), "权限不够");
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxS("取消(&C)"));
}

TEST(ToolkitLanguage, WxStockLabelsComeFromTheChineseCatalog) {
    wxTranslations::Set(nullptr);
    ASSERT_EQ(wxGetStockLabel(wxID_CANCEL), wxS("&Cancel"));
    ASSERT_TRUE(lorvane::UseChineseWxCatalog());
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxS("取消(&C)"));
    EXPECT_EQ(wxGetStockLabel(wxID_SAVE), wxS("保存(&S)"));
    EXPECT_EQ(wxGetTranslation(wxS("&Yes")), wxS("是(&Y)"));
    EXPECT_EQ(Category(LC_NUMERIC), "C");
    EXPECT_EQ(wxString::Format(wxS("%0.1f"), 1.5), wxS("1.5"));
}

}  // namespace
