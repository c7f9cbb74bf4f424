#include "math/solver1d.hpp"

#include <algorithm>

namespace kestrone {

namespace {

// Accuracy first, then the guess: the order in which a caller learns of a
// bad input does not depend on the entry used.
void check_accuracy_and_guess(double accuracy, double guess) {
    // A positive subnormal passes; zero of either sign does not.
    KS_REQUIRE(std::isfinite(accuracy) && accuracy > 0.0,
               "accuracy ({}) must be finite and positive", accuracy);
    KS_REQUIRE(std::isfinite(guess), "guess ({}) must be finite", guess);
}

}  // namespace

double Solver1D::validate_inputs(double accuracy, double guess, double x_min, double x_max) {
    check_accuracy_and_guess(accuracy, guess);
    KS_REQUIRE(std::isfinite(x_min) && std::isfinite(x_max),
               "bracket endpoints must be finite, got [{}, {}]", x_min, x_max);
    return std::max(accuracy, epsilon);
}

double Solver1D::validate_stepped_inputs(double accuracy, double guess, double step) {
    check_accuracy_and_guess(accuracy, guess);
    KS_REQUIRE(std::isfinite(step), "step ({}) must be finite", step);
    return std::max(accuracy, epsilon);
}

}  // namespace kestrone
