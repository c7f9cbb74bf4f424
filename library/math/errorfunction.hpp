#pragma once
// The error function erf(x) = (2 / sqrt(pi)) * integral from 0 to x of
// exp(-t^2) dt, in double precision, by rational approximations on
// [0, 0.84375), [0.84375, 1.25), [1.25, 1/0.35) and [1/0.35, 6).
//
// It never fails: NaN gives NaN, the infinities give +1 and -1, and from
// |x| = 6 on the result is exactly +1 or -1 (the approximation on the last
// interval already rounds to 1 there, so the function stays monotone).

namespace kestrone {

double erf(double x) noexcept;

}  // namespace kestrone
