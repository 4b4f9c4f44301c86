// Where a window restored from the settings goes when the screens changed.

#include <gtest/gtest.h>

#include "ScreenFit.h"

// Each row gives the rectangle asked for, the work areas in the order passed, and what FitOnScreen
// must return. With the second area gone, 2000 + 600 runs past 1920, so x becomes 1920 − 600 =
// 1320 while y stays 100. A window below both areas goes onto the first area listed, here
// `second`, at y = 1024 − 400 = 624.
TEST(FitOnScreen, AWindowOnAScreenThatIsGoneOrLargerThanTheScreenComesBackInsideOne)
{
    const QRect wide(0, 0, 1920, 1050);       // a panel below takes 30 pixels
    const QRect second(1920, 0, 1280, 1024);  // the second monitor, to the right
    const struct {
        const char* what;
        QRect wanted;
        QList<QRect> areas;
        QRect fitted;
    } cases[] = {
        {"on the screen: kept", {355, 285, 593, 409}, {wide}, {355, 285, 593, 409}},
        {"corner on the screen, bottom beyond: kept as left", {100, 900, 600, 400}, {wide}, {100, 900, 600, 400}},
        {"on the second screen: kept", {2000, 100, 600, 400}, {wide, second}, {2000, 100, 600, 400}},
        {"the second screen is gone", {2000, 100, 600, 400}, {wide}, {1320, 100, 600, 400}},
        {"far above and left of every screen", {-3000, -200, 600, 400}, {wide, second}, {0, 0, 600, 400}},
        {"far below: the screen it overlaps none, the primary", {500, 9000, 600, 400}, {second, wide},
         {1920, 624, 600, 400}},
        {"larger than the screen", {20, 30, 3000, 2000}, {wide}, {0, 0, 1920, 1050}},
        {"larger, mostly on the second screen", {1900, 10, 1500, 1100}, {wide, second}, {1920, 0, 1280, 1024}},
        {"corner left of the screen", {-50, 100, 600, 400}, {wide}, {0, 100, 600, 400}},
        {"no screens known: as it is", {5000, 5000, 600, 400}, {}, {5000, 5000, 600, 400}},
    };
    // `what` is streamed only into a failure message, naming the row that broke.
    for (const auto& c : cases)
        EXPECT_EQ(FitOnScreen(c.wanted, c.areas), c.fitted) << c.what;
}
