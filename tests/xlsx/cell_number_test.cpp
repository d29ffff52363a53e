/*
 * Checks that number() converts a cell's stored text: signs and exponents are read, 1e400
 * overflows to HUGE_VAL instead of failing, and a boolean's "1" counts as 1.0.
 */
#include "model/cell.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tabulon::xlsx {
namespace {

TEST(CellNumbers, ParseStoredText) {
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "12"}).number(), 12.0);
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "+1.5E+3"}).number(), 1500.0);
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "-0.1"}).number(), -0.1);
    EXPECT_EQ((Cell{CellKind::number, NumberForm::plain, "1e400"}).number(), HUGE_VAL);
    EXPECT_EQ((Cell{CellKind::boolean, NumberForm::plain, "1"}).number(), 1.0);
}

}  // namespace
}  // namespace tabulon::xlsx
