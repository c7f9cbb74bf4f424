#pragma once
// The logarithm of the gamma function.

namespace kestrone {

// ln Gamma(x) by the six-term Lanczos approximation; relative error of
// Gamma below about 1e-12 up to x = 11, and ln Gamma(1) is exactly 0. Throws
// `KestroneError` unless x is finite and positive.
double log_gamma(double x);

}  // namespace kestrone
