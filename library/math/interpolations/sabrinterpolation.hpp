#pragma once
// The SABR parameters of one smile fitted to its market volatilities.
//
// The model volatility is the closed form of Hagan, Kumar, Lesniewski and
// Woodward (2002), "Managing smile risk" (sabr.hpp). The fit minimises
//     sum_i w_i (sigma(K_i; alpha, beta, nu, rho) - sigma_i)^2
// by Levenberg-Marquardt (More 1978, "The Levenberg-Marquardt algorithm:
// implementation and theory") or any other `Minimizer`, over an unconstrained
// vector x from which the parameters follow by fixed transforms:
//     alpha, nu: x^2 + 1e-7 for |x| < 5, else 10 |x| - 25 + 1e-7 (> 0);
//     beta: exp(-x^2) for |x| < 4.0147348170157295, else 1e-7 (in (0, 1]);
//     rho: 0.9999 sin(x) for |x| < 2.5 pi, else +-0.9999 (in (-1, 1)).
// Parameters marked fixed stay at their guesses and enter the formula as
// given, never through a transform. When a fit is not good enough the fit
// restarts from guesses drawn from a Halton sequence (Halton 1960), one
// coordinate per free parameter, and keeps the best fit found.
//
// Weights are 1/n, or Black vegas (d price / d std_dev at discount 1)
// normalised to sum 1. The error of parameters p is
//     sqrt(n / (n - 1) * sum_i w_i (sigma(K_i; p) - sigma_i)^2)
// with n - 1 taken as 1 for a single strike.

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "math/array.hpp"
#include "math/optimization/endcriteria.hpp"
#include "math/optimization/minimizer.hpp"
#include "termstructures/volatility/volatilitytype.hpp"

namespace kestrone {

// In the order every flag and transform of the fit uses.
struct SabrParameters {
    double alpha;
    double beta;
    double nu;
    double rho;

    friend bool operator==(const SabrParameters&, const SabrParameters&) = default;
};

namespace detail {
class SabrCostFunction;
}

class SabrInterpolation {
  public:
    // alpha, beta, nu, rho.
    using FixedFlags = std::array<bool, 4>;

    // Checks, in this order: strikes not empty, one volatility per strike,
    // expiry_time > 0, forward > 0, a shifted-lognormal type. The guesses are
    // stored unchecked; the errors are NaN and the stop reason None until a
    // calibration.
    SabrInterpolation(std::vector<double> strikes, std::vector<double> volatilities,
                      double expiry_time, double forward, SabrParameters guess,
                      FixedFlags is_parameter_fixed, bool vega_weighted, EndCriteria end_criteria,
                      double error_accept, std::size_t max_guesses,
                      VolatilityType volatility_type = VolatilityType::ShiftedLognormal);

    // Sets the weights, then fits from the stored parameters and, while the
    // error stays above `error_accept` and fewer than `max_guesses` starts
    // were made (at least one is), from Halton guesses; stores the best fit,
    // its stop reason and its errors. With every parameter fixed nothing is
    // fitted: the errors are those of the stored parameters and the stop
    // reason None. The first start's minimiser error ends the call, leaving
    // parameters and errors as they were (the weights are already replaced);
    // a later start whose minimiser fails counts as a start that did not
    // improve, so one bad restart never throws away a good fit.
    void calibrate(const Minimizer& minimizer);

    // The SABR volatility at the strike with the stored parameters, or with
    // the given ones, at this smile's forward and expiry.
    double volatility(double strike) const { return volatility(parameters_, strike); }
    double volatility(const SabrParameters& parameters, double strike) const;

    // The transforms between the unconstrained vector and the parameters
    // (see the head of this file). An alpha or nu below 1e-7, or a |rho|
    // above 0.9999, has no preimage: its x is NaN.
    static SabrParameters direct_transform(const Array& x) noexcept;
    static Array inverse_transform(const SabrParameters& parameters);

    const std::vector<double>& strikes() const noexcept { return strikes_; }
    const std::vector<double>& volatilities() const noexcept { return volatilities_; }
    // Empty until the first calibration.
    const std::vector<double>& weights() const noexcept { return weights_; }
    double expiry_time() const noexcept { return expiry_time_; }
    double forward() const noexcept { return forward_; }
    // The guesses before a calibration, the fitted values after one.
    const SabrParameters& parameters() const noexcept { return parameters_; }
    double alpha() const noexcept { return parameters_.alpha; }
    double beta() const noexcept { return parameters_.beta; }
    double nu() const noexcept { return parameters_.nu; }
    double rho() const noexcept { return parameters_.rho; }
    const EndCriteria& end_criteria() const noexcept { return end_criteria_; }
    double error_accept() const noexcept { return error_accept_; }
    std::size_t max_guesses() const noexcept { return max_guesses_; }
    // The error of the stored parameters. NaN when any model volatility is
    // NaN; callers that judge a fit must treat a NaN as a failure.
    double rms_error() const noexcept { return rms_error_; }
    // The largest absolute difference, NaN differences left out: the most
    // negative finite double when every difference is NaN.
    double max_error() const noexcept { return max_error_; }
    const FixedFlags& is_parameter_fixed() const noexcept { return is_parameter_fixed_; }
    bool vega_weighted() const noexcept { return vega_weighted_; }
    VolatilityType volatility_type() const noexcept { return volatility_type_; }
    EndCriteriaType end_criteria_type() const noexcept { return end_criteria_type_; }

  private:
    // The problem the minimiser sees reads the smile through these.
    friend class detail::SabrCostFunction;
    // sum_i w_i (sigma(K_i; p) - sigma_i)^2, and the error made of it.
    double weighted_square_sum(const SabrParameters& parameters) const;
    double weighted_error(const SabrParameters& parameters) const;
    // The rms and max errors of the stored parameters.
    void compute_errors();

    std::vector<double> strikes_;
    std::vector<double> volatilities_;
    std::vector<double> weights_;
    double expiry_time_;
    double forward_;
    SabrParameters parameters_;
    EndCriteria end_criteria_;
    double error_accept_;
    std::size_t max_guesses_;
    double rms_error_ = std::numeric_limits<double>::quiet_NaN();
    double max_error_ = std::numeric_limits<double>::quiet_NaN();
    FixedFlags is_parameter_fixed_;
    bool vega_weighted_;
    VolatilityType volatility_type_;
    EndCriteriaType end_criteria_type_ = EndCriteriaType::None;
};

}  // namespace kestrone
