/*
 * Checks how stored cell values turn into text: integers, floating-point numbers, date serials,
 * durations, ISO dates and booleans. Apart from the booleans, each conversion has a case struct, a
 * parameterized suite whose one test calls the conversion and compares the whole result, and a
 * table of inputs with their expected text. An expected std::nullopt means that the conversion
 * must decline the value instead of giving a text for it. The tables share only constants, so a
 * row can be added or moved without affecting the others.
 */
#include "cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tabulon {
namespace {

// The input is text, not a number, so that integers longer than a native type holds can be checked
// digit by digit.
struct IntegerCase {
    const char* stored;
    std::optional<std::string> text;
};

class IntegerDigits : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerDigits, KeepTheStoredDigitsExactly) {
    EXPECT_EQ(integerText(GetParam().stored), GetParam().text);
}

// A plus sign, leading zeros and the sign of a zero are dropped: "007" gives "7" and "-000" gives
// "0". A decimal point, an exponent, a hexadecimal prefix, a leading space or a sign without
// digits gives no text, even where the value is whole, as in "1.0".
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerDigits,
    testing::Values(IntegerCase{"42", "42"}, IntegerCase{"-7", "-7"}, IntegerCase{"0", "0"},
                    IntegerCase{"-0", "0"}, IntegerCase{"+5", "5"}, IntegerCase{"007", "7"},
                    IntegerCase{"-000", "0"},
                    // Beyond any double: the digits as stored.
                    IntegerCase{"123456789012345678901234567890", "123456789012345678901234567890"},
                    IntegerCase{"1.0", std::nullopt}, IntegerCase{"1E3", std::nullopt},
                    IntegerCase{"1e3", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"-", std::nullopt}, IntegerCase{" 1", std::nullopt},
                    IntegerCase{"0x10", std::nullopt}));

// The expected text is not optional here: infinities and NaN have a text too.
struct FloatCase {
    double value;
    const char* text;
};

class FloatForm : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatForm, IsShortestRoundTripWithAPointOrAnExponent) {
    EXPECT_EQ(floatText(GetParam().value), GetParam().text);
}

// The rows pin both switches to exponent form: 0.0001 is written out but 1e-05 is not, and
// 9999999999999998.0 is written out but 1e16 becomes "1e+16". A whole value keeps ".0", which
// tells it from an integer, and negative zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatForm,
    testing::Values(FloatCase{2.5, "2.5"}, FloatCase{0.1, "0.1"}, FloatCase{100.0, "100.0"},
                    FloatCase{0.30000000000000004, "0.30000000000000004"},
                    FloatCase{1.0 / 3, "0.3333333333333333"}, FloatCase{-0.0, "-0.0"},
                    FloatCase{0.0, "0.0"}, FloatCase{0.0001, "0.0001"},
                    FloatCase{0.00012, "0.00012"}, FloatCase{1e-05, "1e-05"},
                    FloatCase{-2.5e-07, "-2.5e-07"}, FloatCase{5e-324, "5e-324"},
                    FloatCase{9999999999999998.0, "9999999999999998.0"}, FloatCase{1e16, "1e+16"},
                    FloatCase{1.5e16, "1.5e+16"}, FloatCase{-1e300, "-1e+300"},
                    FloatCase{123456789012345.6, "123456789012345.6"},
                    FloatCase{std::numeric_limits<double>::infinity(), "inf"},
                    FloatCase{-std::numeric_limits<double>::infinity(), "-inf"},
                    FloatCase{std::nan(""), "nan"}));

// A serial counts days, with the time of day as its fraction. The date system decides which day it
// names: 2020-01-01 is 43831 in the 1900 system and 42369 in the 1904 system, 1462 less.
struct DateCase {
    double serial;
    DateSystem system;
    std::optional<std::string> text;
};

class DateForm : public testing::TestWithParam<DateCase> {};

TEST_P(DateForm, ShowsTheDateAndTimeAsExcelDoes) {
    EXPECT_EQ(dateTimeText(GetParam().serial, GetParam().system), GetParam().text);
}

constexpr auto k1900 = DateSystem::Excel1900;
constexpr auto k1904 = DateSystem::Excel1904;
// One second as a fraction of a day, the unit of both the serials and the durations below.
constexpr double kSecond = 1.0 / 86400;

// A serial below 1 shows a time without a date in both systems. Rounding comes before the range
// check: 2958466 less 0.2 seconds rounds up to 2958466, the first serial after 9999-12-31, and
// gives no text. 2958465.9999 lies 8.64 seconds before that midnight, hence 23:59:51.
INSTANTIATE_TEST_SUITE_P(
    Table, DateForm,
    testing::Values(
        DateCase{1, k1900, "1900-01-01 00:00:00"}, DateCase{59, k1900, "1900-02-28 00:00:00"},
        // Excel's 1900-02-29, and the real dates on either side of it.
        DateCase{60, k1900, "1900-02-29 00:00:00"}, DateCase{60.25, k1900, "1900-02-29 06:00:00"},
        DateCase{61, k1900, "1900-03-01 00:00:00"}, DateCase{43831, k1900, "2020-01-01 00:00:00"},
        DateCase{43831.5, k1900, "2020-01-01 12:00:00"},
        DateCase{45351, k1900, "2024-02-29 00:00:00"}, DateCase{0, k1904, "00:00:00"},
        DateCase{1, k1904, "1904-01-02 00:00:00"}, DateCase{42369, k1904, "2020-01-01 00:00:00"},
        // A time of day alone.
        DateCase{0.5, k1900, "12:00:00"}, DateCase{0.75, k1904, "18:00:00"},
        DateCase{0, k1900, "00:00:00"},
        // Fractions of a second round to the nearest second, carrying into the next day.
        DateCase{43831.5 + 0.4 * kSecond, k1900, "2020-01-01 12:00:00"},
        DateCase{43831.5 + 0.6 * kSecond, k1900, "2020-01-01 12:00:01"},
        DateCase{43831 - 0.4 * kSecond, k1900, "2020-01-01 00:00:00"},
        DateCase{1 - 0.2 * kSecond, k1900, "1900-01-01 00:00:00"},
        DateCase{2958465.9999, k1900, "9999-12-31 23:59:51"},
        DateCase{2957003.5, k1904, "9999-12-31 12:00:00"},
        // What Excel cannot show as a date.
        DateCase{-1, k1900, std::nullopt}, DateCase{2958466, k1900, std::nullopt},
        DateCase{2958466 - 0.2 * kSecond, k1900, std::nullopt},
        DateCase{2957004, k1904, std::nullopt}, DateCase{std::nan(""), k1900, std::nullopt},
        DateCase{std::numeric_limits<double>::infinity(), k1900, std::nullopt}));

// A length of time in days, which may be negative, unlike a date serial.
struct DurationCase {
    double days;
    std::optional<std::string> text;
};

class DurationForm : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationForm, ShowsTotalHoursMinutesAndSeconds) {
    EXPECT_EQ(durationText(GetParam().days), GetParam().text);
}

constexpr double kHour = 1.0 / 24;

// Hours neither wrap at 24 nor get a leading zero: 10000.5 days are 240012 hours. The sign follows
// the rounded value, so -0.4 seconds gives "0:00:00" without a minus while -0.6 seconds gives
// "-0:00:01".
INSTANTIATE_TEST_SUITE_P(
    Table, DurationForm,
    testing::Values(DurationCase{25 * kHour, "25:00:00"}, DurationCase{1.5 * kHour, "1:30:00"},
                    DurationCase{0, "0:00:00"}, DurationCase{kSecond, "0:00:01"},
                    DurationCase{1, "24:00:00"}, DurationCase{10000 + 0.5, "240012:00:00"},
                    DurationCase{-1.5 * kHour, "-1:30:00"},
                    DurationCase{-(25 * kHour + kSecond), "-25:00:01"},
                    // Fractions of a second round to the nearest second, a half up in magnitude,
                    // carrying into the minutes and hours.
                    DurationCase{0.4 * kSecond, "0:00:00"}, DurationCase{0.5 * kSecond, "0:00:01"},
                    DurationCase{kHour - 0.4 * kSecond, "1:00:00"},
                    DurationCase{-0.4 * kSecond, "0:00:00"},
                    DurationCase{-0.6 * kSecond, "-0:00:01"},
                    // What cannot be counted in whole seconds.
                    DurationCase{std::nan(""), std::nullopt},
                    DurationCase{std::numeric_limits<double>::infinity(), std::nullopt},
                    DurationCase{1e300, std::nullopt}, DurationCase{-1e300, std::nullopt}));

struct IsoCase {
    const char* iso;
    std::optional<std::string> text;
};

class IsoDateForm : public testing::TestWithParam<IsoCase> {};

// "As written" covers the zone: a trailing Z or an offset is accepted but shifts nothing, so
// 05:06:07+08:00 stays 05:06:07.
TEST_P(IsoDateForm, ShowsTheDateAndTimeAsWritten) {
    EXPECT_EQ(isoDateTimeText(GetParam().iso), GetParam().text);
}

// Rounding carries through the whole date: half a second after 23:59:59 on 2021-12-31 gives
// 2022-01-01. Without a date there is no day to carry into, so the time wraps to 00:00:00,
// although "24:00:00" as input is refused. Missing seconds count as zero, but fields must have
// their full width: "5:06:07" and "21-03-04" give no text.
INSTANTIATE_TEST_SUITE_P(
    Table, IsoDateForm,
    testing::Values(IsoCase{"2021-03-04", "2021-03-04 00:00:00"},
                    IsoCase{"2021-03-04T05:06:07", "2021-03-04 05:06:07"},
                    IsoCase{"2021-03-04T05:06", "2021-03-04 05:06:00"},
                    IsoCase{"2021-03-04T05:06:07Z", "2021-03-04 05:06:07"},
                    IsoCase{"2021-03-04T05:06:07+08:00", "2021-03-04 05:06:07"},
                    IsoCase{"2021-03-04T05:06:07.4", "2021-03-04 05:06:07"},
                    IsoCase{"2021-12-31T23:59:59.5", "2022-01-01 00:00:00"},
                    IsoCase{"2020-02-29", "2020-02-29 00:00:00"},
                    IsoCase{"2021-02-29", std::nullopt}, IsoCase{"2021-13-01", std::nullopt},
                    IsoCase{"2021-03-04T25:00", std::nullopt}, IsoCase{"21-03-04", std::nullopt},
                    IsoCase{"2021-03-04x", std::nullopt}, IsoCase{"", std::nullopt},
                    // A time of day alone, rounded as time-formatted numbers are.
                    IsoCase{"23:44:51.894", "23:44:52"}, IsoCase{"T05:06:07", "05:06:07"},
                    IsoCase{"05:06", "05:06:00"}, IsoCase{"00:00:00.4", "00:00:00"},
                    IsoCase{"12:00:00Z", "12:00:00"},
                    // Rounded up to midnight: still a time of day.
                    IsoCase{"23:59:59.5", "00:00:00"}, IsoCase{"23:59:59.9999", "00:00:00"},
                    IsoCase{"T23:59:59.9999+08:00", "00:00:00"},
                    IsoCase{"23:59:59.4999", "23:59:59"}, IsoCase{"24:00:00", std::nullopt},
                    IsoCase{"23:44:51x", std::nullopt}, IsoCase{"5:06:07", std::nullopt},
                    // Rounding past the last second Excel shows gives the stored text instead.
                    IsoCase{"9999-12-31T23:59:59.4", "9999-12-31 23:59:59"},
                    IsoCase{"9999-12-31T23:59:59.9999", std::nullopt}));

// The capital first letter is part of the expected text.
TEST(BoolText, IsTrueOrFalse) {
    EXPECT_EQ(boolText(true), "True");
    EXPECT_EQ(boolText(false), "False");
}

}  // namespace
}  // namespace tabulon
