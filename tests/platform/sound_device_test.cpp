// Which /dev/snd folders count as having a playback device.
#include "platform/sound_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace lorvane {
namespace {

namespace fs = std::filesystem;

struct NodesCase {
    const char* name;
    std::vector<std::string> files;
    bool playback;
};

void PrintTo(const NodesCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaybackNode : public ::testing::TestWithParam<NodesCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorvane-snd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(PlaybackNode, IsFoundByItsName) {
    for (const std::string& f : GetParam().files) std::ofstream(dir_ / f) << "";
    EXPECT_EQ(detail::HasPlaybackNode(dir_.string()), GetParam().playback);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PlaybackNode,
    ::testing::Values(NodesCase{"Empty", {}, false},
                      NodesCase{"CardWithPlayback", {"controlC0", "pcmC0D0p", "timer"}, true},
                      NodesCase{"SecondCardPlayback", {"pcmC0D0c", "pcmC12D3p"}, true},
                      NodesCase{"CaptureOnly", {"controlC0", "pcmC0D0c", "pcmC1D0c"}, false},
                      NodesCase{"ControlOnly", {"controlC0", "seq", "timer"}, false},
                      NodesCase{"NamesThatOnlyLookAlike",
                                {"pcmC0D0", "pcmCD0p", "pcmC0Dp", "pcmC0D0px", "xpcmC0D0p"},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaybackNodeFolder, MissingFolderHasNone) {
    EXPECT_FALSE(detail::HasPlaybackNode("/nonexistent/lorvane/snd"));
}

}  // namespace
}  // namespace lorvane
