#pragma once
// Quoted prices of year-on-year inflation caps and floors, one grid each
// (a row per strike, a column per maturity, the maturities shared), and what
// derives from them: interpolated prices at any date and strike, the
// at-the-money year-on-year swap rate where the cap and floor prices cross,
// and a year-on-year inflation curve bootstrapped from those rates.
//
// Construction only validates and stores the quotes. The derived data are
// computed on the first read that needs them, in two cached steps:
//
// - the intersection: natural bicubic splines over (maturity time, strike)
//   for each grid; at each maturity the strike where the two prices cross,
//   found by Brent's method in a bracket searched in steps of 0.005 from the
//   last floor strike and guarded by the arbitrage bounds that the prices
//   give over the annuity A = 10000 x (sum of nominal discount factors at
//   whole years). Up to 5.01 years a maturity without a crossing falls back
//   to the bounds; a maturity without an annuity (under half a year) has no
//   bounds, so it must cross. A Kruger cubic in time through the rates is the
//   at-the-money curve.
// - the curve: one year-on-year swap helper per whole year up to the last
//   maturity, quoted off the at-the-money curve, fitted at once and then
//   checked: each helper must reprice its own quote within 1e-5.
//
// A failed step is reported to the read that ran it and tried again by the
// next read; a failed curve step keeps the intersection.
//
// The surface follows the evaluation date of its settings (its reference
// date is that date) and the nominal curve behind its handle. A move of
// either marks both caches stale and tells the surface's observers; the
// next read drops the stale caches and recomputes them, so no read ever
// meets a cache computed for another date or discount curve, and no cache is
// freed while a read holds it. The index is not observed: new fixings reach
// the fitted curve through its helpers.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "math/interpolations/bicubic.hpp"
#include "math/interpolations/cubic.hpp"
#include "math/matrix.hpp"
#include "settings.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"
#include "termstructures/termstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class YoYCapFloorTermPriceSurface final : public TermStructure {
    struct Private {};

  public:
    // Arbitrage-bound annuity scale: prices are quoted per 10000 of nominal.
    static constexpr double annuity_scale = 10000.0;
    // Past this many years a maturity whose prices do not cross is an error.
    static constexpr double intersection_horizon = 5.01;
    static constexpr double search_step = 0.005;
    static constexpr int search_steps = 4;
    static constexpr double solver_accuracy = 1e-7;
    static constexpr std::uint64_t solver_evaluations = 100;
    // The fallback rate's distance above the lower arbitrage bound.
    static constexpr double fallback_spread = 0.001;
    static constexpr double reprice_tolerance = 1e-5;

    // Checks, in this order: at least two floor strikes, two cap strikes and
    // two maturities; grid shapes against the axes; per maturity, positive
    // and increasing maturities and positive, monotone prices down each
    // column (floors non-decreasing, caps non-increasing in strike); then
    // the strike union (the floor strikes, then the cap strikes above the
    // last floor strike) of at least three strictly increasing strikes.
    static std::shared_ptr<YoYCapFloorTermPriceSurface> make(
        std::uint32_t fixing_days, Period yy_lag, std::shared_ptr<YoYInflationIndex> yoy_index,
        CpiInterpolationType interpolation, Handle<YieldTermStructure> nominal_term_structure,
        DayCounter day_counter, Calendar calendar, BusinessDayConvention business_day_convention,
        std::vector<double> c_strikes, std::vector<double> f_strikes, std::vector<Period> cf_maturities,
        Matrix c_price, Matrix f_price, std::shared_ptr<Settings> settings);

    // For `make` only.
    YoYCapFloorTermPriceSurface(Private, std::uint32_t fixing_days, Period yy_lag,
                                std::shared_ptr<YoYInflationIndex> yoy_index, CpiInterpolationType interpolation,
                                Handle<YieldTermStructure> nominal_term_structure, DayCounter day_counter,
                                Calendar calendar, BusinessDayConvention business_day_convention,
                                std::vector<double> c_strikes, std::vector<double> f_strikes,
                                std::vector<Period> cf_maturities, Matrix c_price, Matrix f_price,
                                std::vector<double> strikes, std::shared_ptr<Settings> settings);
    ~YoYCapFloorTermPriceSurface() override;

    // Told when a stale mark is set: the evaluation date moved or the
    // nominal handle changed.
    Observable& observable() const override { return *observable_; }

    // Calculates (a failure is ignored): the fitted curve's maximum date,
    // else the reference date, else the null date.
    Date max_date() const override;

    CpiInterpolationType interpolation() const noexcept { return interpolation_; }
    const Period& observation_lag() const noexcept { return observation_lag_; }
    Frequency frequency() const noexcept { return yoy_index_->frequency(); }
    BusinessDayConvention business_day_convention() const noexcept { return business_day_convention_; }
    std::uint32_t fixing_days() const noexcept { return fixing_days_; }
    const std::shared_ptr<YoYInflationIndex>& yoy_index() const noexcept { return yoy_index_; }
    const Handle<YieldTermStructure>& nominal_term_structure() const noexcept { return nominal_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return base().settings(); }
    // The strike union.
    const std::vector<double>& strikes() const noexcept { return strikes_; }
    const std::vector<double>& cap_strikes() const noexcept { return cap_strikes_; }
    const std::vector<double>& floor_strikes() const noexcept { return floor_strikes_; }
    const std::vector<Period>& maturities() const noexcept { return maturities_; }
    const Matrix& cap_prices() const noexcept { return cap_prices_; }
    const Matrix& floor_prices() const noexcept { return floor_prices_; }
    double min_strike() const noexcept { return strikes_.front(); }
    double max_strike() const noexcept { return strikes_.back(); }

    // Reference date plus the period, unadjusted; none of these calculates.
    Date first_maturity_date() const { return date_from_tenor(maturities_.front()); }
    Date last_maturity_date() const { return date_from_tenor(maturities_.back()); }
    Date date_from_tenor(Period tenor) const { return reference_date() + tenor; }
    bool is_in_strike_range(double strike) const noexcept {
        return min_strike() <= strike && strike <= max_strike();
    }
    bool is_in_date_range(Date date) const {
        return first_maturity_date() <= date && date <= last_maturity_date();
    }

    // Runs whichever step is missing (after dropping stale caches) and
    // throws its failure.
    void calculate() const;

    // Copies of the at-the-money points, one per maturity.
    std::pair<std::vector<double>, std::vector<double>> atm_yoy_swap_time_rates() const;
    std::pair<std::vector<Date>, std::vector<double>> atm_yoy_swap_date_rates() const;

    // The out-of-the-money side: the cap price above the at-the-money rate,
    // the floor price at or below it.
    double price(Date date, double strike) const;
    // The spline at (time of `date`, strike), extrapolated in both.
    double cap_price(Date date, double strike) const;
    double floor_price(Date date, double strike) const;
    // The at-the-money cubic at the time of `date`; without `extrapolate` a
    // time outside the first and last maturity times fails.
    double atm_yoy_swap_rate(Date date, bool extrapolate = true) const;
    // The fitted curve's rate at `date` less the lag (the surface's own when
    // absent).
    double atm_yoy_rate(Date date, std::optional<Period> observation_lag = std::nullopt,
                        bool extrapolate = true) const;
    // The fitted year-on-year curve.
    std::shared_ptr<YoYInflationTermStructure> yoy_term_structure() const;
    Date base_date() const;

    double price(Period tenor, double strike) const { return price(date_from_tenor(tenor), strike); }
    double cap_price(Period tenor, double strike) const { return cap_price(date_from_tenor(tenor), strike); }
    double floor_price(Period tenor, double strike) const { return floor_price(date_from_tenor(tenor), strike); }
    double atm_yoy_swap_rate(Period tenor, bool extrapolate = true) const {
        return atm_yoy_swap_rate(date_from_tenor(tenor), extrapolate);
    }
    double atm_yoy_rate(Period tenor, std::optional<Period> observation_lag = std::nullopt,
                        bool extrapolate = true) const {
        return atm_yoy_rate(date_from_tenor(tenor), observation_lag, extrapolate);
    }

    // The intersection cache: the price splines over (maturity time,
    // strike) and the at-the-money points with their cubic.
    struct Intersection {
        BicubicSpline cap_spline;
        BicubicSpline floor_spline;
        std::vector<double> atm_times;
        std::vector<double> atm_rates;
        std::vector<Date> atm_dates;
        std::vector<double> atm_date_rates;
        CubicInterpolation atm_cubic;
    };

  private:
    // The intersection cache after `calculate`.
    const Intersection& intersection() const;
    void intersect() const;
    void fit_curve() const;
    // The at-the-money cubic read, without the curve step.
    double atm_rate(const Intersection& data, Date date, bool extrapolate) const;

    std::vector<double> cap_strikes_;
    std::vector<double> floor_strikes_;
    std::vector<Period> maturities_;
    Matrix cap_prices_;
    Matrix floor_prices_;
    std::vector<double> strikes_;
    Period observation_lag_;
    std::shared_ptr<YoYInflationIndex> yoy_index_;
    Handle<YieldTermStructure> nominal_;
    std::uint32_t fixing_days_;
    CpiInterpolationType interpolation_;
    BusinessDayConvention business_day_convention_;

    std::shared_ptr<Observable> observable_;
    // Set by a notification, cleared when the next read drops the caches;
    // shared with the observer's callback.
    std::shared_ptr<bool> stale_;
    std::shared_ptr<Observer> observer_;
    mutable std::optional<Intersection> intersection_;
    mutable std::optional<std::shared_ptr<YoYInflationTermStructure>> curve_;
};

}  // namespace kestrone
