// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_file_drop.h"

#include <wx/msgdlg.h>

#include "frame/USBASPFrm.h"

namespace lorvane {

bool FileDropTarget::OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& paths) {
    if (paths.size() != 1) {
        // Which file to take is not for the program to guess: none loads.
        frame_.CallAfter([&f = frame_] {
            wxMessageBox(wxS("一次只能拖放一个文件！"), wxS("提示"), wxOK | wxICON_INFORMATION, &f);
        });
        return false;
    }
    // After the drop has ended: the load's boxes are modal, and a box opened
    // inside the drop would hold the file manager's drag until it closed.
    const wxString path = paths[0];
    frame_.CallAfter([&f = frame_, path] { f.OpenFileAt(path); });
    return true;
}

void AcceptFileDrops(USBASPFrm& frame) {
    frame.SetDropTarget(new FileDropTarget(frame));
}

}  // namespace lorvane
