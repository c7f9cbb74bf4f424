#pragma once
// The closed-form engine of European vanilla options under a Black-Scholes
// process: the Black formula on the forward F = S Dq / Dr implied by the
// process's curves, with the total variance of its Black volatility at the
// exercise date and strike. Black and Scholes (1973); Merton (1973) for the
// dividend yield; the greeks as in Hull, "Options, Futures, and Other
// Derivatives", ch. 19.
//
// Any Black volatility structure serves: the engine never asks the process
// for a local volatility. Curves and volatility are read at the exercise
// date without extrapolation.
//
// Results: the NPV and the six greeks, unscaled (vega, rho and dividend rho
// per unit, theta per year), each over the time of its own structure: rho
// over the risk-free curve's year fraction to expiry, dividend rho over the
// dividend curve's, vega and theta over the volatility's. A theta that
// cannot be computed is left absent and its failure dropped. Seven
// additional results (doubles): "spot", "dividendDiscount",
// "riskFreeDiscount", "forward", "strike", "volatility" = sqrt(variance /
// timeToExpiry) and "timeToExpiry" (the volatility's time). "volatility" is
// NaN when that time is 0, which happens only for an option still alive on
// its expiry day (reference-date events included) with a volatility dated
// that day; the NPV and the greeks are then the zero-volatility limits.

#include <memory>

#include "instruments/vanillaoption.hpp"
#include "pricingengine.hpp"
#include "pricingengines/fixedadditionalresults.hpp"
#include "processes/blackscholesprocess.hpp"

namespace kestrone {

class AnalyticEuropeanEngine final : public GenericEngine<OneAssetOptionArguments, OneAssetOptionResults> {
  public:
    // Observes the process; nothing is read, nothing can fail (a null
    // process stops).
    explicit AnalyticEuropeanEngine(std::shared_ptr<BlackScholesProcess> process);

    // As the base, keeping the additional results' map nodes for the next
    // calculation.
    void reset() override;
    // Checks, in this order: "no exercise given", "not an European option",
    // "no payoff given"; then the handles (risk-free, dividend, volatility),
    // the structures' range checks, the spot quote, "negative or null
    // underlying given" (a spot that is not positive, NaN included) and the
    // calculator's checks ("unsupported payoff type: {}" first). A failure
    // leaves the results as the reset left them.
    void calculate() override;

    const std::shared_ptr<BlackScholesProcess>& process() const noexcept { return process_; }

  private:
    std::shared_ptr<BlackScholesProcess> process_;
    FixedAdditionalResults additional_;
};

}  // namespace kestrone
