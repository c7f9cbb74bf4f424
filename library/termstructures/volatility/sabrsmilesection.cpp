/*
 * Builds SABR smile sections and reads their volatility. checked_base runs every input check and
 * returns the base record handed to SmileSection, so a rejected input throws before any member is
 * set. volatility_impl lifts low strikes to a floor and then calls sabr_volatility with the stored
 * parameters and the base's exercise time and type.
 */
#include "termstructures/volatility/sabrsmilesection.hpp"

#include <cmath>
#include <limits>

#include "errors.hpp"
#include "termstructures/volatility/sabr.hpp"

namespace kestrone {

namespace {

// The checks that come before the record exists, in their order.
SmileSectionBase checked_base(double exercise_time, double forward, double alpha, double beta, double nu, double rho,
                              double shift, VolatilityType volatility_type) {
    // Because the shift must be zero, the later forward + shift test amounts to forward > 0.
    KS_REQUIRE(shift == 0.0, "a non-zero lognormal shift ({}) is not supported", shift);
    KS_REQUIRE(volatility_type != VolatilityType::Normal, "normal (Bachelier) SABR volatility is not supported");
    KS_REQUIRE(forward + shift > 0.0,
               "at the money forward rate + shift must be positive: {} with shift {} not allowed", forward, shift);
    validate_sabr_parameters(alpha, beta, nu, rho);
    check_exercise_time(exercise_time);
    return SmileSectionBase{std::nullopt, DayCounter::actual365_fixed(), exercise_time, shift, volatility_type};
}

// Marked cold and non-inlined to keep the throw out of the lookup's hot path.
[[noreturn, gnu::cold, gnu::noinline]] void fail_nan_strike(double strike) {
    KS_FAIL("SABR volatility at strike {} is not defined", strike);
}

}  // namespace

SabrSmileSection::SabrSmileSection(double exercise_time, double forward, double alpha, double beta, double nu,
                                   double rho, double shift, VolatilityType volatility_type)
    : SmileSection(checked_base(exercise_time, forward, alpha, beta, nu, rho, shift, volatility_type)),
      forward_(forward),
      alpha_(alpha),
      beta_(beta),
      nu_(nu),
      rho_(rho) {}

double SabrSmileSection::volatility_impl(double strike) const {
    // With the required zero shift the floor is 1e-5. Strikes of 0 or -0.01 are read at 1e-5,
    // while 0.03 is used as is.
    const double floor = 1e-5 - shift();
    // A NaN strike would fail the comparison and be read at the floor.
    if (std::isnan(strike)) fail_nan_strike(strike);
    const double k = strike > floor ? strike : floor;
    return sabr_volatility(k, forward_, exercise_time(), alpha_, beta_, nu_, rho_, volatility_type());
}

// The largest double: the section sets no upper strike bound.
double SabrSmileSection::max_strike() const { return std::numeric_limits<double>::max(); }

}  // namespace kestrone
