#include "fuses/guide_speech.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct OptionCase {
    const char* field;
    const char* option;
    bool marked;
    const char* text;
};

class GuideOptionSpeech : public ::testing::TestWithParam<OptionCase> {};

TEST_P(GuideOptionSpeech, NamesTheFieldTheOptionAndItsMark) {
    const OptionCase& c = GetParam();
    EXPECT_EQ(lorvane::guideOptionSpeech(c.field, c.option, c.marked), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Options, GuideOptionSpeech,
    ::testing::Values(OptionCase{"CKSEL", "内部 RC 振荡器 8 MHz", true,
                                 "CKSEL：内部 RC 振荡器 8 MHz，已选中"},
                      OptionCase{"CKSEL", "外部时钟", false, "CKSEL：外部时钟，未选中"},
                      OptionCase{"SUT", "保留", false, "SUT：保留，未选中"},
                      OptionCase{"LB", "禁止再编程", true, "LB：禁止再编程，已选中"}));

struct FieldCase {
    const char* field;
    std::optional<std::string> marked;
    const char* text;
};

class GuideFieldSpeech : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GuideFieldSpeech, NamesTheFieldAndTheOptionItsBitsHold) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(lorvane::guideFieldSpeech(c.field, c.marked), c.text);
}

INSTANTIATE_TEST_SUITE_P(Fields, GuideFieldSpeech,
                         ::testing::Values(FieldCase{"BODLEVEL",
                                                     std::string("掉电检测电压 VCC=2.7 V"),
                                                     "BODLEVEL，当前：掉电检测电压 VCC=2.7 V"},
                                           FieldCase{"SUT", std::string("保留"), "SUT，当前：保留"},
                                           // Bits that match none of the options.
                                           FieldCase{"CKSEL", std::nullopt, "CKSEL，当前：无"}));

}  // namespace
