#include "tests/gui_fuses/fuse_views.h"

#include <ostream>

namespace {

std::string U8(const wxString& s) {
    return std::string(s.utf8_str());
}

template <class Visit>
void ForChildren(const wxTreeCtrl* tree, const wxTreeItemId& parent, Visit visit) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk();
         c = tree->GetNextChild(parent, cookie))
        visit(c);
}

}  // namespace

const wxColour kBlue(0, 0, 255);
const wxColour kRed(255, 0, 0);

std::vector<FieldView> GuideTree(const USBASPFrm& f) {
    std::vector<FieldView> fields;
    const wxTreeCtrl* tree = f.WxTreeCtrl1;
    if (!f.FuseTreeRoot.IsOk()) return fields;
    ForChildren(tree, f.FuseTreeRoot, [&](const wxTreeItemId& field) {
        FieldView v;
        v.name = U8(tree->GetItemText(field));
        v.image = tree->GetItemImage(field);
        v.expanded = tree->IsExpanded(field);
        ForChildren(tree, field, [&](const wxTreeItemId& option) {
            v.options.push_back({U8(tree->GetItemText(option)), tree->GetItemImage(option),
                                 tree->GetItemImage(option, wxTreeItemIcon_Selected)});
        });
        fields.push_back(v);
    });
    return fields;
}

std::vector<std::string> FieldNames(const USBASPFrm& f) {
    std::vector<std::string> names;
    for (const FieldView& v : GuideTree(f)) names.push_back(v.name);
    return names;
}

std::vector<std::string> MarkedOptions(const USBASPFrm& f, const std::string& field) {
    std::vector<std::string> marked;
    for (const FieldView& v : GuideTree(f)) {
        if (v.name != field) continue;
        for (const OptionView& o : v.options)
            if (o.image == kSelectedImage) marked.push_back(o.text);
        break;
    }
    return marked;
}

std::vector<std::string> OptionTexts(const USBASPFrm& f, const std::string& field) {
    std::vector<std::string> texts;
    for (const FieldView& v : GuideTree(f)) {
        if (v.name != field) continue;
        for (const OptionView& o : v.options) texts.push_back(o.text);
        break;
    }
    return texts;
}

wxTreeItemId FieldItem(const USBASPFrm& f, const std::string& field) {
    wxTreeItemId found;
    if (!f.FuseTreeRoot.IsOk()) return found;
    ForChildren(f.WxTreeCtrl1, f.FuseTreeRoot, [&](const wxTreeItemId& item) {
        if (!found.IsOk() && U8(f.WxTreeCtrl1->GetItemText(item)) == field) found = item;
    });
    return found;
}

wxTreeItemId OptionItem(const USBASPFrm& f, const std::string& field, const std::string& text) {
    wxTreeItemId found;
    wxTreeItemId parent = FieldItem(f, field);
    if (!parent.IsOk()) return found;
    ForChildren(f.WxTreeCtrl1, parent, [&](const wxTreeItemId& item) {
        if (!found.IsOk() && U8(f.WxTreeCtrl1->GetItemText(item)) == text) found = item;
    });
    return found;
}

void PressTreeKey(wxTreeCtrl* tree, int keyCode) {
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR}) {
        wxKeyEvent key(type);
        key.m_keyCode = keyCode;
        key.SetEventObject(tree);
        key.SetId(tree->GetId());
        if (tree->GetEventHandler()->ProcessEvent(key)) return;
    }
}

void ChooseItem(USBASPFrm& f, const wxTreeItemId& item) {
    f.WxTreeCtrl1->SelectItem(item);
    PressTreeKey(f.WxTreeCtrl1, WXK_RETURN);
}

bool ChooseOption(USBASPFrm& f, const std::string& field, const std::string& text) {
    wxTreeItemId item = OptionItem(f, field, text);
    if (!item.IsOk()) return false;
    ChooseItem(f, item);
    return true;
}

void PrintTo(const BoxView& b, std::ostream* os) {
    *os << "{\"" << b.label << "\", " << (b.checked ? "checked" : "unchecked") << ", "
        << (b.enabled ? "enabled" : "disabled") << ", " << U8(b.colour.GetAsString()) << ", "
        << (b.shown ? "shown" : "hidden") << "}";
}

std::vector<wxCheckBox*> BitBoxes(const USBASPFrm& f) {
    return {f.WxChkFuseL7,   f.WxChkFuseL6,   f.WxChkFuseL5,   f.WxChkFuseL4,   f.WxChkFuseL3,
            f.WxChkFuseL2,   f.WxChkFuseL1,   f.WxChkFuseL0,   f.WxChkFuseH7,   f.WxChkFuseH6,
            f.WxChkFuseH5,   f.WxChkFuseH4,   f.WxChkFuseH3,   f.WxChkFuseH2,   f.WxChkFuseH1,
            f.WxChkFuseH0,   f.WxChkFuseExt7, f.WxChkFuseExt6, f.WxChkFuseExt5, f.WxChkFuseExt4,
            f.WxChkFuseExt3, f.WxChkFuseExt2, f.WxChkFuseExt1, f.WxChkFuseExt0, f.WxChkNA7,
            f.WxChkNA6,      f.WxChkBLB12,    f.WxChkBLB11,    f.WxChkBLB02,    f.WxChkBLB01,
            f.WxChkLB2,      f.WxChkLB1};
}

BoxView ViewOf(const wxCheckBox* box) {
    return {U8(box->GetLabel()), box->GetValue(), box->IsEnabled(), box->GetForegroundColour(),
            box->IsShown()};
}

std::vector<BoxView> BitBoxViews(const USBASPFrm& f) {
    std::vector<BoxView> views;
    for (const wxCheckBox* box : BitBoxes(f)) views.push_back(ViewOf(box));
    return views;
}
