// The real frame on wxMSW, under Wine: its title and device list, a HEX file
// given to the flash load dialog (through the dialog answerer) reaching the
// grid, a signature read with no programmer on the bus, the page "关于".
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/grid.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "frame/control_ids.h"
#include "tests/support/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The chips of the shipped device.xml in file order, read with a pattern of
// the test's own rather than the program's reader.
std::vector<std::string> ShippedChips() {
    const std::string text = ReadAll(fs::u8path(LORVANE_SOURCE_DIR "/data/device.xml"));
    const std::regex ic("<IC name=\"([^\"]*)\"");
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), ic), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

class FrameOnWindows : public FrameTest {};

TEST_F(FrameOnWindows, IsTitledLorvaneAndListsTheChipsOfDeviceXml) {
    EXPECT_EQ(U8(frame->GetTitle()), "Lorvane");
    const std::vector<std::string> chips = ShippedChips();
    ASSERT_FALSE(chips.empty());
    std::vector<std::string> shown;
    for (unsigned i = 0; i < frame->WxChoice1->GetCount(); ++i)
        shown.push_back(U8(frame->WxChoice1->GetString(i)));
    EXPECT_EQ(shown, chips);
}

// The file and its contents come from srec_cat at build time (two blocks
// with a gap, so that the grid's unfilled bytes are checked too).
TEST_F(FrameOnWindows, AHexFileFromTheLoadDialogReachesTheGrid) {
    const fs::path folder = fs::u8path(WorkDir()) / fs::u8path("固件 目录");
    fs::create_directories(folder);
    const fs::path hex = folder / fs::u8path("程序.hex");
    fs::copy_file(fs::u8path(LORVANE_FIXTURE_HEX), hex);
    const std::string image = ReadAll(fs::u8path(LORVANE_FIXTURE_BIN));
    ASSERT_GT(image.size(), 256u);

    dialogs.Answer(wxID_OK, wxString::FromUTF8(hex.u8string().c_str()));
    ClickTool(ID_WXTBOPENFLASH);
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the file dialog, and no box after it
    EXPECT_EQ(dialogs.shown[0].className, "wxFileDialog");

    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < image.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(image[i]);
        const std::string want = {digits[b >> 4], digits[b & 0x0F]};
        ASSERT_EQ(U8(frame->WxGridFlash->GetCellValue(static_cast<int>(i / 16),
                                                      static_cast<int>(i % 16))),
                  want)
            << "byte " << i;
    }
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel())
                  .rfind("FLASH: " + std::to_string(image.size()) + "/", 0),
              0u)
        << U8(frame->WxStaFlashUsed->GetLabel());
}

TEST_F(FrameOnWindows, ASignatureReadWithoutAProgrammerSaysSo) {
    dialogs.Answer(wxID_OK);
    Click(frame->WxBtnReadID);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "编程器未连接，请检查！");
    EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
}

// The page "关于" names Windows paths and the Windows driver.
TEST_F(FrameOnWindows, TheAboutPageNamesWindowsPathsAndTheDriver) {
    frame->RefreshAbout();
    const std::string text = U8(frame->WxEdit5->GetValue());
    const std::string chips = std::to_string(ShippedChips().size());
    EXPECT_NE(text.find("器件库：" + WorkDir() + "\\device.xml（" + chips + " 种芯片）"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("设置文件：" + ConfigHome() + "\\Lorvane\\settings.ini"), std::string::npos)
        << text;
    EXPECT_NE(text.find("编程器：未找到"), std::string::npos) << text;
    EXPECT_NE(text.find("Zadig"), std::string::npos) << text;
    EXPECT_EQ(text.find("udev"), std::string::npos) << text;
}

}  // namespace
