#pragma once
// The swaption volatility cube that adds interpolated volatility spreads to
// an at-the-money (ATM) surface.
//
// For every strike spread s(k) it interpolates the spread quotes bilinearly
// over swap length and option time, continuing the edge cells past the grid.
// The smile of a point (t, L) is read at the node the swap market would
// trade: the option date of t moved onto the fixing calendar of the swap
// index for L (Following), and L rounded to whole months. With F the ATM
// forward there, σ the ATM volatility at (that date, those months, strike F)
// and T the time of that date, the smile runs linearly in strike through the
// points (F + s(k), σ + v(k)), v(k) the k-th spread at (T, the rounded L),
// continued along its end pieces and floored at 0. Its shift is the ATM
// surface's and its convention the ATM surface's type.
//
// Only the spread interpolations are kept: any notification of the cube
// (a quote, the ATM handle or surface, an index, the evaluation date) marks
// them stale and the next query rebuilds them from the quotes' current values.
// The ATM forward, the ATM volatility and the smile are read afresh at every
// query; the ATM forward builds a new swap index and, through its fixing, a new
// underlying swap, and dominates the cost of a query.
//
// A point whose adjusted option date is the reference date (T = 0) has no
// smile: the section's volatilities would be 0 / 0. A swap length below half
// a month rounds to zero months: the ATM forward is asked for a swap of no
// length first (its failure is reported unless a stored fixing answers), then
// the query fails with "non-positive swap tenor (0M) given".

#include <memory>
#include <vector>

#include "termstructures/volatility/interpolatedsmilesection.hpp"
#include "termstructures/volatility/swaption/swaptionvolcube.hpp"

namespace kestrone {

class InterpolatedSwaptionVolatilityCube final : public SwaptionVolatilityCube {
  public:
    // The checks of the cube base (swaptionvolcube.hpp), then the spread
    // interpolations are built once from the quotes' current values: a quote
    // without a value, an empty quote handle, or a grid with a single option
    // or swap tenor fails the construction. `vega_weighted_smile_fit` is kept
    // for the record only.
    InterpolatedSwaptionVolatilityCube(Handle<SwaptionVolatilityStructure> atm_vol, std::vector<Period> option_tenors,
                                       std::vector<Period> swap_tenors, std::vector<double> strike_spreads,
                                       SwaptionQuoteRows vol_spreads, std::shared_ptr<SwapIndex> swap_index_base,
                                       std::shared_ptr<SwapIndex> short_swap_index_base,
                                       bool vega_weighted_smile_fit, std::shared_ptr<Settings> settings);
    ~InterpolatedSwaptionVolatilityCube() override;

    // The smile at (t, L), read at the strike.
    double volatility_impl(double option_time, double swap_length, double strike) const override;
    // The ATM surface's; ShiftedLognormal while the handle is empty.
    VolatilityType volatility_type() const override;
    // An `InterpolatedSmileSection`. Fails, in this order, with: a failed
    // rebuild of the spreads, the option date of t, an empty ATM handle, the
    // ATM forward, a swap length of zero months, the ATM volatility, the
    // section's own checks.
    std::shared_ptr<SmileSection> smile_section(double option_time, double swap_length) const override;

    // Refreshes the grid and rebuilds the spread interpolations when a
    // notification has marked them stale (or the last rebuild failed); every
    // smile does this first. A failed rebuild keeps the previous ones.
    void perform_calculations() const;

    class LazySpreads;

  private:
    struct SmileInputs;
    SmileInputs smile_inputs(double option_time, double swap_length) const;

    // Registered with the cube's observable.
    std::shared_ptr<LazySpreads> spreads_;
};

}  // namespace kestrone
