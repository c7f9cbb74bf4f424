#pragma once
// The swaption calibration helper: a European swaption on a fixed-vs-IBOR
// swap, described by its option maturity and swap length and quoted by a
// volatility.
//
// The helper builds its swap and swaption itself, afresh on every
// `perform_calculations`, from the curve's reference date and the index's
// conventions: the exercise date is the reference date advanced by the
// maturity on the index's fixing calendar (rolled by the index's
// convention), the swap starts at the index's value date of the
// Following-adjusted exercise date and runs for the length, and the fixed
// rate is the strike or, without one, the fair rate of the swap (a receiver
// swap at the money). With a strike the swap is a payer swap when the strike
// is above the fair rate, a receiver swap otherwise.
//
// The market side prices the swaption under a flat volatility that moves
// with the evaluation date (Actual/365 (Fixed), the helper's volatility
// type and shift) with the Black or Bachelier swaption engine discounting on
// the curve; the model side prices the swaption last built with the model
// engine installed on the helper. The helper observes its quote, its index
// and its curve handle.

#include <cstdint>
#include <memory>
#include <optional>

#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/swaption.hpp"
#include "models/calibrationhelper.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class SwaptionHelper final : public CalibrationHelperBase {
  public:
    // Takes the index's settings and registers with the index and the curve
    // handle; checks and reads nothing. With `settlement_days` the swap
    // starts the index's fixing days after the exercise date on the fixing
    // calendar instead (the count itself is not read).
    SwaptionHelper(Period maturity, Period length, QuoteHandle volatility, std::shared_ptr<IborIndex> index,
                   Period fixed_leg_tenor, DayCounter fixed_leg_day_counter, DayCounter floating_leg_day_counter,
                   Handle<YieldTermStructure> curve, CalibrationErrorType error_type,
                   std::optional<double> strike = std::nullopt, double nominal = 1.0,
                   VolatilityType volatility_type = VolatilityType::ShiftedLognormal, double shift = 0.0,
                   std::optional<std::int32_t> settlement_days = std::nullopt);

    // Builds the swap and the swaption from the current curve and index,
    // keeps the swaption (replacing the one kept before) and returns it. The
    // curve's, the index's, the schedules' and the swaps' errors pass up
    // ("result not available" when the swap gives no fair rate), and the
    // kept swaption stays.
    std::shared_ptr<Swaption> perform_calculations() const;
    // The NPV of a newly built swaption at flat volatility `volatility`;
    // the model engine, if any, is put back on the swaption after a
    // successful valuation.
    double black_price(double volatility) const override;
    // The NPV of the kept swaption (built first when there is none) under
    // the model engine; "no model pricing engine set on the swaption
    // helper" without one.
    double model_value() const override;

    // The swaption last built, or null.
    const std::shared_ptr<Swaption>& swaption() const noexcept { return swaption_; }
    const Period& maturity() const noexcept { return maturity_; }
    const Period& length() const noexcept { return length_; }
    const std::optional<double>& strike() const noexcept { return strike_; }
    double nominal() const noexcept { return nominal_; }
    const std::shared_ptr<IborIndex>& index() const noexcept { return index_; }
    const Handle<YieldTermStructure>& curve() const noexcept { return curve_; }

  private:
    Period maturity_;
    Period length_;
    Period fixed_leg_tenor_;
    std::shared_ptr<IborIndex> index_;
    Handle<YieldTermStructure> curve_;
    DayCounter fixed_leg_day_counter_;
    DayCounter floating_leg_day_counter_;
    std::shared_ptr<Settings> settings_;
    std::optional<double> strike_;
    std::optional<std::int32_t> settlement_days_;
    double nominal_;
    mutable std::shared_ptr<Swaption> swaption_;
};

}  // namespace kestrone
