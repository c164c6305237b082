// The folder of a Windows file dialog: wx hands its own folder to the
// dialog when it opens, at once.
#include <wx/filedlg.h>

#include "tests/support/dialog_answerer.h"

std::string FileChooserFolder(wxDialog* dialog, const std::string&, int) {
    auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
    return chooser != nullptr ? std::string(chooser->GetDirectory().utf8_str()) : std::string();
}
