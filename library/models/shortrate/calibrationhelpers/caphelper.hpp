#pragma once
// The cap calibration helper: an at-the-money cap on an Ibor index,
// described by its length from the curve's reference date and quoted by a
// flat cap volatility.
//
// The helper builds its cap itself, afresh at every use, from the curve's
// reference date and the index's conventions: a floating leg of the index's
// tenor from the reference date (or one tenor later, leaving out the first
// caplet) to the reference date plus the length, capped at the at-the-money
// rate, the fixed rate at which a swap of that leg against a fixed leg of
// the given frequency and day counter is worth zero on the curve.
//
// The market side prices the cap under a flat volatility (Actual/365
// (Fixed), the helper's volatility type and shift) with the Black or
// Bachelier cap/floor engine discounting on the curve; the model side prices
// it with the model engine installed on the helper (a tree cap/floor engine,
// whose grid can be built through `mandatory_times`). The helper observes
// its quote, its index and its curve handle.

#include <memory>
#include <vector>

#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/capfloor.hpp"
#include "models/calibrationhelper.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class CapHelper final : public CalibrationHelperBase {
  public:
    // Checks, in this order: "cap length must be positive" (fewer than one
    // unit), "cap shift must be finite", "normal cap shift must be zero",
    // the quote ("cap volatility must be finite and non-negative", -0.0
    // passes; the handle's and the quote's errors pass up), and the fixed-leg
    // frequency's period; then builds the cap once, whose errors pass up.
    CapHelper(Period length, QuoteHandle volatility, std::shared_ptr<IborIndex> index, Frequency fixed_leg_frequency,
              DayCounter fixed_leg_day_counter, bool include_first_swaplet, Handle<YieldTermStructure> curve,
              CalibrationErrorType error_type, VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
              double shift = 0.0);

    // Builds the cap from the current curve and index, installs the model
    // engine on it if there is one, keeps it (replacing the one kept before)
    // and returns it. The curve's, the schedules', the legs', the swap's
    // ("NPV not provided", "result not available") and the cap's errors pass
    // up, and the kept cap stays.
    std::shared_ptr<CapFloor> perform_calculations() const;
    // The NPV of a newly built cap at flat volatility `volatility` ("cap
    // volatility must be finite and non-negative" otherwise); the model
    // engine, if any, is put back on the cap whatever the valuation gave.
    double black_price(double volatility) const override;
    // The NPV of a newly built cap under the model engine; "no model pricing
    // engine set on the cap helper" without one.
    double model_value() const override;
    // The year fractions on the curve's day counter from its reference date
    // to the start dates of a newly built cap's coupons, then to their end
    // dates, in coupon order.
    std::vector<double> mandatory_times() const;

    // The cap last built.
    const std::shared_ptr<CapFloor>& cap() const noexcept { return cap_; }
    const Period& length() const noexcept { return length_; }
    const std::shared_ptr<IborIndex>& index() const noexcept { return index_; }
    const Handle<YieldTermStructure>& curve() const noexcept { return curve_; }
    bool include_first_swaplet() const noexcept { return include_first_swaplet_; }

  private:
    Period length_;
    Period fixed_leg_tenor_;
    std::shared_ptr<IborIndex> index_;
    Handle<YieldTermStructure> curve_;
    DayCounter fixed_leg_day_counter_;
    std::shared_ptr<Settings> settings_;
    mutable std::shared_ptr<CapFloor> cap_;
    bool include_first_swaplet_;
};

}  // namespace kestrone
