#pragma once
// What the swaption volatility cubes share: an at-the-money (ATM) surface
// behind a relinkable handle, the option-by-swap grid, the strike spreads
// (offsets from the ATM strike, strictly increasing, at least two), one row of
// volatility-spread quotes per grid node (option-major: row i * n + j is option
// tenor i and swap tenor j, n the number of swap tenors; one quote per strike
// spread), and two base swap indexes, a long one and a short one, whose
// forward swap rate is the ATM strike of any node.
//
// The grid follows the evaluation date of the caller's `Settings` (no
// settlement days) on the ATM surface's calendar, convention and day counter,
// copied at construction. The cube observes the ATM handle (relinks and the
// surface's own changes), both indexes and every spread quote; each of their
// notifications reaches the cube's observable, where the grid and the cube's
// own lazy results listen.
//
// Building a cube switches extrapolation on for the ATM surface it is given:
// the cube reads the ATM surface at nodes past its grid. The surface is
// shared, so its other holders see the flag set. A construction that fails
// leaves the surface (and everything else the caller passed) as it was.
//
// The ATM strike of a node is read from a swap index built afresh for every
// call (the base index with the node's swap tenor) and fixed at the option
// date: results follow curves and fixings as they are at the call. A caller
// that needs one node's strike many times computes it once.

#include <memory>
#include <vector>

#include "handle.hpp"
#include "indexes/swapindex.hpp"
#include "settings.hpp"
#include "termstructures/volatility/smilesection.hpp"
#include "termstructures/volatility/swaption/swaptionvoldiscrete.hpp"
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"

namespace kestrone {

class SwaptionVolatilityCube : public SwaptionVolatilityDiscrete {
  public:
    // The ATM surface's; the largest date while the handle is empty.
    Date max_date() const override;
    // The time of `max_date` from the cube's reference date.
    double max_time() const override { return time_from_reference(max_date()); }
    // The ATM surface's; the cube's last swap tenor while the handle is empty.
    Period max_swap_tenor() const override;
    // The ATM surface's shift at (t, L), checked by the ATM surface without
    // extrapolation permission; an empty handle fails.
    double shift_impl(double option_time, double swap_length) const override;

    // The smile of the cube at (option time, swap length), an immutable
    // value of the cube as it is at the call.
    virtual std::shared_ptr<SmileSection> smile_section(double option_time, double swap_length) const = 0;

    // The forward swap rate of the node: the fixing at `option_date` of a
    // new swap index built from the base index for `swap_tenor`, with that
    // tenor. Dates after the evaluation date are forecast (the fair rate of
    // the index's underlying swap); earlier ones need a stored fixing of the
    // new index's name. The index's fixing failures pass through ("Fixing
    // date {} is not valid" off its calendar, "Missing {} fixing for {}").
    double atm_forward(Date option_date, Period swap_tenor) const;
    // `atm_forward` at the option date of the tenor (the reference date
    // advanced on the cube's calendar under its convention). That date is not
    // moved onto the index's fixing calendar.
    double atm_strike(Period option_tenor, Period swap_tenor) const;
    // The ATM surface's volatility type; an empty handle fails.
    VolatilityType atm_volatility_type() const;

    // The short base index for a swap tenor up to its own tenor (and for one
    // whose order against it cannot be decided, as 730D against 2Y), the
    // long base index for a longer one.
    const std::shared_ptr<SwapIndex>& swap_index_for(Period swap_tenor) const noexcept {
        return Period::less_than(short_swap_index_base_->tenor(), swap_tenor) == true ? swap_index_base_
                                                                                      : short_swap_index_base_;
    }

    const Handle<SwaptionVolatilityStructure>& atm_vol() const noexcept { return atm_vol_; }
    const std::vector<double>& strike_spreads() const noexcept { return strike_spreads_; }
    const SwaptionQuoteRows& vol_spreads() const noexcept { return vol_spreads_; }
    const std::shared_ptr<SwapIndex>& swap_index_base() const noexcept { return swap_index_base_; }
    const std::shared_ptr<SwapIndex>& short_swap_index_base() const noexcept { return short_swap_index_base_; }
    // Read by the smile fit of the SABR cube only.
    bool vega_weighted_smile_fit() const noexcept { return vega_weighted_smile_fit_; }

  protected:
    // Checks, in this order, the first failure winning: the ATM handle is not
    // empty, its surface has a calendar, then a day counter; the grid's own
    // checks (and an evaluation date in `settings`); at least two strike
    // spreads, strictly increasing ("non increasing strike spreads: 1 is 0,
    // 2 is 0", NaN failing too); spread rows present, one per grid node, each
    // with one quote per strike spread; the short index's tenor not longer
    // than the long index's (an order that cannot be decided fails). It
    // touches nothing outside the cube: see `connect_to_inputs`.
    SwaptionVolatilityCube(Handle<SwaptionVolatilityStructure> atm_vol, std::vector<Period> option_tenors,
                           std::vector<Period> swap_tenors, std::vector<double> strike_spreads,
                           SwaptionQuoteRows vol_spreads, std::shared_ptr<SwapIndex> swap_index_base,
                           std::shared_ptr<SwapIndex> short_swap_index_base, bool vega_weighted_smile_fit,
                           std::shared_ptr<Settings> settings);

    // Observes the ATM handle, switches the ATM surface's extrapolation on,
    // then observes both indexes and every spread quote. The last step of
    // every cube's constructor, once its own checks have passed too, so that
    // a construction that fails leaves the shared ATM surface as it was.
    void connect_to_inputs() const;

  private:
    struct AtmTerms;
    static AtmTerms atm_terms(const Handle<SwaptionVolatilityStructure>& atm_vol);
    SwaptionVolatilityCube(AtmTerms terms, Handle<SwaptionVolatilityStructure> atm_vol,
                           std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
                           std::vector<double> strike_spreads, SwaptionQuoteRows vol_spreads,
                           std::shared_ptr<SwapIndex> swap_index_base,
                           std::shared_ptr<SwapIndex> short_swap_index_base, bool vega_weighted_smile_fit,
                           std::shared_ptr<Settings> settings);

    Handle<SwaptionVolatilityStructure> atm_vol_;
    std::vector<double> strike_spreads_;
    SwaptionQuoteRows vol_spreads_;
    std::shared_ptr<SwapIndex> swap_index_base_;
    std::shared_ptr<SwapIndex> short_swap_index_base_;
    bool vega_weighted_smile_fit_;
};

}  // namespace kestrone
