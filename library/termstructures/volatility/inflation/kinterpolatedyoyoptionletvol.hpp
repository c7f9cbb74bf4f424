#pragma once
// Year-on-year optionlet volatilities stripped from a quoted cap/floor price
// surface, strike by strike, and read back linearly in strike: at any date a
// slice holds one volatility per quoted strike.
//
// The stripping runs once, when the surface is built; the price surface's
// later quotes are not followed. The stripped curves refit themselves when
// the evaluation date moves, so the one cached slice is dropped then too
// (the next query asks the stripper again); otherwise it serves every query
// whose slice date is the same, without allocating.
//
// A query applies the surface's lag, then asks the stripper, which applies
// its own (the price surface's) once more. The index is never interpolated
// here: dates are observed at the start of their inflation period.
//
// The surface is not a `YoYOptionletVolatilitySurface`: nothing prices
// through it by handle. It answers the same queries directly, with the
// shared range check and total-variance rule.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "math/interpolations/linear.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "settings.hpp"
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"
#include "termstructures/termstructure.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "termstructures/volatility/inflation/yoyoptionletstripper.hpp"
#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class KInterpolatedYoYOptionletVolatilitySurface final : public TermStructure {
    struct Private {};

  public:
    // Strips `surface` with `stripper` through `engine`, which must read its
    // volatilities through `volatility`; the stripper's failure is the
    // constructor's.
    static std::shared_ptr<KInterpolatedYoYOptionletVolatilitySurface> make(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        DayCounter day_counter, Period observation_lag, std::shared_ptr<YoYCapFloorTermPriceSurface> surface,
        std::shared_ptr<YoYInflationCapFloorEngine> engine, YoYOptionletVolatilityHandle volatility,
        std::shared_ptr<YoYOptionletStripper> stripper, double slope, std::shared_ptr<Settings> settings);

    // For `make` only.
    KInterpolatedYoYOptionletVolatilitySurface(Private, TermStructureBase base,
                                               YoYOptionletVolatilitySurfaceBase record,
                                               std::shared_ptr<YoYCapFloorTermPriceSurface> surface,
                                               std::shared_ptr<YoYOptionletStripper> stripper);

    // The reference date plus the price surface's last maturity; the null
    // date when the reference date fails.
    Date max_date() const override;
    Date base_date() const { return record_.base_date(base()); }
    double min_strike() const;
    double max_strike() const;

    // In this order: the observed date's period, the range check, the day
    // counter, the slice (its failure, the cache unchanged), then the slice
    // interpolated at `strike`, continued along the end segments when
    // extrapolation is allowed.
    double volatility(Date exercise_date, double strike, Period obs_lag) const;
    double total_variance(Date exercise_date, double strike, Period obs_lag) const {
        return record_.total_variance(base(), volatility(exercise_date, strike, obs_lag), exercise_date, obs_lag);
    }
    // The slice at `date` itself (no lag, no range check): copies of its
    // strikes and volatilities.
    std::pair<std::vector<double>, std::vector<double>> d_slice(Date date) const;

    const YoYOptionletVolatilitySurfaceBase& record() const noexcept { return record_; }
    Period observation_lag() const noexcept { return record_.observation_lag(); }
    const std::shared_ptr<YoYCapFloorTermPriceSurface>& price_surface() const noexcept { return surface_; }
    const std::shared_ptr<YoYOptionletStripper>& stripper() const noexcept { return stripper_; }

  private:
    struct Slice {
        Date date;
        LinearInterpolation interpolation;
    };
    // The cached slice for `date`, replaced when it is for another date or
    // stale.
    const Slice& slice_at(Date date) const;

    YoYOptionletVolatilitySurfaceBase record_;
    std::shared_ptr<YoYCapFloorTermPriceSurface> surface_;
    std::shared_ptr<YoYOptionletStripper> stripper_;
    mutable std::optional<Slice> slice_;
    // Set when the evaluation date moves; shared with the observer's
    // callback.
    std::shared_ptr<bool> stale_;
    std::shared_ptr<Observer> observer_;
};

}  // namespace kestrone
