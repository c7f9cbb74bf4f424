#pragma once
// The SABR model's implied Black volatility in closed form.
//
// Hagan, Kumar, Lesniewski and Woodward (2002), "Managing smile risk",
// Wilmott Magazine, eq. (2.17a): for forward F, strike K, expiry T and the
// parameters alpha (level), beta (elasticity), nu (volatility of volatility)
// and rho (correlation), with p = (F K)^(1 - beta), l = ln(F / K) and
// z = nu / alpha * sqrt(p) * l,
//     sigma = alpha / (sqrt(p) (1 + (1-beta)^2 l^2 / 24 + (1-beta)^4 l^4 / 1920))
//             * z / x(z)
//             * (1 + T ((1-beta)^2 alpha^2 / (24 p) + rho beta nu alpha / (4 sqrt(p))
//                       + (2 - 3 rho^2) nu^2 / 24)),
//     x(z) = ln((sqrt(1 - 2 rho z + z^2) + z - rho) / (1 - rho)).
// Near the money z / x(z) is replaced by its expansion 1 - rho z / 2 +
// (2 - 3 rho^2) z^2 / 12 (for z^2 up to ten machine epsilons), and l by
// e - e^2 / 2 with e = (F - K) / K when F and K agree within the library's
// rounding tolerance. Only the shifted-lognormal quote of the expansion is
// offered, and without a shift: callers pass shifted rates themselves.

#include "termstructures/volatility/volatilitytype.hpp"

namespace kestrone {

// Checks nothing but the type ("normal (Bachelier) SABR volatility is not
// supported"): callers hold validated parameters or the output of a fit. A
// negative T is used as given. One power, at most two logarithms and two
// square roots; no allocation.
double sabr_volatility(double strike, double forward, double expiry, double alpha, double beta, double nu,
                       double rho, VolatilityType volatility_type = VolatilityType::ShiftedLognormal);

// alpha > 0, 0 <= beta <= 1, nu >= 0 and rho^2 < 1, checked in that order; a
// NaN fails each check. The rho message shows rho, not its square.
void validate_sabr_parameters(double alpha, double beta, double nu, double rho);

}  // namespace kestrone
