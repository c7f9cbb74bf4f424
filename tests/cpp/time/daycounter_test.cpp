#include <gtest/gtest.h>

#include <iterator>
#include <span>

#include "testing/error_text.hpp"
#include "time/daycounter.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

TEST(DayCounter, ActualOver360And365) {
    const Date jan1(1, 1, 2024), jan31(31, 1, 2024);
    EXPECT_EQ(DayCounter::actual360().day_count(jan1, jan31), 30);
    EXPECT_DOUBLE_EQ(DayCounter::actual360().year_fraction(jan1, jan31), 30.0 / 360);
    EXPECT_EQ(DayCounter::actual360_with(true).day_count(jan1, jan31), 31);
    EXPECT_DOUBLE_EQ(DayCounter::actual360_with(true).year_fraction(jan1, jan31), 31.0 / 360);
    EXPECT_DOUBLE_EQ(DayCounter::actual365_fixed().year_fraction(jan1, Date(1, 1, 2025)), 366.0 / 365);
    EXPECT_DOUBLE_EQ(DayCounter::actual365_fixed().year_fraction(Date(1, 1, 2025), jan1), -366.0 / 365);
}

TEST(DayCounter, ActualActualIsda) {
    const DayCounter dc = DayCounter::actual_actual(ActualActualConvention::Isda);
    const Date a(1, 7, 2023), b(1, 7, 2024);
    // 1 Jul 2023 to 1 Jan 2024 is 184 days of a common year, then 182 days of 2024
    EXPECT_DOUBLE_EQ(dc.year_fraction(a, b), 184.0 / 365 + 182.0 / 366);
    EXPECT_DOUBLE_EQ(dc.year_fraction(b, a), -(184.0 / 365 + 182.0 / 366));
    EXPECT_EQ(dc.year_fraction(Date(1, 3, 2024), Date(1, 3, 2024)), 0.0);
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 3, 2024), Date(1, 4, 2024)), 31.0 / 366);
    // two whole years in between
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 7, 2021), Date(1, 7, 2024)), 2 + 184.0 / 365 + 182.0 / 366);
    EXPECT_EQ(dc.day_count(a, b), 366);
}

TEST(DayCounter, ActualActualAfb) {
    const DayCounter dc = DayCounter::actual_actual(ActualActualConvention::Afb);
    // no whole year; 29 February 2024 lies in the range
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 1, 2024), Date(1, 7, 2024)), 182.0 / 366);
    // 28 Feb 2025 -> 28 Feb 2024, read as 29 Feb 2024 -> 28 Feb 2023: two whole years
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(28, 2, 2023), Date(28, 2, 2025)), 2.0);
    // one whole year back to 1 Jul 2023, then 181 days of a common year
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 1, 2023), Date(1, 7, 2024)), 1 + 181.0 / 365);
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 7, 2024), Date(1, 1, 2023)), -(1 + 181.0 / 365));
    EXPECT_EQ(dc.year_fraction(Date(1, 7, 2024), Date(1, 7, 2024)), 0.0);
    // at the start of the range the count back stops at 1901 instead of failing
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 1, 1901), Date(1, 7, 1901)), 181.0 / 365);
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 1, 1901), Date(1, 7, 1902)), 1 + 181.0 / 365);
}

TEST(DayCounter, ActualActualIsma) {
    const DayCounter dc = DayCounter::actual_actual(ActualActualConvention::Isma);
    const Date feb1(1, 2, 2024), aug1(1, 8, 2024);
    EXPECT_DOUBLE_EQ(dc.year_fraction(feb1, aug1, feb1, aug1), 0.5);
    // long first period: 15 Nov 2023 to 1 Feb 2024 (78 days) against 1 Aug 2023 to 1 Feb 2024 (184 days)
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(15, 11, 2023), aug1, feb1, aug1), 0.5 * 78 / 184 + 0.5);
    // a short first period inside the regular one before the reference period
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(15, 11, 2023), Date(15, 1, 2024), feb1, aug1), 0.5 * 61 / 184);
    // long last period: two regular halves, then 1 Feb 2025 to 1 May 2025 (89 days) of a 181-day half
    EXPECT_DOUBLE_EQ(dc.year_fraction(feb1, Date(1, 5, 2025), feb1, aug1), 0.5 + 0.5 + 0.5 * 89 / 181);
    // without reference dates near the end of the range: no year to measure against
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 1, 2199), Date(10, 1, 2199)), 9.0 / 365);
    // without reference dates: the period itself is the reference
    EXPECT_DOUBLE_EQ(dc.year_fraction(Date(1, 1, 2023), Date(1, 7, 2023)), 0.5);
    EXPECT_DOUBLE_EQ(dc.year_fraction(aug1, feb1, feb1, aug1), -0.5);

    EXPECT_EQ(error_text([&] { dc.year_fraction(feb1, aug1, feb1, Date(31, 1, 2024)); }),
              "invalid reference period for Actual/Actual (ISMA)");
    EXPECT_EQ(error_text([&] { dc.year_fraction(feb1, aug1, feb1, feb1); }),
              "invalid reference period for Actual/Actual (ISMA)");
    EXPECT_EQ(error_text([&] { dc.year_fraction(Date(1, 1, 2024), Date(1, 1, 2025), feb1, aug1); }),
              "invalid dates: d1 < ref_period_start < ref_period_end < d2");
}

TEST(DayCounter, Thirty360Kinds) {
    using enum Thirty360Convention;
    struct Case {
        Thirty360Convention c;
        Date d1, d2;
        std::int32_t days;
    } cases[] = {
        // 28 Feb 2023 (last of February) to 31 Mar 2023
        {Usa, Date(28, 2, 2023), Date(31, 3, 2023), 30},
        {BondBasis, Date(28, 2, 2023), Date(31, 3, 2023), 33},
        {EurobondBasis, Date(28, 2, 2023), Date(31, 3, 2023), 32},
        {Nasd, Date(28, 2, 2023), Date(31, 3, 2023), 33},
        {Italian, Date(28, 2, 2023), Date(31, 3, 2023), 30},
        {Isda, Date(28, 2, 2023), Date(31, 3, 2023), 30},
        {Italian, Date(27, 2, 2023), Date(28, 2, 2023), 3},
        {Nasd, Date(15, 12, 2023), Date(31, 12, 2023), 16},
        {Nasd, Date(30, 12, 2023), Date(31, 12, 2023), 0},
        {Usa, Date(31, 1, 2023), Date(31, 3, 2023), 60},
        {Usa, Date(29, 1, 2023), Date(31, 3, 2023), 62},
        {Usa, Date(28, 2, 2023), Date(29, 2, 2024), 360},
        {BondBasis, Date(29, 1, 2023), Date(31, 3, 2023), 62},
        {BondBasis, Date(31, 1, 2023), Date(31, 3, 2023), 60},
        {European, Date(29, 1, 2023), Date(31, 3, 2023), 61},
        {German, Date(31, 8, 2023), Date(29, 2, 2024), 180},
        // backwards: only dd1 = 31 moves (to 30): -30 + 28 - 30
        {Usa, Date(31, 3, 2023), Date(28, 2, 2023), -32},
    };
    for (const auto& c : cases) {
        const DayCounter dc = DayCounter::thirty360(c.c);
        EXPECT_EQ(dc.day_count(c.d1, c.d2), c.days) << dc << " " << c.d1 << " " << c.d2;
        EXPECT_DOUBLE_EQ(dc.year_fraction(c.d1, c.d2), c.days / 360.0) << dc;
    }
    // the ISDA kind keeps a last-of-February termination date as it is
    EXPECT_EQ(DayCounter::thirty360(Isda, Date(29, 2, 2024)).day_count(Date(31, 8, 2023), Date(29, 2, 2024)), 179);
}

// A run of consecutive periods in one call gives each period's own fraction,
// to the last bit: the daily schedules of overnight coupons take their
// accruals this way. The dates cross a leap day, a year end, a single day,
// a weekend and a month end of 30 and 31 days.
TEST(DayCounter, FractionsOfConsecutivePeriodsAreThoseOfEachPeriod) {
    const Date dates[] = {Date(27, 2, 2024), Date(28, 2, 2024), Date(1, 3, 2024),  Date(4, 3, 2024),
                          Date(30, 4, 2024), Date(31, 5, 2024), Date(31, 12, 2024), Date(2, 1, 2025)};
    const struct {
        DayCounter dc;
        // The fractions of the first three periods, by hand.
        double first[3];
    } cases[] = {
        {DayCounter::actual360(), {1.0 / 360, 2.0 / 360, 3.0 / 360}},
        {DayCounter::actual360_with(true), {2.0 / 360, 3.0 / 360, 4.0 / 360}},
        {DayCounter::actual365_fixed(), {1.0 / 365, 2.0 / 365, 3.0 / 365}},
        {DayCounter::actual_actual(ActualActualConvention::Isda), {1.0 / 366, 2.0 / 366, 3.0 / 366}},
        {DayCounter::thirty360(Thirty360Convention::BondBasis), {1.0 / 360, 3.0 / 360, 3.0 / 360}},
        {DayCounter::thirty360(Thirty360Convention::European), {1.0 / 360, 3.0 / 360, 3.0 / 360}},
    };
    for (const auto& c : cases) {
        double fractions[std::size(dates) - 1];
        c.dc.year_fractions(dates, fractions);
        for (std::size_t i = 0; i < std::size(fractions); ++i) {
            EXPECT_EQ(fractions[i], c.dc.year_fraction(dates[i], dates[i + 1])) << c.dc << " period " << i;
            if (i < 3) {
                EXPECT_DOUBLE_EQ(fractions[i], c.first[i]) << c.dc << " period " << i;
            }
        }
        // No periods at all from a single date.
        c.dc.year_fractions(std::span<const Date>(dates, 1), std::span<double>());
    }
}

TEST(DayCounter, NamesAndEquality) {
    using enum Thirty360Convention;
    EXPECT_EQ(DayCounter::actual360().name(), "Actual/360");
    EXPECT_EQ(DayCounter::actual360_with(true).name(), "Actual/360 (inc)");
    EXPECT_EQ(DayCounter::actual365_fixed().name(), "Actual/365 (Fixed)");
    EXPECT_EQ(DayCounter::actual_actual(ActualActualConvention::Bond).name(), "Actual/Actual (ISMA)");
    EXPECT_EQ(DayCounter::actual_actual(ActualActualConvention::Historical).name(), "Actual/Actual (ISDA)");
    EXPECT_EQ(DayCounter::actual_actual(ActualActualConvention::Euro).name(), "Actual/Actual (AFB)");
    const std::pair<Thirty360Convention, const char*> names[] = {
        {Usa, "30/360 (US)"},
        {BondBasis, "30/360 (Bond Basis)"},
        {Isma, "30/360 (Bond Basis)"},
        {European, "30E/360 (Eurobond Basis)"},
        {EurobondBasis, "30E/360 (Eurobond Basis)"},
        {Italian, "30/360 (Italian)"},
        {German, "30E/360 (ISDA)"},
        {Isda, "30E/360 (ISDA)"},
        {Nasd, "30/360 (NASD)"},
    };
    for (const auto& [c, name] : names) EXPECT_EQ(DayCounter::thirty360(c).name(), name);

    EXPECT_TRUE(DayCounter::thirty360(Usa) == DayCounter::thirty360(Usa));
    EXPECT_TRUE(DayCounter::thirty360(Isma) == DayCounter::thirty360(BondBasis));
    EXPECT_FALSE(DayCounter::thirty360(Usa) == DayCounter::thirty360(BondBasis));
    EXPECT_FALSE(DayCounter::actual360() == DayCounter::actual360_with(true));
    EXPECT_EQ(format("{}", DayCounter::actual365_fixed()), "Actual/365 (Fixed)");
}

}  // namespace
