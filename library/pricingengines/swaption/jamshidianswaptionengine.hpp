#pragma once
// European swaptions on the Hull-White model by Jamshidian's decomposition.
//
// Jamshidian, "An exact bond option formula", Journal of Finance 44 (1989):
// in a one-factor model every zero bond is decreasing in the short rate, so
// an option on the coupon bond (the fixed leg with the nominal repaid at the
// end) struck at the nominal is a portfolio of options on its zero bonds,
// each struck at that bond's price at the critical short rate r* at which
// the coupon bond is worth the nominal at exercise. A payer swaption is a
// put on the coupon bond, a receiver swaption a call.
//
// Seen from the exercise time tau, the zero bonds start at the swap's value
// date t_v (the first fixed accrual start) and pay at the fixed payment
// times: r* solves N = sum_i c_i P(tau, t_i, r) / P(tau, t_v, r), and the
// bond options are struck at P(tau, t_i, r*) / P(tau, t_v, r*). Times are
// year fractions from the curve's reference date on its day counter.
//
// The engine sets only the value of its results. It observes the model, so
// a calibration or a change of the model's curve reaches every swaption on
// it.

#include <memory>
#include <vector>

#include "instruments/swaption.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "pricingengine.hpp"

namespace kestrone {

class JamshidianSwaptionEngine final : public GenericEngine<SwaptionArguments, InstrumentResults> {
  public:
    // Registers with the model's observable; nothing can fail.
    explicit JamshidianSwaptionEngine(std::shared_ptr<HullWhite> model);

    // Checks, in this order: "cash settled (ParYieldCurve) swaptions not
    // priced with JamshidianSwaptionEngine", "exercise not set", "cannot use
    // the Jamshidian decomposition on exotic swaptions", "non zero spread
    // ({}) not allowed" (NaN included), "non-constant nominals are not
    // supported yet", "swap has no fixed coupons", "swap start ({}) before
    // exercise date ({}) not supported in Jamshidian swaption engine" (a
    // start on the exercise date is accepted); then the curve's and the
    // model's failures and the root search's ("root not bracketed: ..."
    // when no critical rate lies in [-10, 10]). A failure leaves the results
    // as the reset left them.
    void calculate() override;

    const std::shared_ptr<HullWhite>& model() const noexcept { return model_; }

  private:
    std::shared_ptr<HullWhite> model_;
    // Per fixed coupon, reused across calculations: the amount (the last one
    // with the nominal), the payment time, and the bond coefficients A and
    // B from the exercise time.
    std::vector<double> amounts_;
    std::vector<double> times_;
    std::vector<double> a_;
    std::vector<double> b_;
};

}  // namespace kestrone
