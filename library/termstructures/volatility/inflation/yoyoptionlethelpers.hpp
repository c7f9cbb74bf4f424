#pragma once
// The bootstrap helper of year-on-year optionlet volatility curves: the
// quoted price of one year-on-year cap or floor of a given strike and length
// in whole years, repriced through a year-on-year cap/floor engine whose
// volatility handle the helper relinks to the curve being fitted.
//
// Every helper of one stripping shares that handle with the engine, so the
// helper linked last decides what it points to. The link is weak: the curve
// under fit keeps itself alive, and once it is gone the handle reads empty.
// Relinking notifies the engine and through it the instrument, but the
// curve's own moves while it is fitted do not, so the implied quote
// recalculates the instrument at every call.
//
// The helper's dates are all the fixing date of the instrument's last
// coupon, except the earliest, the first coupon's fixing date. They are
// fixed when the helper is built: the instrument does not follow later
// moves of the evaluation date.

#include <cstdint>
#include <memory>

#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/inflationcapfloor.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class YoYOptionletHelper final : public BootstrapHelper<YoYOptionletVolatilitySurface> {
    struct Private {};

  public:
    // Builds the instrument with `MakeYoYInflationCapFloor` (type, index,
    // length, calendar, lag, interpolation, settings; then the notional, the
    // fixing days, the day counter for the payments, the strike and the
    // engine) and fails as that build does; registers with the quote.
    static std::shared_ptr<YoYOptionletHelper> make(QuoteHandle quote, double notional, CapFloorType type,
                                                    Period observation_lag, DayCounter day_counter,
                                                    Calendar calendar, std::uint32_t fixing_days,
                                                    std::shared_ptr<YoYInflationIndex> index,
                                                    CpiInterpolationType interpolation, double strike,
                                                    std::int32_t length,
                                                    std::shared_ptr<YoYInflationCapFloorEngine> engine,
                                                    YoYOptionletVolatilityHandle volatility,
                                                    std::shared_ptr<Settings> settings);

    // For `make` only.
    YoYOptionletHelper(Private, QuoteHandle quote, std::shared_ptr<YoYInflationCapFloor> instrument,
                       YoYOptionletVolatilityHandle volatility);

    // The instrument recalculated, then its NPV.
    double implied_quote() const override;
    // Relinks the shared volatility handle weakly to `curve`, then links the
    // helper.
    void set_term_structure(const std::shared_ptr<YoYOptionletVolatilitySurface>& curve) override;

    const std::shared_ptr<YoYInflationCapFloor>& instrument() const noexcept { return instrument_; }
    const YoYOptionletVolatilityHandle& volatility() const noexcept { return volatility_; }

  private:
    std::shared_ptr<YoYInflationCapFloor> instrument_;
    YoYOptionletVolatilityHandle volatility_;
    mutable bool in_use_ = false;
};

}  // namespace kestrone
