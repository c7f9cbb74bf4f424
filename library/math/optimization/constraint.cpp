/*
 * Implements the step update shared by the constraints and the tests and bounds of three feasible
 * regions. The base `update` calls the virtual `test` on each candidate, so a subclass's test
 * alone decides which steps are accepted. The unconstrained region overrides `update` and never
 * tests.
 */
#include "math/optimization/constraint.hpp"

#include <limits>

#include "errors.hpp"

namespace kestrone {

namespace {
constexpr double max_double = std::numeric_limits<double>::max();
}

double Constraint::update(Array& p, const Array& d, double beta) const {
    // At most 202 candidates: the full step and 201 halvings.
    constexpr int last_test = 201;
    // With beta = 1 the candidates are p + d, p + d/2, p + d/4 and so on; p is assigned only on
    // success, so a throw leaves it as it was.
    double b = beta;
    Array y = Array::add(p, Array::scaled(d, b));
    for (int tests = 0;; ++tests) {
        if (test(y)) {
            p = std::move(y);
            return b;
        }
        // The check comes after the test, so the candidate halved 201 times is still tried before
        // the throw.
        KS_REQUIRE(tests != last_test, "can't update parameter vector");
        b *= 0.5;
        y = Array::add(p, Array::scaled(d, b));
    }
}

// The bounds depend only on x's length, never its values.
Array NoConstraint::upper_bound(const Array& x) const { return Array(x.size(), max_double); }
Array NoConstraint::lower_bound(const Array& x) const { return Array(x.size(), -max_double); }

double NoConstraint::update(Array& p, const Array& d, double beta) const {
    p = Array::add(p, Array::scaled(d, beta));
    return beta;
}

bool PositiveConstraint::test(const Array& x) const {
    // Written as !(v > 0.0) so that zero and NaN are both rejected.
    for (double v : x)
        if (!(v > 0.0)) return false;
    return true;
}
Array PositiveConstraint::upper_bound(const Array& x) const { return Array(x.size(), max_double); }
Array PositiveConstraint::lower_bound(const Array& x) const { return Array(x.size(), 0.0); }

bool BoundaryConstraint::test(const Array& x) const {
    for (double v : x)
        if (!(v >= low_ && v <= high_)) return false;
    return true;
}
Array BoundaryConstraint::upper_bound(const Array& x) const { return Array(x.size(), high_); }
Array BoundaryConstraint::lower_bound(const Array& x) const { return Array(x.size(), low_); }

}  // namespace kestrone
