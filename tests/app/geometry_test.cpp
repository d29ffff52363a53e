/*
 * Checks the window's size and place, as one request string, for screens larger than the window,
 * as large as it and smaller, where the offsets turn negative.
 */
#include <gtest/gtest.h>

#include "../test_names.h"

#include "window_geometry.h"

namespace {

struct Case {
    int screenWidth, screenHeight;
    const char* request;
};

class Geometry : public testing::TestWithParam<Case> {};

TEST_P(Geometry, CentresHorizontallyAndPlacesASixthDown) {
    EXPECT_EQ(windowGeometry(GetParam().screenWidth, GetParam().screenHeight).text().toStdString(),
              GetParam().request);
}

// The rows fit (width - 960) / 2 across and (height - 450) / 6 down, cut toward zero: 1920x1080
// gives 480 and 105.
INSTANTIATE_TEST_SUITE_P(Screens, Geometry,
                         testing::Values(Case{1920, 1080, "960x344+480+105"},
                                         Case{1366, 768, "960x344+203+53"},
                                         Case{1365, 768, "960x344+202+53"},  // 202.5 truncated
                                         Case{800, 600, "960x344+-80+25"},   // keeps its sign
                                         Case{959, 400, "960x344+0+-8"},     // -0.5 and -8.33
                                         Case{960, 450, "960x344+0+0"}),
                         NamedByIndex());

}  // namespace
