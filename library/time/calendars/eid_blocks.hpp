#pragma once
// The Eid al-Fitr and Eid al-Adha dates of 2026 to 2040 shared by the Uzbek
// and North Macedonian markets. Each feast can fall twice in one Gregorian
// year (Eid al-Fitr in 2033, Eid al-Adha in 2039); weekend dates are listed
// too, the weekend test having already answered for them.

#include "time/calendars/ruleset.hpp"

namespace kestrone::eid_dates {

inline constexpr int horizon = 2040;

inline constexpr OneOffDate al_fitr[] = {
    {2026, Month::March, 20},     {2027, Month::March, 10},    {2028, Month::February, 27},
    {2029, Month::February, 15},  {2030, Month::February, 5},  {2031, Month::January, 25},
    {2032, Month::January, 14},   {2033, Month::January, 2},   {2033, Month::December, 23},
    {2034, Month::December, 12},  {2035, Month::December, 1},  {2036, Month::November, 19},
    {2037, Month::November, 8},   {2038, Month::October, 29},  {2039, Month::October, 19},
    {2040, Month::October, 7},
};

inline constexpr OneOffDate al_adha[] = {
    {2026, Month::May, 27},       {2027, Month::May, 17},      {2028, Month::May, 5},
    {2029, Month::April, 24},     {2030, Month::April, 13},    {2031, Month::April, 3},
    {2032, Month::March, 22},     {2033, Month::March, 11},    {2034, Month::February, 28},
    {2035, Month::February, 18},  {2036, Month::February, 7},  {2037, Month::January, 27},
    {2038, Month::January, 16},   {2039, Month::January, 5},   {2039, Month::December, 26},
    {2040, Month::December, 15},
};

static_assert(dates_are_sorted(al_fitr) && dates_are_sorted(al_adha));

inline bool is_eid(const DayFields& d) noexcept { return is_tabulated(d, al_fitr) || is_tabulated(d, al_adha); }

}  // namespace kestrone::eid_dates
