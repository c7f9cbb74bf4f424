#pragma once
// European, Bermudan and American swaptions on a Hull-White trinomial tree.
//
// Each calculation builds the discretized swaption, a time grid through its
// mandatory times (coupon and exercise times) with about `time_steps` steps
// over its last one, and a tree of the model fitted to the model's curve on
// that grid; it initializes the swaption at its last exercise time, rolls it
// back to its first exercise time that is not in the past and takes its
// value from the state prices there. An American exercise whose earliest
// date has passed is exercisable from time 0 on, so it is rolled back to 0.
// Times are year fractions from the curve's reference date on its day
// counter.
//
// Only the value is set. The engine observes the model, so a calibration or
// a change of the model's curve reaches every swaption on it.

#include <cstddef>
#include <memory>

#include "instruments/swaption.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"

namespace kestrone {

class TreeSwaptionEngine final : public GenericEngine<SwaptionArguments, InstrumentResults> {
  public:
    // Throws "timeSteps must be positive, 0 not allowed" for no steps.
    // `settings` decides whether coupons paid today count.
    TreeSwaptionEngine(std::shared_ptr<HullWhite> model, std::size_t time_steps, std::shared_ptr<Settings> settings);

    // Throws "cash settled (ParYieldCurve) swaptions not priced with
    // TreeSwaptionEngine", "exercise not set", the discretized swaption's,
    // the grid's and the tree's errors, "swaption has no exercise dates" and
    // "swaption has no non-negative exercise time"; the curve's and the
    // roll-back's pass up. A failure leaves the results as the reset left
    // them.
    void calculate() override;

    const std::shared_ptr<HullWhite>& model() const noexcept { return model_; }
    std::size_t time_steps() const noexcept { return time_steps_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

  private:
    std::shared_ptr<HullWhite> model_;
    std::shared_ptr<Settings> settings_;
    std::size_t time_steps_;
};

}  // namespace kestrone
