#pragma once
// A year-on-year optionlet volatility curve for one strike (a narrow strike
// domain around it), whose nodes are fitted so that its helpers (quoted caps
// or floors, yoyoptionlethelpers.hpp) reprice. Node 0 sits on the base date
// at the given base volatility and is never solved; one node per helper
// follows at its pillar, the fixing date of its last optionlet. Volatility
// is linear in the time from the reference date between nodes and is never
// extrapolated in time: dates past the last node fail even before the
// maximum date.
//
// The fit is the iterative bootstrap (iterativebootstrap.hpp) with the
// optionlet volatility traits (inflationtraits.hpp): each node is searched
// within two points of the one before, floored at zero. It is lazy, as for
// piecewise yield curves: a helper's notification or a move of the
// evaluation date marks the curve stale and is passed on at once; the next
// query (`volatility`, `total_variance`, `base_date`, `max_date`) fits
// again, warm from the previous nodes when they are valid. While the curve
// fits it counts as calculated, so the helpers' engines read the nodes
// solved so far and the base date without starting another fit. Node times
// are fixed by each fit, from the reference date of that moment.
//
// Ownership: the curve holds its helpers; they hold it weakly. Curves exist
// only behind the `shared_ptr` that `make` returns.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/interpolations/linear.hpp"
#include "patterns/lazyobject.hpp"
#include "settings.hpp"
#include "termstructures/bootstrapcurve.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/inflation/inflationtraits.hpp"
#include "termstructures/interpolatedcurve.hpp"
#include "termstructures/iterativebootstrap/options.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class PiecewiseYoYOptionletVolatilityCurve final
    : public YoYOptionletVolatilitySurface,
      public LazyObject,
      public std::enable_shared_from_this<PiecewiseYoYOptionletVolatilityCurve> {
    struct Private {};

  public:
    using traits_type = YoYOptionletVolatilityTraits;
    using interpolator_type = Linear;
    using helper_type = BootstrapHelper<YoYOptionletVolatilitySurface>;

    // The solver's accuracy.
    static constexpr double default_accuracy = 1e-12;

    // Refuses an empty helper list ("no bootstrap helpers given") and a null
    // helper; does not fit.
    static std::shared_ptr<PiecewiseYoYOptionletVolatilityCurve> make(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        DayCounter day_counter, Period observation_lag, Frequency frequency, bool index_is_interpolated,
        double min_strike, double max_strike, double base_volatility,
        std::vector<std::shared_ptr<helper_type>> helpers, std::shared_ptr<Settings> settings);

    // For `make` only.
    PiecewiseYoYOptionletVolatilityCurve(Private, TermStructureBase base, YoYOptionletVolatilitySurfaceBase record,
                                         double min_strike, double max_strike,
                                         std::vector<std::shared_ptr<helper_type>> helpers);

    // The lazy state's observable: a helper's notification reaches the
    // curve's observers through it.
    Observable& observable() const override { return LazyObject::observable(); }
    // The curve itself, which observes its helpers and its record.
    std::shared_ptr<Observer> observer() const override;
    // Fits unless calculated, throwing the fit's failure.
    void calculate() const { LazyObject::calculate(); }

    // Fits when needed and discards a failure; then the reference date
    // advanced on the calendar by the last node time rounded up to whole
    // years, or the reference date before any node layout (the null date
    // when the reference date fails).
    Date max_date() const override;
    // Fits first (its failure thrown), then the record's rule.
    Date base_date() const override;
    // In this order: the observed date's period, the range check, the day
    // counter, the fit, then the node line at the observed date's time.
    double volatility(Date exercise_date, double strike, Period obs_lag) const override;
    double total_variance(Date exercise_date, double strike, Period obs_lag) const override {
        return record_.total_variance(base(), volatility(exercise_date, strike, obs_lag), exercise_date, obs_lag);
    }
    double base_level() const override { return record_.base_level(); }
    // What the bootstrap traits read as node 0.
    double base_volatility() const { return base_level(); }

    const YoYOptionletVolatilitySurfaceBase& record() const noexcept { return record_; }
    double min_strike() const noexcept { return min_strike_; }
    double max_strike() const noexcept { return max_strike_; }
    // Copies after a fit (whose failure is thrown), node 0 included.
    std::vector<Date> dates() const;
    std::vector<double> volatilities() const;

    const std::vector<std::shared_ptr<helper_type>>& helpers() const noexcept { return helpers_; }
    const IterativeBootstrapOptions& bootstrap() const noexcept { return options_; }
    double accuracy() const noexcept { return default_accuracy; }
    // "curve dropped before bootstrap" once the curve cannot be had.
    std::shared_ptr<YoYOptionletVolatilitySurface> upgrade_self() const;
    // The node record, for the bootstrap only.
    InterpolatedCurve<Linear>& nodes(BootstrapAccess) const noexcept { return nodes_; }

  private:
    void perform_calculations() const override;

    YoYOptionletVolatilitySurfaceBase record_;
    double min_strike_;
    double max_strike_;
    std::vector<std::shared_ptr<helper_type>> helpers_;
    IterativeBootstrapOptions options_;
    // Written only by the bootstrap.
    mutable InterpolatedCurve<Linear> nodes_;
};

}  // namespace kestrone
