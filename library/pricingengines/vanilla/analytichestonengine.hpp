#pragma once
// The semi-analytic engine of European vanilla options under the Heston
// model: the forward call value is a control variate's value plus
// F / pi times a Fourier integral of the difference between the control
// variate's characteristic function and Heston's, taken along the straight
// contour z = u + i (u tan(phi) - 1/2), u >= 0 (damping -0.5, tilted by
// phi), with a Gauss-Laguerre rule of fixed order built once per engine. A
// put is the call minus the forward F - K.
//
// Lewis, "Option Valuation under Stochastic Volatility" (2000), for the
// single integral along a shifted contour; Andersen and Piterbarg,
// "Interest Rate Modeling", vol. I (2010), for the Black-Scholes control
// variate at the average expected variance. That variate serves with the
// contour tilted by 15 degrees towards the side of the moneyness
// (`AngledContour`). For long maturities with a large volatility of
// variance the large-u asymptote of the characteristic function,
// exp(u (1 + i tan phi) a + b), is the closer variate (`AsymptoticChF`);
// its own integral has a closed form in the complex sine and cosine
// integrals. The characteristic function itself is in hestonintegrand.hpp.
//
// The engine reports the NPV only. An option on its maturity date (time 0
// to expiry) is worth its discounted intrinsic value.

#include <cstddef>
#include <memory>

#include "instruments/vanillaoption.hpp"
#include "math/integrals/gaussianquadratures.hpp"
#include "math/integrals/hestonintegrand.hpp"
#include "models/equity/hestonmodel.hpp"
#include "pricingengine.hpp"

namespace kestrone {

// `AsymptoticChF` when t > 0.15, sqrt(1 - rho^2) (v0 + kappa theta t) /
// sigma < 0.15 and ((kappa - rho sigma / 2)(v0 + kappa theta t) + kappa
// theta ln(4 (1 - rho^2))) / sigma^2 < 0.1; `AngledContour` otherwise, NaN
// inputs included.
HestonControlVariate heston_optimal_control_variate(double t, const HestonParameters& model);

// The integrand record of a call struck at `strike` on `forward`, expiring
// in t years, with damping -0.5 under either control variate. The average
// variance is v0 at kappa t = 0, its limit.
HestonIntegrand heston_integrand(double t, double forward, double strike, HestonControlVariate control_variate,
                                 const HestonParameters& model);

// The undiscounted call value of the record's control variate: the Black
// calculator's (discount 1) at the average variance, or the closed form
// through Ci and Si. Their errors pass up.
double heston_control_variate_value(const HestonIntegrand& record);

class AnalyticHestonEngine final : public GenericEngine<OneAssetOptionArguments, OneAssetOptionResults> {
  public:
    static constexpr std::size_t max_integration_order = 192;

    // Throws "maximum integration order (192) exceeded: got {}" above 192
    // and the rule's "at least one integration point required" at 0.
    // Observes the model. A null model stops.
    AnalyticHestonEngine(std::shared_ptr<HestonModel> model, std::size_t integration_order);

    // Checks, in this order: "no exercise given", "not an European option",
    // "no payoff given", "non plain vanilla payoff given", "strike ({}) must
    // be positive for the analytic Heston engine" (a strike that is not
    // finite and positive); then the spot ("negative or null underlying
    // given", NaN included), the curves (handles and range checks, no
    // extrapolation), the control variate's errors, "Heston option value
    // ({}) is not finite", and a value outside the no-arbitrage bounds
    // [max(0, DF (F - K)), DF F] of a call ([max(0, DF (K - F)), DF K] of a
    // put) by more than 1e-9 S: "Heston option value ({}) lies outside its
    // no-arbitrage bounds [{}, {}]: integration order {} is too low for this
    // option; use a higher integration order (at most 192)", or at order
    // 192 "... lies outside its no-arbitrage bounds [{}, {}] even at the
    // highest integration order (192)". A value within
    // that tolerance is reported as computed. A failure leaves the results
    // as the reset left them. Allocates nothing on success.
    //
    // Accuracy against an exact integration: order 64 is within 1e-6 S for
    // |rho| <= 0.9 and maturities of 30 days or more, but a 30-day
    // at-the-money call with kappa 0.3, theta 0.01, sigma 1, rho 0.99, v0
    // 0.01 (r 3 %, q 1 %) is 3.3 % low at 64 and within 0.07 % at 192. With
    // |rho| near 1 and a month or less to expiry even order 192 can miss by
    // a few tenths of a percent.
    void calculate() override;

    const std::shared_ptr<HestonModel>& model() const noexcept { return model_; }
    std::size_t integration_order() const noexcept { return rule_.order(); }

  private:
    std::shared_ptr<HestonModel> model_;
    GaussLaguerreIntegration rule_;
};

}  // namespace kestrone
