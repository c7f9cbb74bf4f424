/*
 * Holds the shared parts of a smile section: the exercise-time check for sections, the
 * reference-date accessor, and pricing on the at-the-money level. Pricing picks Bachelier or
 * shifted Black by the section's volatility type and takes the standard deviation from the
 * subclass's volatility, squared and scaled by exercise time.
 */
#include "termstructures/volatility/smilesection.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "pricingengines/blackformula.hpp"

namespace kestrone {

void check_exercise_time(double exercise_time) {
    // NaN fails both comparisons and positive infinity equals HUGE_VAL, so both are rejected along
    // with negative times.
    KS_REQUIRE(exercise_time >= 0.0 && exercise_time < HUGE_VAL, "exercise time ({}) must be non-negative",
               exercise_time);
}

Date SmileSection::reference_date() const {
    KS_REQUIRE(base_.reference_date.has_value(), "reference date not available for this instance");
    return *base_.reference_date;
}

double SmileSection::option_price(double strike, OptionType type, double discount) const {
    const std::optional<double> atm = atm_level();
    KS_REQUIRE(atm.has_value(), "smile section has no at-the-money level to price an option on");
    if (base_.volatility_type == VolatilityType::Normal)
        return bachelier_black_formula(type, strike, *atm, std::sqrt(variance(strike)), discount);
    const double std_dev = std::fabs(strike + base_.shift) < std::numeric_limits<double>::epsilon()
                               ? 0.2
                               : std::sqrt(variance(strike));
    return black_formula(type, strike, *atm, std_dev, discount, base_.shift);
}

}  // namespace kestrone
