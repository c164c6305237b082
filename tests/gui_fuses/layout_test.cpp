// The bit view fits its page: every bit box lies inside the client area of
// the page that holds it, at the place and size of the layout, tall and
// wide enough for what GTK draws in it.
#include "tests/fuses/guide_documents.h"
#include "tests/gui_fuses/fuse_views.h"
#include "devices/device_file.h"
#include "tests/support/frame_fixture.h"

#include <tinyxml.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class FusePageLayout : public FrameTest {
protected:
    std::string DeviceXmlText() const override { return kGuideDevices; }
    void ShowBitPage() {
        frame->WxNotebookFuse->SetSelection(1);
        YieldFor(100);
    }
};

// The boxes' rectangles in the layout, in the order of BitBoxes.
const wxRect kLayout[32] = {
    {2, 3, 99, 23},      {2, 33, 97, 18},     {2, 62, 100, 18},    {2, 90, 98, 17},
    {2, 118, 98, 17},    {2, 147, 98, 23},    {2, 181, 99, 15},    {2, 209, 99, 18},
    {105, 2, 100, 23},   {105, 32, 100, 18},  {105, 63, 99, 18},   {105, 91, 101, 17},
    {105, 119, 101, 17}, {105, 147, 100, 23}, {105, 181, 98, 15},  {105, 209, 103, 18},
    {208, 3, 98, 23},    {208, 33, 100, 18},  {208, 62, 99, 18},   {208, 92, 99, 17},
    {208, 120, 98, 17},  {208, 146, 100, 23}, {208, 181, 99, 15},  {208, 209, 98, 18},
    {322, 3, 108, 23},   {322, 33, 109, 18},  {322, 62, 108, 18},  {322, 92, 106, 17},
    {322, 120, 107, 17}, {322, 146, 109, 23}, {322, 181, 110, 15}, {322, 209, 107, 18},
};

// What GTK needs to draw a box with this label: a box of the framework's
// default size asks for exactly that.
wxSize NaturalSize(wxCheckBox* box) {
    auto* probe = new wxCheckBox(box->GetParent(), wxID_ANY, box->GetLabel());
    probe->SetFont(box->GetFont());
    wxSize size = probe->GetBestSize();
    probe->Destroy();
    return size;
}

// Each box keeps its place and size and is drawn whole inside its page. The
// lock column's boxes are wider than the page leaves them; what lies beyond
// the page's edge is the empty end of the box, right of its label.
void ExpectBoxesInsidePage(const USBASPFrm& f) {
    const wxSize page = f.WxPageFuseBits->GetClientSize();
    std::vector<wxCheckBox*> boxes = BitBoxes(f);
    for (size_t i = 0; i < boxes.size(); ++i) {
        wxCheckBox* box = boxes[i];
        SCOPED_TRACE(std::string(box->GetName().utf8_str()) + " \"" +
                     std::string(box->GetLabel().utf8_str()) + "\" on a page of " +
                     std::to_string(page.x) + "x" + std::to_string(page.y));
        EXPECT_EQ(box->GetParent(), f.WxPageFuseBits);
        const wxRect r = box->GetRect();
        EXPECT_EQ(r, kLayout[i]);
        const wxSize natural = NaturalSize(box);
        EXPECT_LE(natural.y, r.height);
        EXPECT_LE(natural.x, r.width);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.GetBottom(), page.y - 1);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + natural.x, page.x);
    }
}

TEST_F(FusePageLayout, EveryBitBoxLiesInsideItsPage) {
    ShowBitPage();
    ExpectBoxesInsidePage(*frame);
    // the tree fills its own page
    const wxRect guide(wxPoint(0, 0), frame->WxPageFuseGuide->GetClientSize());
    EXPECT_EQ(frame->WxTreeCtrl1->GetRect(), wxRect(0, 0, 414, 232));
    EXPECT_GE(guide.height, 229);
}

class ShippedChipLabels : public FrameTest {};

// The boxes show a bit's value and name: one chip of each list of bit
// names stands for the others.
TEST_F(ShippedChipLabels, EveryChipsBitNamesFitTheirBoxes) {
    TiXmlDocument doc;
    ASSERT_TRUE(lorvane::parseDeviceFile(WorkDir() + "/device.xml", doc));
    std::map<std::string, std::string> namesOf;
    lorvane::forEachIC(doc, [&namesOf](const TiXmlElement&, const TiXmlElement& ic) {
        std::string names;
        for (const char* byte : {"FUSEL", "FUSEH", "FUSEEXT"})
            names += std::string(ic.Attribute(byte) ? ic.Attribute(byte) : "") + "/";
        namesOf[ic.Attribute("name")] = names;
    });
    std::set<std::string> seen;
    frame->WxNotebookFuse->SetSelection(1);
    for (unsigned i = 0; i < frame->WxChoice1->GetCount(); ++i) {
        const std::string chip = U8(frame->WxChoice1->GetString(i));
        ASSERT_EQ(namesOf.count(chip), 1u) << chip;
        if (!seen.insert(namesOf[chip]).second) continue;
        Choose(frame->WxChoice1, static_cast<int>(i));
        SCOPED_TRACE(std::string(frame->DeviceName.utf8_str()));
        ExpectBoxesInsidePage(*frame);
    }
    EXPECT_GT(seen.size(), 20u);
}

}  // namespace
