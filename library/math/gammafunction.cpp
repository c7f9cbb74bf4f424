#include "math/gammafunction.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

double log_gamma(double x) {
    KS_REQUIRE(std::isfinite(x) && x > 0.0, "log_gamma requires a finite positive argument, got {}", x);
    double tmp = x + 5.5;
    tmp = tmp - (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    ser += 76.18009172947146 / (x + 1.0);
    ser -= 86.50532032941678 / (x + 2.0);
    ser += 24.01409824083091 / (x + 3.0);
    ser -= 1.231739572450155 / (x + 4.0);
    ser += 0.001208650973866179 / (x + 5.0);
    ser -= 5.395239384953e-06 / (x + 6.0);
    // One unit in the last place above the double nearest sqrt(2 pi): with it
    // ln Gamma(1) comes out as exactly 0.
    return std::log(2.5066282746310007 * ser / x) - tmp;
}

}  // namespace kestrone
