/*
 * Checks the IMM and ASX date helpers against fixed calendar dates. It covers whether a date
 * qualifies, with or without the main-cycle flag, and which qualifying date comes next. Each table
 * row is run through the function and printed on failure. The upper year bound is checked through
 * the captured error text.
 */
#include <gtest/gtest.h>

#include "testing/error_text.hpp"
#include "time/asx.hpp"
#include "time/imm.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// Each date is tried twice. With the flag off, the third Wednesday of any month counts. With it
// on, only the main-cycle months count: March and June qualify here, April and January do not.
TEST(ImmDates, Recognition) {
    struct Case {
        Date d;
        bool any_month, main_cycle;
    } cases[] = {
        {Date(20, 3, 2024), true, true},    // third Wednesday of March
        {Date(17, 4, 2024), true, false},   // third Wednesday of April
        {Date(13, 3, 2024), false, false},  // a Wednesday, but the second
        {Date(21, 3, 2024), false, false},  // a Thursday
        {Date(15, 1, 2025), true, false},   // the earliest possible day
        {Date(21, 6, 2023), true, true},    // the latest possible day
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_imm_date(c.d, false), c.any_month) << c.d;
        EXPECT_EQ(is_imm_date(c.d, true), c.main_cycle) << c.d;
    }
}

TEST(ImmDates, NextDateIsStrictlyLater) {
    struct Case {
        Date from;
        bool main_cycle;
        Date want;
    } cases[] = {
        {Date(20, 3, 2024), false, Date(17, 4, 2024)},
        {Date(20, 3, 2024), true, Date(19, 6, 2024)},
        {Date(19, 3, 2024), false, Date(20, 3, 2024)},
        {Date(19, 3, 2024), true, Date(20, 3, 2024)},
        {Date(21, 3, 2024), false, Date(17, 4, 2024)},
        {Date(25, 12, 2023), false, Date(17, 1, 2024)},  // into the next year
        {Date(25, 12, 2023), true, Date(20, 3, 2024)},
        {Date(22, 9, 2023), true, Date(20, 12, 2023)},
        {Date(1, 2, 2024), true, Date(20, 3, 2024)},
        {Date(1, 12, 2199), true, Date(18, 12, 2199)},  // the last IMM date in range
    };
    // The next date is strictly later, so from 20 Mar 2024, itself an IMM date, the result moves
    // on to 17 Apr, or to 19 Jun with the flag on. The main-cycle steps seen here are March to
    // June, September to December and December to March.
    for (const auto& c : cases) EXPECT_EQ(next_imm_date(c.from, c.main_cycle), c.want) << c.from << c.main_cycle;
    // From 20 Dec 2199 the next main-cycle date falls in March 2200, outside [1901, 2199], so the
    // call throws. From 18 Dec 2199 even the monthly next date lies in January 2200.
    EXPECT_EQ(error_text([] { next_imm_date(Date(20, 12, 2199), true); }),
              "year 2200 out of bound. It must be in [1901,2199]");
    EXPECT_EQ(error_text([] { next_imm_date(Date(18, 12, 2199), false); }),
              "year 2200 out of bound. It must be in [1901,2199]");
}

// ASX dates are the second Friday of a month, and a date that is one already moves to the
// following one. With the flag on, only main-cycle months are accepted, as the checks after the
// loop show for 12 Apr 2024.
TEST(AsxDates, NextDateIsStrictlyLater) {
    struct Case {
        Date from;
        bool main_cycle;
        Date want;
    } cases[] = {
        {Date(8, 3, 2024), false, Date(12, 4, 2024)},  // 8 March is itself the second Friday
        {Date(1, 3, 2024), false, Date(8, 3, 2024)},
        {Date(1, 2, 2024), true, Date(8, 3, 2024)},
        {Date(8, 3, 2024), true, Date(14, 6, 2024)},
        {Date(20, 12, 2023), false, Date(12, 1, 2024)},
    };
    for (const auto& c : cases) EXPECT_EQ(next_asx_date(c.from, c.main_cycle), c.want) << c.from << c.main_cycle;
    EXPECT_TRUE(is_asx_date(Date(8, 3, 2024), true));
    EXPECT_FALSE(is_asx_date(Date(12, 4, 2024), true));
    EXPECT_TRUE(is_asx_date(Date(12, 4, 2024), false));
    EXPECT_FALSE(is_asx_date(Date(15, 3, 2024), false));
}

}  // namespace
