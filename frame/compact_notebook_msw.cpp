// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/compact_notebook.h"

// Windows draws notebook tabs and check boxes within the fixed layout as
// they are; only GTK needs the slimmer style.
void UseCompactNotebookStyle(wxNotebook*) {}
