/*
 * Checks how the time limit of an office call follows the file's size.
 */
#include "office_timeout.h"

#include <gtest/gtest.h>

namespace tabulon::automation {
namespace {

using namespace std::chrono_literals;

TEST(OfficeCallTimeout, GrowsWithTheFileFromTheBaseOfASmallOne) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    struct Case {
        std::uintmax_t bytes;
        std::chrono::milliseconds expected;
    } cases[] = {
        {0, 120s}, {1, 120s}, {kMiB, 132s}, {10 * kMiB, 240s}, {100 * kMiB, 1320s},
    };
    // Each MiB adds a tenth of the base: 10 MiB doubles 120 s to 240 s, while one byte adds less
    // than a millisecond.
    for (const Case& c : cases) EXPECT_EQ(officeCallTimeout(120s, c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(officeCallTimeout(1s, 5 * kMiB), 1500ms);
}

}  // namespace
}  // namespace tabulon::automation
