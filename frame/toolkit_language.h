// SPDX-License-Identifier: GPL-3.0-or-later
// wxWidgets' own texts in the interface language.
#pragma once

namespace lorvane {

// Makes wxWidgets' own texts (stock labels, its log and error boxes) come
// from its Chinese catalog (wxstd of wx3.2-i18n), whatever the user's
// locale. wxTranslations reads the catalog itself and leaves the C library's
// locale alone. GTK's texts are UseInterfaceLanguage()'s. Returns false when
// the catalog is not installed: the texts stay English.
bool UseChineseWxCatalog();

}  // namespace lorvane
