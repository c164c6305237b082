// SPDX-License-Identifier: GPL-3.0-or-later
// The hexadecimal view of a memory image: a grid table that formats each cell
// from the bytes when the grid asks for it, so a 256 KB image costs no more
// to show than a small one.
#pragma once

#include <wx/grid.h>

#include <map>
#include <utility>
#include <vector>

// Rows of 16 bytes: row r is labelled "%04X0" of r, column c "%X" of c, and
// cell (r, c) shows "%02X" of byte 16 r + c. A cell written through the grid
// keeps its text until the table is pointed at a buffer again.
class ImageGridTable : public wxGridTableBase {
public:
    // `bytes` must outlive the table or be replaced by ShowBytes first.
    ImageGridTable(const std::vector<unsigned char>* bytes, int rows);

    // Shows another buffer (or the same one after it changed) and drops
    // texts written through the grid.
    void ShowBytes(const std::vector<unsigned char>* bytes);
    // The buffer the cells are formatted from (null before the first one).
    const std::vector<unsigned char>* ShownBytes() const { return bytes_; }

    int GetNumberRows() override { return rows_; }
    int GetNumberCols() override { return 16; }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;

private:
    const std::vector<unsigned char>* bytes_;
    int rows_;
    std::map<std::pair<int, int>, wxString> written_;
};

// A new image grid on `page` as a device load makes it: rows of 16 bytes for
// `size` bytes (truncated), cells centred, fixed sizes, no dragging. A
// screen reader knows it as the table `spokenName`, its first row spoken.
wxGrid* NewImageGrid(wxWindow* page, wxWindowID id, const std::vector<unsigned char>* bytes,
                     double size, const wxString& spokenName);

// Makes row `row` of an image grid (row 0 for a negative one, as before the
// cursor is placed) the text a screen reader speaks for the grid: address,
// bytes and ASCII of what the grid shows. Called when the cursor moves and
// when the grid shows other bytes.
void SpeakGridRow(wxGrid* grid, int row);
