#pragma once
// European option prices on a forward under two models, their derivatives,
// and the inversion of the Black price for the standard deviation.
//
// Black (1976), "The pricing of commodity contracts", J. Financial Economics
// 3, with a displacement d: strike and forward are both shifted by d, and the
// shifted forward is lognormal. With F' = F + d, K' = K + d and w = +1 for a
// call, -1 for a put,
//     price = w D (F' N(w d1) - K' N(w d2)),
//     d1 = ln(F'/K') / s + s/2,  d2 = d1 - s,
// where s is the standard deviation of ln F' at expiry (volatility times the
// square root of the time to expiry) and D the discount factor.
//
// Bachelier (1900), "Theorie de la speculation": the forward is normal with
// standard deviation s (in price units); with m = w (F - K),
//     price = D (s phi(m/s) + m N(m/s)).
//
// Every function checks its inputs before it computes and throws a
// KestroneError for the first one that fails; none allocates unless it
// fails. A computed price that is negative or NaN is refused, not returned.

#include <cstdint>

#include "option.hpp"

namespace kestrone {

// Displacement (finite, >= 0), strike and forward (finite), shifted strike
// (finite, >= 0) and shifted forward (finite, > 0), in that order.
void black_formula_check_inputs(double strike, double forward, double displacement);

// The Black price. At a zero standard deviation the discounted intrinsic
// value D max(w (F - K), 0); at a zero shifted strike D F' for a call and 0
// for a put.
double black_formula(OptionType type, double strike, double forward, double std_dev,
                     double discount, double displacement);

// d price / d forward: w D N(w d1), with the same two limits as the price.
double black_formula_forward_derivative(OptionType type, double strike, double forward,
                                        double std_dev, double discount, double displacement);

// d price / d std_dev, the same for calls and puts: D F' phi(d1); 0 at a zero
// standard deviation or a zero shifted strike.
double black_formula_std_dev_derivative(double strike, double forward, double std_dev,
                                        double discount, double displacement);

// The standard deviation in [0, 24] whose Black price is `black_price`,
// found by the safeguarded Newton method (Press et al., Numerical Recipes,
// "rtsafe") to `accuracy`, with at most `max_iterations` evaluations of the
// price (the two ends of the bracket included). An in-the-money option is
// first turned into its out-of-the-money complement by put-call parity, whose
// price is then the more accurate one; a price below the discounted intrinsic
// value has no solution and is refused. The solver's own errors (a guess
// outside the bracket, too many evaluations) pass through unchanged.
double black_formula_implied_std_dev(OptionType type, double strike, double forward,
                                     double black_price, double discount, double displacement,
                                     double guess, double accuracy, std::uint32_t max_iterations);

// The Bachelier price; strikes and forwards of any sign are accepted, but must
// be finite.
double bachelier_black_formula(OptionType type, double strike, double forward, double std_dev,
                               double discount);

// d price / d forward under Bachelier: w D N(m/s); at a zero standard
// deviation w D when the option is in the money, else 0.
double bachelier_black_formula_forward_derivative(OptionType type, double strike, double forward,
                                                  double std_dev, double discount);

// d price / d std_dev under Bachelier, the same for calls and puts:
// D phi((F - K)/s); 0 at a zero standard deviation.
double bachelier_black_formula_std_dev_derivative(double strike, double forward, double std_dev,
                                                  double discount);

}  // namespace kestrone
