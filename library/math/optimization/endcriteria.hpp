#pragma once
// The stopping rule handed to an optimiser, and the reason a run stopped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrone {

enum class EndCriteriaType : std::uint8_t {
    None = 0,
    MaxIterations = 1,
    StationaryPoint = 2,
    StationaryFunctionValue = 3,
    StationaryFunctionAccuracy = 4,
    ZeroGradientNorm = 5,
    FunctionEpsilonTooSmall = 6,
    Unknown = 7,
};

// The member name, as messages print it.
std::string_view to_string(EndCriteriaType type) noexcept;
void format_value(std::string& out, EndCriteriaType type);

class EndCriteria {
  public:
    // Without a stationary cap: half of max_iterations below 200, else 100.
    // Without a gradient tolerance: the function tolerance. Throws unless
    // 2 <= cap < max_iterations and every tolerance is finite and >= 0.
    EndCriteria(std::size_t max_iterations, std::optional<std::size_t> max_stationary_state_iterations,
                double root_epsilon, double function_epsilon,
                std::optional<double> gradient_norm_epsilon);

    std::size_t max_iterations() const noexcept { return max_iterations_; }
    std::size_t max_stationary_state_iterations() const noexcept {
        return max_stationary_state_iterations_;
    }
    double root_epsilon() const noexcept { return root_epsilon_; }
    double function_epsilon() const noexcept { return function_epsilon_; }
    double gradient_norm_epsilon() const noexcept { return gradient_norm_epsilon_; }

  private:
    std::size_t max_iterations_;
    std::size_t max_stationary_state_iterations_;
    double root_epsilon_;
    double function_epsilon_;
    double gradient_norm_epsilon_;
};

}  // namespace kestrone
