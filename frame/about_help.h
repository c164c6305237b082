// SPDX-License-Identifier: GPL-3.0-or-later
// The system's part of the page "关于": how a programmer is reached there.
#pragma once

#include <wx/string.h>

// The help paragraph at the end of the page.
const wxChar* AboutHelpText();
// Said after "no access" to a programmer that was found: what to do about it.
const wxChar* AccessHint();
