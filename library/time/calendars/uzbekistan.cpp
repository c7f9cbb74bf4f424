#include "time/calendars/uzbekistan.hpp"

#include "time/calendars/eid_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

void require_tabulated(int year) { require_within_horizon("Uzbekistan Islamic (Eid)", eid_dates::horizon, year); }

// No holiday moves off a weekend; before 2026 there is no Eid on record.
bool uzse_holiday(const DayFields& d) {
    return eid_dates::is_eid(d)
        || is_date(d, 1, January)
        || is_date(d, 8, March)      // Women's Day
        || is_date(d, 21, March)     // Navruz
        || is_date(d, 9, May)        // Day of Remembrance
        || is_date(d, 1, September)  // Independence Day
        || is_date(d, 1, October)    // Teachers' Day
        || is_date(d, 8, December);  // Constitution Day
}

}  // namespace

Calendar uzbekistan() {
    return rule_set_calendar<"Uzbekistan Stock Exchange", uzse_holiday, Weekend::SaturdaySunday, require_tabulated>();
}

}  // namespace kestrone::calendars
