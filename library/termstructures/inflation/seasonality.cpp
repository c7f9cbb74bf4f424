/*
 * Turns an inflation curve's smooth zero or year-on-year rate into a seasonally adjusted one. The
 * multiplicative correction checks its frequency and factor count once at construction and caches
 * one step of its frequency and the base month. It then maps any date to a factor index by
 * counting whole steps from the base date, wrapping through the set. Both rate corrections and the
 * consistency test go through that lookup. The Kerkhof correction instead multiplies monthly
 * factors lying between the base month and the date's month.
 */
#include "termstructures/inflation/seasonality.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "errors.hpp"
#include "indexes/inflationindex.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"

namespace kestrone {

namespace {

// Accepts the frequencies whose steps the lookup can count: months (semiannual to monthly), weeks
// or days. Any other frequency makes the constructor refuse the set.
bool multiplicative_frequency(Frequency frequency) noexcept {
    switch (frequency) {
        case Frequency::Semiannual:
        case Frequency::EveryFourthMonth:
        case Frequency::Quarterly:
        case Frequency::Bimonthly:
        case Frequency::Monthly:
        case Frequency::Biweekly:
        case Frequency::Weekly:
        case Frequency::Daily: return true;
        default: return false;
    }
}

// A factor is a ratio of price levels: anything but a positive finite
// number would turn every corrected rate into NaN, an infinity or -100 %.
void check_factors(const std::vector<double>& factors) {
    for (const double f : factors)
        KS_REQUIRE(std::isfinite(f) && f > 0.0, "seasonality factors must be positive and finite, got {}", f);
}

// Months since the start of the calendar.
std::int64_t month_count(Date date) {
    const Date::Fields fields = date.fields();
    // Consecutive months differ by one across a year boundary, so December and the following
    // January are adjacent counts and factor_in can subtract months directly.
    return 12 * static_cast<std::int64_t>(fields.year) + month_index(fields.month) - 1;
}

}  // namespace

MultiplicativePriceSeasonality::MultiplicativePriceSeasonality(Date seasonality_base_date, Frequency frequency,
                                                               std::vector<double> seasonality_factors)
    : base_date_(seasonality_base_date), frequency_(frequency), factors_(std::move(seasonality_factors)) {
    KS_REQUIRE(multiplicative_frequency(frequency_),
               "bad frequency specified: {}, only semi-annual through daily permitted.", frequency_);
    KS_REQUIRE(!factors_.empty(), "no seasonality factors given");
    // The enum's value serves as the number of steps per year, so the set must cover whole years
    // of steps.
    const auto per_year = static_cast<std::size_t>(frequency_);
    KS_REQUIRE(factors_.size() % per_year == 0, "For frequency {} require multiple of {} factors {} were given.",
               frequency_, per_year, factors_.size());
    check_factors(factors_);
    // Cached because every lookup needs the step's unit and length.
    step_ = Period::from_frequency(frequency_);
    base_month_ = month_count(base_date_);
}

double MultiplicativePriceSeasonality::seasonality_factor(Date to) const {
    // Week and day steps count days directly and never read the period, so an empty pair is
    // passed.
    if (step_.unit() != TimeUnit::Months) return factor_in(to, {});
    return factor_in(to, inflation_period(to, frequency_));
}

double MultiplicativePriceSeasonality::factor_in(Date to, std::pair<Date, Date> period) const {
    const Period step = step_;
    // The base date itself maps to the first factor without any counting.
    if (to == base_date_) return factors_[0];
    const std::int64_t days = std::abs(static_cast<std::int64_t>(to - base_date_));
    const std::int64_t direction = to > base_date_ ? 1 : -1;
    const std::int64_t length = step.length();
    std::int64_t n = 0;
    switch (step.unit()) {
        case TimeUnit::Days: n = days; break;
        case TimeUnit::Weeks: n = days / (7 * length); break;
        case TimeUnit::Months:
            // The steps of `length` months from the base month that land in
            // the period of `to`: the period spans `length` months, so
            // exactly one step does, and counting months finds it without
            // walking there.
            n = direction > 0 ? month_count(period.second) - base_month_ : base_month_ - month_count(period.first);
            // Example: for a quarterly set based in January, a date whose period ends in June is 5
            // months on, and 5 / 3 = 1 selects the second factor. A monthly step keeps the raw
            // month count.
            if (length > 1) n /= length;
            break;
        case TimeUnit::Years: KS_FAIL("seasonality period time unit is not allowed to be : {}", step.unit());
        default: KS_FAIL("Unknown time unit: {}", step.unit());
    }
    // n is below 2^31 (days within the calendar's range), so the cheaper
    // 32-bit division serves.
    const auto count = static_cast<std::uint32_t>(factors_.size());
    const std::uint32_t steps = static_cast<std::uint32_t>(n) % count;
    // Going backwards, a count of steps from the base lands at count - steps: with twelve monthly
    // factors, two months before the base gives index 10. A count of 0 stays at 0, so the index
    // never reaches count.
    const std::uint32_t index = direction > 0 || steps == 0 ? steps : count - steps;
    return factors_[index];
}

double MultiplicativePriceSeasonality::correct_zero_rate(Date date, double rate,
                                                         const InflationTermStructure& curve) const {
    const Date base = curve.try_base_date();
    const Date start = inflation_period(date, curve.frequency()).first;
    const DayCounter& day_counter = curve.day_counter();
    const std::pair<Date, Date> seasonal_period = inflation_period(start, frequency_);
    const double factor_at_date = factor_in(start, seasonal_period);
    // The base is looked up through the public path, which builds its own period. The date uses
    // the period already derived from the curve's period start.
    const double factor_at_base = seasonality_factor(base);
    const double t = day_counter.year_fraction(base, seasonal_period.first);
    // Equal factors return early, so a zero year fraction only matters when the factors differ.
    if (factor_at_date == factor_at_base) return rate;
    // Example: factors 1.01 at the date and 1.00 at the base, t = 0.5 and rate 2 % give 1.02 ×
    // 1.01^2 − 1 ≈ 4.05 %.
    return (1.0 + rate) * std::pow(factor_at_date / factor_at_base, 1.0 / t) - 1.0;
}

double MultiplicativePriceSeasonality::correct_yoy_rate(Date date, double rate,
                                                        const InflationTermStructure& curve) const {
    // Only their failures matter here: a correction on a curve that cannot
    // name its base period or count its time is refused like a zero rate's.
    static_cast<void>(inflation_period(curve.try_base_date(), curve.frequency()));
    static_cast<void>(curve.day_counter());
    const double year_earlier = seasonality_factor(Date::advance(date, -1, TimeUnit::Years));
    // Example: factors 1.02 at the date and 1.00 a year earlier, with rate 3 %, give 1.03 × 1.02 −
    // 1 = 5.06 %.
    return (1.0 + rate) * seasonality_factor(date) / year_earlier - 1.0;
}

bool MultiplicativePriceSeasonality::is_consistent(const InflationTermStructure& curve) const {
    // Daily sets are accepted unchecked, and so are sets of exactly one year.
    if (frequency_ == Frequency::Daily) return true;
    const auto per_year = static_cast<std::size_t>(frequency_);
    if (factors_.size() == per_year) return true;
    const Date end = inflation_period(curve.try_base_date(), curve.frequency()).second;
    const double first = seasonality_factor(end);
    const std::size_t years = factors_.size() / per_year;
    // Each further year of the set is compared with the factor at the end of the curve's base
    // period; year 0 is that reference itself.
    for (std::size_t i = 1; i < years; ++i) {
        // Keeps the date arithmetic below from running past the calendar range the message names.
        KS_REQUIRE(static_cast<std::size_t>(end.year()) + i < 2200,
                   "seasonality consistency date exceeds the supported date range: {} years after {}", i, end);
        const double later = seasonality_factor(Date::advance(end, static_cast<std::int64_t>(i), TimeUnit::Years));
        KS_REQUIRE(std::abs(later - first) < 1e-5,
                   "seasonality is inconsistent with inflation term structure, factors {} and later factor {}, {} "
                   "years later from inflation curve with base date at {}",
                   first, later, i, end);
    }
    return true;
}

KerkhofSeasonality::KerkhofSeasonality(Date base_date, std::vector<double> factors)
    : base_date_(base_date), factors_(std::move(factors)) {
    // Exactly twelve factors, one per calendar month; any other count is refused before the
    // positivity check.
    KS_REQUIRE(factors_.size() == 12, "12 monthly seasonal factors needed for Kerkhof Seasonality: got {}",
               factors_.size());
    check_factors(factors_);
}

double KerkhofSeasonality::seasonality_factor(Date to) const {
    const int base_month = month_index(base_date_.month());
    const int month = month_index(to.month());
    if (month == base_month) return 1.0;
    double product = 1.0;
    // Example: base month index 3 and a date at index 6 multiply factors 3, 4 and 5. With the
    // months swapped, the result is the reciprocal of that product.
    for (int k = std::min(month, base_month); k < std::max(month, base_month); ++k)
        product *= factors_[static_cast<std::size_t>(k)];
    return month > base_month ? product : 1.0 / product;
}

double KerkhofSeasonality::correct_zero_rate(Date date, double rate, const InflationTermStructure& curve) const {
    const Date start = inflation_period(date, curve.frequency()).first;
    const Date base_month = inflation_period(curve.try_base_date(), Frequency::Monthly).first;
    const double t = curve.day_counter().year_fraction(base_month, start);
    const double factor = seasonality_factor(start);
    // A factor of 1 returns early, since the power would leave the rate unchanged anyway.
    if (t == 0.0 || factor == 1.0) return rate;
    return std::pow(factor, 1.0 / t) * (1.0 + rate) - 1.0;
}

double KerkhofSeasonality::correct_yoy_rate(Date, double, const InflationTermStructure&) const {
    KS_FAIL("Seasonal Kerkhof model is not defined on YoY rates");
}

bool KerkhofSeasonality::is_consistent(const InflationTermStructure&) const { return true; }

}  // namespace kestrone
