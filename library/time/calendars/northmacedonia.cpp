#include "time/calendars/northmacedonia.hpp"

#include "time/calendars/eid_blocks.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

void require_tabulated(int year) {
    require_within_horizon("North Macedonia Islamic (Eid)", eid_dates::horizon, year);
}

// No holiday moves off a weekend; before 2026 there is no Eid on record.
bool mse_holiday(const DayFields& d) {
    return eid_dates::is_eid(d)
        || is_date(d, 1, January)
        || is_date(d, 7, January)  // Orthodox Christmas
        || is_orthodox_easter_day(d, 0)
        || is_date(d, 1, May)
        || is_date(d, 24, May)        // Saints Cyril and Methodius
        || is_date(d, 2, August)      // Republic Day
        || is_date(d, 8, September)   // Independence Day
        || is_date(d, 11, October)    // Day of the Macedonian Uprising
        || is_date(d, 23, October)    // Day of the Macedonian Revolutionary Struggle
        || is_date(d, 8, December);   // Saint Clement of Ohrid
}

}  // namespace

Calendar north_macedonia() {
    return rule_set_calendar<"Macedonian Stock Exchange", mse_holiday, Weekend::SaturdaySunday, require_tabulated>();
}

}  // namespace kestrone::calendars
