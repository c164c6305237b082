// SPDX-License-Identifier: GPL-3.0-or-later
// A compact look for the fuse notebook, so its pages hold the absolute
// layout drawn for them.
#pragma once

class wxNotebook;

// GTK draws notebook tabs and check boxes taller than the fixed layout
// allows: the page under the tabs is then lower than its boxes reach, and
// the shortest boxes are below the height GTK measures for them. This
// names the notebook and styles it (and only it) with slim tabs and check
// boxes without vertical padding. Controls keep their places and sizes.
void UseCompactNotebookStyle(wxNotebook* notebook);
