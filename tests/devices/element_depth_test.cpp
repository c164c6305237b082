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
    std::size_t tinyXml;  // how deep TinyXML goes
    std::size_t counted;  // what the scan says: never less
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class ElementDepth : public testing::TestWithParam<DepthCase> {};

// The scan's count, TinyXML's own tree beside it, and never less than that.
TEST_P(ElementDepth, IsNeverBelowTheDepthTinyXmlReaches) {
    const DepthCase& c = GetParam();
    const std::size_t counted = lorvane::elementDepth(c.text.c_str());
    EXPECT_EQ(counted, c.counted);
    TiXmlDocument doc;
    doc.Parse(c.text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    EXPECT_EQ(treeDepth(doc), c.tinyXml);
    EXPECT_GE(counted, treeDepth(doc));
}

std::string repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ElementDepth,
    testing::Values(
        // Plain markup: counted exactly.
        DepthCase{"Empty", "", 0, 0}, DepthCase{"OneEmptyElement", "<a/>", 1, 1},
        DepthCase{"Nested", "<a><b><c/></b></a>", 3, 3},
        DepthCase{"SiblingsDoNotAddUp", "<r>" + repeat("<a>x</a><b/>", 500) + "</r>", 2, 2},
        DepthCase{"EndTagsCloseAgain", "<a><b><c/></b><b><c><d/></c></b></a>", 4, 4},
        DepthCase{"EndTagWithSpace", "<a><b></b ><c><d/></c></a>", 3, 3},
        DepthCase{"Comment", "<a><!-- <b><c><d> --><e/></a>", 2, 2},
        DepthCase{"CData", "<a><![CDATA[<b><c></b>]]><e/></a>", 2, 2},
        DepthCase{"ProcessingInstructionEndsAtFirstGreaterThan", "<a><?pi <b> ?><e/></a>", 2, 2},
        DepthCase{"AttributeValues", "<a x=\"<b><c>\" y='></a><d>'><e/></a>", 2, 2},
        DepthCase{"SelfClosingMarksInValues", "<a x=\"/>\" y='\"'><e z=\"'/>\"/></a>", 2, 2},
        DepthCase{"BareAttributeValue", "<a x=1><e y=2/></a>", 2, 2},
        DepthCase{"LessThanBeforeADigitIsNotAnElement", "<a><1b><e/></a>", 2, 2},
        DepthCase{"UnclosedElementsCount", "<a><b><c>", 3, 3},
        // As in the shipped file: declaration, UTF-8 values and text.
        DepthCase{"DeclarationAndUtf8",
                  "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?><r>" +
                      repeat("<v Tips=\"\xE4\xBF\x9D\xE7\x95\x99\">\xE4\xB8\xAD</v>", 300) + "</r>",
                  2, 2},
        DepthCase{"ProcessingInstructionThatTinyXmlTakesForADeclaration",
                  "<?xml-stylesheet type='text/xsl' href='a.xsl'?><a><e/></a>", 2, 2},
        DepthCase{"CharacterReferences",
                  "<r>" + repeat("<a x='&#x4E2D;'>&#20013;&amp;</a>", 300) + "</r>", 2, 2},
        // Where TinyXML stops, the scan goes on counting.
        DepthCase{"StopsAtAWrongEndTag", "<a></b><c><d><e/></d></c>", 1, 3},
        DepthCase{"StopsAtTopLevelText", "<a/>text<b><c><d/></c></b>", 1, 3},
        DepthCase{"DoctypeEndsAtFirstGreaterThan", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 0, 1},
        // Where TinyXML may jump over markup, the scan closes nothing more
        // and counts every element start from there.
        DepthCase{"NumericReferenceSwallowsMarkup", "<a>&#x<b><c><d>x41;<e/></a>", 2, 5},
        DepthCase{"NumericReferenceSwallowsEndTags", "<a>&#x</a></a>x41;<b><c><d/></c></b></a>", 4,
                  4},
        DepthCase{"BrokenReferenceStops", "<a><b>&#x<c>;<d><e><f/></e></d></b></a>", 2, 6},
        DepthCase{"Utf8LeadByteTakesALessThan", "\xEF\xBB\xBF<a>\xE0<b>x<c/></a>", 2, 3},
        DepthCase{"Utf8LeadByteTakesAQuote", "\xEF\xBB\xBF<a x=\"\xE0\"/>\"><b><c/></b></a>", 3, 3},
        DepthCase{"SameBytesWithoutUtf8", "<a>\xE0<b>x<c/></b></a>", 3, 3},
        DepthCase{"DeclarationValues", "<?xml version=\"<b><c>\" encoding='></a>'?><a><e/></a>", 2,
                  4},
        DepthCase{"DeclarationInsideAnElement", "<a><?xml version=\"></a>\"?><b/></a>", 2, 2},
        DepthCase{"DeclarationValueOverAGreaterThan",
                  "<a><?xml a=\"' version='x\" ></a><b><c/></b>'?><d><e/></d></a>", 3, 5}));

TEST(ElementDepthLarge, CountsADeepDocumentWithoutRecursion) {
    const int levels = 200000;
    std::string text = repeat("<a>", levels) + repeat("</a>", levels);
    EXPECT_EQ(lorvane::elementDepth(text.c_str()), 200000u);
}

}  // namespace
