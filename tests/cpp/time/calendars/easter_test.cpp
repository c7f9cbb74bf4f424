#include <gtest/gtest.h>

#include "time/calendars/easter.hpp"
#include "time/date.hpp"

namespace {

using kestrone::Date;
using kestrone::KestroneError;

// Easter Sunday in the Gregorian calendar by the anonymous Gregorian
// algorithm (Meeus, Jones, Butcher).
Date gregorian_easter_sunday(int y) {
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return Date(day, month, y);
}

// Orthodox Easter Sunday: Meeus's Julian algorithm, then the Julian date
// moved into the Gregorian calendar (13 days this century, 14 from March 2100).
Date orthodox_easter_sunday(int y) {
    const int a = y % 4, b = y % 7, c = y % 19;
    const int d = (19 * c + 15) % 30;
    const int e = (2 * a + 4 * b - d + 34) % 7;
    const int month = (d + e + 114) / 31;
    const int day = (d + e + 114) % 31 + 1;
    return Date(day, month, y) + (y >= 2100 ? 14 : 13);
}

TEST(EasterTables, AgreeWithTheComputusInEveryYear) {
    for (int y = 1901; y <= 2199; ++y) {
        EXPECT_EQ(kestrone::easter_monday(y), (gregorian_easter_sunday(y) + 1).day_of_year()) << y;
        EXPECT_EQ(kestrone::orthodox_easter_monday(y), (orthodox_easter_sunday(y) + 1).day_of_year()) << y;
    }
}

TEST(EasterTables, PublishedRows) {
    struct Row {
        int year, western, orthodox;
    } rows[] = {
        {1901, 98, 105}, {1913, 83, 118}, {1943, 116, 116}, {2000, 115, 122}, {2008, 84, 119},
        {2011, 115, 115}, {2024, 92, 127}, {2025, 111, 111}, {2100, 88, 123}, {2199, 105, 112},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(kestrone::easter_monday(r.year), r.western) << r.year;
        EXPECT_EQ(kestrone::orthodox_easter_monday(r.year), r.orthodox) << r.year;
    }
    // A day of year, not a date: 115 is 24 April in 2000 and 25 April in 2011.
    EXPECT_EQ(Date(24, 4, 2000).day_of_year(), 115);
    EXPECT_EQ(Date(25, 4, 2011).day_of_year(), 115);
}

TEST(EasterTables, RefuseYearsOutsideTheDateRange) {
    for (int year : {1900, 2200}) {
        try {
            (void)kestrone::easter_monday(year);
            ADD_FAILURE() << year;
        } catch (const KestroneError& e) {
            EXPECT_EQ(e.message(), kestrone::format("year {} out of bound. It must be in [1901,2199]", year));
        }
        EXPECT_THROW((void)kestrone::orthodox_easter_monday(year), KestroneError);
    }
}

}  // namespace
