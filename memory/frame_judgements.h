// SPDX-License-Identifier: GPL-3.0-or-later
// What the programming run makes of a buffer read back, once the gauge
// reads 100: blank or not, the verify failure text, the read-back view.
#pragma once

#include <wx/grid.h>
#include <wx/string.h>

#include <vector>

class USBASPFrm;

namespace lorvane {

// CheckBuf holds only 0xFF over the memory's size (true for size 0).
bool MemoryIsBlank(const USBASPFrm& frame, unsigned char which);
// Empty when the image and CheckBuf agree over the whole memory; otherwise
// the text of the first difference.
wxString VerifyFailureText(const USBASPFrm& frame, unsigned char which);
// The memory's view shows the bytes read back; the image stays as loaded.
void ShowReadBack(USBASPFrm& frame, unsigned char which);

// Points an image view at `bytes` and repaints it.
void ShowImageBytes(wxGrid* grid, const std::vector<unsigned char>* bytes);
// The memory's used label for what its view shows: the image's loaded length
// and size, or the length read back.
void ShowUsedLabel(USBASPFrm& frame, unsigned char which);

}  // namespace lorvane
