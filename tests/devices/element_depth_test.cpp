#include "devices/element_depth.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The depth of the tree TinyXML built, counted without recursion. TinyXML
// links every element it started, also when it stopped at an error inside
// it, so this is the deepest its parser went.
std::size_t treeDepth(const TiXmlNode& top) {
    std::size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> pending{{&top, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            if (child->ToElement() == nullptr) continue;
            deepest = std::max(deepest, depth + 1);
            pending.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

struct DepthCase {
    const char* name;
    std::string text;
    std::size_t depth;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class ElementDepth : public testing::TestWithParam<DepthCase> {};

// Literal depths, and TinyXML's own tree as the second opinion.
TEST_P(ElementDepth, IsTheDepthTinyXmlReaches) {
    const DepthCase& c = GetParam();
    EXPECT_EQ(lorvane::elementDepth(c.text.c_str()), c.depth);
    TiXmlDocument doc;
    doc.Parse(c.text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    EXPECT_EQ(treeDepth(doc), c.depth);
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ElementDepth,
    testing::Values(
        DepthCase{"Empty", "", 0}, DepthCase{"OneEmptyElement", "<a/>", 1},
        DepthCase{"Nested", "<a><b><c/></b></a>", 3},
        DepthCase{"SiblingsDoNotAddUp", "<r>" + repeat("<a>x</a><b/>", 500) + "</r>", 2},
        DepthCase{"EndTagsCloseAgain", "<a><b><c/></b><b><c><d/></c></b></a>", 4},
        DepthCase{"EndTagWithSpace", "<a><b></b ><c><d/></c></a>", 3},
        DepthCase{"Comment", "<a><!-- <b><c><d> --><e/></a>", 2},
        DepthCase{"CData", "<a><![CDATA[<b><c></b>]]><e/></a>", 2},
        DepthCase{"ProcessingInstructionEndsAtFirstGreaterThan", "<a><?pi <b> ?><e/></a>", 2},
        DepthCase{"DeclarationValues", "<?xml version=\"<b><c>\" encoding='></a>'?><a><e/></a>", 2},
        DepthCase{"DeclarationInsideAnElement", "<a><?xml version=\"></a>\"?><b/></a>", 2},
        DepthCase{"AttributeValues", "<a x=\"<b><c>\" y='></a><d>'><e/></a>", 2},
        DepthCase{"BareAttributeValue", "<a x=1><e y=2/></a>", 2},
        DepthCase{"DoctypeEndsAtFirstGreaterThan", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 0},
        // A numeric entity runs to the next ';' and is read backwards from
        // there to the last 'x': the "<" between are not markup to TinyXML.
        DepthCase{"EntitySwallowsMarkup", "<a>&#x<b><c><d>x41;<e/></a>", 2},
        DepthCase{"BrokenEntityStops", "<a><b>&#x<c>;<d><e><f/></e></d></b></a>", 2},
        // In UTF-8 a lead byte takes its next bytes whatever they are.
        DepthCase{"Utf8LeadByteTakesALessThan", "\xEF\xBB\xBF<a>\xE0<b>x<c/></a>", 2},
        DepthCase{"SameBytesWithoutUtf8", "<a>\xE0<b>x<c/></b></a>", 3},
        DepthCase{"DeclaredUtf8", "<?xml version=\"1.0\"?><a>\xE0<b>x<c/></a>", 2},
        DepthCase{"DeclaredOtherEncoding",
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\xE0<b>x<c/></b></a>", 3},
        DepthCase{"UnclosedElementsCount", "<a><b><c>", 3},
        DepthCase{"StopsAtAWrongEndTag", "<a></b><c><d><e/></d></c>", 1},
        DepthCase{"StopsAtTopLevelText", "<a/>text<b><c><d/></c></b>", 1},
        DepthCase{"LessThanBeforeADigitIsNotAnElement", "<a><1b><e/></a>", 2}));

TEST(ElementDepthLarge, CountsADeepDocumentWithoutRecursion) {
    const int levels = 200000;
    std::string text = repeat("<a>", levels) + repeat("</a>", levels);
    EXPECT_EQ(lorvane::elementDepth(text.c_str()), 200000u);
}

}  // namespace
