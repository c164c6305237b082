// SPDX-License-Identifier: GPL-3.0-or-later
// What the program sets up around the start of the toolkit, shared by its
// main() and the GUI tests' main(), so that the tests' frames run as the
// program's does.
#pragma once

namespace lorvane {

// Before the toolkit starts (GTK reads the language of its texts then):
// the interface language of gettext and the character type (C.UTF-8).
void BeforeToolkitStarts();

// Once wxWidgets runs, before the first window: its own texts in Chinese.
void OnceToolkitStarted();

}  // namespace lorvane
