#pragma once
// The Black-model quantities of one European option on a forward, from which
// its value and every sensitivity follow by short formulas.
//
// Black (1976), "The pricing of commodity contracts", J. Financial Economics
// 3; the greeks in the form of Hull, "Options, Futures, and Other
// Derivatives", ch. 19. The value is D (F alpha + K beta) with
//     call: alpha = N(d1),     beta = -N(d2)
//     put:  alpha = N(d1) - 1, beta = 1 - N(d2)
// and d1 = ln(F/K)/s + s/2, d2 = d1 - s, s the standard deviation of ln F at
// expiry and D the discount factor. Spot sensitivities take the forward as
// F = S exp((r - q) T) and the discount factor as exp(-r T), so that delta is
// (F/S) delta_forward, rho T (F delta_forward - value) and dividend rho
// -T F delta_forward.
//
// Degenerate inputs have limits instead of the formulas:
// - a standard deviation below machine epsilon (eps) prices the intrinsic
//   value, with probabilities 1 or 0 (1/2 when F and K agree up to
//   rounding); the sensitivities take their limits from s <= eps on;
// - a strike below (42 eps)^2 prices a call at D F and a put at 0; gamma and
//   vega are then 0 and the strike sensitivity -D for a call and 0 for a put.
//
// An immutable value: no allocation except the text of an error.

#include "option.hpp"

namespace kestrone {

class Payoff;

class BlackCalculator {
  public:
    // Throws unless the strike is finite and >= 0, the forward finite and
    // > 0, the standard deviation finite and >= 0 and the discount finite and
    // > 0, checked in that order.
    BlackCalculator(OptionType type, double strike, double forward, double std_dev,
                    double discount);
    // The option type and strike of a plain vanilla payoff; any other kind
    // of payoff throws "unsupported payoff type: {}" with its name, before
    // the constructor's checks.
    static BlackCalculator from_payoff(const Payoff& payoff, double forward, double std_dev,
                                       double discount);

    double value() const noexcept { return discount_ * (forward_ * alpha_ + x_ * beta_); }

    // d value / d forward: w D N(w d1).
    double delta_forward() const noexcept;
    // d value / d strike: -w D N(w d2).
    double strike_sensitivity() const noexcept;

    // Spot sensitivities; the spot must be finite and positive.
    double delta(double spot) const;
    double gamma(double spot) const;
    // delta S / value; 0 for a worthless option with no delta, and the
    // largest double with delta's sign for a worthless option with one.
    double elasticity(double spot) const;

    // Sensitivities to the volatility, the rate and the dividend yield, per
    // unit of each; the maturity (in years) must be finite and >= 0.
    double vega(double maturity) const;
    double rho(double maturity) const;
    double dividend_rho(double maturity) const;

    // d value / d t (per year): r V - (r - q) S delta - s^2 S^2 gamma / (2 T)
    // with the rates implied by F, S, D and T; 0 at a zero maturity.
    double theta(double spot, double maturity) const;

    OptionType option_type() const noexcept { return option_type_; }
    double strike() const noexcept { return strike_; }
    double forward() const noexcept { return forward_; }
    double std_dev() const noexcept { return std_dev_; }
    double discount() const noexcept { return discount_; }
    double variance() const noexcept { return variance_; }
    double d1() const noexcept { return d1_; }
    double d2() const noexcept { return d2_; }
    double alpha() const noexcept { return alpha_; }
    double beta() const noexcept { return beta_; }
    double cum_d1() const noexcept { return cum_d1_; }
    double cum_d2() const noexcept { return cum_d2_; }
    double n_d2() const noexcept { return n_d2_; }

  private:
    // F d(alpha)/d(d1) + x d(beta)/d(d2), the term every regular formula shares.
    double density_term() const noexcept { return forward_ * d_alpha_d_d1_ + x_ * d_beta_d_d2_; }
    // The limit of delta_forward at a vanishing standard deviation.
    double limit_delta_forward() const noexcept;
    bool regular() const noexcept;

    double strike_;
    double forward_;
    double std_dev_;
    double discount_;
    double variance_;
    double d1_ = 0.0;
    double d2_ = 0.0;
    double alpha_ = 0.0;
    double beta_ = 0.0;
    double d_alpha_d_d1_ = 0.0;
    double d_beta_d_d2_ = 0.0;
    double cum_d1_ = 0.5;
    double cum_d2_ = 0.5;
    double n_d2_ = 0.0;
    // The payoff's strike amount and its derivatives in spot and strike.
    double x_;
    double d_x_d_s_ = 0.0;
    double d_x_d_strike_ = 1.0;
    OptionType option_type_;
    // A positive standard deviation over a strike indistinguishable from 0:
    // d1 = d2 = +largest and the densities vanish.
    bool zero_strike_ = false;
};

}  // namespace kestrone
