#include "time/daycounters/actualactual.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

double isma_fraction(Date d1, Date d2, Date ref_start, Date ref_end) {
    if (d1 == d2) return 0.0;
    if (d1 > d2) return -isma_fraction(d2, d1, ref_start, ref_end);

    Date rs = ref_start.is_null() ? d1 : ref_start;
    Date re = ref_end.is_null() ? d2 : ref_end;
    KS_REQUIRE(re > rs && re > d1, "invalid reference period for Actual/Actual (ISMA)");

    // The reference period in whole months, estimated from its length.
    auto months = static_cast<std::int32_t>(std::round((re - rs) * 12.0 / 365.0));
    if (months == 0) {
        // a year from d1 would leave the date range
        if (d1.year() == Date::max_year) return (d2 - d1) / 365.0;
        rs = d1;
        re = Date::advance(d1, 1, TimeUnit::Years);
        months = 12;
    }
    const double period = months / 12.0;

    if (d2 <= re) {
        if (d1 >= rs) return period * (d2 - d1) / (re - rs);
        // a long first period: the part before the reference period is
        // measured against the regular period before it
        const Date previous = Date::advance(rs, -static_cast<std::int64_t>(months), TimeUnit::Months);
        if (d2 > rs) return isma_fraction(d1, rs, previous, rs) + isma_fraction(rs, d2, rs, re);
        return isma_fraction(d1, d2, previous, rs);
    }

    // a long last period: whole regular periods after the reference period,
    // then the remainder against the period that holds it
    KS_REQUIRE(rs <= d1, "invalid dates: d1 < ref_period_start < ref_period_end < d2");
    double sum = isma_fraction(d1, re, rs, re);
    for (std::int64_t k = 0;; ++k) {
        const Date start = Date::advance(re, k * months, TimeUnit::Months);
        const Date end = Date::advance(re, (k + 1) * months, TimeUnit::Months);
        if (d2 < end) return sum + isma_fraction(start, d2, start, end);
        sum += period;
    }
}

double year_length(int year) { return Date::is_leap(year) ? 366.0 : 365.0; }

}  // namespace

std::string_view ActualActualIsma::name() const { return "Actual/Actual (ISMA)"; }
std::int32_t ActualActualIsma::day_count(Date d1, Date d2) const { return d2 - d1; }
double ActualActualIsma::year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const {
    return isma_fraction(d1, d2, ref_start, ref_end);
}

std::string_view ActualActualIsda::name() const { return "Actual/Actual (ISDA)"; }
std::int32_t ActualActualIsda::day_count(Date d1, Date d2) const { return d2 - d1; }
double ActualActualIsda::year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const {
    if (d1 == d2) return 0.0;
    if (d1 > d2) return -year_fraction(d2, d1, ref_start, ref_end);
    const int y1 = d1.year();
    const int y2 = d2.year();
    if (y1 == y2) return (d2 - d1) / year_length(y1);
    double sum = y2 - y1 - 1;
    sum += (Date(1, Month::January, y1 + 1) - d1) / year_length(y1);
    sum += (d2 - Date(1, Month::January, y2)) / year_length(y2);
    return sum;
}

std::string_view ActualActualAfb::name() const { return "Actual/Actual (AFB)"; }
std::int32_t ActualActualAfb::day_count(Date d1, Date d2) const { return d2 - d1; }
double ActualActualAfb::year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const {
    if (d1 == d2) return 0.0;
    if (d1 > d2) return -year_fraction(d2, d1, ref_start, ref_end);

    // whole years counted back from d2
    Date end = d2;
    int whole = 0;
    for (;;) {
        // A year before a date of 1901 lies before every valid d1: the count
        // ends there instead of stepping out of the date range.
        if (end.year() == Date::min_year) break;
        Date t = Date::advance(end, -1, TimeUnit::Years);
        if (t.day_of_month() == 28 && t.month() == Month::February && Date::is_leap(t.year()))
            t = Date::add_days(t, 1);
        if (t >= d1) {
            end = t;
            ++whole;
        }
        if (t <= d1) break;
    }

    double denominator = 365.0;
    int leap_year = 0;
    if (Date::is_leap(end.year()))
        leap_year = end.year();
    else if (Date::is_leap(d1.year()))
        leap_year = d1.year();
    if (leap_year != 0) {
        const Date leap_day(29, Month::February, leap_year);
        if (d1 <= leap_day && leap_day < end) denominator = 366.0;
    }
    return whole + (end - d1) / denominator;
}

}  // namespace kestrone
