/*
 * Implements the base date, the seasonality handling and the range checks shared by inflation
 * curves. Every range check calls `calculate()` first, so a lazy curve's base date and nodes are
 * current. A read by date goes through `checked_period_time`, which snaps the date to its period
 * start, checks that start and notes the read time. The derived curve's raw rate there is then
 * corrected by the seasonality at the date as passed.
 */
#include "termstructures/inflation/inflationtermstructure.hpp"

#include <limits>
#include <utility>

#include "errors.hpp"
#include "indexes/inflationindex.hpp"
#include "termstructures/inflation/seasonality.hpp"

namespace kestrone {

InflationTermStructure::InflationTermStructure(TermStructureBase base, Date base_date, Frequency frequency,
                                               std::optional<double> base_rate,
                                               std::shared_ptr<const Seasonality> seasonality)
    : TermStructure(std::move(base)),
      base_date_(base_date),
      frequency_(frequency),
      base_rate_(base_rate),
      seasonality_(std::move(seasonality)) {}

Date InflationTermStructure::base_date() const {
    // The one place where a failed lazy base date is dropped: callers that
    // need the failure ask `try_base_date`.
    try {
        return try_base_date();
    } catch (const KestroneError&) {
        return Date();
    }
}

double InflationTermStructure::base_rate() const {
    if (!base_rate_) KS_FAIL("base rate not available");
    return *base_rate_;
}

namespace {

void test_seasonality(const Seasonality& seasonality, const InflationTermStructure& curve) {
    KS_REQUIRE(seasonality.is_consistent(curve), "Seasonality inconsistent with inflation term structure");
}

}  // namespace

void InflationTermStructure::set_seasonality(std::shared_ptr<const Seasonality> seasonality) {
    // The test runs before anything is stored, so a throwing test leaves the old correction in
    // place and sends no notification.
    if (seasonality) test_seasonality(*seasonality, *this);
    seasonality_ = std::move(seasonality);
    update();
}

void InflationTermStructure::check_seasonality() const {
    if (seasonality_) test_seasonality(*seasonality_, *this);
}

void InflationTermStructure::update() { observable().notify(); }

void InflationTermStructure::check_inflation_range_date(Date date, bool extrapolate) const {
    calculate();
    if (date < base_date_) [[unlikely]]
        KS_FAIL("date ({}) is before base date ({})", date, base_date_);
    if (extrapolate || allows_extrapolation()) return;
    const Date max = max_date();
    if (date > max) [[unlikely]]
        KS_FAIL("date ({}) is past max curve date ({})", date, max);
}

void InflationTermStructure::check_inflation_range(double t, bool extrapolate) const {
    calculate();
    const double base_time = time_from_reference(base_date_);
    // Written as a negated test so that NaN, which compares false, fails here too.
    if (!(t >= base_time)) [[unlikely]]
        KS_FAIL("time ({}) is before base date", t);
    // The read is noted after the base check and before the maximum check, so a time that then
    // fails as past the maximum has still been noted.
    base().note_read(t);
    // Extrapolation reaches every finite time; +inf falls through to the
    // maximum-time test, which it always fails.
    if ((extrapolate || allows_extrapolation()) && t < std::numeric_limits<double>::infinity()) return;
    const double max = max_time();
    if (t > max) [[unlikely]]
        KS_FAIL("time ({}) is past max curve time ({})", t, max);
}

double InflationTermStructure::checked_period_time(Date date, bool extrapolate) const {
    // Every day of one period maps to the same start, and the range checks are made on that start,
    // not on `date`.
    const Date start = inflation_period(date, frequency_).first;
    check_inflation_range_date(start, extrapolate);
    const double t = time_from_reference(start);
    base().note_read(t);
    return t;
}

double ZeroInflationTermStructure::zero_rate_date(Date date, bool extrapolate) const {
    const double rate = zero_rate_impl(checked_period_time(date, extrapolate));
    const Seasonality* correction = seasonality().get();
    // The raw rate comes from the period start, but the correction is given the original date.
    return correction ? correction->correct_zero_rate(date, rate, *this) : rate;
}

double YoYInflationTermStructure::yoy_rate_date(Date date, bool extrapolate) const {
    const double rate = yoy_rate_impl(checked_period_time(date, extrapolate));
    const Seasonality* correction = seasonality().get();
    return correction ? correction->correct_yoy_rate(date, rate, *this) : rate;
}

}  // namespace kestrone
