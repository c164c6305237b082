// Real clicks on the bit view's last row: the lowest pixels of the boxes
// reach them. The test moves the display's mouse pointer, so it runs alone.
#include "tests/fuses/guide_documents.h"
#include "tests/support/frame_fixture.h"

#include <wx/uiaction.h>

#include <string>

namespace {

class FusePagePointer : public FrameTest {
protected:
    std::string DeviceXmlText() const override { return kGuideDevices; }
};

TEST_F(FusePagePointer, ClicksOnTheLowestPixelsOfTheLastRowReachTheBoxes) {
    frame->WxNotebookFuse->SetSelection(1);
    frame->Raise();
    YieldFor(200);
    wxUIActionSimulator sim;
    struct Target {
        wxCheckBox* box;
        uint32_t fuses;
        uint8_t lock;
    } targets[] = {{frame->WxChkFuseL0, 0xE0D9FF, 0xFF},
                   {frame->WxChkFuseH0, 0xE0D8FF, 0xFF},
                   {frame->WxChkLB1, 0xE0D8FF, 0xFE},
                   {frame->WxChkLB2, 0xE0D8FF, 0xFC},
                   {frame->WxChkFuseL1, 0xE2D8FF, 0xFC}};
    for (const Target& t : targets) {
        SCOPED_TRACE(std::string(t.box->GetName().utf8_str()));
        wxRect r = t.box->GetScreenRect();
        sim.MouseMove(r.x + 6, r.GetBottom() - 1);
        YieldFor(50);
        sim.MouseClick();
        EXPECT_TRUE(PumpUntil(
            [&] { return frame->FuseValue == t.fuses && frame->LockValue == t.lock; }, 2000));
        EXPECT_EQ(frame->FuseValue, t.fuses);
        EXPECT_EQ(frame->LockValue, t.lock);
    }
}

}  // namespace
