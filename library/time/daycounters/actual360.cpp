/*
 * Actual/360 day count, with an optional extra day when the last date is included.
 */
#include "time/daycounters/actual360.hpp"

#include "errors.hpp"

namespace kestrone {

std::string_view Actual360::name() const { return include_last_ ? "Actual/360 (inc)" : "Actual/360"; }

// 1 January to 31 January gives 30 days, or 31 with the last day included.
std::int32_t Actual360::day_count(Date d1, Date d2) const { return (d2 - d1) + (include_last_ ? 1 : 0); }

double Actual360::year_fraction(Date d1, Date d2, Date, Date) const { return day_count(d1, d2) / 360.0; }

void Actual360::year_fractions(std::span<const Date> dates, std::span<double> out) const {
    KS_STOP_UNLESS(dates.size() == out.size() + 1, "consecutive periods need one date more than fractions");
    const std::int32_t extra = include_last_ ? 1 : 0;
    // The extra day is computed once, instead of calling day_count through the class for each
    // period.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ((dates[i + 1] - dates[i]) + extra) / 360.0;
}

}  // namespace kestrone
