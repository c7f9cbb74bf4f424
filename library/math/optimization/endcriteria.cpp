/*
 * Holds and checks the stopping settings an optimiser reads, and names each stopping reason for
 * messages. The constructor fills in the stationary cap and the gradient tolerance when they are
 * absent, then checks the stored values. An EndCriteria that exists therefore has 2 <= cap <
 * max_iterations and finite, non-negative tolerances.
 */
#include "math/optimization/endcriteria.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

std::string_view to_string(EndCriteriaType type) noexcept {
    switch (type) {
        case EndCriteriaType::None: return "None";
        case EndCriteriaType::MaxIterations: return "MaxIterations";
        case EndCriteriaType::StationaryPoint: return "StationaryPoint";
        case EndCriteriaType::StationaryFunctionValue: return "StationaryFunctionValue";
        case EndCriteriaType::StationaryFunctionAccuracy: return "StationaryFunctionAccuracy";
        case EndCriteriaType::ZeroGradientNorm: return "ZeroGradientNorm";
        case EndCriteriaType::FunctionEpsilonTooSmall: return "FunctionEpsilonTooSmall";
        case EndCriteriaType::Unknown: return "Unknown";
    }
    // Reached only for a value outside the named enumerators, such as one cast from an
    // out-of-range integer.
    return "Unknown";
}

void format_value(std::string& out, EndCriteriaType type) { out += to_string(type); }

namespace {

// A given cap is returned unchanged and left for the constructor to check. Otherwise 150 gives 75,
// 1000 gives 100, and 3 gives 1, which the constructor then rejects.
std::size_t stationary_cap(std::size_t max_iterations, std::optional<std::size_t> given) {
    if (given) return *given;
    return max_iterations < 200 ? max_iterations / 2 : 100;
}

// Negative zero passes: it compares equal to zero.
bool finite_non_negative(double v) { return std::isfinite(v) && v >= 0.0; }

}  // namespace

EndCriteria::EndCriteria(std::size_t max_iterations,
                         std::optional<std::size_t> max_stationary_state_iterations,
                         double root_epsilon, double function_epsilon,
                         std::optional<double> gradient_norm_epsilon)
    : max_iterations_(max_iterations),
      max_stationary_state_iterations_(
          stationary_cap(max_iterations, max_stationary_state_iterations)),
      root_epsilon_(root_epsilon),
      function_epsilon_(function_epsilon),
      gradient_norm_epsilon_(gradient_norm_epsilon.value_or(function_epsilon)) {
    const std::size_t cap = max_stationary_state_iterations_;
    // The check runs on the stored cap, so a defaulted cap is held to the same bounds as a given
    // one.
    KS_REQUIRE(cap > 1, "maxStationaryStateIterations ({}) must be greater than one", cap);
    KS_REQUIRE(cap < max_iterations_,
               "maxStationaryStateIterations ({}) must be less than maxIterations ({})", cap,
               max_iterations_);
    KS_REQUIRE(finite_non_negative(root_epsilon), "{} ({}) must be finite and non-negative",
               "rootEpsilon", root_epsilon);
    KS_REQUIRE(finite_non_negative(function_epsilon), "{} ({}) must be finite and non-negative",
               "functionEpsilon", function_epsilon);
    // An absent gradient tolerance took function_epsilon, which is already checked above.
    if (gradient_norm_epsilon)
        KS_REQUIRE(finite_non_negative(*gradient_norm_epsilon),
                   "{} ({}) must be finite and non-negative", "gradientNormEpsilon",
                   *gradient_norm_epsilon);
}

}  // namespace kestrone
