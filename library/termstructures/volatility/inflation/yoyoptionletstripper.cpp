/*
 * Strips a year-on-year cap/floor price surface strike by strike. For each strike, `strip` picks
 * floor or cap prices and uses Brent to solve for a flat volatility that reprices the first
 * maturity on a two-node trial curve. It then builds one helper per maturity and bootstraps a
 * piecewise curve that starts from that solved level. The caller's volatility handle is the shared
 * channel: both the solve and the helpers relink it, and the engine prices every instrument
 * through it. The curves, the lag and the surface go into `state_`, which the queries read.
 */
#include "termstructures/volatility/inflation/yoyoptionletstripper.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "currency.hpp"
#include "errors.hpp"
#include "instruments/makeyoyinflationcapfloor.hpp"
#include "math/saturate.hpp"
#include "math/solvers1d/brent.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/inflation/interpolatedyoyoptionletvol.hpp"
#include "termstructures/volatility/inflation/piecewiseyoyoptionletvol.hpp"
#include "termstructures/volatility/inflation/yoyoptionlethelpers.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {

namespace {

constexpr double solve_nominal = 10000.0;
constexpr double solve_accuracy = 1e-7;
// Brent starts from this guess inside the bracket [solve_min, solve_max] and gives up after
// solve_evaluations evaluations.
constexpr double solve_guess = 0.040005;
constexpr double solve_min = 1e-5;
constexpr double solve_max = 0.08;
constexpr std::uint64_t solve_evaluations = 100;

// floor(t + 0.5) whole years, saturated; negative and NaN give 0.
std::int32_t rounded_years(double t) { return std::max(saturated_int32(std::floor(t + 0.5)), 0); }

[[noreturn]] void fail_not_initialized() { KS_FAIL("stripper not initialized: no price surface set"); }

}  // namespace

void PiecewiseYoYOptionletStripper::strip(const std::shared_ptr<YoYCapFloorTermPriceSurface>& surface,
                                          const std::shared_ptr<YoYInflationCapFloorEngine>& engine,
                                          YoYOptionletVolatilityHandle volatility, double slope) {
    KS_STOP_UNLESS(surface != nullptr && engine != nullptr, "stripping needs a price surface and an engine");
    const YoYCapFloorTermPriceSurface& s = *surface;
    const Period lag = s.observation_lag();
    const Frequency frequency = s.frequency();
    const CpiInterpolationType interpolation = s.interpolation();
    const std::uint32_t fixing_days = s.fixing_days();
    KS_REQUIRE(s.calendar().has_value(), "the price surface holds a calendar by construction");
    const Calendar calendar = *s.calendar();
    const BusinessDayConvention convention = s.business_day_convention();
    const DayCounter day_counter = s.day_counter();
    const std::shared_ptr<Settings>& settings = s.settings();
    const Date reference = s.reference_date();

    // Required because the last floor strike, read next, marks where caps take over.
    KS_STOP_UNLESS(!s.floor_strikes().empty(), "the surface carries floor strikes");
    const double last_floor_strike = s.floor_strikes().back();
    const Period first_maturity = s.maturities().front();

    const std::shared_ptr<YoYInflationTermStructure> yoy_curve = s.yoy_term_structure();
    std::shared_ptr<YoYInflationIndex> index =
        YoYInflationIndex::make("YY_CPI", Region{"Generic", "GENERIC"}, false, frequency, lag,
                                Currency("", "", 0, "", "", 0), settings);
    // The generic index forecasts from the surface's fitted year-on-year curve, so every
    // instrument below prices off it.
    index->with_curve_handle(Handle<YoYInflationTermStructure>(yoy_curve));

    const double t_first = s.time_from_reference(reference + first_maturity);
    // Rounded to whole years: a first maturity at 0.98 years gives floor(1.48) = 1, while one at
    // 0.3 years gives floor(0.8) = 0, which the check below refuses.
    const std::int32_t first_length = rounded_years(t_first);
    KS_REQUIRE(first_length > 0, "first maturity in price surface not > 0: {}", first_length);

    const Date d0 = yoy_curve->base_date();
    const Date d1 = (reference + first_maturity) + 7;
    // t0 is negative when the base date lies before the reference date; t1 - t0 is the span over
    // which the slope acts on the trial curve.
    const double t0 = day_counter.year_fraction(reference, d0);
    const double t1 = day_counter.year_fraction(reference, d1);
    const DayCounter act365 = DayCounter::actual365_fixed();
    const Calendar target = calendars::target();

    std::vector<std::shared_ptr<YoYOptionletVolatilitySurface>> curves;
    curves.reserve(s.strikes().size());
    bool cap_side = false;
    for (const double strike : s.strikes()) {
        // Strikes are read in order and the switch is one-way: with floor strikes {1%, 2%} and
        // strikes {1%, 2%, 3%}, the first two are stripped from floors and 3% from caps.
        if (!cap_side && strike > last_floor_strike) cap_side = true;
        const CapFloorType type = cap_side ? CapFloorType::Cap : CapFloorType::Floor;
        const auto quoted = [&](Period maturity) {
            return cap_side ? s.cap_price(maturity, strike) : s.floor_price(maturity, strike);
        };

        // The flat volatility that reprices the first maturity.
        const double target_price = quoted(first_maturity);
        // Priced with flat CPI interpolation whatever the surface holds; the helpers below do the
        // same.
        const std::shared_ptr<YoYInflationCapFloor> instrument =
            MakeYoYInflationCapFloor(type, index, first_length, calendar, lag, CpiInterpolationType::Flat, settings)
                .with_nominal(solve_nominal)
                .with_strike(strike)
                .build();
        instrument->set_pricing_engine(engine);
        std::optional<KestroneError> failure;
        // Relinks the handle to a fresh two-node curve at each trial sigma, so the instrument's
        // NPV follows sigma and the root is where it matches the quote. With slope 0.1, t1 - t0 =
        // 1.5 and sigma 0.01, the nodes are 0.0085 and 0.01.
        const auto objective = [&](double sigma) {
            try {
                volatility.link_to(InterpolatedYoYOptionletVolatilityCurve::make(
                    0, target, BusinessDayConvention::ModifiedFollowing, act365, lag, frequency, false, {d0, d1},
                    {sigma - (t1 - t0) * slope * sigma, sigma}, -1.0, 3.0, settings));
                return target_price - instrument->npv();
            } catch (const KestroneError& e) {
                // The solver refuses the NaN; the reason is reported instead
                // of its own text.
                failure = e;
                return std::numeric_limits<double>::quiet_NaN();
            }
        };
        double sigma = 0.0;
        try {
            const Brent solver(Solver1D{solve_evaluations, std::nullopt, std::nullopt});
            sigma = solver.solve(objective, solve_accuracy, solve_guess, solve_min, solve_max);
        } catch (const KestroneError& e) {
            // Prefers the objective's own captured failure to the solver's message.
            KS_FAIL("failed to find solution here because: {}", failure ? failure->message() : e.message());
        }

        std::vector<std::shared_ptr<PiecewiseYoYOptionletVolatilityCurve::helper_type>> helpers;
        helpers.reserve(s.maturities().size());
        for (const Period maturity : s.maturities()) {
            // Each helper quotes a fixed copy of the surface price, so later changes to the
            // surface do not reach it.
            auto quote = std::make_shared<SimpleQuote>(quoted(maturity));
            const std::int32_t length = rounded_years(s.time_from_reference(reference + maturity));
            helpers.push_back(YoYOptionletHelper::make(QuoteHandle(std::move(quote)), solve_nominal, type, lag,
                                                       day_counter, calendar, fixing_days, index,
                                                       CpiInterpolationType::Flat, strike, length, engine, volatility,
                                                       settings));
        }
        // With sigma 0.01, t_first 1.0 and slope 0.1, the base volatility is 0.009.
        const double base_volatility = sigma - t_first * slope * sigma;
        // A narrow strike domain: strike 0.03 gives ±3e-5, while strikes below 0.02, such as 0.01,
        // use the 0.02 floor and give ±2e-5.
        const double half_width = std::max(strike, 0.02) / 1000.0;
        auto curve = PiecewiseYoYOptionletVolatilityCurve::make(
            0, calendar, convention, day_counter, lag, frequency, interpolation == CpiInterpolationType::Linear,
            strike - half_width, strike + half_width, base_volatility, std::move(helpers), settings);
        // Fitted now so that a failing strike aborts the strip before `state_` is touched.
        curve->calculate();
        curves.push_back(std::move(curve));
    }
    // Reached only after every strike has succeeded; the surface is kept so the strike queries can
    // read its strikes.
    state_.emplace(State{std::move(curves), lag, surface});
}

const PiecewiseYoYOptionletStripper::State& PiecewiseYoYOptionletStripper::state() const {
    if (!state_) [[unlikely]]
        fail_not_initialized();
    return *state_;
}

const std::vector<double>& PiecewiseYoYOptionletStripper::surface_strikes() const {
    const std::vector<double>& strikes = state().surface->strikes();
    // The callers take front() and back(), so an empty list is stopped here.
    KS_STOP_UNLESS(!strikes.empty(), "the surface carries strikes");
    return strikes;
}

double PiecewiseYoYOptionletStripper::min_strike() const { return surface_strikes().front(); }

double PiecewiseYoYOptionletStripper::max_strike() const { return surface_strikes().back(); }

std::vector<double> PiecewiseYoYOptionletStripper::strikes() const { return surface_strikes(); }

const std::vector<std::shared_ptr<YoYOptionletVolatilitySurface>>& PiecewiseYoYOptionletStripper::curves() const {
    return state().curves;
}

std::pair<std::vector<double>, std::vector<double>> PiecewiseYoYOptionletStripper::slice(Date date) const {
    const std::vector<double>& strikes = surface_strikes();
    const State& s = state();
    // Bounds the loop by the shorter list so neither vector is read past its end.
    const std::size_t n = std::min(strikes.size(), s.curves.size());
    std::vector<double> volatilities(n);
    for (std::size_t i = 0; i < n; ++i)
        volatilities[i] = s.curves[i]->volatility(date, strikes[i], s.observation_lag);
    return {strikes, std::move(volatilities)};
}

}  // namespace kestrone
