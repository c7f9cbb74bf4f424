/*
 * Fits the four SABR parameters of one smile by minimising weighted squared volatility differences
 * over an unconstrained vector. calibrate sets the weights first. For each start it maps a guess
 * to that vector with inverse_transform, hides the fixed coordinates behind a Projection and hands
 * the problem to the minimiser. SabrCostFunction maps trial vectors back through direct_transform,
 * substitutes the fixed values, and reads strikes, volatilities and weights from the interpolation
 * it refers to. Restart guesses come from a Halton sequence with one dimension per free parameter,
 * and the start with the lowest weighted_error is stored before compute_errors refreshes rms_error
 * and max_error.
 */
#include "math/interpolations/sabrinterpolation.hpp"

#include <cmath>
#include <span>

#include "errors.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/problem.hpp"
#include "math/optimization/projection.hpp"
#include "math/randomnumbers/haltonrsg.hpp"
#include "pricingengines/blackformula.hpp"
#include "termstructures/volatility/sabr.hpp"

namespace kestrone {

namespace {

// The smallest alpha or nu the transform yields: x = 0 gives exactly this value, so fitted values
// stay strictly positive.
constexpr double positive_floor = 1e-7;
// Past these the transforms are flat.
constexpr double positive_knee = 5.0;
constexpr double beta_knee = 4.0147348170157295;
constexpr double rho_knee = 7.853981633974483;  // 2.5 pi
constexpr double rho_cap = 0.9999;

// Quadratic inside |x| < 5 and linear with slope 10 outside. At |x| = 5 both branches give 25 +
// 1e-7, so the map is continuous. Example: x = 6 gives 60 - 25 + 1e-7 = 35.0000001.
double direct_positive(double x) noexcept {
    return std::fabs(x) < positive_knee ? x * x + positive_floor
                                        : 10.0 * std::fabs(x) - 25.0 + positive_floor;
}

// Picks the branch by value, 25.0000001 being the value at the knee, and always returns the
// non-negative preimage. Example: 35.0000001 gives (35 + 25) / 10 = 6, and 4.0000001 gives sqrt(4)
// = 2. A value below 1e-7 makes the square root NaN.
double inverse_positive(double value) noexcept {
    return value < 25.0000001 ? std::sqrt(value - positive_floor)
                              : (value - positive_floor + 25.0) / 10.0;
}

// x = 0 gives beta = 1, larger |x| gives smaller beta, and beyond the knee beta is held at 1e-7.
double direct_beta(double x) noexcept {
    return std::fabs(x) < beta_knee ? std::exp(-(x * x)) : positive_floor;
}

// Within 2.5 pi the sine can sweep rho across its range more than once. At the knee sin(2.5 pi) =
// 1, so pinning to the sign of x keeps the map continuous.
double direct_rho(double x) noexcept {
    if (std::fabs(x) < rho_knee) return rho_cap * std::sin(x);
    return x > 0.0 ? rho_cap : -rho_cap;
}

// A restart guess from the next Halton point: its coordinates go, in turn,
// to the free parameters in the order beta, alpha, nu, rho. alpha is scaled
// by F^(1 - beta) so that its level suits beta's elasticity.
SabrParameters halton_guess(HaltonRsg& halton, const SabrParameters& stored,
                            const SabrInterpolation::FixedFlags& fixed, double forward) {
    // One point of the sequence supplies every coordinate of one restart; the lambda refuses to
    // read past its dimension.
    const std::span<const double> u = halton.next_sequence();
    std::size_t next = 0;
    const auto coordinate = [&] {
        KS_STOP_UNLESS(next < u.size(), "guess needs one draw per free parameter");
        return u[next++];
    };
    // Fixed parameters keep the stored values, which are the same values the cost function
    // substitutes for them.
    SabrParameters guess = stored;
    // For a draw u in [0, 1), 0.999998 u + 1e-6 lies in [1e-6, 0.999999), so beta stays strictly
    // inside (0, 1).
    if (!fixed[1]) guess.beta = 0.999998 * coordinate() + 1e-6;
    if (!fixed[0]) {
        guess.alpha = 0.999998 * coordinate() + 1e-6;
        // Example: F = 0.04 and beta = 0.5 multiply the alpha draw by 0.04^0.5 = 0.2. A beta of
        // 0.999 or more leaves alpha as drawn.
        if (guess.beta < 0.999) guess.alpha *= std::pow(forward, 1.0 - guess.beta);
    }
    if (!fixed[2]) guess.nu = 1.5 * coordinate() + 1e-6;
    // 2u - 1 centres the draw on zero before the 0.999999 factor.
    if (!fixed[3]) guess.rho = 0.999999 * (2.0 * coordinate() - 1.0);
    return guess;
}

}  // namespace

namespace detail {

// The problem the minimiser sees (through a projection): residual i is
// sqrt(w_i) (sigma(K_i; p) - sigma_i). Fixed parameters come from the guess
// as given, so a fixed nu of 0 or a fixed alpha below the transform's floor
// is honoured instead of turning into NaN. One SABR volatility per strike
// per evaluation and no allocation in the buffer form.
class SabrCostFunction final : public CostFunction {
  public:
    // Holds a reference, so the interpolation must outlive this object; fixed_values_ is held by
    // value.
    SabrCostFunction(const SabrInterpolation& fit, const SabrParameters& fixed_values)
        : fit_(fit), fixed_values_(fixed_values) {}

    // Every coordinate goes through direct_transform, then each fixed flag swaps in the stored
    // value, so a fixed coordinate's x has no effect on the result.
    SabrParameters parameters(const Array& x) const noexcept {
        const auto& fixed = fit_.is_parameter_fixed();
        const SabrParameters free = SabrInterpolation::direct_transform(x);
        return {fixed[0] ? fixed_values_.alpha : free.alpha,
                fixed[1] ? fixed_values_.beta : free.beta,
                fixed[2] ? fixed_values_.nu : free.nu, fixed[3] ? fixed_values_.rho : free.rho};
    }

    Array values(const Array& x) const override {
        Array r(fit_.strikes().size());
        write_residuals(parameters(x), r);
        return r;
    }

    // A span of the wrong length is refused with false and left unwritten; otherwise it is filled
    // in place with no allocation.
    bool values_into(const Array& x, std::span<double> out) const override {
        if (out.size() != fit_.strikes().size()) return false;
        write_residuals(parameters(x), out);
        return true;
    }

    // The weighted sum of squares, neither rooted nor averaged.
    double value(const Array& x) const override { return fit_.weighted_square_sum(parameters(x)); }

  private:
    // Scaling by sqrt(w_i) makes the sum of squared residuals equal weighted_square_sum for the
    // same parameters. weights_ must already be filled, as calibrate ensures.
    void write_residuals(const SabrParameters& p, std::span<double> out) const {
        const auto& strikes = fit_.strikes();
        const auto& volatilities = fit_.volatilities();
        const auto& weights = fit_.weights();
        for (std::size_t i = 0; i < strikes.size(); ++i)
            out[i] = std::sqrt(weights[i]) * (fit_.volatility(p, strikes[i]) - volatilities[i]);
    }

    const SabrInterpolation& fit_;
    SabrParameters fixed_values_;
};

}  // namespace detail

SabrInterpolation::SabrInterpolation(std::vector<double> strikes, std::vector<double> volatilities,
                                     double expiry_time, double forward, SabrParameters guess,
                                     FixedFlags is_parameter_fixed, bool vega_weighted,
                                     EndCriteria end_criteria, double error_accept,
                                     std::size_t max_guesses, VolatilityType volatility_type)
    : strikes_(std::move(strikes)),
      volatilities_(std::move(volatilities)),
      expiry_time_(expiry_time),
      forward_(forward),
      parameters_(guess),
      end_criteria_(end_criteria),
      error_accept_(error_accept),
      max_guesses_(max_guesses),
      is_parameter_fixed_(is_parameter_fixed),
      vega_weighted_(vega_weighted),
      volatility_type_(volatility_type) {
    KS_REQUIRE(!strikes_.empty(), "strikes must not be empty");
    KS_REQUIRE(strikes_.size() == volatilities_.size(),
               "strikes and volatilities must have the same length");
    KS_REQUIRE(expiry_time_ > 0.0, "expiry time must be positive: {} not allowed", expiry_time_);
    KS_REQUIRE(forward_ > 0.0, "forward must be positive: {} not allowed", forward_);
    KS_REQUIRE(volatility_type_ != VolatilityType::Normal,
               "normal (Bachelier) SABR calibration is not supported");
}

double SabrInterpolation::volatility(const SabrParameters& p, double strike) const {
    // The type was checked at construction, so the formula cannot fail.
    return sabr_volatility(strike, forward_, expiry_time_, p.alpha, p.beta, p.nu, p.rho,
                           volatility_type_);
}

SabrParameters SabrInterpolation::direct_transform(const Array& x) noexcept {
    return {direct_positive(x[0]), direct_beta(x[1]), direct_positive(x[2]), direct_rho(x[3])};
}

Array SabrInterpolation::inverse_transform(const SabrParameters& p) {
    return Array{inverse_positive(p.alpha), std::sqrt(-std::log(p.beta)),
                 inverse_positive(p.nu), std::asin(p.rho / rho_cap)};
}

double SabrInterpolation::weighted_square_sum(const SabrParameters& p) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < strikes_.size(); ++i) {
        const double d = volatility(p, strikes_[i]) - volatilities_[i];
        sum += weights_[i] * d * d;
    }
    return sum;
}

// Example: four strikes with a weighted square sum of 3e-6 give sqrt(4 / 3 * 3e-6) = 0.002; one
// strike uses a factor of 1 rather than dividing by zero.
double SabrInterpolation::weighted_error(const SabrParameters& parameters) const {
    const double n = static_cast<double>(strikes_.size());
    const double degrees = strikes_.size() == 1 ? 1.0 : n - 1.0;
    return std::sqrt(n / degrees * weighted_square_sum(parameters));
}

void SabrInterpolation::compute_errors() {
    rms_error_ = weighted_error(parameters_);
    // lowest() lets the first finite difference win; a NaN difference fails the comparison and is
    // passed over.
    double largest = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < strikes_.size(); ++i) {
        const double d = std::fabs(volatility(strikes_[i]) - volatilities_[i]);
        if (d > largest) largest = d;
    }
    max_error_ = largest;
}

void SabrInterpolation::calibrate(const Minimizer& minimizer) {
    const std::size_t n = strikes_.size();
    std::vector<double> weights(n, 1.0 / static_cast<double>(n));
    if (vega_weighted_) {
        double total = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // Each vega is taken at the total standard deviation sigma sqrt(T). Dividing by the
            // total afterwards makes the weights sum to 1.
            const double std_dev = std::sqrt(volatilities_[i] * volatilities_[i] * expiry_time_);
            weights[i] = black_formula_std_dev_derivative(strikes_[i], forward_, std_dev, 1.0, 0.0);
            total += weights[i];
        }
        for (double& w : weights) w /= total;
    }
    // Stored before any minimisation, because the cost function reads the weights through the
    // interpolation rather than from this local.
    weights_ = std::move(weights);

    std::size_t free_count = 0;
    for (bool fixed : is_parameter_fixed_)
        if (!fixed) ++free_count;
    // Nothing can move, so only the errors of the stored parameters are computed; the weights just
    // set remain.
    if (free_count == 0) {
        compute_errors();
        end_criteria_type_ = EndCriteriaType::None;
        return;
    }

    HaltonRsg halton(free_count);
    const std::vector<bool> fix_parameters(is_parameter_fixed_.begin(), is_parameter_fixed_.end());
    // Built once from the stored parameters, so every start uses the same fixed values that
    // halton_guess copies into its guesses.
    const detail::SabrCostFunction cost(*this, parameters_);
    const NoConstraint no_constraint;

    // If no start yields an error that compares less (a NaN never does), the stored parameters
    // stay and the stop reason is None.
    SabrParameters best = parameters_;
    double best_error = std::numeric_limits<double>::max();
    EndCriteriaType best_type = EndCriteriaType::None;
    bool any_start_succeeded = false;
    // starts counts attempts, failed ones included. The test comes after each attempt, so the
    // first start runs even when max_guesses is 0.
    for (std::size_t starts = 0;;) {
        const SabrParameters guess =
            starts == 0 ? parameters_
                        : halton_guess(halton, parameters_, is_parameter_fixed_, forward_);
        const Array x = inverse_transform(guess);
        const ProjectedCostFunction projected(cost, Projection(x, fix_parameters));
        // The problem's variables are the free coordinates only; what the fixed coordinates of x
        // hold is irrelevant, since parameters() overrides them.
        Problem problem(projected, no_constraint, projected.projection().project(x));
        EndCriteriaType type;
        try {
            type = minimizer.minimize(problem, end_criteria_);
        } catch (const KestroneError&) {
            // A first-start failure reaches the caller with parameters and errors untouched. A
            // later failure uses up one start, and its Halton point is not drawn again.
            if (!any_start_succeeded) throw;
            // A failed restart is a start that did not improve.
            if (++starts >= max_guesses_) break;
            continue;
        }
        any_start_succeeded = true;
        const SabrParameters fitted =
            cost.parameters(projected.projection().include(problem.current_value));
        const double error = weighted_error(fitted);
        ++starts;
        // Strictly less, so a later start with an equal error never displaces an earlier one.
        if (error < best_error) {
            best = fitted;
            best_error = error;
            best_type = type;
        }
        // Stops once the starts are used up or the error is at most error_accept; a NaN error
        // never satisfies the second test.
        if (starts >= max_guesses_ || error_accept_ >= error) break;
    }

    parameters_ = best;
    end_criteria_type_ = best_type;
    // Recomputed on the chosen parameters, so rms_error equals best_error whenever a start
    // supplied them.
    compute_errors();
}

}  // namespace kestrone
