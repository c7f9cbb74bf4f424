#pragma once
// The smile of one expiry read off the SABR formula (sabr.hpp) at fixed
// parameters: what the SABR swaption cube hands out for every query and what
// a single SABR fit is inspected through.
//
// Every section is shifted-lognormal with no shift, measured under
// Actual/365 (Fixed) and without a reference date; a built section holds
// alpha > 0, 0 <= beta <= 1, nu >= 0, rho^2 < 1, a positive forward and a
// finite, non-negative exercise time. Strikes below 1e-5 are read at 1e-5,
// where the formula is still defined; a NaN strike is refused ("SABR
// volatility at strike NaN is not defined").

#include "termstructures/volatility/smilesection.hpp"

namespace kestrone {

class SabrSmileSection final : public SmileSection {
  public:
    // Checks in this order: a non-zero shift (NaN included), a normal type,
    // forward + shift not positive, the parameters (validate_sabr_parameters),
    // the exercise time.
    SabrSmileSection(double exercise_time, double forward, double alpha, double beta, double nu, double rho,
                     double shift = 0.0, VolatilityType volatility_type = VolatilityType::ShiftedLognormal);

    double volatility_impl(double strike) const override;
    // Minus the shift: -0.0.
    double min_strike() const override { return -shift(); }
    double max_strike() const override;
    std::optional<double> atm_level() const override { return forward_; }

    double forward() const noexcept { return forward_; }
    double alpha() const noexcept { return alpha_; }
    double beta() const noexcept { return beta_; }
    double nu() const noexcept { return nu_; }
    double rho() const noexcept { return rho_; }

  private:
    double forward_;
    double alpha_;
    double beta_;
    double nu_;
    double rho_;
};

}  // namespace kestrone
