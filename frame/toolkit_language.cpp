// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/toolkit_language.h"

#include <wx/translation.h>

#include "platform/interface_language.h"

namespace lorvane {

bool UseChineseWxCatalog() {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxString::FromAscii(kInterfaceLanguage));
    return translations->AddStdCatalog();
}

}  // namespace lorvane
