#include "fuses/fuse_guide.h"

#include "fuses/fuse_field.h"
#include "tests/devices/temp_file.h"
#include "tests/fuses/guide_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lorvane::DeviceFileStatus;
using lorvane::FieldMarks;
using lorvane::FuseBytes;
using lorvane::FuseField;

std::vector<FuseField> Fields(const std::string& device) {
    TempFile file(kGuideDevices);
    std::vector<FuseField> fields;
    EXPECT_EQ(lorvane::readFuseFields(file.path(), device, fields), DeviceFileStatus::kOk);
    return fields;
}

struct Item {
    std::string text;
    bool marked;
    bool operator==(const Item& o) const { return text == o.text && marked == o.marked; }
};
void PrintTo(const Item& i, std::ostream* os) {
    *os << "{" << i.text << (i.marked ? ", marked}" : "}");
}

// The option items of a field item after the marks are applied to it.
std::vector<Item> Apply(const FieldMarks& marks, const std::vector<std::string>& itemTexts) {
    std::vector<Item> items;
    for (std::size_t k = 0; k < itemTexts.size(); ++k) {
        std::string text = lorvane::optionText(marks, k, itemTexts[k]);
        items.push_back({text, lorvane::optionMarked(marks, k, text)});
    }
    return items;
}

TEST(ReadFuseFields, FieldsOfTheNamedDeviceInDocumentOrder) {
    std::vector<FuseField> f = Fields("DEMO8");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, "CKSEL");
    EXPECT_EQ(f[0].fuse, "FUSEL");
    EXPECT_EQ(f[0].mask, "0F");
    EXPECT_EQ(f[0].defaultValue, "0001");
    EXPECT_EQ(f[0].enable, "TRUE");
    ASSERT_EQ(f[0].options.size(), 2u);
    EXPECT_EQ(f[0].options[1].value, "0010");
    EXPECT_EQ(f[0].options[1].tips, "option B");
    EXPECT_EQ(f[1].cksel, "0001,0010");
    EXPECT_EQ(f[2].cksel, "0011,0100");
    EXPECT_EQ(f[2].options[3].tips, "second 11");
    EXPECT_TRUE(Fields("DEMO51").empty());
}

TEST(ReadFuseFields, MissingBrokenOrUnknown) {
    std::vector<FuseField> fields;
    EXPECT_EQ(lorvane::readFuseFields("/nonexistent/device.xml", "DEMO8", fields),
              DeviceFileStatus::kUnreadable);
    TempFile broken("<devices><class><type name=\"MEGA\"><IC name=\"DEMO8\"></type>");
    EXPECT_EQ(lorvane::readFuseFields(broken.path(), "DEMO8", fields),
              DeviceFileStatus::kUnreadable);
    TempFile good(kGuideDevices);
    EXPECT_EQ(lorvane::readFuseFields(good.path(), "NOSUCH", fields), DeviceFileStatus::kNotFound);
    EXPECT_TRUE(fields.empty());
}

TEST(GuideTreeAtLoad, Demo8ShowsCkselAndTheSutTableOfItsDefault) {
    auto items = lorvane::guideTreeAtLoad(Fields("DEMO8"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "CKSEL");
    EXPECT_EQ(items[1].name, "SUT");
    std::vector<Item> cksel, sut;
    for (const auto& o : items[0].options) cksel.push_back({o.text, o.marked});
    for (const auto& o : items[1].options) sut.push_back({o.text, o.marked});
    EXPECT_EQ(cksel, (std::vector<Item>{{"option A", true}, {"option B", false}}));
    EXPECT_EQ(
        sut,
        (std::vector<Item>{
            {"first 00", false}, {"first 01", false}, {"first 10", true}, {"first 11", false}}));
}

TEST(GuideTreeAtLoad, HiddenFieldsAndOtherSutTablesAreLeftOut) {
    auto items = lorvane::guideTreeAtLoad(Fields("FIELDS"));
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"CKSEL", "SUT", "BOOTRST", "BOOTSZ", "WIDTH2",
                                               "BODLEVEL", "LB"}));
    EXPECT_EQ(items[1].options[0].text, "快速");  // the table of CKSEL 0001
    EXPECT_TRUE(items[6].options[3].marked);      // LB "11"
}

TEST(GuideMarks, FollowTheBytesAndTheSutTableOfTheCkselBits) {
    auto fields = Fields("DEMO8");
    const std::vector<std::string> built = {"first 00", "first 01", "first 10", "first 11"};
    struct Case {
        uint32_t fuses;
        const char* cksel;  // marked CKSEL option, "" for none
        std::vector<Item> sut;
    } cases[] = {
        {0xE1D9FF,
         "option A",
         {{"first 00", false}, {"first 01", false}, {"first 10", true}, {"first 11", false}}},
        {0xE2D9FF,
         "option B",
         {{"first 00", false}, {"first 01", false}, {"first 10", true}, {"first 11", false}}},
        {0xC1D9FF,
         "option A",
         {{"first 00", true}, {"first 01", false}, {"first 10", false}, {"first 11", false}}},
        {0xF3D9FF,
         "",
         {{"second 00", false}, {"second 01", false}, {"second 10", false}, {"second 11", true}}},
        // CKSEL 0101: no table serves it; the start-up options cannot be chosen
        {0xE5D9FF, "", {{"保留", false}, {"保留", false}, {"保留", false}, {"保留", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fuses);
        auto marks = lorvane::guideMarks(fields, FuseBytes{c.fuses, 0xFF});
        ASSERT_EQ(marks.count("CKSEL"), 1u);
        ASSERT_EQ(marks.count("SUT"), 1u);
        std::vector<Item> cksel = Apply(marks["CKSEL"], {"option A", "option B"});
        for (const Item& i : cksel) EXPECT_EQ(i.marked, i.text == c.cksel) << i.text;
        EXPECT_EQ(Apply(marks["SUT"], built), c.sut);
    }
}

TEST(GuideMarks, LockAndExtendedFieldsAndRepeatedReservedTexts) {
    auto fields = Fields("FIELDS");
    const std::vector<std::string> bod = {"保留", "保留", "4.3 V", "2.7 V", "关闭"};
    const std::vector<std::string> lb = {"禁止编程和校验", "保留", "禁止编程", "无锁定"};
    auto marks = lorvane::guideMarks(fields, FuseBytes{0xE1D9F8, 0xFD});
    EXPECT_EQ(
        Apply(marks["BODLEVEL"], bod),
        (std::vector<Item>{
            {"保留", true}, {"保留", false}, {"4.3 V", false}, {"2.7 V", false}, {"关闭", false}}));
    EXPECT_EQ(
        Apply(marks["LB"], lb),
        (std::vector<Item>{
            {"禁止编程和校验", false}, {"保留", true}, {"禁止编程", false}, {"无锁定", false}}));
    marks = lorvane::guideMarks(fields, FuseBytes{0xE1D9F9, 0xFC});
    EXPECT_EQ(Apply(marks["BODLEVEL"], bod)[1], (Item{"保留", true}));
    EXPECT_EQ(Apply(marks["BODLEVEL"], bod)[0], (Item{"保留", false}));
    EXPECT_TRUE(Apply(marks["LB"], lb)[0].marked);
    // bits that match no option: nothing marked
    marks = lorvane::guideMarks(fields, FuseBytes{0xE1D9FA, 0xFC});
    for (const Item& i : Apply(marks["BODLEVEL"], bod)) EXPECT_FALSE(i.marked) << i.text;
    // the hidden field is there too, for items of its name
    EXPECT_EQ(marks["SPIEN"].selectedText, std::optional<std::string>("已编程（0）"));
}

TEST(GuideMarks, FieldsOutsideTheFormatAreNeverMarked) {
    auto marks = lorvane::guideMarks(Fields("ODDMASKS"), FuseBytes{0xFFFFFF, 0xFF});
    // A literal reading would mark "零" (mask 0 reads "0000"), "宽四位" and
    // "间隔四位" (four digits of the low bits): bits that cannot be chosen back.
    for (const char* field : {"ZERO", "WIDE", "GAP", "NOBYTE", "BADVALUE"}) {
        ASSERT_EQ(marks.count(field), 1u) << field;
        EXPECT_FALSE(marks[field].selectedText.has_value()) << field;
    }
}

TEST(FindOption, FirstOptionOfThatTextAmongTheFieldsOfThatName) {
    auto demo = Fields("DEMO8");
    auto hit = lorvane::findOption(demo, "CKSEL", "option B");
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.value, "0010");
    EXPECT_EQ(hit.mask, "0F");
    EXPECT_EQ(hit.fuse, "FUSEL");
    hit = lorvane::findOption(demo, "SUT", "second 01");
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.value, "01");

    auto fields = Fields("FIELDS");
    // both SUT tables have "快速": the first one in the file gives the value
    hit = lorvane::findOption(fields, "SUT", "快速");
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.value, "00");
    hit = lorvane::findOption(fields, "LB", "禁止编程");
    EXPECT_EQ(hit.value, "10");
    EXPECT_EQ(hit.fuse, "FUSELOCK");
    EXPECT_EQ(hit.mask, "03");

    auto miss = lorvane::findOption(fields, "SUT", "no such text");
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.value, "");
    EXPECT_EQ(miss.mask, "30");  // of the last table searched
    miss = lorvane::findOption(fields, "NOFIELD", "快速");
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.mask, "");
}

TEST(FindOption, ChoicesOfFieldsOutsideTheFormatChangeNoByte) {
    auto fields = Fields("ODDMASKS");
    const FuseBytes start{0xFFFFFF, 0xFF};
    struct Case {
        const char *field, *text;
    } cases[] = {{"ZERO", "零"},         {"ZERO", "全一"},         {"WIDE", "宽零"},
                 {"WIDE", "宽四位"},     {"GAP", "间隔零"},        {"GAP", "间隔四位"},
                 {"NOBYTE", "无字节零"}, {"BADVALUE", "非二进制"}, {"BADVALUE", "太长"},
                 {"BADVALUE", "空值"},   {"ZERO", "no such"}};
    for (const Case& c : cases) {
        auto hit = lorvane::findOption(fields, c.field, c.text);
        EXPECT_EQ(lorvane::withFieldValue(start, hit.fuse, hit.mask, hit.value), std::nullopt)
            << c.field << " " << c.text;
    }
    auto good = lorvane::findOption(fields, "BADVALUE", "正常零");
    auto b = lorvane::withFieldValue(start, good.fuse, good.mask, good.value);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->fuseValue, 0xFFCFFFu);
}

// The lock bits a chip has are those its lock fields cover.
TEST(LockBitsOf, TheMasksOfTheLockFieldsTogether) {
    const auto field = [](const char* fuse, const char* mask) {
        lorvane::FuseField f;
        f.fuse = fuse;
        f.mask = mask;
        return f;
    };
    EXPECT_EQ(lorvane::lockBitsOf({field("FUSELOCK", "03")}), 0x03);
    EXPECT_EQ(lorvane::lockBitsOf({field("FUSELOCK", "03"), field("FUSELOCK", "0C"),
                                   field("FUSELOCK", "30"), field("FUSEL", "C0")}),
              0x3F);
    EXPECT_EQ(lorvane::lockBitsOf({field("FUSEH", "FF")}), 0x00);
    EXPECT_EQ(lorvane::lockBitsOf({}), 0x00);
}

}  // namespace
