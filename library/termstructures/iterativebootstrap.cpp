/*
 * Out-of-line failure paths of the iterative bootstrap, each raising its message through the
 * library's error macros, plus the node-change measure of its convergence test. The template run
 * calls these without carrying their formatting.
 */
#include "termstructures/iterativebootstrap.hpp"

namespace kestrone::detail {

void fail_no_helpers() { KS_FAIL("no bootstrap helpers given"); }

void fail_all_expired() { KS_FAIL("all instruments expired"); }

void fail_not_enough_alive(std::size_t alive, std::size_t required) {
    KS_FAIL("not enough alive instruments: {} provided, {} required", alive, required);
}

void fail_duplicate_pillar(Date pillar) { KS_FAIL("more than one instrument with pillar {}", pillar); }

void fail_latest_relevant(Date pillar, Date latest_relevant, Date latest) {
    KS_FAIL("instrument with pillar {} has latest-relevant date {} before or equal to a previous instrument's ({})",
            pillar, latest_relevant, latest);
}

void fail_invalid_accuracy() { KS_FAIL("invalid bootstrap accuracy"); }

void fail_invalid_bracket(double x_min, double x_max) { KS_FAIL("invalid bootstrap bracket [{}, {}]", x_min, x_max); }

void fail_nonfinite_root() { KS_FAIL("nonfinite bootstrap solver root"); }

void fail_nonfinite_fallback() { KS_FAIL("nonfinite bootstrap fallback error"); }

void fail_bootstrap_failed(Date pillar, Date maturity, const KestroneError& reason) {
    KS_FAIL("bootstrap failed at pillar {} (maturity {}): {}", pillar, maturity, reason.message());
}

void fail_no_convergence(std::size_t pass, double improvement, double accuracy) {
    KS_FAIL("convergence not reached after {} iterations; last improvement {}, required accuracy {}", pass,
            improvement, accuracy);
}

// The returned error is the reason a solve keeps when a quote error is not finite, while the
// solver itself sees NaN.
KestroneError nonfinite_quote_error() {
    // Made by the one road every error takes, and kept instead of thrown.
    try {
        KS_FAIL("nonfinite bootstrap quote error");
    } catch (const KestroneError& error) {
        return error;
    }
}

// Both vectors must hold at least n + 1 values; nothing here checks it.
double largest_change(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) noexcept {
    double largest = 0.0;
    // Starts at 1 because node 0 sits at the first date and is never solved. For example, a = {x,
    // 1.0, 2.0} and b = {y, 1.1, 1.5} with n = 2 give 0.5.
    for (std::size_t m = 1; m <= n; ++m) {
        const double change = std::fabs(a[m] - b[m]);
        // A NaN change compares false, so it never raises the result.
        if (change > largest) largest = change;
    }
    return largest;
}

}  // namespace kestrone::detail
