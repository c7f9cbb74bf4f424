#pragma once
// The caplet volatilities of an optionlet stripper served as an optionlet
// volatility structure.
//
// The volatility at (t, K): on each stripped fixing date, the straight line
// in strike through the stripped smile (extended beyond the first and last
// strike), then the straight line in time between the two fixing times
// around t (extended before the first and after the last). Strike domain and
// maximum date are those of the strip: the first and last strike, the last
// fixing date. The reference date follows the evaluation date of the given
// `Settings`, with the stripper's settlement days and calendar.
//
// The adapter observes its stripper: a new strip (a moved quote, curve,
// fixing or evaluation date) drops the strike lines, which the next query
// rebuilds from the latest strip together with its fixing times and maximum
// date, and the adapter's own observers (engines, instruments) are told.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "math/interpolations/linear.hpp"
#include "settings.hpp"
#include "termstructures/volatility/optionlet/optionletstripper.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"

namespace kestrone {

class StrippedOptionletAdapter final : public OptionletVolatilityStructure {
    struct Grid;

  public:
    // Strips at once. Throws, in this order: the stripper's "settlement days
    // not provided for this instance" (a surface with a fixed reference
    // date); "stripped-optionlet adapter needs a calendar from the stripper";
    // the stripping's error; "stripped-optionlet adapter needs at least one
    // strike"; "stripped-optionlet adapter needs at least one fixing date".
    StrippedOptionletAdapter(std::shared_ptr<OptionletStripper> stripper, std::shared_ptr<Settings> settings);
    ~StrippedOptionletAdapter() override;

    // The last fixing date of the latest strip (of the last successful one
    // when stripping fails now).
    Date max_date() const override;
    BusinessDayConvention business_day_convention() const override {
        return stripper_->business_day_convention();
    }
    double min_strike() const override { return min_strike_; }
    double max_strike() const override { return max_strike_; }
    // Rebuilds the lines when stale (see `perform_calculations`); NaN gives
    // "interpolation cannot be evaluated at NaN", and a strip of one
    // optionlet cannot be interpolated in time ("linear interpolation needs
    // at least 2 points, got 1").
    double volatility_impl(double t, double strike) const override;
    VolatilityType volatility_type() const override { return stripper_->volatility_type(); }
    double displacement() const override { return stripper_->displacement(); }

    // The lazy state's: the stripper's notifications and the moves of the
    // reference date reach the adapter's observers through it.
    Observable& observable() const override;

    // Builds the strike lines and the time nodes from the latest strip
    // unless they are current. The first failure (the stripping's, or a
    // smile of fewer than two strikes, non-finite volatilities or strikes
    // not strictly increasing) passes through, and the next query tries
    // again.
    void perform_calculations() const;

    const std::shared_ptr<OptionletStripper>& stripper() const noexcept { return stripper_; }

  private:
    class LazyLines;
    StrippedOptionletAdapter(std::shared_ptr<OptionletStripper> stripper, Grid grid,
                             std::shared_ptr<Settings> settings);
    static Grid read_grid(const OptionletStripper& stripper);

    void build_lines() const;

    std::shared_ptr<OptionletStripper> stripper_;
    std::shared_ptr<LazyLines> lazy_;
    // One line in strike per optionlet, extrapolating.
    mutable std::vector<LinearInterpolation> strike_lines_;
    // The fixing times as nodes (the values are unused): they validate the
    // times and locate a time between them.
    mutable std::optional<LinearInterpolation> time_nodes_;
    mutable Date max_date_;
    double min_strike_;
    double max_strike_;
};

}  // namespace kestrone
