/*
 * Names the time extrapolation rules and builds the variance curve. node_variances turns dates and
 * volatilities into times and total variances behind a pinned (0, 0) node, and the constructor
 * keeps the linear interpolation it returns. black_variance_impl interpolates up to the last node
 * and passes later times to extrapolated_variance, which applies the stored rule.
 */
#include "termstructures/volatility/equityfx/blackvariancecurve.hpp"

#include <cmath>
#include <optional>
#include <ostream>
#include <utility>

#include "errors.hpp"

namespace kestrone {

std::string_view black_vol_time_extrapolation_name(BlackVolTimeExtrapolation rule) noexcept {
    switch (rule) {
        case BlackVolTimeExtrapolation::FlatVolatility:
            return "FlatVolatility";
        case BlackVolTimeExtrapolation::UseInterpolator:
            return "UseInterpolator";
        case BlackVolTimeExtrapolation::LinearVariance:
            return "LinearVariance";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "BlackVolTimeExtrapolation(?)";
}

void format_value(std::string& out, BlackVolTimeExtrapolation rule) {
    out += black_vol_time_extrapolation_name(rule);
}

std::ostream& operator<<(std::ostream& out, BlackVolTimeExtrapolation rule) {
    return out << black_vol_time_extrapolation_name(rule);
}

namespace {

// The node times and variances behind the pinned (0, 0) node, checked in the
// order the messages are documented in.
LinearInterpolation node_variances(Date reference_date, const std::vector<Date>& dates,
                                   const std::vector<double>& vols, const DayCounter& day_counter,
                                   bool force_monotone_variance) {
    KS_REQUIRE(dates.size() == vols.size(), "mismatch between date vector and black vol vector");
    KS_REQUIRE(!dates.empty(), "no dates given");
    KS_REQUIRE(dates.front() > reference_date, "cannot have dates[0] <= referenceDate");
    // The pinned node comes first, so the first sort check compares the first year fraction
    // against 0 and refuses one of 0 or less.
    std::vector<double> times{0.0};
    std::vector<double> variances{0.0};
    times.reserve(dates.size() + 1);
    variances.reserve(dates.size() + 1);
    for (std::size_t j = 0; j < dates.size(); ++j) {
        const double t = day_counter.year_fraction(reference_date, dates[j]);
        const double v = vols[j];
        // Total variance v²t; for example v = 0.2 at t = 0.5 gives 0.02.
        const double w = v * t * v;
        KS_REQUIRE(t > times.back(), "dates must be sorted unique!");
        // Compared with the previous node only, so a NaN variance also fails here.
        if (force_monotone_variance) KS_REQUIRE(w >= variances.back(), "variance must be non-decreasing");
        times.push_back(t);
        variances.push_back(w);
    }
    return LinearInterpolation(std::move(times), std::move(variances));
}

}  // namespace

BlackVarianceCurve::BlackVarianceCurve(Date reference_date, const std::vector<Date>& dates,
                                       const std::vector<double>& black_vol_curve, DayCounter day_counter,
                                       bool force_monotone_variance, BlackVolTimeExtrapolation time_extrapolation)
    : BlackVolTermStructure(TermStructureBase::with_reference_date(reference_date, std::nullopt, day_counter)),
      variances_(node_variances(reference_date, dates, black_vol_curve, day_counter, force_monotone_variance)),
      max_date_(dates.back()),
      time_extrapolation_(time_extrapolation) {}

double BlackVarianceCurve::black_variance_impl(double t, double) const {
    const double last = variances_.x().back();
    // NaN stays on the interpolation's side, which names it.
    if (!(t > last)) return std::max(variances_.value(t), 0.0);
    return extrapolated_variance(t);
}

double BlackVarianceCurve::extrapolated_variance(double t) const {
    const std::vector<double>& x = variances_.x();
    const std::size_t n = x.size();
    switch (time_extrapolation_) {
        case BlackVolTimeExtrapolation::FlatVolatility: {
            // The last node's variance over its time is its volatility squared; for example 0.02
            // at tn = 0.5 gives 0.04 per year, so t = 2 yields 0.08.
            const double tn = x[n - 1];
            return t * (std::max(variances_.value(tn), 0.0) / tn);
        }
        case BlackVolTimeExtrapolation::UseInterpolator:
            KS_FAIL(
                "UseInterpolator time extrapolation needs an extrapolating interpolation, which the "
                "interpolation layer does not expose yet");
        case BlackVolTimeExtrapolation::LinearVariance: {
            // n is at least 2 because of the pinned node; with one date the last segment starts at
            // (0, 0).
            const double ta = x[n - 2];
            const double tb = x[n - 1];
            const double wa = variances_.value(ta);
            const double wb = variances_.value(tb);
            KS_REQUIRE(!(wa > wb), "variances must be non-decreasing");
            // For example nodes (0.5, 0.02) and (1, 0.05) give, at t = 2, 0.03 · 1.5 / 0.5 + 0.02
            // = 0.11.
            return (wb - wa) * (t - ta) / (tb - ta) + wa;
        }
    }
    // Each listed case returns or fails, so only an out-of-range enumerator gets here.
    KS_STOP("unknown time extrapolation rule {}", static_cast<int>(time_extrapolation_));
}

}  // namespace kestrone
