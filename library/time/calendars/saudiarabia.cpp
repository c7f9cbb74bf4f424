#include "time/calendars/saudiarabia.hpp"

#include <array>
#include <cstdint>

#include "time/calendars/ruleset.hpp"
#include "time/calendars/workingdays_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

constexpr int horizon = 2022;

// The first day of each Eid. The exchange closes from the day before to the
// fourth day after, a window that can run into the next month or year.
constexpr OneOffDate eid_al_adha[] = {
    {1998, April, 7},      {1999, March, 27},     {2000, March, 16},     {2001, March, 5},
    {2002, February, 23},  {2003, February, 12},  {2004, February, 1},   {2005, January, 21},
    {2006, January, 10},   {2006, December, 31},  {2007, December, 20},  {2008, December, 8},
    {2009, November, 27},  {2010, November, 16},  {2011, November, 6},   {2012, October, 26},
    {2013, October, 15},   {2014, October, 4},    {2015, September, 24}, {2016, September, 11},
    {2017, September, 1},  {2018, August, 23},    {2019, August, 12},    {2020, July, 31},
    {2021, July, 20},      {2022, July, 10},
};

// The dates after the horizon never decide a business day.
constexpr OneOffDate eid_al_fitr[] = {
    {2001, December, 16},  {2002, December, 5},   {2003, November, 25},  {2004, November, 13},
    {2005, November, 3},   {2006, October, 23},   {2007, October, 12},   {2008, September, 30},
    {2009, September, 20}, {2010, September, 10}, {2011, August, 30},    {2012, August, 19},
    {2013, August, 8},     {2014, July, 28},      {2015, July, 17},      {2016, July, 6},
    {2017, June, 25},      {2018, June, 15},      {2019, June, 4},       {2020, May, 24},
    {2021, May, 13},       {2022, May, 2},        {2023, April, 21},     {2024, April, 10},
    {2025, March, 30},     {2026, March, 20},     {2027, March, 9},      {2028, February, 26},
    {2029, February, 14},
};

static_assert(table_dates_are_valid(eid_al_adha) && dates_are_sorted(eid_al_adha));
static_assert(table_dates_are_valid(eid_al_fitr) && dates_are_sorted(eid_al_fitr));

constexpr std::array eid_al_adha_serials = table_serials(eid_al_adha);
constexpr std::array eid_al_fitr_serials = table_serials(eid_al_fitr);

template <std::size_t N>
bool in_eid_window(std::int32_t serial, const std::array<std::int32_t, N>& first_days) {
    for (std::int32_t eid : first_days)
        if (serial >= eid - 1 && serial <= eid + 4) return true;
    return false;
}

// Two Saturdays of 2011, working days under the Thursday-Friday weekend.
constexpr OneOffDate saturday_closings[] = {{2011, February, 26}, {2011, March, 19}};

bool tadawul_holiday(const DayFields& d) {
    const std::int32_t serial = fields_serial(d);
    return in_eid_window(serial, eid_al_adha_serials)
        || in_eid_window(serial, eid_al_fitr_serials)
        || (d.year >= 2022 && is_date(d, 22, February))  // Founding Day, by royal order of 2022
        || is_date(d, 23, September)  // National Day
        || is_one_off(d, saturday_closings);
}

void require_tabulated_year(int year) { require_within_horizon("Saudi Arabia Islamic (Eid)", horizon, year); }

}  // namespace

Calendar saudi_arabia() {
    return rule_set_calendar<"Tadawul", tadawul_holiday, Weekend::Tadawul, require_tabulated_year>();
}

}  // namespace kestrone::calendars
