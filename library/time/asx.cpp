/*
 * Recognises and finds second-Friday dates by a day-of-month range and a month bitmask, stepping a
 * quarter at a time for the main cycle.
 */
#include "time/asx.hpp"

namespace kestrone {

namespace {

// March, June, September and December.
constexpr unsigned main_cycle_months = (1u << 3) | (1u << 6) | (1u << 9) | (1u << 12);

}  // namespace

bool is_asx_date(Date date, bool main_cycle) {
    if (date.weekday() != Weekday::Friday) return false;
    const int day = date.day_of_month();
    // A second Friday always falls on day 8 to 14.
    if (day < 8 || day > 14) return false;
    return !main_cycle || (main_cycle_months >> month_index(date.month()) & 1u) != 0;
}

Date next_asx_date(Date date, bool main_cycle) {
    const int step = main_cycle ? 3 : 1;
    for (;;) {
        int year = date.year();
        int month = month_index(date.month());
        if (month % step != 0 || date.day_of_month() > 14) {
            month += step - month % step;
            if (month > 12) {
                month -= 12;
                ++year;
            }
        }
        const Date candidate = Date::nth_weekday(2, Weekday::Friday, static_cast<Month>(month), year);
        if (candidate > date) return candidate;
        // When the candidate is not after the date, restarting from the 15th makes the next pass
        // move on a month, or a quarter.
        date = Date(15, static_cast<Month>(month), year);
    }
}

}  // namespace kestrone
