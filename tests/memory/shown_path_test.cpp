// The texts the path labels show: a loaded file's path and a remembered
// file's name, cut to fit with the file name (and its extension) kept.
#include "memory/shown_path.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(ShownPath, AShortPathIsWholeALongOneKeepsTheName) {
    EXPECT_EQ(lorvane::shownPath(U"/home/u", U"blink.hex", U'/'), U"/home/u/blink.hex");
    const std::u32string dir = U"/home/user/projects/固件/very/deep/folder";
    const std::u32string shown = lorvane::shownPath(dir, U"main.hex", U'/');
    EXPECT_EQ(shown.size(), lorvane::kShownPathLength);
    EXPECT_EQ(shown, dir.substr(0, 26) + U".../main.hex");
    // A name too long for any directory: the ellipsis, then the whole name.
    const std::u32string name(40, U'n');
    EXPECT_EQ(lorvane::shownPath(U"/d", name, U'/'), U".../" + name);
}

TEST(ShownFileName, ANameLongerThanTheLabelKeepsItsEnd) {
    struct Case {
        std::u32string name;
        std::size_t length;
        std::u32string shown;
    };
    const Case cases[] = {
        {U"blink.bin", 20, U"blink.bin"},
        {U"12345678901234567890", 20, U"12345678901234567890"},
        {U"123456789012345678901.hex", 20, U"...9012345678901.hex"},
        {U"固件固件固件固件固件.hex", 8, U"...件.hex"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(lorvane::shownFileName(c.name, c.length), c.shown);
    }
}

}  // namespace
