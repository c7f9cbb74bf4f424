/*
 * Implements the forward volatility and forward variance queries of the Black volatility base. The
 * date forms check order and range, turn dates into times and call the time forms. The time forms
 * check times and strike, take total variances from the derived class's black_variance_impl, test
 * them and return their difference or its rate.
 */
#include "termstructures/volatility/equityfx/blackvoltermstructure.hpp"

#include <algorithm>

#include "errors.hpp"

namespace kestrone {

namespace detail {

void fail_variance_negative(double variance) {
    KS_FAIL("variance ({}) must be finite and non-negative", variance);
}

void fail_variances_decreasing() { KS_FAIL("variances must be non-decreasing"); }

}  // namespace detail

void BlackVolTermStructure::check_forward_query(double t1, double t2, double strike, bool extrapolate) const {
    // isfinite refuses NaN and infinite times before their order is compared.
    KS_REQUIRE(std::isfinite(t1) && std::isfinite(t2) && t1 <= t2, "{} later than {}", t1, t2);
    check_range(t2, extrapolate);
    check_strike(strike, extrapolate);
}

std::pair<double, double> BlackVolTermStructure::forward_times(Date d1, Date d2, bool extrapolate) const {
    KS_REQUIRE(!(d2 < d1), "{} later than {}", d1, d2);
    check_range_date(d2, extrapolate);
    return {time_from_reference(d1), time_from_reference(d2)};
}

double BlackVolTermStructure::black_forward_vol(double t1, double t2, double strike, bool extrapolate) const {
    check_forward_query(t1, t2, strike, extrapolate);
    if (t1 != t2) {
        const double w1 = black_variance_impl(t1, strike);
        const double w2 = black_variance_impl(t2, strike);
        check_forward_variances(w1, w2);
        // For example w1 = 0.02 at 0.5 and w2 = 0.05 at 1 give sqrt(0.06), about 0.245.
        return std::sqrt((w2 - w1) / (t2 - t1));
    }
    if (t1 != 0.0) {
        // Equal nonzero times use a centered difference whose step is at most t1, so t1 - h never
        // falls below 0.
        const double h = std::min(t1, 1e-5);
        const double w1 = black_variance_impl(t1 - h, strike);
        const double w2 = black_variance_impl(t1 + h, strike);
        check_forward_variances(w1, w2);
        return std::sqrt((w2 - w1) / (2.0 * h));
    }
    // Both times 0: the rate over the first 1e-5 of time, one-sided.
    const double w = black_variance_impl(1e-5, strike);
    check_variance(w);
    return std::sqrt(w / 1e-5);
}

double BlackVolTermStructure::black_forward_variance(double t1, double t2, double strike,
                                                     bool extrapolate) const {
    check_forward_query(t1, t2, strike, extrapolate);
    const double w1 = black_variance_impl(t1, strike);
    const double w2 = black_variance_impl(t2, strike);
    check_forward_variances(w1, w2);
    return w2 - w1;
}

double BlackVolTermStructure::black_forward_vol_date(Date d1, Date d2, double strike, bool extrapolate) const {
    const auto [t1, t2] = forward_times(d1, d2, extrapolate);
    return black_forward_vol(t1, t2, strike, extrapolate);
}

double BlackVolTermStructure::black_forward_variance_date(Date d1, Date d2, double strike,
                                                          bool extrapolate) const {
    const auto [t1, t2] = forward_times(d1, d2, extrapolate);
    return black_forward_variance(t1, t2, strike, extrapolate);
}

}  // namespace kestrone
