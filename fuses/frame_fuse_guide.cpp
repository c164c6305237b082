// SPDX-License-Identifier: GPL-3.0-or-later
// The guided tree of the fuse page: built at each device load, its marks and
// start-up time texts following the bytes, and a chosen option written into
// them. Every operation reads device.xml anew; the tree holds only texts and
// marks.
#include "fuses/frame_fuse_guide.h"

#include "devices/chip_class.h"
#include "devices/frame_device_file.h"
#include "frame/accessibility.h"
#include "frame/USBASPFrm.h"
#include "frame/images/Fuse.xpm"
#include "frame/images/Option_NotSelect.xpm"
#include "frame/images/Option_Select.xpm"
#include "frame/utf8_text.h"
#include "fuses/fuse_field.h"
#include "fuses/fuse_guide.h"
#include "fuses/guide_speech.h"

#include <wx/imaglist.h>
#include <wx/weakref.h>

#include <map>
#include <string>
#include <vector>

namespace {

void BindFuseGuideChoice(wxTreeCtrl* tree);

// Indices in the tree's image list.
enum GuideImage { kOptionNotSelected = 0, kOptionSelected = 1, kField = 2 };

wxImageList* NewGuideImages() {
    auto* images = new wxImageList(16, 16, true, 3);
    images->Add(wxBitmap(Option_NotSelect));
    images->Add(wxBitmap(Option_Select));
    images->Add(wxBitmap(Fuse));
    return images;
}

void SetImage(wxTreeCtrl* tree, const wxTreeItemId& item, int image) {
    tree->SetItemImage(item, image, wxTreeItemIcon_Normal);
    tree->SetItemImage(item, image, wxTreeItemIcon_Selected);
}

bool Marked(wxTreeCtrl* tree, const wxTreeItemId& option) {
    return tree->GetItemImage(option, wxTreeItemIcon_Normal) == kOptionSelected;
}

// What a screen reader says of the selected item: an option with its field
// and mark, a field with the option its bits hold; nothing without one.
wxString SelectionSpeech(const USBASPFrm& f) {
    wxTreeCtrl* tree = f.WxTreeCtrl1;
    const wxTreeItemId sel = tree->GetSelection();
    if (!sel.IsOk() || sel == f.FuseTreeRoot) return wxString();
    const wxTreeItemId parent = tree->GetItemParent(sel);
    if (!parent.IsOk()) return wxString();
    if (parent != f.FuseTreeRoot)
        return FromUtf8(lorvane::guideOptionSpeech(
            ToUtf8(tree->GetItemText(parent)), ToUtf8(tree->GetItemText(sel)), Marked(tree, sel)));
    std::optional<std::string> marked;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId option = tree->GetFirstChild(sel, cookie); option.IsOk() && !marked;
         option = tree->GetNextChild(sel, cookie)) {
        if (Marked(tree, option)) marked = ToUtf8(tree->GetItemText(option));
    }
    return FromUtf8(lorvane::guideFieldSpeech(ToUtf8(tree->GetItemText(sel)), marked));
}

// Called whenever the selection, a mark or an option text may have changed.
void SpeakSelection(USBASPFrm& f) {
    SetAccessibleDescription(f.WxTreeCtrl1, SelectionSpeech(f));
}

lorvane::FuseBytes EditedBytes(const USBASPFrm& f) {
    return lorvane::FuseBytes{f.FuseValue, f.LockValue};
}

// Puts the marks (and for SUT the option texts) on the field items named
// like the fields. Items are neither added nor removed.
void ApplyMarks(USBASPFrm& f, const std::map<std::string, lorvane::FieldMarks>& marks) {
    wxTreeCtrl* tree = f.WxTreeCtrl1;
    if (!f.FuseTreeRoot.IsOk()) return;
    wxTreeItemIdValue fieldCookie;
    for (wxTreeItemId field = tree->GetFirstChild(f.FuseTreeRoot, fieldCookie); field.IsOk();
         field = tree->GetNextChild(f.FuseTreeRoot, fieldCookie)) {
        auto found = marks.find(ToUtf8(tree->GetItemText(field)));
        if (found == marks.end()) continue;
        const lorvane::FieldMarks& m = found->second;
        std::size_t k = 0;
        wxTreeItemIdValue optionCookie;
        for (wxTreeItemId option = tree->GetFirstChild(field, optionCookie); option.IsOk();
             option = tree->GetNextChild(field, optionCookie), ++k) {
            std::string text = lorvane::optionText(m, k, ToUtf8(tree->GetItemText(option)));
            if (m.setsTexts) tree->SetItemText(option, FromUtf8(text));
            SetImage(tree, option,
                     lorvane::optionMarked(m, k, text) ? kOptionSelected : kOptionNotSelected);
        }
    }
    SpeakSelection(f);
}

}  // namespace

void BuildFuseGuide(USBASPFrm& f, const TiXmlElement& ic) {
    wxTreeCtrl* tree = f.WxTreeCtrl1;
    BindFuseGuideChoice(tree);
    tree->AssignImageList(NewGuideImages());
    tree->DeleteAllItems();
    f.FuseTreeRoot = tree->AddRoot(wxS("Fuse Set"));
    if (!lorvane::chipHasFuses(f.ChipClass)) {
        SpeakSelection(f);
        return;
    }

    std::vector<lorvane::FuseField> fields = lorvane::fuseFieldsOf(ic);
    for (const lorvane::GuideFieldItem& item : lorvane::guideTreeAtLoad(fields)) {
        wxTreeItemId field = tree->AppendItem(f.FuseTreeRoot, FromUtf8(item.name), kField, kField);
        for (const lorvane::GuideOptionItem& option : item.options) {
            int image = option.marked ? kOptionSelected : kOptionNotSelected;
            tree->AppendItem(field, FromUtf8(option.text), image, image);
        }
    }
    // The defaults marked the options; the bytes have the last word, so that
    // a lock byte kept through a reload without reset shows as it stands.
    ApplyMarks(f, lorvane::guideMarks(fields, EditedBytes(f)));
}

void USBASPFrm::RefreshFuseGuide() {
    wxString path = DeviceFilePath(*this);
    std::vector<lorvane::FuseField> fields;
    if (lorvane::readFuseFields(DeviceFileBytes(*this), ToUtf8(DeviceName), fields) ==
        lorvane::DeviceFileStatus::kUnreadable) {
        ShowDeviceFileError(this, wxS("加载器件配置信息失败！路径") + path);
        return;
    }
    ApplyMarks(*this, lorvane::guideMarks(fields, EditedBytes(*this)));
}

wxString USBASPFrm::SelectFuseValue(wxString fieldName, wxString optionText, wxString* mask,
                                    wxString* fuse) {
    wxString path = DeviceFilePath(*this);
    std::vector<lorvane::FuseField> fields;
    if (lorvane::readFuseFields(DeviceFileBytes(*this), ToUtf8(DeviceName), fields) ==
        lorvane::DeviceFileStatus::kUnreadable) {
        ShowDeviceFileError(this, wxS("加载器件配置信息失败！路径") + path);
    }
    lorvane::OptionLookup hit = lorvane::findOption(fields, ToUtf8(fieldName), ToUtf8(optionText));
    if (mask != nullptr) *mask = FromUtf8(hit.mask);
    if (fuse != nullptr) *fuse = FromUtf8(hit.fuse);
    return hit.found ? FromUtf8(hit.value) : wxString();
}

namespace {

// Writes the bits of option item `sel` into the bytes and moves the marks.
void ChooseOptionItem(USBASPFrm& f, const wxTreeItemId& sel) {
    wxTreeCtrl* tree = f.WxTreeCtrl1;
    if (!sel.IsOk()) return;
    wxTreeItemId parent = tree->GetItemParent(sel);
    if (!parent.IsOk() || parent == f.FuseTreeRoot) return;  // the root or a field item

    wxString fieldName = tree->GetItemText(parent);
    wxString optionText = tree->GetItemText(sel);
    wxString mask, fuse;
    wxString value = f.SelectFuseValue(fieldName, optionText, &mask, &fuse);
    if (optionText == FromUtf8(lorvane::kReservedOption)) return;
    // An option the file no longer has, or a field outside the format,
    // leaves every byte and mark as it was.
    std::optional<lorvane::FuseBytes> chosen =
        lorvane::withFieldValue(EditedBytes(f), ToUtf8(fuse), ToUtf8(mask), ToUtf8(value));
    if (!chosen) return;

    wxTreeItemIdValue cookie;
    for (wxTreeItemId option = tree->GetFirstChild(parent, cookie); option.IsOk();
         option = tree->GetNextChild(parent, cookie)) {
        SetImage(tree, option, option == sel ? kOptionSelected : kOptionNotSelected);
    }
    f.FuseValue = chosen->fuseValue;
    f.LockValue = chosen->lockValue;
    (lorvane::fuseByteNamed(ToUtf8(fuse)) == lorvane::FuseByte::kLock ? f.LockValueSet
                                                                      : f.FuseValuesSet) = true;
    f.RefreshFuse();
    // Not only after CKSEL, whose bits pick the SUT table: every mark then
    // shows what the bytes hold, also where an option's text belongs to
    // another table or two fields share bits.
    f.RefreshFuseGuide();
}

USBASPFrm* FrameOf(wxEvent& event) {
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    return window != nullptr ? dynamic_cast<USBASPFrm*>(wxGetTopLevelParent(window)) : nullptr;
}

// Choosing is a deliberate act: a click on an option, Return (the tree's
// activation, as a double click) or Space. Moving the cursor with the arrow
// keys only reads, so that a screen-reader user going through the options
// changes no bit.
void OnGuideActivated(wxTreeEvent& event) {
    USBASPFrm* f = FrameOf(event);
    const wxTreeItemId item = event.GetItem();
    const wxTreeItemId parent =
        item.IsOk() && f != nullptr ? f->WxTreeCtrl1->GetItemParent(item) : wxTreeItemId();
    if (!parent.IsOk() || parent == f->FuseTreeRoot) {
        event.Skip();  // a field item opens and closes as usual
        return;
    }
    ChooseOptionItem(*f, item);
    SpeakSelection(*f);
}

void OnGuideKey(wxTreeEvent& event) {
    USBASPFrm* f = FrameOf(event);
    const wxKeyEvent& key = event.GetKeyEvent();
    if (f == nullptr || key.GetKeyCode() != WXK_SPACE || key.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    ChooseOptionItem(*f, f->WxTreeCtrl1->GetSelection());
    SpeakSelection(*f);
}

void OnGuideClick(wxMouseEvent& event) {
    event.Skip();  // the tree selects the item as usual
    USBASPFrm* f = FrameOf(event);
    if (f == nullptr) return;
    int flags = 0;
    const wxTreeItemId hit = f->WxTreeCtrl1->HitTest(event.GetPosition(), flags);
    if (!hit.IsOk() || (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) == 0)
        return;
    // After the tree has handled the click, when the item is selected.
    wxWeakRef<USBASPFrm> frame(f);
    f->CallAfter([frame, hit] {
        if (!frame || frame->WxTreeCtrl1->GetSelection() != hit) return;
        ChooseOptionItem(*frame, hit);
        SpeakSelection(*frame);
    });
}

void BindFuseGuideChoice(wxTreeCtrl* tree) {
    // Unbound first: every device load comes here, each binds once.
    tree->Unbind(wxEVT_TREE_ITEM_ACTIVATED, &OnGuideActivated);
    tree->Unbind(wxEVT_TREE_KEY_DOWN, &OnGuideKey);
    tree->Unbind(wxEVT_LEFT_DOWN, &OnGuideClick);
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &OnGuideActivated);
    tree->Bind(wxEVT_TREE_KEY_DOWN, &OnGuideKey);
    tree->Bind(wxEVT_LEFT_DOWN, &OnGuideClick);
}

}  // namespace

void USBASPFrm::WxTreeCtrl1SelChanged(wxTreeEvent& /*event*/) {
    // The cursor moved: only what a screen reader tells changes.
    SpeakSelection(*this);
}

wxString USBASPFrm::BYTE2Bin(unsigned char value, unsigned char widthMask) {
    return FromUtf8(lorvane::byteToBin(value, widthMask));
}

unsigned char USBASPFrm::GetFusePos(unsigned char mask) {
    return lorvane::lowestSetBit(mask);
}
