// SPDX-License-Identifier: GPL-3.0-or-later
// wxWidgets' own texts from its Chinese catalog, the C library's locale left
// as wxWidgets set it.
#include "frame/toolkit_language.h"

#include <gtest/gtest.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/wx.h>

#include <clocale>
#include <string>

namespace {

TEST(ToolkitLanguage, WxStockLabelsComeFromTheChineseCatalog) {
    ASSERT_EQ(wxGetStockLabel(wxID_CANCEL), wxS("&Cancel"));
    ASSERT_TRUE(lorvane::UseChineseWxCatalog());
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxS("取消(&C)"));
    EXPECT_EQ(wxGetStockLabel(wxID_SAVE), wxS("保存(&S)"));
    EXPECT_EQ(wxGetTranslation(wxS("&Yes")), wxS("是(&Y)"));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
    EXPECT_EQ(wxString::Format(wxS("%0.1f"), 1.5), wxS("1.5"));
    // The other cases of this process see wxWidgets' English again.
    wxTranslations::Set(nullptr);
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxS("&Cancel"));
}

}  // namespace
