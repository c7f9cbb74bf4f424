/*
 * Tests the Date value type, which maps each day to a serial number from 367 (1 January 1901) to
 * 109574 (31 December 2199). The tests cover conversion both ways between serials and day, month
 * and year, weekdays, stepping by days, weeks, months and years, month-end and nth-weekday
 * helpers, and text output. Error cases compare the exact message that error_text returns from the
 * throwing lambda. The default-constructed null date is checked as a separate value: it refuses to
 * move, has no year and orders before min_date.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "time/date.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// Date is required to be a plain four-byte value, so copying a date is a bitwise copy of its
// serial.
static_assert(std::is_trivially_copyable_v<Date>);
static_assert(sizeof(Date) == 4);

// Each row gives a date with its expected serial and weekday, for example 1 January 2000 as 36526,
// a Saturday; the range ends 367 and 109574 are included.
TEST(Date, SerialNumbersOfKnownDates) {
    struct Case {
        int d, m, y;
        std::int32_t serial;
        Weekday weekday;
    } cases[] = {
        {1, 1, 1901, 367, Weekday::Tuesday},
        {31, 12, 2199, 109574, Weekday::Tuesday},
        {1, 1, 2000, 36526, Weekday::Saturday},
        {29, 2, 2000, 36585, Weekday::Tuesday},
        {5, 3, 2024, 45356, Weekday::Tuesday},
        {1, 1, 2024, 45292, Weekday::Monday},
        {31, 12, 1901, 731, Weekday::Tuesday},
        {1, 3, 2100, 73110, Weekday::Monday},  // 2100 is not a leap year: 200 * 365 + 50 leap days + 59 + 1
    };
    // Every field is checked from the constructed date, and from_serial of the expected serial
    // must give back an equal Date, so both conversion directions are tested on each row.
    for (const auto& c : cases) {
        const Date d(c.d, c.m, c.y);
        EXPECT_EQ(d.serial_number(), c.serial) << c.d << "/" << c.m << "/" << c.y;
        EXPECT_EQ(d.weekday(), c.weekday) << d;
        EXPECT_EQ(d.day_of_month(), c.d) << d;
        EXPECT_EQ(month_index(d.month()), c.m) << d;
        EXPECT_EQ(d.year(), c.y) << d;
        EXPECT_EQ(Date::from_serial(c.serial), d);
    }
}

// Every serial converts to (day, month, year) and back, and consecutive
// serials step through the calendar one day at a time.
TEST(Date, RoundTripOverTheWholeRange) {
    // The expected day, month and year are stepped by hand from 1 January 1901, independently of
    // Date, while s walks all 109208 serials; ASSERT stops at the first mismatch instead of
    // reporting thousands of failures.
    int expected_day = 1, expected_month = 1, expected_year = 1901;
    for (std::int32_t s = Date::min_serial; s <= Date::max_serial; ++s) {
        const Date d = Date::from_serial(s);
        const int y = d.year();
        const int m = month_index(d.month());
        const int day = d.day_of_month();
        ASSERT_EQ(y, expected_year) << s;
        ASSERT_EQ(m, expected_month) << s;
        ASSERT_EQ(day, expected_day) << s;
        ASSERT_EQ(Date(day, m, y).serial_number(), s);
        // day_of_year is checked as the offset from 1 January of the same year plus one, for
        // example 29 February 2000 gives 36585 - 36526 + 1 = 60.
        ASSERT_EQ(d.day_of_year(), s - Date(1, 1, y).serial_number() + 1);
        // next calendar day by hand
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        // Gregorian month lengths; 1900 is never reached inside the loop, so the is_leap(1900)
        // convention tested later does not affect this table.
        const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (++expected_day > lengths[m - 1]) {
            expected_day = 1;
            if (++expected_month > 12) {
                expected_month = 1;
                ++expected_year;
            }
        }
    }
}

// Each message names the limit that was broken, for example the day range uses the real length of
// that month, so 29 February 2100 fails against 28 while 29 February 2000 gives no error.
TEST(Date, ConstructionErrors) {
    EXPECT_EQ(error_text([] { Date(29, 2, 2100); }), "day 29 outside month (2) day-range [1,28]");
    EXPECT_EQ(error_text([] { Date(0, 3, 2024); }), "day 0 outside month (3) day-range [1,31]");
    EXPECT_EQ(error_text([] { Date(1, 1, 1900); }), "year 1900 out of bound. It must be in [1901,2199]");
    EXPECT_EQ(error_text([] { Date(1, 1, 2200); }), "year 2200 out of bound. It must be in [1901,2199]");
    EXPECT_EQ(error_text([] { Date(1, 13, 2024); }), "month 13 outside January-December range [1,12]");
    EXPECT_EQ(error_text([] { month_from_index(0); }), "month 0 outside January-December range [1,12]");
    // 366 is one below min_serial; serial 0 belongs to the null date and is refused as well.
    EXPECT_EQ(error_text([] { Date::from_serial(366); }),
              "Date's serial number (366) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
    EXPECT_EQ(error_text([] { Date::from_serial(0); }),
              "Date's serial number (0) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
    EXPECT_EQ(error_text([] { Date(29, 2, 2000); }), "<no error>");
    // A bad date is an ordinary error, catchable as one.
    EXPECT_THROW(Date(31, 4, 2024), KestroneError);
    EXPECT_EQ(error_text([] { (void)Date().year(); }), "the null date has no year");
}

// Month and year steps keep the day of month and clamp it to the target month's length, so 31
// January 2021 plus one month gives 28 February; negative counts cross years, as 15 March 2024
// minus 15 months gives 15 December 2022.
TEST(Date, AdvanceByUnits) {
    struct Case {
        Date from;
        std::int32_t n;
        TimeUnit unit;
        Date want;
    } cases[] = {
        {Date(31, 1, 2021), 1, TimeUnit::Months, Date(28, 2, 2021)},
        {Date(31, 1, 2024), 1, TimeUnit::Months, Date(29, 2, 2024)},
        {Date(29, 2, 2020), 1, TimeUnit::Years, Date(28, 2, 2021)},
        {Date(29, 2, 2020), 4, TimeUnit::Years, Date(29, 2, 2024)},
        {Date(15, 3, 2024), -14, TimeUnit::Months, Date(15, 1, 2023)},
        {Date(15, 3, 2024), 21, TimeUnit::Months, Date(15, 12, 2025)},
        {Date(15, 3, 2024), -3, TimeUnit::Months, Date(15, 12, 2023)},
        {Date(15, 3, 2024), -15, TimeUnit::Months, Date(15, 12, 2022)},
        {Date(15, 12, 2024), 1, TimeUnit::Months, Date(15, 1, 2025)},
        {Date(31, 3, 2024), -1, TimeUnit::Months, Date(29, 2, 2024)},
        {Date(31, 12, 2024), 3, TimeUnit::Days, Date(3, 1, 2025)},
        {Date(1, 3, 2024), -1, TimeUnit::Days, Date(29, 2, 2024)},
        {Date(5, 3, 2024), 2, TimeUnit::Weeks, Date(19, 3, 2024)},
        {Date(5, 3, 2024), 0, TimeUnit::Years, Date(5, 3, 2024)},
        {Date(15, 2, 1901), -1, TimeUnit::Months, Date(15, 1, 1901)},
        {Date(15, 12, 2199), 0, TimeUnit::Months, Date(15, 12, 2199)},
    };
    for (const auto& c : cases) {
        // Each case is run both through advance and through operator+ with a Period, so the two
        // paths must agree.
        EXPECT_EQ(Date::advance(c.from, c.n, c.unit), c.want) << c.from << " + " << Period(c.n, c.unit);
        EXPECT_EQ(c.from + Period(c.n, c.unit), c.want) << c.from << " + " << Period(c.n, c.unit);
    }
    EXPECT_EQ(Date(5, 3, 2024) - Period(1, TimeUnit::Years), Date(5, 3, 2023));
    // 5 March plus 30 days is 26 days to 31 March and 4 more into April; the next line checks that
    // subtracting two dates gives back the day count.
    EXPECT_EQ(Date(5, 3, 2024) + 30, Date(4, 4, 2024));
    EXPECT_EQ(Date(4, 4, 2024) - Date(5, 3, 2024), 30);
}

// Month and year steps against the rule written out: same day, clamped to
// the target month's length, over two years of start dates.
TEST(Date, MonthAndYearStepsClampTheDay) {
    const int lengths_2023[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The reference length uses lengths_2023 as a common-year table and puts 29 for February only
    // in leap years.
    const auto length = [&](int month, int year) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        return month == 2 && leap ? 29 : lengths_2023[month - 1];
    };
    for (Date d(1, 1, 2023); d <= Date(31, 12, 2024); ++d) {
        const int day = d.day_of_month(), month = month_index(d.month()), year = d.year();
        for (int n = -30; n <= 30; ++n) {
            // Months are counted from year 0, so floor division gives the target, for example 15
            // March 2024 with n = -3 gives 24288 + 2 - 3 = 24287, which is December 2023; total
            // stays positive here, so / and % behave as floor.
            const int total = year * 12 + (month - 1) + n;
            const int ty = total / 12, tm = total % 12 + 1;
            ASSERT_EQ(Date::advance(d, n, TimeUnit::Months), Date(std::min(day, length(tm, ty)), tm, ty))
                << d << " " << n;
        }
        // Year steps keep the month and clamp the day, so 29 February 2024 minus one year is 28
        // February 2023.
        for (int n = -3; n <= 3; ++n)
            ASSERT_EQ(Date::advance(d, n, TimeUnit::Years), Date(std::min(day, length(month, year + n)), month, year + n))
                << d << " " << n;
    }
}

TEST(Date, AdvanceErrors) {
    // 109575 is one past the last allowed serial.
    const char* range = "Date's serial number (109575) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]";
    EXPECT_EQ(error_text([] { (void)(Date(31, 12, 2199) + 1); }), range);
    EXPECT_EQ(error_text([] { Date::advance(Date(31, 12, 2199), 1, TimeUnit::Days); }), range);
    // 1 January 1901 is serial 367, and a week back gives 360.
    EXPECT_EQ(error_text([] { Date::advance(Date(1, 1, 1901), -1, TimeUnit::Weeks); }),
              "Date's serial number (360) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
    // one letter apart: construction refuses 1900, arithmetic refuses 1899
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 1901), -1, TimeUnit::Months); }),
              "year 1900 out of bound. It must be in [1901,2199]");
    // Thirteen months back from January 1901 falls in December 1899.
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 1901), -13, TimeUnit::Months); }),
              "year 1899 out of bounds. It must be in [1901,2199]");
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 2199), 1, TimeUnit::Years); }),
              "year 2200 out of bounds. It must be in [1901,2199]");
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 1901), -1, TimeUnit::Years); }),
              "year 1900 out of bound. It must be in [1901,2199]");
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 2024), 3, TimeUnit::Hours); }),
              "undefined time units for serial-number date arithmetic");
    // the null date is no date: it never moves onto a real one (serial 0 + 400
    // days would be 3 February 1901)
    EXPECT_EQ(error_text([] { (void)(Date() + 400); }), "cannot move the null date");
    // Subtracting a negative count is checked separately from adding, since both must reach the
    // null-date check.
    EXPECT_EQ(error_text([] { (void)(Date() - (-400)); }), "cannot move the null date");
    EXPECT_EQ(error_text([] { Date::advance(Date(), 60, TimeUnit::Weeks); }), "cannot move the null date");
    EXPECT_EQ(error_text([] { (void)(Date() + Period(400, TimeUnit::Days)); }), "cannot move the null date");
    // A month step needs the year first, so the null date fails here with the year message
    // instead.
    EXPECT_EQ(error_text([] { Date::advance(Date(), 1, TimeUnit::Months); }), "the null date has no year");
    // counts far beyond the range are refused, never wrapped around
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 2024), INT32_MAX, TimeUnit::Weeks); }),
              "Date's serial number (15032430835) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
    // The serial 15032430835 equals 45306 (15 January 2024) plus 7 times INT32_MAX, so the
    // overflowing target is reported in full.
    EXPECT_EQ(error_text([] { Date::advance(Date(15, 1, 2024), INT32_MIN, TimeUnit::Months); }),
              "year -178954947 out of bounds. It must be in [1901,2199]");
    // 45306 + 2147483648 = 2147528954 shows that negating INT32_MIN days is done without wrapping.
    EXPECT_EQ(error_text([] { (void)(Date(15, 1, 2024) - Period(INT32_MIN, TimeUnit::Days)); }),
              "Date's serial number (2147528954) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
}

TEST(Date, MonthEndsAndNthWeekday) {
    EXPECT_EQ(Date::end_of_month(Date(10, 2, 2024)), Date(29, 2, 2024));
    EXPECT_EQ(Date::end_of_month(Date(10, 2, 2023)), Date(28, 2, 2023));
    EXPECT_EQ(Date::end_of_month(Date(31, 12, 2199)), Date(31, 12, 2199));
    EXPECT_TRUE(Date::is_end_of_month(Date(30, 4, 2024)));
    EXPECT_FALSE(Date::is_end_of_month(Date(29, 4, 2024)));
    // 1900 counts as leap here although dates in 1900 cannot be built; 2100 does not.
    EXPECT_TRUE(Date::is_leap(1900));  // the spreadsheet convention
    EXPECT_TRUE(Date::is_leap(2000));
    EXPECT_FALSE(Date::is_leap(2100));
    EXPECT_EQ(Date::month_length(Month::February, 2024), 29);

    // 1 March 2024 is a Friday, so the first Wednesday is the 6th and the third is the 20th, and
    // the first Thursday is the 7th.
    EXPECT_EQ(Date::nth_weekday(3, Weekday::Wednesday, Month::March, 2024), Date(20, 3, 2024));
    EXPECT_EQ(Date::nth_weekday(1, Weekday::Friday, Month::March, 2024), Date(1, 3, 2024));
    EXPECT_EQ(Date::nth_weekday(5, Weekday::Friday, Month::March, 2024), Date(29, 3, 2024));
    EXPECT_EQ(Date::nth_weekday(1, Weekday::Thursday, Month::March, 2024), Date(7, 3, 2024));
    // 1 February 2021 is a Monday, so the first Friday is the 5th and the fifth would be 5 + 28 =
    // 33, which fails in the day-range check.
    EXPECT_EQ(error_text([] { Date::nth_weekday(5, Weekday::Friday, Month::February, 2021); }),
              "day 33 outside month (2) day-range [1,28]");
    EXPECT_EQ(error_text([] { Date::nth_weekday(0, Weekday::Friday, Month::February, 2021); }),
              "zeroth day of week in a given (month, year) is undefined");
    // Counts above five are refused before any day is computed, so the message differs from the
    // previous case.
    EXPECT_EQ(error_text([] { Date::nth_weekday(6, Weekday::Friday, Month::February, 2021); }),
              "no more than 5 weekday in a given (month, year)");
    EXPECT_EQ(error_text([] { Date::nth_weekday(1, Weekday::Friday, Month::January, 2200); }),
              "year 2200 out of bound. It must be in [1901,2199]");
}

// Dates print as year-month-day; diagnostic shows the stored serial instead.
TEST(Date, TextForms) {
    EXPECT_EQ(format("{}", Date(5, 3, 2024)), "2024-03-05");
    EXPECT_EQ(format("{}", Date(1, 1, 1901)), "1901-01-01");
    EXPECT_EQ(format("{}", Date(31, 12, 2199)), "2199-12-31");
    EXPECT_EQ(format("{}", Date()), "null date");
    EXPECT_EQ(Date(5, 3, 2024).diagnostic(), "Date { serial_number: 45356 }");
    EXPECT_EQ(format("{} {}", Weekday::Sunday, Month::December), "Sunday December");
    // The null date compares below the earliest real date, consistent with its serial lying below
    // min_serial.
    EXPECT_TRUE(Date() < Date::min_date());
}

}  // namespace
