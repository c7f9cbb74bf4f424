#pragma once
// The exponential integral Ei and the sine and cosine integrals Si and Ci of
// a complex argument, as the asymptotic control variate of the analytic
// Heston engine needs them.
//
// Each throws `KestroneError` when its series fails to converge or the
// argument's real part is beyond the range of the exponential; the message
// shows the complex argument of the failing Ei call.

#include <complex>

namespace kestrone {

// Ei(z) with `offset` added to its imaginary part (the offset selects the
// branch; it is not added at z = 0, where Ei is -inf).
std::complex<double> exponential_integral_ei(std::complex<double> z, double offset = 0.0);

std::complex<double> sine_integral_si(std::complex<double> z);

std::complex<double> cosine_integral_ci(std::complex<double> z);

}  // namespace kestrone
