/*
 * Holds the out-of-line parts of the swaption volatility structure. The cold failure helpers serve
 * the inline swap-length check. The default grid accessor fails for any surface without a grid.
 * Two conversions give swap lengths in years, one from a tenor and one from a pair of dates. The
 * tenor check compares against the longest swap tenor. The tenor forms of volatility and Black
 * variance first turn the option tenor into a date, then call the date forms declared in the
 * header.
 */
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"

#include <optional>

#include "errors.hpp"

namespace kestrone {

namespace detail {

// Each helper is declared noreturn and cold in the header; each fails with the offending value,
// and the last one also gives the maximum, in the message.
void fail_non_positive_swap_length(double length) { KS_FAIL("non-positive swap length ({}) given", length); }

void fail_swap_length_not_finite(double length) { KS_FAIL("swap length ({}) must be finite", length); }

void fail_swap_length_past_max(double length, double max_length) {
    KS_FAIL("swap length ({}) is past max length ({})", length, max_length);
}

}  // namespace detail

// SwaptionVolatilityMatrix overrides this to return its grid; any other surface reaches this
// failure.
SwaptionGrid SwaptionVolatilityStructure::as_discrete() const {
    KS_FAIL(
        "swaption vol structure is not grid-backed (not a SwaptionVolatilityDiscrete); the SABR cube dense "
        "ATM-calibration fill requires a discrete ATM surface");
}

// The length is checked before the unit, so 0 weeks fails as non-positive rather than for its
// unit.
double SwaptionVolatilityStructure::swap_length(Period swap_tenor) {
    KS_REQUIRE(swap_tenor.length() > 0, "non-positive swap tenor ({}) given", swap_tenor);
    switch (swap_tenor.unit()) {
        case TimeUnit::Months:
            // The 12.0 keeps the division in floating point: 18 months give 1.5 years, not 1.
            return swap_tenor.length() / 12.0;
        case TimeUnit::Years:
            return static_cast<double>(swap_tenor.length());
        default:
            KS_FAIL("invalid time unit ({}) for swap length", swap_tenor.unit());
    }
}

double SwaptionVolatilityStructure::swap_length(Date start, Date end) {
    const std::int32_t days = end - start;
    // Equal dates fail here. A span of 1 to 15 days passes this check but rounds to 0 months,
    // which check_swap_length then rejects as non-positive.
    KS_REQUIRE(days > 0, "swap end date ({}) must be greater than start ({})", end, start);
    // Whole months, halves away from zero: 15 days are 0 months, 16 days 1.
    return std::round(days / 365.25 * 12.0) / 12.0;
}

void SwaptionVolatilityStructure::check_swap_tenor(Period swap_tenor, bool extrapolate) const {
    KS_REQUIRE(swap_tenor.length() > 0, "non-positive swap tenor ({}) given", swap_tenor);
    // With permission, any positive tenor passes and the maximum is never asked for.
    if (extrapolate || allows_extrapolation()) return;
    const Period max_tenor = max_swap_tenor();
    // Passes when the tenor is decidedly shorter or the two are equal; an
    // order that cannot be decided counts as past the maximum.
    const std::optional<bool> shorter = Period::less_than(swap_tenor, max_tenor);
    if (shorter == true) return;
    // Reached only when the tenor is not decidedly shorter; equal tenors pass because neither is
    // less than the other.
    if (shorter == false && Period::less_than(max_tenor, swap_tenor) == false) return;
    KS_FAIL("swap tenor ({}) is past max tenor ({})", swap_tenor, max_tenor);
}

double SwaptionVolatilityStructure::volatility(Period option_tenor, Period swap_tenor, double strike,
                                               bool extrapolate) const {
    // The option date is worked out before the swap tenor is converted, so a structure without a
    // calendar fails before a bad swap tenor is reported.
    const Date option_date = option_date_from_tenor(option_tenor);
    return volatility_date(option_date, swap_length(swap_tenor), strike, extrapolate);
}

double SwaptionVolatilityStructure::black_variance(Period option_tenor, Period swap_tenor, double strike,
                                                   bool extrapolate) const {
    const Date option_date = option_date_from_tenor(option_tenor);
    return black_variance_date(option_date, swap_length(swap_tenor), strike, extrapolate);
}

}  // namespace kestrone
