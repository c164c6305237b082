// SPDX-License-Identifier: GPL-3.0-or-later
// Where a remembered window position puts the window on the displays there
// are now.
#pragma once

#include <optional>
#include <vector>

#include "platform/settings_values.h"

namespace lorvane {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window of `width` by `height` at `wanted`, moved the least that puts it
// wholly on the display it overlaps most (its top-left corner on that display
// when it is larger). Nothing when it overlaps no display at all: a window
// remembered on a screen that is gone starts where a first start puts it.
std::optional<WindowPoint> placeWindow(WindowPoint wanted, int width, int height,
                                       const std::vector<ScreenRect>& displays);

}  // namespace lorvane
