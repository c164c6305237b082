// SPDX-License-Identifier: GPL-3.0-or-later
// A file read whole into one memory's image, and putting it into the window:
// the image, its view, the used and path labels, the reload watch's data
// and the remembered file. Every reader's load ends here.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/USBASPFrm.h"

namespace lorvane {

// Nothing of the frame changes until a file has been read without fault, so
// a file that cannot be used leaves the previous image, its labels and its
// watch data as they were.
struct FileImage {
    std::vector<unsigned char> bytes;
    int32_t loadedLength = 0;
    std::size_t bytesBeyond = 0;  // bytes of the file that lay beyond the memory
    int32_t time = 0;             // the file's time before it was read
};

// An image of `which`'s size filled with 0xFF, and the file's time now.
FileImage FreshImage(const USBASPFrm& frame, USBASPFrm::FlashEEPROM which, const wxString& path);

// Puts the file into `which`'s image and shows it; then says what did not
// fit. The path label is made of the frame's FileDir and FileName.
void CommitFileImage(USBASPFrm& frame, USBASPFrm::FlashEEPROM which, const wxString& path,
                     const FileImage& file);

}  // namespace lorvane
