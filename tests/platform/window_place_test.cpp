#include "platform/window_place.h"

#include <gtest/gtest.h>

namespace {

using lorvane::ScreenRect;
using lorvane::WindowPoint;

TEST(WindowPlace, KeepsTheWindowOnADisplayThereIs) {
    const std::vector<ScreenRect> two = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    struct Case {
        WindowPoint wanted;
        std::optional<WindowPoint> placed;
    };
    const Case cases[] = {
        {{100, 50}, WindowPoint{100, 50}},      // wholly on the first: as it was
        {{1500, 200}, WindowPoint{1500, 200}},  // wholly on the second
        {{-300, 100}, WindowPoint{0, 100}},     // hanging off the left edge
        {{700, 900}, WindowPoint{557, 380}},    // off the bottom right of the first
        {{1200, 10}, WindowPoint{1280, 10}},    // mostly on the second
        {{3100, 500}, WindowPoint{2477, 436}},  // hanging off the second's right
        {{5000, 5000}, std::nullopt},           // off every display
        {{-2000, 100}, std::nullopt},          {{100, -700}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted.x) + "," + std::to_string(c.wanted.y));
        const auto placed = lorvane::placeWindow(c.wanted, 723, 644, two);
        ASSERT_EQ(placed.has_value(), c.placed.has_value());
        if (placed) {
            EXPECT_EQ(*placed, *c.placed);
        }
    }
}

TEST(WindowPlace, AWindowLargerThanItsDisplayStartsAtItsCorner) {
    const auto placed = lorvane::placeWindow({50, 40}, 723, 644, {{10, 20, 640, 480}});
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (WindowPoint{10, 20}));
}

TEST(WindowPlace, NoDisplayKnownKeepsNothing) {
    EXPECT_FALSE(lorvane::placeWindow({0, 0}, 723, 644, {}));
}

}  // namespace
