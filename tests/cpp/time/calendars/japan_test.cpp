#include <gtest/gtest.h>

#include <vector>

#include "day_cases.hpp"
#include "time/calendars/japan.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::expect_year_holidays;
using kestrone::testing::H;

TEST(JapanCalendar, HolidayRowsAndSubstitutes) {
    const Calendar c = japan();
    EXPECT_EQ(c.name(), "Japan");
    expect_days(c, {
                       {20, 3, 2024, Wednesday, H},  // vernal equinox, day 20
                       {23, 9, 2024, Monday, H},     // autumnal equinox 22 September, a Sunday
                       {22, 9, 2015, Tuesday, H},    // between Respect for the Aged Day and the equinox
                       {22, 9, 2009, Tuesday, H},
                       {6, 5, 2024, Monday, H},      // Golden Week substitutes
                       {6, 5, 2025, Tuesday, H},
                       {6, 5, 2026, Wednesday, H},
                       {6, 5, 1991, Monday, H},      // as the Monday after Children's Day in every year,
                       {6, 5, 2002, Monday, H},
                       {6, 5, 1998, Wednesday, B},   // as a Tuesday or Wednesday from 2007
                       {6, 5, 2003, Tuesday, B},
                       {6, 5, 2008, Tuesday, H},
                       {6, 5, 2009, Wednesday, H},
                       {4, 5, 2023, Thursday, H},    // Greenery Day
                       {30, 4, 2019, Tuesday, H},    // accession of the new Emperor
                       {1, 5, 2019, Wednesday, H},
                       {2, 5, 2019, Thursday, H},
                       {22, 10, 2019, Tuesday, H},
                       {23, 12, 2019, Monday, B},    // Emperor's Birthday moved to February
                       {24, 12, 2018, Monday, H},
                       {23, 2, 2024, Friday, H},
                       {23, 2, 2018, Friday, B},
                       {24, 2, 2020, Monday, H},
                       {23, 7, 2020, Thursday, H},   // Games dates of 2020 and 2021
                       {24, 7, 2020, Friday, H},
                       {10, 8, 2020, Monday, H},
                       {20, 7, 2020, Monday, B},
                       {11, 8, 2020, Tuesday, B},
                       {22, 7, 2021, Thursday, H},
                       {23, 7, 2021, Friday, H},
                       {9, 8, 2021, Monday, H},
                       {10, 8, 2021, Tuesday, B},
                       {19, 7, 2021, Monday, B},
                       {12, 10, 2020, Monday, B},
                       {11, 10, 2021, Monday, B},
                       {14, 10, 2019, Monday, H},
                       {3, 1, 2025, Friday, H},
                       {31, 12, 2024, Tuesday, H},
                       {16, 1, 1995, Monday, H},     // Coming of Age Day on a Sunday, up to 1999
                       {15, 1, 1996, Monday, H},
                       {10, 1, 2000, Monday, H},     // second Monday from 2000
                       {21, 7, 1997, Monday, H},     // Marine Day on a Sunday, 1996-2002
                       {20, 7, 1998, Monday, H},
                       {20, 9, 2004, Monday, H},     // third Monday of September from 2003
                       {15, 9, 1997, Monday, H},
                       {11, 10, 1999, Monday, H},    // Sports Day on a Sunday
                       {10, 10, 2001, Wednesday, B},
                       {12, 2, 2018, Monday, H},     // National Foundation Day on a Sunday
                       {30, 4, 2018, Monday, H},
                       {11, 8, 2016, Thursday, H},   // Mountain Day from 2016
                       // First and last years of the rows that changed.
                       {15, 1, 1999, Friday, H},     // Coming of Age Day on 15 January up to 1999
                       {11, 1, 1999, Monday, B},
                       {17, 1, 2000, Monday, B},
                       {20, 7, 1995, Thursday, B},   // Marine Day from 1996
                       {15, 7, 2002, Monday, B},     // on 20 July up to 2002
                       {21, 7, 2003, Monday, H},     // on the third Monday from 2003
                       {19, 7, 2004, Monday, H},
                       {20, 7, 2004, Tuesday, B},
                       {15, 7, 2019, Monday, H},
                       {18, 7, 2022, Monday, H},
                       {11, 8, 2015, Tuesday, B},
                       {12, 8, 2019, Monday, H},     // 11 August 2019 a Sunday
                       {11, 8, 2021, Wednesday, B},
                       {11, 8, 2022, Thursday, H},
                       {9, 10, 2000, Monday, H},     // Sports Day on the second Monday from 2000
                       {10, 10, 2000, Tuesday, B},
                       {10, 10, 2022, Monday, H},
                       {23, 12, 1988, Friday, B},    // Emperor's Birthday in December 1989-2018
                       {24, 12, 1990, Monday, H},
                   });
    expect_year_holidays(c, 2024,
                         "Jan 1, 2, 3, 8; Feb 12, 23; Mar 20; Apr 29; May 3, 6; Jul 15; Aug 12; Sep 16, 23; Oct 14; Nov 4; "
                         "Dec 31");
    expect_year_holidays(c, 2025,
                         "Jan 1, 2, 3, 13; Feb 11, 24; Mar 20; Apr 29; May 5, 6; Jul 21; Aug 11; Sep 15, 23; Oct 13; "
                         "Nov 3, 24; Dec 31");
}

// Equinox days by the published approximations (the National Astronomical
// Observatory's formulas), worked by hand:
//   1950: vernal int(20.8357 - 7.26582 + 8) = 21, autumnal int(23.2588 - 7.26582 + 8) = 23;
//   1999: vernal int(20.8431 + 4.60169 - 4) = 21, autumnal int(23.2488 + 4.60169 - 4) = 23;
//   2100: vernal int(21.8510 + 29.06328 - 30) = 20, autumnal int(24.2102 + 29.06328 - 30) = 23.
// Counting leap days by truncation would put these a day early before 2000
// and two days early in 2100.
TEST(JapanCalendar, EquinoxesBefore2000AndAfter2099KeepTheirDay) {
    expect_days(japan(), {
                             {21, 3, 1950, Tuesday, H},
                             {20, 3, 1950, Monday, B},
                             {22, 9, 1950, Friday, B},    // 23 September 1950 is a Saturday
                             {22, 3, 1999, Monday, H},    // 21 March 1999 a Sunday
                             {22, 9, 1999, Wednesday, B},
                             {23, 9, 1999, Thursday, H},
                             {18, 3, 2100, Thursday, B},
                             {21, 9, 2100, Tuesday, B},
                             {23, 9, 2100, Thursday, H},
                         });
}

// From 2000 to 2099 the leap-day count is o / 4 (o = year - 2000), so the
// vernal equinox is day trunc(20.69115 + 0.242194 o - o / 4) of March, and it
// is the only weekday holiday of March (moved to the Monday when a Sunday).
TEST(JapanCalendar, VernalEquinoxIsTheOnlyMarchHolidayFrom2000To2099) {
    const Calendar c = japan();
    for (int year = 2000; year <= 2099; ++year) {
        const int o = year - 2000;
        const int vernal = static_cast<int>(20.69115 + 0.242194 * o - o / 4);
        Date observed(vernal, 3, year);
        if (observed.weekday() == Sunday) observed = observed + 1;
        std::vector<Date> expected;
        if (observed.weekday() != Saturday) expected.push_back(observed);
        EXPECT_EQ(c.holiday_list(Date(1, 3, year), Date(31, 3, year), false), expected) << year;
    }
    // The published examples of the formula.
    EXPECT_FALSE(c.is_business_day(Date(20, 3, 2025)));
    EXPECT_FALSE(c.is_business_day(Date(23, 9, 2025)));
}

}  // namespace
