// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_place.h"

#include <algorithm>

namespace lorvane {

namespace {

long long Overlap(int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

int Clamp(int value, int low, int length, int display) {
    // Larger than the display: its start on the display's start.
    if (length >= display) return low;
    return std::clamp(value, low, low + display - length);
}

}  // namespace

std::optional<WindowPoint> placeWindow(WindowPoint wanted, int width, int height,
                                       const std::vector<ScreenRect>& displays) {
    const ScreenRect* best = nullptr;
    long long bestArea = 0;
    for (const ScreenRect& d : displays) {
        const long long area = Overlap(wanted.x, wanted.x + width, d.x, d.x + d.width) *
                               Overlap(wanted.y, wanted.y + height, d.y, d.y + d.height);
        if (area > bestArea) {
            bestArea = area;
            best = &d;
        }
    }
    if (best == nullptr) return std::nullopt;
    return WindowPoint{Clamp(wanted.x, best->x, width, best->width),
                       Clamp(wanted.y, best->y, height, best->height)};
}

}  // namespace lorvane
