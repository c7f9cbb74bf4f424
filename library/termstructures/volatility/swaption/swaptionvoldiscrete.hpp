#pragma once
// The option-by-swap grid under the swaption volatility matrix and the cubes:
// the option axis (tenors or dates), the swap tenors, and what follows from
// them for the current reference date: option dates, option times (the day
// counter's year fractions from the reference date), swap lengths, and the
// piecewise-linear map from option time back to option date.
//
// The axes are validated at construction and the grid is computed at once.
// It is a lazy part of the surface: every notification that reaches the
// surface's observable marks it stale, and the next query re-derives the
// option dates and times only when the reference date has moved (a moving
// surface after a change of the evaluation date); otherwise the grid stays.
// A failed refresh keeps the previous grid, is reported by that query and is
// retried by the next.
//
// The class is abstract: the surfaces built on it supply the volatility.

#include <memory>
#include <variant>
#include <vector>

#include "math/interpolations/linear.hpp"
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"

namespace kestrone {

// The grid for one reference date R. The option interpolation runs through
// (0, serial of R) and (option time, serial of option date) of every node,
// with extrapolation on.
struct ComputedSwaptionGrid {
    std::vector<Date> option_dates;
    std::vector<double> option_times;
    std::vector<double> swap_lengths;
    LinearInterpolation option_interpolation;
};

// The option axis as given: tenors from the reference date, or dates.
using SwaptionOptionAxis = std::variant<std::vector<Period>, std::vector<Date>>;

class SwaptionVolatilityDiscrete : public SwaptionVolatilityStructure {
  public:
    ~SwaptionVolatilityDiscrete() override;

    const SwaptionOptionAxis& option_axis() const noexcept { return option_axis_; }
    const std::vector<Period>& swap_tenors() const noexcept { return swap_tenors_; }

    // Copies of the current grid, refreshed first.
    std::vector<Date> option_dates() const;
    std::vector<double> option_times() const;
    std::vector<double> swap_lengths() const;
    // The option times, swap lengths, option dates and swap tenors.
    SwaptionGrid grid() const;

    // The date on the option interpolation at `option_time`, truncated to a
    // whole day; past the last node the last segment continues. A NaN time,
    // or a date outside the representable range, fails.
    Date option_date_from_time(double option_time) const;

    // Refreshes the grid when a notification has marked it stale (or the last
    // refresh failed); every query does this first.
    void perform_calculations() const;

    // The last option date; the largest date when the grid cannot be had (a
    // moving surface without an evaluation date).
    Date max_date() const override;
    // The last option time, read from the grid.
    double max_time() const override;
    BusinessDayConvention business_day_convention() const override { return business_day_convention_; }

  protected:
    // Option tenors: at least one, the first positive, strictly increasing
    // (an order that cannot be decided, as 1M against 30D, fails). Option
    // dates: at least one, strictly increasing, the first after the (fixed)
    // reference date of the record. Swap tenors: as option tenors, and in
    // months or years for the grid to be built. The option axis is checked
    // first, then the swap axis, then the grid is built for the record's
    // reference date.
    SwaptionVolatilityDiscrete(SwaptionOptionAxis option_axis, std::vector<Period> swap_tenors,
                               TermStructureBase base, BusinessDayConvention business_day_convention);

    // The current grid, refreshed first; valid until the next refresh.
    const ComputedSwaptionGrid& current_grid() const;

  private:
    class LazyGrid;
    ComputedSwaptionGrid build_grid(Date reference_date) const;

    SwaptionOptionAxis option_axis_;
    std::vector<Period> swap_tenors_;
    BusinessDayConvention business_day_convention_;
    // Registered with the surface's observable.
    std::shared_ptr<LazyGrid> grid_;
};

}  // namespace kestrone
