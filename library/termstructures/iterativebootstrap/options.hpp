#pragma once
// The settings of the node-by-node bootstrap of a piecewise curve: an
// optional accuracy in place of the curve's, optional ends of the first
// solver bracket at every pillar, how often and how far a failed bracket is
// widened, whether an approximate fallback is accepted in place of a
// failure, how finely that fallback scans, and the solver's evaluation
// limit. A plain value: every curve holds its own copy.

#include <cstddef>
#include <optional>

namespace kestrone {

struct IterativeBootstrapOptions {
    // Unset: the curve's own accuracy.
    std::optional<double> accuracy;
    // Unset: the traits' bracket at each pillar. The bounds start the solver
    // and do not constrain the fitted curve.
    std::optional<double> min_value;
    std::optional<double> max_value;
    // Solver attempts per pillar; each after the first widens the bracket.
    std::size_t max_attempts = 1;
    // Widening factors of the upper and the lower end.
    double max_factor = 2.0;
    double min_factor = 2.0;
    // Accept the fallback scan's best point when every attempt fails.
    bool dont_throw = false;
    // Equal steps of the fallback scan between the bracket ends.
    std::size_t dont_throw_steps = 10;
    // Evaluation limit of each solve.
    std::size_t max_evaluations = 100;

    // Throws on the first failing check, in this order: an accuracy that is
    // not finite and positive, a bound that is not finite, two bounds
    // without a finite positive width, a zero limit, a widening factor that
    // is not finite and at least one.
    static void validate(const IterativeBootstrapOptions& options);
    // The record itself once `validate` has passed it.
    static IterativeBootstrapOptions validated(const IterativeBootstrapOptions& options) {
        validate(options);
        return options;
    }
};

}  // namespace kestrone
