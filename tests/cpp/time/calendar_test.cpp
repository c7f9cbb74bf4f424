/*
 * Tests the calendar arithmetic: adjusting a date by a business-day convention, advancing by
 * periods with the end-of-month flag, counting and listing business days and holidays, errors at
 * the date bounds, holiday sets shared by copies, the null calendar and joint calendars. Two small
 * weekend-only rules let every expected date follow from the weekday and the holidays the test
 * adds itself. Most tests are tables of cases checked in a loop, each failure printing its inputs.
 * Error cases compare the exact message text captured by `error_text`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/error_text.hpp"
#include "time/calendar.hpp"
#include "time/calendars/israel.hpp"
#include "time/calendars/saudiarabia.hpp"
#include "time/calendars/target.hpp"
#include "time/jointcalendar.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;
using enum TimeUnit;

// Saturday and Sunday off, nothing else.
class SaturdaySundayRule final : public CalendarImpl {
  public:
    std::string_view name() const override { return "test weekends"; }
    // A day is a business day exactly when it is not a weekend under this rule, so the rule has no
    // holidays of its own.
    bool is_business_day(Date d) const override { return !is_weekend_date(d); }
    bool is_weekend(Weekday w) const override { return w == Weekday::Saturday || w == Weekday::Sunday; }
    bool is_weekend_date(Date d) const override { return is_weekend(d.weekday()); }
};

// Friday and Saturday off, nothing else.
class FridaySaturdayRule final : public CalendarImpl {
  public:
    std::string_view name() const override { return "test Friday-Saturday"; }
    bool is_business_day(Date d) const override { return !is_weekend_date(d); }
    bool is_weekend(Weekday w) const override { return w == Weekday::Friday || w == Weekday::Saturday; }
    bool is_weekend_date(Date d) const override { return is_weekend(d.weekday()); }
};

// Each call builds a new calendar, which has its own added and removed holiday sets, unlike a copy
// of an existing one.
Calendar weekends() { return Calendar(std::make_shared<const SaturdaySundayRule>()); }
Calendar friday_saturday() { return Calendar(std::make_shared<const FridaySaturdayRule>()); }

TEST(Calendar, AdjustByConvention) {
    const Calendar cal = weekends();
    struct Case {
        Date d;
        BusinessDayConvention c;
        Date want;
    } cases[] = {
        {Date(30, 9, 2023), Following, Date(2, 10, 2023)},          // Saturday
        {Date(30, 9, 2023), ModifiedFollowing, Date(29, 9, 2023)},  // would cross into October
        {Date(1, 10, 2023), Preceding, Date(29, 9, 2023)},          // Sunday
        {Date(1, 10, 2023), ModifiedPreceding, Date(2, 10, 2023)},  // would cross into September
        {Date(30, 9, 2023), Unadjusted, Date(30, 9, 2023)},
        {Date(15, 4, 2023), HalfMonthModifiedFollowing, Date(14, 4, 2023)},  // would cross the 15th
        {Date(8, 4, 2023), HalfMonthModifiedFollowing, Date(10, 4, 2023)},
        {Date(30, 9, 2023), HalfMonthModifiedFollowing, Date(29, 9, 2023)},  // month end as modified
        {Date(16, 9, 2023), HalfMonthModifiedFollowing, Date(18, 9, 2023)},  // after the 15th: following
        {Date(14, 10, 2023), Nearest, Date(13, 10, 2023)},  // Saturday: Friday is one day away
        {Date(15, 10, 2023), Nearest, Date(16, 10, 2023)},  // Sunday: Monday is one day away
        {Date(31, 12, 2023), Following, Date(1, 1, 2024)},  // Sunday, across the year
        {Date(31, 12, 2023), ModifiedFollowing, Date(29, 12, 2023)},
    };
    // For example, 15 April 2023 is a Saturday: following would land on Monday the 17th, across
    // the 15th, so half-month modified following goes back to Friday the 14th.
    for (const auto& c : cases) EXPECT_EQ(cal.adjust(c.d, c.c), c.want) << c.d << " " << c.c;

    // a business day stays put under every convention
    for (int code = 0; code <= 6; ++code) {
        // Casts each code from 0 to 6; 4 October 2023 is a Wednesday with no added holiday, so
        // every one of them must return it unchanged.
        const auto c = static_cast<BusinessDayConvention>(code);
        EXPECT_EQ(cal.adjust(Date(4, 10, 2023), c), Date(4, 10, 2023)) << c;
    }
}

TEST(Calendar, NearestTieGoesToTheLaterDate) {
    Calendar cal = weekends();
    // With this holiday, Tuesday the 10th and Thursday the 12th are both one day away, a tie that
    // goes forward.
    cal.add_holiday(Date(11, 10, 2023));  // a Wednesday between two business days
    EXPECT_EQ(cal.adjust(Date(11, 10, 2023), Nearest), Date(12, 10, 2023));
    // a holiday Monday after a weekend: Friday is 3 days back, Tuesday 1 ahead
    cal.add_holiday(Date(16, 10, 2023));
    // From Sunday the 15th, Friday the 13th is two days back and, with Monday a holiday, Tuesday
    // the 17th two days ahead: again a tie, so the later date.
    EXPECT_EQ(cal.adjust(Date(15, 10, 2023), Nearest), Date(17, 10, 2023));
    // From Saturday the 14th, Friday is one day back against Tuesday three ahead, so no tie.
    EXPECT_EQ(cal.adjust(Date(14, 10, 2023), Nearest), Date(13, 10, 2023));
}

TEST(Calendar, Advance) {
    const Calendar cal = weekends();
    struct Case {
        Date d;
        std::int32_t n;
        TimeUnit unit;
        BusinessDayConvention c;
        bool eom;
        Date want;
    } cases[] = {
        {Date(13, 10, 2023), 1, Days, Following, false, Date(16, 10, 2023)},
        {Date(16, 10, 2023), -1, Days, Following, false, Date(13, 10, 2023)},
        {Date(14, 10, 2023), 1, Days, Preceding, false, Date(16, 10, 2023)},  // from a Saturday
        {Date(2, 10, 2023), 10, Days, Unadjusted, false, Date(16, 10, 2023)},
        {Date(16, 10, 2023), -10, Days, Following, false, Date(2, 10, 2023)},
        {Date(31, 1, 2023), 1, Months, Following, false, Date(28, 2, 2023)},
        {Date(28, 2, 2023), 1, Months, Following, true, Date(31, 3, 2023)},
        {Date(28, 2, 2023), 1, Months, Following, false, Date(28, 3, 2023)},
        {Date(28, 2, 2023), 1, Months, Unadjusted, true, Date(31, 3, 2023)},
        {Date(29, 4, 2023), 1, Months, Unadjusted, true, Date(29, 5, 2023)},  // not a calendar month end
        // last business day of April (the 29th and 30th are a weekend) goes to the
        // last business day of May, not to the adjusted 28 May (a Sunday)
        {Date(28, 4, 2023), 1, Months, Following, true, Date(31, 5, 2023)},
        {Date(28, 4, 2023), 1, Months, Following, false, Date(29, 5, 2023)},
        // to the last business day of September (the 30th is a Saturday), no convention applied
        {Date(31, 8, 2023), 1, Months, Following, true, Date(29, 9, 2023)},
        {Date(31, 3, 2023), -1, Years, ModifiedFollowing, true, Date(31, 3, 2022)},
        {Date(30, 9, 2023), 1, Weeks, Following, true, Date(9, 10, 2023)},  // eom plays no part
    };
    // Months clip to the end of a shorter month (31 January to 28 February), and with eom set a
    // start on a month end lands on the target month's end (28 February to 31 March).
    for (const auto& c : cases)
        EXPECT_EQ(cal.advance(c.d, c.n, c.unit, c.c, c.eom), c.want)
            << c.d << " + " << Period(c.n, c.unit) << " " << c.c << " eom " << c.eom;

    // advancing by nothing is adjusting, whatever the unit
    for (TimeUnit u : {Days, Weeks, Months, Years, Hours})
        for (int code = 0; code <= 6; ++code) {
            const auto c = static_cast<BusinessDayConvention>(code);
            // Hours fails with a nonzero count, but a zero count of any unit only adjusts the
            // start date.
            EXPECT_EQ(cal.advance(Date(30, 9, 2023), 0, u, c, true), cal.adjust(Date(30, 9, 2023), c)) << u << c;
        }
    // Two weeks from Friday 13 October lands on Friday the 27th, a business day, so the default
    // convention leaves it.
    EXPECT_EQ(cal.advance(Date(13, 10, 2023), Period(2, Weeks)), Date(27, 10, 2023));
}

TEST(Calendar, Errors) {
    Calendar cal = weekends();
    EXPECT_EQ(error_text([&] { cal.adjust(Date(), Following); }), "null date");
    EXPECT_EQ(error_text([&] { cal.advance(Date(), 1, Days); }), "null date");
    EXPECT_EQ(error_text([&] { cal.advance(Date(2, 10, 2023), 1, Hours); }),
              "undefined time units for serial-number date arithmetic");
    // One year from 2 October 2199 would be in 2200, past the last year allowed.
    EXPECT_EQ(error_text([&] { cal.advance(Date(2, 10, 2199), 1, Years); }),
              "year 2200 out of bounds. It must be in [1901,2199]");
    cal.add_holiday(Date(31, 12, 2199));
    // With 31 December 2199 a holiday, following must step to 1 January 2200, serial 109575, one
    // past the highest serial 109574.
    EXPECT_EQ(error_text([&] { cal.adjust(Date(31, 12, 2199), Following); }),
              "Date's serial number (109575) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
    // The next business day after 30 December 2199 is pushed past the added holiday on the 31st
    // and so out of range.
    EXPECT_EQ(error_text([&] { cal.advance(Date(30, 12, 2199), 1, Days); }),
              "Date's serial number (109575) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
    // 1 January 1901 is a Tuesday; the Sunday before does not exist
    EXPECT_EQ(error_text([&] { cal.advance(Date(1, 1, 1901), -1, Days); }),
              "Date's serial number (366) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
}

TEST(Calendar, BusinessDaysBetween) {
    const Calendar cal = weekends();
    const Date mon(2, 10, 2023), fri(6, 10, 2023), sat(7, 10, 2023);
    struct Case {
        Date from, to;
        bool first, last;
        std::int32_t want;
    } cases[] = {
        {mon, fri, true, false, 4},   {mon, fri, true, true, 5},    {mon, fri, false, false, 3},
        {mon, fri, false, true, 4},   {fri, mon, false, true, -4},  {fri, mon, false, false, -3},
        {fri, mon, true, true, -5},   {fri, mon, true, false, -4},  {mon, mon, true, true, 1},
        {mon, mon, true, false, 0},   {sat, sat, true, true, 0},    {mon, sat, true, true, 5},
        {Date(1, 1, 2023), Date(1, 1, 2024), true, false, 260},  // 52 weeks and one Monday
    };
    // The flags include or exclude each end; with the dates reversed the count is negative. Monday
    // to Friday covers five weekdays, so dropping one end gives 4, both ends 3, and a Saturday
    // alone counts 0.
    for (const auto& c : cases)
        EXPECT_EQ(cal.business_days_between(c.from, c.to, c.first, c.last), c.want)
            << c.from << " " << c.to << " " << c.first << c.last;
}

TEST(Calendar, HolidayAndBusinessDayLists) {
    Calendar cal = weekends();
    EXPECT_TRUE(cal.holiday_list(Date(30, 9, 2023), Date(1, 10, 2023), false).empty());
    // The third argument includes weekend days; without it only the added holiday on 4 October is
    // listed, as in the next check.
    EXPECT_EQ(cal.holiday_list(Date(30, 9, 2023), Date(1, 10, 2023), true),
              (std::vector<Date>{Date(30, 9, 2023), Date(1, 10, 2023)}));
    cal.add_holiday(Date(4, 10, 2023));
    EXPECT_EQ(cal.holiday_list(Date(29, 9, 2023), Date(4, 10, 2023), false), (std::vector<Date>{Date(4, 10, 2023)}));
    EXPECT_EQ(cal.holiday_list(Date(4, 10, 2023), Date(4, 10, 2023)), (std::vector<Date>{Date(4, 10, 2023)}));
    // A range whose start is after its end lists nothing.
    EXPECT_TRUE(cal.holiday_list(Date(5, 10, 2023), Date(4, 10, 2023), true).empty());
    // Both ends are inclusive: Friday 29 September, Monday 2 and Tuesday 3 October; the added
    // holiday on the 4th drops out.
    EXPECT_EQ(cal.business_day_list(Date(29, 9, 2023), Date(4, 10, 2023)),
              (std::vector<Date>{Date(29, 9, 2023), Date(2, 10, 2023), Date(3, 10, 2023)}));
}

// The list a daily fixing schedule asks for is, day by day, what
// `is_business_day` says: over decades, across weekend conventions that
// moved, holidays added or removed, joint calendars, and a year beyond a
// rule set's horizon, which fails the list as it fails the day.
TEST(Calendar, BusinessDayListsAgreeWithTheDayByDayTest) {
    Calendar target_with_changes = calendars::target();
    target_with_changes.add_holiday(Date(9, 5, 2030));
    // One holiday added and 25 December 2031 removed, so the list must follow both changes to the
    // calendar's sets.
    target_with_changes.remove_holiday(Date(25, 12, 2031));
    const struct {
        const char* name;
        Calendar calendar;
        Date from;
        Date to;
    } cases[] = {
        {"TARGET", calendars::target(), Date(1, 1, 1995), Date(31, 12, 2060)},
        {"TARGET over a century year", calendars::target(), Date(15, 2, 2099), Date(1, 3, 2101)},
        {"TARGET with changes", target_with_changes, Date(1, 1, 2029), Date(31, 12, 2032)},
        {"Tel Aviv weekend moving", calendars::israel(), Date(1, 6, 2024), Date(30, 6, 2027)},
        {"Tadawul weekend moving", calendars::saudi_arabia(), Date(1, 1, 2012), Date(31, 12, 2014)},
        {"joint", Calendar::joint({calendars::target(), calendars::israel()}), Date(1, 1, 2025), Date(31, 12, 2026)},
        {"one day", calendars::target(), Date(25, 12, 2024), Date(25, 12, 2024)},
    };
    for (const auto& c : cases) {
        std::vector<Date> expected;
        // The expected list is built from `is_business_day` one day at a time.
        for (Date d = c.from; d <= c.to; d += 1)
            if (c.calendar.is_business_day(d)) expected.push_back(d);
        EXPECT_EQ(c.calendar.business_day_list(c.from, c.to), expected) << c.name;
    }
    const Calendar israel = calendars::israel();
    // The error for one day in 2051 is kept and must be nonempty, so the list check below compares
    // against a real failure.
    const std::string beyond = error_text([&] { static_cast<void>(israel.is_business_day(Date(1, 1, 2051))); });
    EXPECT_FALSE(beyond.empty());
    // This range runs from December 2050 into January 2051, so the list must fail with the same
    // message as the single day.
    EXPECT_EQ(error_text([&] { israel.business_day_list(Date(1, 12, 2050), Date(10, 1, 2051)); }), beyond);
}

TEST(Calendar, MonthEnds) {
    const Calendar cal = weekends();
    // 30 September 2023 is a Saturday, so the last business day of September is Friday the 29th.
    EXPECT_EQ(cal.end_of_month(Date(10, 9, 2023)), Date(29, 9, 2023));
    EXPECT_TRUE(cal.is_end_of_month(Date(29, 9, 2023)));
    EXPECT_TRUE(cal.is_end_of_month(Date(30, 9, 2023)));  // on or after
    EXPECT_FALSE(cal.is_end_of_month(Date(28, 9, 2023)));
    // 31 October 2023 is a Tuesday, so it is its own end of month.
    EXPECT_EQ(cal.end_of_month(Date(1, 10, 2023)), Date(31, 10, 2023));
}

TEST(Calendar, AddedAndRemovedHolidaysAreSharedByCopies) {
    Calendar cal = weekends();
    const Calendar copy = cal;
    const Calendar other = weekends();  // same rule, its own sets
    cal.add_holiday(Date(4, 10, 2023));
    cal.remove_holiday(Date(7, 10, 2023));  // a Saturday becomes a business day
    // The copy sees the holiday added to the original afterwards, while the calendar built
    // separately below does not.
    EXPECT_FALSE(copy.is_business_day(Date(4, 10, 2023)));
    EXPECT_TRUE(copy.is_holiday(Date(4, 10, 2023)));
    EXPECT_TRUE(copy.is_business_day(Date(7, 10, 2023)));
    EXPECT_TRUE(copy.is_weekend(Date(7, 10, 2023)));  // the weekend test ignores the sets
    EXPECT_TRUE(other.is_business_day(Date(4, 10, 2023)));
    EXPECT_EQ(copy.adjust(Date(4, 10, 2023), Following), Date(5, 10, 2023));
    // The holiday on Wednesday 4 October drops out and the Saturday 7 October, now a business day,
    // counts.
    EXPECT_EQ(copy.business_days_between(Date(2, 10, 2023), Date(9, 10, 2023)), 5);
    cal.add_holiday(Date(7, 10, 2023));  // and back
    // Adding back the removed Saturday makes it a holiday again through the copy as well.
    EXPECT_FALSE(copy.is_business_day(Date(7, 10, 2023)));
    cal.reset_added_and_removed_holidays();
    // The reset clears the sets for every copy at once.
    EXPECT_TRUE(copy.is_business_day(Date(4, 10, 2023)));
    // After the reset both calendars have empty sets, and the check relies on equality going by
    // name.
    EXPECT_TRUE(cal == other);  // equal by name
}

TEST(Calendar, NullCalendar) {
    const Calendar cal = Calendar::null_calendar();
    EXPECT_EQ(cal.name(), "Null");
    // A default-constructed calendar is the null calendar.
    EXPECT_EQ(Calendar().name(), "Null");
    for (Date d = Date(30, 9, 2023); d <= Date(8, 10, 2023); ++d) {
        EXPECT_TRUE(cal.is_business_day(d)) << d;
        EXPECT_FALSE(cal.is_weekend(d)) << d;
    }
    EXPECT_EQ(cal.advance(Date(29, 9, 2023), 1, Days), Date(30, 9, 2023));
    // Every day of 2023 counts, so the 365 days between the two New Year's Days all count with one
    // end excluded.
    EXPECT_EQ(cal.business_days_between(Date(1, 1, 2023), Date(1, 1, 2024)), 365);
}

TEST(JointCalendar, CombinesMembersByRule) {
    const Calendar sat_sun = weekends();
    const Calendar fri_sat = friday_saturday();
    const Calendar holidays = Calendar::joint({sat_sun, fri_sat}, JointCalendarRule::JoinHolidays);
    const Calendar business = Calendar::joint({sat_sun, fri_sat}, JointCalendarRule::JoinBusinessDays);
    EXPECT_EQ(holidays.name(), "JoinHolidays(test weekends, test Friday-Saturday)");
    EXPECT_EQ(business.name(), "JoinBusinessDays(test weekends, test Friday-Saturday)");

    // Thursday 5 October 2023 to Wednesday 11 October
    const bool holiday_under_join_holidays[] = {false, true, true, true, false, false, false};
    // Friday, Saturday and Sunday are weekend days of at least one member, so joining holidays
    // closes all three; joining business days closes only the Saturday, a weekend day under both
    // members.
    const bool holiday_under_join_business[] = {false, false, true, false, false, false, false};
    for (int i = 0; i < 7; ++i) {
        const Date d = Date(5, 10, 2023) + i;
        EXPECT_EQ(holidays.is_holiday(d), holiday_under_join_holidays[i]) << d;
        EXPECT_EQ(holidays.is_weekend(d), holiday_under_join_holidays[i]) << d;
        // The joint rule's own weekend test gives the same answer as the calendar.
        EXPECT_EQ(holidays.rule()->is_weekend(d.weekday()), holiday_under_join_holidays[i]) << d;
        EXPECT_EQ(business.is_holiday(d), holiday_under_join_business[i]) << d;
        EXPECT_EQ(business.is_weekend(d), holiday_under_join_business[i]) << d;
        EXPECT_EQ(business.rule()->is_weekend(d.weekday()), holiday_under_join_business[i]) << d;
    }

    // a holiday of the second member only, seen through the member's own set
    Calendar second = weekends();
    const Calendar joined_h = Calendar::joint({Calendar::null_calendar(), second}, JointCalendarRule::JoinHolidays);
    const Calendar joined_b = Calendar::joint({Calendar::null_calendar(), second}, JointCalendarRule::JoinBusinessDays);
    // Added after both joint calendars are built, yet each sees it, so they hold the member with
    // its shared holiday sets.
    second.add_holiday(Date(4, 10, 2023));
    EXPECT_TRUE(joined_h.is_holiday(Date(4, 10, 2023)));
    // The null member keeps the day open when business days are joined.
    EXPECT_TRUE(joined_b.is_business_day(Date(4, 10, 2023)));

    const Calendar single = Calendar::joint({Calendar::null_calendar()});
    // A single member still gets the default rule in its name.
    EXPECT_EQ(single.name(), "JoinHolidays(Null)");
    // An empty member list is refused.
    EXPECT_EQ(error_text([] { Calendar::joint({}); }), "at least one calendar required");
}

}  // namespace
