#include "time/calendars/unitedstates.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Observance words of the tables: "nearest weekday" also closes the Friday
// before a Saturday holiday and the Monday after a Sunday one; "Monday after"
// closes only the Monday after a Sunday holiday.

bool new_years_day(const DayFields& d) { return is_date_or_monday_after(d, 1, January); }

bool martin_luther_king_day(const DayFields& d, int first_year) {
    return d.year >= first_year && is_nth_weekday(d, 3, Monday, January);
}

bool washingtons_birthday(const DayFields& d) {
    return d.year >= 1971 ? is_nth_weekday(d, 3, Monday, February) : is_nearest_weekday(d, 22, February);
}

bool memorial_day(const DayFields& d) {
    return d.year >= 1971 ? is_last_weekday(d, Monday, May) : is_nearest_weekday(d, 30, May);
}

bool labor_day(const DayFields& d) { return is_nth_weekday(d, 1, Monday, September); }

bool columbus_day(const DayFields& d) { return d.year >= 1971 && is_nth_weekday(d, 2, Monday, October); }

// On the fourth Monday of October for 1971 to 1977 only.
bool veterans_day(const DayFields& d, bool nearest_weekday) {
    if (in_years(d, 1971, 1977)) return is_nth_weekday(d, 4, Monday, October);
    return nearest_weekday ? is_nearest_weekday(d, 11, November) : is_date_or_monday_after(d, 11, November);
}

bool thanksgiving(const DayFields& d) { return is_nth_weekday(d, 4, Thursday, November); }

bool settlement_holiday(const DayFields& d) {
    return new_years_day(d)
        || is_date_on(d, 31, December, Friday)  // New Year's Day of the next year
        || martin_luther_king_day(d, 1983)
        || washingtons_birthday(d)
        || memorial_day(d)
        || (d.year >= 2022 && is_nearest_weekday(d, 19, June))  // Juneteenth
        || is_nearest_weekday(d, 4, July)
        || labor_day(d)
        || columbus_day(d)
        || veterans_day(d, true)
        || thanksgiving(d)
        || is_nearest_weekday(d, 25, December);
}

// USD Libor fixed on the Friday before and the Monday after an Independence
// Day that fell on a weekend.
bool libor_impact_holiday(const DayFields& d) {
    if (d.year >= 2015 && (is_date_on(d, 3, July, Friday) || is_date_on(d, 5, July, Monday))) return false;
    return settlement_holiday(d);
}

constexpr OneOffDate nyse_closings[] = {
    {1956, December, 24},  {1958, December, 26},  {1961, May, 29},        {1963, November, 25},
    {1968, April, 9},      {1968, July, 5},       {1969, February, 10},   {1969, March, 31},
    {1969, July, 21},      {1972, December, 28},  {1973, January, 25},    {1977, July, 14},
    {1985, September, 27}, {1994, April, 27},     {2001, September, 11},  {2001, September, 12},
    {2001, September, 13}, {2001, September, 14}, {2004, June, 11},       {2007, January, 2},
    {2012, October, 29},   {2012, October, 30},   {2018, December, 5},    {2025, January, 9},
};

bool presidential_election_day(const DayFields& d) {
    return (d.year <= 1968 || d.year == 1972 || d.year == 1976 || d.year == 1980) &&
           is_weekday_between(d, Tuesday, November, 1, 7);
}

// The exchange closed on Wednesdays from 12 June 1968 to clear its paper-work
// backlog.
bool paper_work_crisis(const DayFields& d) {
    return d.year == 1968 && d.weekday == Wednesday && d.day_of_year >= 163;
}

bool nyse_holiday(const DayFields& d) {
    return new_years_day(d)
        || martin_luther_king_day(d, 1998)
        || washingtons_birthday(d)
        || is_good_friday(d)
        || memorial_day(d)
        || (d.year >= 2022 && is_nearest_weekday(d, 19, June))  // Juneteenth
        || is_nearest_weekday(d, 4, July)
        || labor_day(d)
        || thanksgiving(d)
        || is_nearest_weekday(d, 25, December)
        || presidential_election_day(d)
        || paper_work_crisis(d)
        || is_one_off(d, nyse_closings);
}

constexpr OneOffDate government_bond_closings[] = {
    {2004, June, 11},
    {2012, October, 30},
    {2018, December, 5},
};

// From 1996 the bond market stays open on a Good Friday in the first week of
// April, when the employment report comes out.
bool government_bond_good_friday(const DayFields& d) {
    return is_good_friday(d) && !(d.year >= 1996 && d.day <= 7);
}

bool government_bond_holiday(const DayFields& d) {
    return new_years_day(d)
        || martin_luther_king_day(d, 1983)
        || washingtons_birthday(d)
        || government_bond_good_friday(d)
        || memorial_day(d)
        || (d.year >= 2022 && is_nearest_weekday(d, 19, June))  // Juneteenth
        || is_nearest_weekday(d, 4, July)
        || labor_day(d)
        || columbus_day(d)
        || veterans_day(d, false)
        || thanksgiving(d)
        || is_nearest_weekday(d, 25, December)
        || is_one_off(d, government_bond_closings);
}

// SOFR is not published on any Good Friday, whatever the bond market does.
bool sofr_holiday(const DayFields& d) {
    return is_good_friday(d)
        || government_bond_holiday(d);
}

bool nerc_holiday(const DayFields& d) {
    return new_years_day(d)
        || memorial_day(d)
        || is_date_or_monday_after(d, 4, July)
        || labor_day(d)
        || thanksgiving(d)
        || is_date_or_monday_after(d, 25, December);
}

// The wire system never closes on the Friday before a Saturday holiday (the
// rows before 1971 keep their nearest-weekday observance).
bool federal_reserve_holiday(const DayFields& d) {
    return new_years_day(d)
        || martin_luther_king_day(d, 1983)
        || washingtons_birthday(d)
        || memorial_day(d)
        || (d.year >= 2022 && is_date_or_monday_after(d, 19, June))  // Juneteenth
        || is_date_or_monday_after(d, 4, July)
        || labor_day(d)
        || columbus_day(d)
        || veterans_day(d, false)
        || thanksgiving(d)
        || is_date_or_monday_after(d, 25, December);
}

}  // namespace

Calendar united_states(UnitedStatesMarket market) {
    switch (market) {
        case UnitedStatesMarket::Settlement:
            return rule_set_calendar<"US settlement", settlement_holiday>();
        case UnitedStatesMarket::NYSE:
            return rule_set_calendar<"New York stock exchange", nyse_holiday>();
        case UnitedStatesMarket::GovernmentBond:
            return rule_set_calendar<"US government bond market", government_bond_holiday>();
        case UnitedStatesMarket::NERC:
            return rule_set_calendar<"North American Energy Reliability Council", nerc_holiday>();
        case UnitedStatesMarket::LiborImpact:
            return rule_set_calendar<"US with Libor impact", libor_impact_holiday>();
        case UnitedStatesMarket::FederalReserve:
            return rule_set_calendar<"Federal Reserve Bankwire System", federal_reserve_holiday>();
        case UnitedStatesMarket::SOFR:
            return rule_set_calendar<"SOFR fixing calendar", sofr_holiday>();
    }
    KS_FAIL("unknown United States market {}", static_cast<unsigned>(market));
}

}  // namespace kestrone::calendars
