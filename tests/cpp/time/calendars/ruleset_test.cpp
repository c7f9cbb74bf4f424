/*
 * Tests calendars built at compile time by rule_set_calendar. It takes the market name as template
 * text, a holiday predicate over DayFields, and optionally a weekend kind and a horizon check, and
 * it returns a Calendar. The tests cover fixed weekends and weekends that switch on a date, the
 * horizon error with the file it reports, and the size and equality of the built calendars. They
 * also test the free holiday-row predicates on their own: Easter offsets, nth, last and nearest
 * weekday, and binary-searched one-off dates.
 */
#include <gtest/gtest.h>

#include <string>

#include "time/calendars/ruleset.hpp"
#include "day_cases.hpp"

namespace {

using namespace kestrone;
using enum Weekday;
using kestrone::testing::expect_days;

// Marks no day as a holiday, so every result in these tests comes from the weekend rule or the
// horizon check alone.
bool no_holiday(const DayFields&) { return false; }

// Passed as the fourth template argument. The horizon test below expects the exact message this
// call builds from the label and the last year, 2100.
void refuse_after_2100(int year) { require_within_horizon("Israel Jewish", 2100, year); }

TEST(RuleSetWeekends, SaturdaySundayAndFridaySaturday) {
    const Calendar western = rule_set_calendar<"western", no_holiday>();
    const Calendar friday_saturday = rule_set_calendar<"friday-saturday", no_holiday, Weekend::FridaySaturday>();
    // Days 1 to 7 January 2024 cover each weekday once, Monday first.
    for (int day = 1; day <= 7; ++day) {
        const Date date(day, 1, 2024);  // Monday 1 January 2024 first
        const Weekday w = date.weekday();
        const bool sat_sun = w == Saturday || w == Sunday;
        const bool fri_sat = w == Friday || w == Saturday;
        EXPECT_EQ(western.is_business_day(date), !sat_sun) << date;
        EXPECT_EQ(western.is_weekend(date), sat_sun) << date;
        EXPECT_EQ(western.rule()->is_weekend(w), sat_sun) << date;
        EXPECT_EQ(friday_saturday.is_business_day(date), !fri_sat) << date;
        EXPECT_EQ(friday_saturday.is_weekend(date), fri_sat) << date;
        EXPECT_EQ(friday_saturday.rule()->is_weekend(w), fri_sat) << date;
    }
}

// Thursday-Friday before 29 June 2013, Friday-Saturday from then on.
TEST(RuleSetWeekends, TadawulWeekendChangedInJune2013) {
    const Calendar c = rule_set_calendar<"tadawul-like", no_holiday, Weekend::Tadawul>();
    // The switch constant is the serial number of Saturday 29 June 2013, the first day counted
    // under the Friday-Saturday weekend.
    EXPECT_EQ(Date(29, 6, 2013).serial_number(), weekend_dates::tadawul_first_friday_saturday);
    // The last field here is a plain bool, true for a business day. Thursday 27 June is still
    // closed, while Saturday 22 June is open under the older Thursday-Friday weekend.
    expect_days(c, {
                       {26, 6, 2013, Wednesday, true},
                       {27, 6, 2013, Thursday, false},
                       {28, 6, 2013, Friday, false},
                       {29, 6, 2013, Saturday, false},
                       {30, 6, 2013, Sunday, true},
                       {4, 7, 2013, Thursday, true},
                       {5, 7, 2013, Friday, false},
                       {22, 6, 2013, Saturday, true},
                   });
    EXPECT_TRUE(c.is_weekend(Date(27, 6, 2013)));
    EXPECT_FALSE(c.is_weekend(Date(4, 7, 2013)));
    // By weekday alone only the later weekend can be told.
    EXPECT_TRUE(c.rule()->is_weekend(Friday));
    EXPECT_TRUE(c.rule()->is_weekend(Saturday));
    EXPECT_FALSE(c.rule()->is_weekend(Thursday));
}

// Friday-Saturday up to 4 January 2026, Saturday-Sunday from 5 January 2026.
TEST(RuleSetWeekends, TelAvivWeekendChangedInJanuary2026) {
    const Calendar c = rule_set_calendar<"tel-aviv-like", no_holiday, Weekend::TelAviv>();
    // Sunday 4 January 2026 is the last day under Friday-Saturday, so it is open, while Friday 9
    // January falls under Saturday-Sunday and is open too.
    EXPECT_EQ(Date(4, 1, 2026).serial_number(), weekend_dates::tel_aviv_last_friday_saturday);
    expect_days(c, {
                       {2, 1, 2026, Friday, false},
                       {3, 1, 2026, Saturday, false},
                       {4, 1, 2026, Sunday, true},
                       {9, 1, 2026, Friday, true},
                       {10, 1, 2026, Saturday, false},
                       {11, 1, 2026, Sunday, false},
                   });
    EXPECT_TRUE(c.is_weekend(Date(2, 1, 2026)));
    EXPECT_FALSE(c.is_weekend(Date(9, 1, 2026)));
    EXPECT_TRUE(c.rule()->is_weekend(Sunday));
    EXPECT_TRUE(c.rule()->is_weekend(Saturday));
    EXPECT_FALSE(c.rule()->is_weekend(Friday));
}

TEST(RuleSetHorizon, RefusesYearsPastTheTablesEvenOnAWeekend) {
    const Calendar c = rule_set_calendar<"tabulated", no_holiday, Weekend::SaturdaySunday, refuse_after_2100>();
    // 31 December 2100 is a Friday inside the horizon, so it passes. The next day is a Saturday in
    // 2101 and must throw rather than be reported as a weekend.
    EXPECT_TRUE(c.is_business_day(Date(31, 12, 2100)));
    const Date saturday(1, 1, 2101);
    ASSERT_EQ(saturday.weekday(), Saturday);
    try {
        (void)c.is_business_day(saturday);
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(),
                  "Israel Jewish holidays are tabulated only through 2100 (matching Kestrone); year 2101 is "
                  "beyond the supported horizon");
        // Located at the market's check, not inside the helper.
        EXPECT_NE(std::string(e.file()).find("ruleset_test.cpp"), std::string::npos) << e.file();
    }
}

TEST(RuleSetShape, NameIsTheTemplateTextAndSharedRulesDifferOnlyByName) {
    // No data besides the dispatch table.
    static_assert(sizeof(RuleSet<"x", no_holiday>) == sizeof(void*));
    // Both calendars share one predicate and weekend, so only the template name tells them apart.
    const Calendar a = rule_set_calendar<"first market", no_holiday>();
    const Calendar b = rule_set_calendar<"second market", no_holiday>();
    EXPECT_EQ(a.name(), "first market");
    EXPECT_EQ(b.name(), "second market");
    // Same rules under different names compare unequal, while the same template arguments give
    // equal calendars.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE((a == rule_set_calendar<"first market", no_holiday>()));
}

TEST(HolidayRows, EasterRelativeDaysAreDaysOfYear) {
    // 2024: Easter Monday 1 April, day 92.
    const DayFields ascension = day_fields(Date(9, 5, 2024));
    // Easter 2024 is 31 March, day 91 of a leap year, and Ascension is 39 days later: 91 + 39 =
    // 130, which is 9 May.
    EXPECT_EQ(ascension.day_of_year, 130);
    EXPECT_TRUE(is_ascension_thursday(ascension));
    EXPECT_TRUE(is_good_friday(day_fields(Date(29, 3, 2024))));
    EXPECT_TRUE(is_corpus_christi(day_fields(Date(30, 5, 2024))));
    // 2000 is a leap year: Whit Monday is day 164, 12 June.
    const DayFields whit = day_fields(Date(12, 6, 2000));
    // 31 + 29 + 31 + 30 + 31 + 12 = 164. Easter 2000 was 23 April, day 114, and 114 + 50 = 164.
    EXPECT_EQ(whit.day_of_year, 164);
    EXPECT_TRUE(is_whit_monday(whit));
    EXPECT_FALSE(is_whit_monday(day_fields(Date(13, 6, 2000))));
    // Orthodox Easter Monday 2024 is 6 May (day 127), five weeks after the Western one.
    EXPECT_TRUE(is_orthodox_easter_day(day_fields(Date(6, 5, 2024)), 0));
    // The second argument counts days from Orthodox Easter Monday, so -3 from 6 May gives Friday 3
    // May.
    EXPECT_TRUE(is_orthodox_easter_day(day_fields(Date(3, 5, 2024)), -3));
    // 1 April 2024 is the Western Easter Monday, which does not match the Orthodox row.
    EXPECT_FALSE(is_orthodox_easter_day(day_fields(Date(1, 4, 2024)), 0));
}

TEST(HolidayRows, WeekdayRowsFollowTheMonth) {
    using enum Month;
    struct Row {
        Date date;
        bool third_monday_of_january, last_monday_of_february, nearest_to_4_july, monday_after_25_december;
    } rows[] = {
        {Date(15, 1, 2024), true, false, false, false},   // Monday 15th: days 15..21
        {Date(22, 1, 2024), false, false, false, false},  // fourth Monday
        {Date(26, 2, 2024), false, true, false, false},   // leap February: 26 + 7 > 29
        {Date(19, 2, 2024), false, false, false, false},
        {Date(22, 2, 2021), false, true, false, false},   // common February: 22 + 7 > 28
        {Date(3, 7, 2026), false, false, true, false},    // Friday before Saturday 4 July
        {Date(5, 7, 2021), false, false, true, false},    // Monday after Sunday 4 July
        {Date(5, 7, 2024), false, false, false, false},   // Friday after Thursday 4 July
        {Date(26, 12, 2022), false, false, false, true},  // Monday after Sunday 25 December
        {Date(24, 12, 2021), false, false, false, false}, // Friday before Saturday 25 December
    };
    for (const Row& r : rows) {
        const DayFields d = day_fields(r.date);
        // Every date is checked against all four rules, so each row also proves the three rules it
        // must not match.
        EXPECT_EQ(is_nth_weekday(d, 3, Weekday::Monday, January), r.third_monday_of_january) << r.date;
        EXPECT_EQ(is_last_weekday(d, Weekday::Monday, February), r.last_monday_of_february) << r.date;
        EXPECT_EQ(is_nearest_weekday(d, 4, July), r.nearest_to_4_july) << r.date;
        EXPECT_EQ(is_date_or_monday_after(d, 25, December), r.monday_after_25_december) << r.date;
    }
}

TEST(HolidayRows, TabulatedDatesAreFoundByBinarySearch) {
    using enum Month;
    // Kept in strictly ascending date order, which the binary search needs.
    constexpr OneOffDate table[] = {
        {2023, January, 23}, {2023, April, 21}, {2023, June, 28}, {2024, February, 12}, {2024, April, 10},
    };
    static_assert(dates_are_sorted(table));
    constexpr OneOffDate unsorted[] = {{2024, April, 10}, {2024, February, 12}};
    // dates_are_sorted is usable in a static_assert and rejects both descending order and repeated
    // dates.
    static_assert(!dates_are_sorted(unsorted));
    constexpr OneOffDate repeated[] = {{2024, April, 10}, {2024, April, 10}};
    static_assert(!dates_are_sorted(repeated));

    for (const OneOffDate& row : table) EXPECT_TRUE(is_tabulated(day_fields(Date(row.day, row.month, row.year)), table));
    // The misses are a day either side of listed dates, the same month and day in an unlisted year
    // (12 February 2023, 21 April 2024), and dates before and after the table's range.
    for (const Date d : {Date(22, 1, 2023), Date(24, 1, 2023), Date(21, 4, 2024), Date(11, 4, 2024),
                         Date(1, 1, 2022), Date(31, 12, 2024), Date(12, 2, 2023)})
        EXPECT_FALSE(is_tabulated(day_fields(d), table)) << d;
}

}  // namespace
