#pragma once
// Strips a quoted year-on-year cap/floor price surface into optionlet
// volatilities: for every strike of the surface's strike union, one
// bootstrapped volatility curve (piecewiseyoyoptionletvol.hpp) whose
// optionlets reprice the quoted caps or floors of every maturity. Strikes up
// to the last floor strike are stripped from floor prices, the others from
// cap prices.
//
// Each strike starts with one solve: the flat-in-strike volatility sigma at
// which a cap or floor of the first maturity, priced on a two-node curve
// running from sigma (1 - slope (t1 - t0)) on the base date of the surface's
// year-on-year curve to sigma a week past the first maturity, matches its
// quote (Brent in [1e-5, 0.08]). The slope is the assumed proportional change
// a year of the unobserved early volatility. The strike's curve then starts
// at sigma (1 - slope x first maturity time) and is fitted to all maturities.
//
// Every instrument prices through the caller's engine, whose volatility
// handle the solve and the helpers relink: after a strip (and after any later
// refit of a stripped curve) it points, weakly, at the curve fitted last.
// Instruments observe a generic index ("YY_CPI", region "Generic") that
// forecasts off the surface's fitted year-on-year curve.
//
// A strip replaces the stored state only once every strike has succeeded;
// a failure leaves the earlier state (or none) in place.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"
#include "termstructures/volatility/inflation/mod.hpp"

namespace kestrone {

class YoYOptionletStripper {
  public:
    virtual ~YoYOptionletStripper() = default;

    virtual void strip(const std::shared_ptr<YoYCapFloorTermPriceSurface>& surface,
                       const std::shared_ptr<YoYInflationCapFloorEngine>& engine,
                       YoYOptionletVolatilityHandle volatility, double slope) = 0;
    // Without a stored state: "stripper not initialized: no price surface
    // set". The strikes are the stripped surface's strike union.
    virtual double min_strike() const = 0;
    virtual double max_strike() const = 0;
    virtual std::vector<double> strikes() const = 0;
    // One volatility per strike at `date`, read with the surface's lag.
    virtual std::pair<std::vector<double>, std::vector<double>> slice(Date date) const = 0;
};

class PiecewiseYoYOptionletStripper final : public YoYOptionletStripper {
  public:
    void strip(const std::shared_ptr<YoYCapFloorTermPriceSurface>& surface,
               const std::shared_ptr<YoYInflationCapFloorEngine>& engine, YoYOptionletVolatilityHandle volatility,
               double slope) override;
    double min_strike() const override;
    double max_strike() const override;
    std::vector<double> strikes() const override;
    std::pair<std::vector<double>, std::vector<double>> slice(Date date) const override;

    // One fitted curve per strike, in strike order, once stripped.
    const std::vector<std::shared_ptr<YoYOptionletVolatilitySurface>>& curves() const;

  private:
    struct State {
        std::vector<std::shared_ptr<YoYOptionletVolatilitySurface>> curves;
        Period observation_lag;
        std::shared_ptr<YoYCapFloorTermPriceSurface> surface;
    };
    const State& state() const;
    const std::vector<double>& surface_strikes() const;

    std::optional<State> state_;
};

}  // namespace kestrone
