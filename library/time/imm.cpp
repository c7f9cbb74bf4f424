#include "time/imm.hpp"

namespace kestrone {

namespace {

// March, June, September and December.
constexpr unsigned main_cycle_months = (1u << 3) | (1u << 6) | (1u << 9) | (1u << 12);
static_assert(main_cycle_months == 4680);

}  // namespace

bool is_imm_date(Date date, bool main_cycle) {
    if (date.weekday() != Weekday::Wednesday) return false;
    const int day = date.day_of_month();
    if (day < 15 || day > 21) return false;
    return !main_cycle || (main_cycle_months >> month_index(date.month()) & 1u) != 0;
}

Date next_imm_date(Date date, bool main_cycle) {
    const int step = main_cycle ? 3 : 1;
    for (;;) {
        int year = date.year();
        int month = month_index(date.month());
        if (month % step != 0 || date.day_of_month() > 21) {
            month += step - month % step;
            if (month > 12) {
                month -= 12;
                ++year;
            }
        }
        const Date candidate = Date::nth_weekday(3, Weekday::Wednesday, static_cast<Month>(month), year);
        if (candidate > date) return candidate;
        // the month's IMM date is behind us: look from the day after its last
        // possible day
        date = Date(22, static_cast<Month>(month), year);
    }
}

}  // namespace kestrone
