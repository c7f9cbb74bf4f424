/*
 * Turns a curve's node dates into year fractions and holds the cold failure paths that the inline
 * accessors of the curve record call. Keeping those paths here keeps the message formatting out of
 * every template instantiation.
 */
#include "termstructures/interpolatedcurve.hpp"

#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone::detail {

std::vector<double> times_from_dates(std::span<const Date> dates, Date reference, const DayCounter& day_counter) {
    KS_REQUIRE(!dates.empty(), "no dates given");
    std::vector<double> times;
    times.reserve(dates.size());
    // The first date is not checked against the reference, so its time may be zero or negative.
    times.push_back(day_counter.year_fraction(reference, dates[0]));
    for (std::size_t i = 1; i < dates.size(); ++i) {
        // Equal dates fail here, before the time check below is reached.
        KS_REQUIRE(dates[i] > dates[i - 1], "dates not sorted: {} passed after {}", dates[i], dates[i - 1]);
        const double t = day_counter.year_fraction(reference, dates[i]);
        // Comparing with the previous time alone is enough, because the dates already increase.
        KS_REQUIRE(!approx_equal(t, times.back()),
                   "two passed dates ({} and {}) correspond to the same time under this curve's day count "
                   "convention ({})",
                   dates[i - 1], dates[i], day_counter.name());
        times.push_back(t);
    }
    return times;
}

void fail_interpolation_not_set_up() { KS_FAIL("interpolation not set up: call setup_interpolation first"); }

void stop_node_past_end(std::size_t k, std::size_t times, std::size_t data) {
    KS_STOP("interpolation asked up to node {} of {} times and {} values", k, times, data);
}

}  // namespace kestrone::detail
