// What the fuse page shows, read back from the real controls: the guided
// tree's items with their images and the 32 bit boxes.
#pragma once

#include "frame/USBASPFrm.h"

#include <string>
#include <vector>

// Images of the tree's image list.
constexpr int kNotSelectedImage = 0;
constexpr int kSelectedImage = 1;
constexpr int kFieldImage = 2;

struct OptionView {
    std::string text;
    int image = -1;
    int selectedImage = -1;
};

struct FieldView {
    std::string name;
    int image = -1;
    bool expanded = false;
    std::vector<OptionView> options;
};

// The field items under the hidden root, in order.
std::vector<FieldView> GuideTree(const USBASPFrm& f);
std::vector<std::string> FieldNames(const USBASPFrm& f);
// Texts of the marked options of the first field item of that name.
std::vector<std::string> MarkedOptions(const USBASPFrm& f, const std::string& field);
// Option texts of the first field item of that name.
std::vector<std::string> OptionTexts(const USBASPFrm& f, const std::string& field);

wxTreeItemId FieldItem(const USBASPFrm& f, const std::string& field);
wxTreeItemId OptionItem(const USBASPFrm& f, const std::string& field, const std::string& text);
// Sends a key press to the tree as the keyboard does (key down, then the
// character when key down was not handled).
void PressTreeKey(wxTreeCtrl* tree, int keyCode);
// Moves the cursor to the item (the tree sends its selection events), then
// chooses it with Return.
void ChooseItem(USBASPFrm& f, const wxTreeItemId& item);
// Chooses the option of that text under the field of that name; false if
// there is none.
bool ChooseOption(USBASPFrm& f, const std::string& field, const std::string& text);

struct BoxView {
    std::string label;
    bool checked = false;
    bool enabled = false;
    wxColour colour;
    bool shown = false;
    bool operator==(const BoxView& o) const {
        return label == o.label && checked == o.checked && enabled == o.enabled &&
               colour == o.colour && shown == o.shown;
    }
};
void PrintTo(const BoxView& b, std::ostream* os);

// The 32 boxes: low fuse bit 7..0, high 7..0, extended 7..0, lock bit 7..0.
std::vector<wxCheckBox*> BitBoxes(const USBASPFrm& f);
std::vector<BoxView> BitBoxViews(const USBASPFrm& f);
BoxView ViewOf(const wxCheckBox* box);

extern const wxColour kBlue;
extern const wxColour kRed;
