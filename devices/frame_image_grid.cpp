// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/frame_image_grid.h"

#include "devices/image_size.h"
#include "frame/accessibility.h"
#include "frame/utf8_text.h"
#include "memory/hex_row_text.h"

#include <algorithm>

ImageGridTable::ImageGridTable(const std::vector<unsigned char>* bytes, int rows)
    : bytes_(bytes), rows_(rows) {}

void ImageGridTable::ShowBytes(const std::vector<unsigned char>* bytes) {
    bytes_ = bytes;
    written_.clear();
}

wxString ImageGridTable::GetValue(int row, int col) {
    auto it = written_.find({row, col});
    if (it != written_.end()) return it->second;
    std::size_t at = static_cast<std::size_t>(row) * 16 + static_cast<std::size_t>(col);
    if (bytes_ == nullptr || at >= bytes_->size()) return wxString();
    static const char digits[] = "0123456789ABCDEF";
    unsigned char b = (*bytes_)[at];
    const wxChar text[3] = {static_cast<wxChar>(digits[b >> 4]),
                            static_cast<wxChar>(digits[b & 0x0F]), 0};
    return wxString(text);
}

void ImageGridTable::SetValue(int row, int col, const wxString& value) {
    written_[{row, col}] = value;
}

bool ImageGridTable::IsEmptyCell(int row, int col) {
    return GetValue(row, col).empty();
}

wxString ImageGridTable::GetRowLabelValue(int row) {
    return wxString::Format(wxS("%04X0"), row);
}

wxString ImageGridTable::GetColLabelValue(int col) {
    return wxString::Format(wxS("%X"), col);
}

wxGrid* NewImageGrid(wxWindow* page, wxWindowID id, const std::vector<unsigned char>* bytes,
                     double size, const wxString& spokenName) {
    int rows = static_cast<int>(lorvane::imageBytes(size) / 16);
    auto* grid =
        new wxGrid(page, id, wxDefaultPosition, wxSize(590, 494), wxWANTS_CHARS, wxS("grid"));
    grid->SetTable(new ImageGridTable(bytes, rows), true, wxGrid::wxGridSelectCells);
    grid->SetDefaultColSize(25, true);
    grid->SetDefaultRowSize(18, true);
    grid->SetRowLabelSize(50);
    grid->SetColLabelSize(20);
    grid->EnableDragGridSize(false);
    grid->SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    // The cells are drawn on the grid window, which also takes the focus.
    SetAccessibleRole(grid->GetGridWindow(), AccessibleRole::Table, spokenName);
    SpeakGridRow(grid, 0);
    return grid;
}

void SpeakGridRow(wxGrid* grid, int row) {
    if (grid == nullptr) return;
    auto* table = dynamic_cast<ImageGridTable*>(grid->GetTable());
    const std::vector<unsigned char>* bytes = table != nullptr ? table->ShownBytes() : nullptr;
    const std::string text =
        bytes != nullptr ? lorvane::hexRowText(*bytes, static_cast<std::size_t>(std::max(row, 0)))
                         : std::string();
    SetAccessibleDescription(grid->GetGridWindow(), FromUtf8(text));
}
