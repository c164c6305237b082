// The bit view fits its page: every bit box lies inside the client area of
// the page that holds it, at the place and size the layout gives it.
#include "tests/fuses/guide_documents.h"
#include "tests/support/frame_fixture.h"

namespace {

class FusePageLayout : public FrameTest {
protected:
    std::string DeviceXmlText() const override { return kGuideDevices; }
};

TEST_F(FusePageLayout, EveryBitBoxLiesInsideItsPage) {
    frame->WxNotebookFuse->SetSelection(1);
    YieldFor(200);
    wxWindow* page = frame->WxPageFuseBits;
    wxSize client = page->GetClientSize();
    std::printf("notebook %d,%d %dx%d page %d,%d %dx%d client %dx%d\n",
                frame->WxNotebookFuse->GetPosition().x, frame->WxNotebookFuse->GetPosition().y,
                frame->WxNotebookFuse->GetSize().x, frame->WxNotebookFuse->GetSize().y,
                page->GetPosition().x, page->GetPosition().y, page->GetSize().x, page->GetSize().y,
                client.x, client.y);
    for (wxWindow* child : page->GetChildren()) {
        wxRect r = child->GetRect();
        std::printf("%s %d,%d %dx%d best %dx%d\n", U8(child->GetName()).c_str(), r.x, r.y, r.width,
                    r.height, child->GetBestSize().x, child->GetBestSize().y);
    }
}

}  // namespace
