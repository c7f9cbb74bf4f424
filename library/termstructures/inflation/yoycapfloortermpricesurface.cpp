/*
 * Builds a year-on-year inflation cap/floor price surface and derives an inflation curve from it.
 * The factory checks the price grids and merges the strikes. The instance then works lazily.
 * Calculation first finds, at each quoted maturity, the strike where the bicubic cap and floor
 * prices meet (the at-the-money swap rate). It then bootstraps a piecewise year-on-year curve from
 * swap helpers quoted at those rates. Both results sit in optional caches; a shared stale flag
 * clears them when the observer hears the reference record or the nominal curve. Every price and
 * rate read goes through calculate.
 */
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "errors.hpp"
#include "math/saturate.hpp"
#include "math/solvers1d/brent.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/inflation/inflationhelpers.hpp"
#include "termstructures/inflation/piecewiseyoyinflationcurve.hpp"

namespace kestrone {

namespace {

// The grid's rows (one per strike) as the spline's z.
std::vector<std::vector<double>> rows_of(const Matrix& prices) { return prices.to_rows(); }

// A whole number of years from a time: the nearest integer, halves away from
// zero, saturated to the signed 32-bit range; NaN and negative give 0.
std::int32_t whole_years(double t) { return std::max(saturated_int32(std::round(t)), 0); }

// Reports a maturity where neither a bracketed root nor the arbitrage bounds can give a rate.
[[noreturn]] void fail_no_intersection(double t) {
    KS_FAIL("cap/floor intersection finding failed at t = {}, error msg: no intersection found inside the "
            "admissible range",
            t);
}

}  // namespace

std::shared_ptr<YoYCapFloorTermPriceSurface> YoYCapFloorTermPriceSurface::make(
    std::uint32_t fixing_days, Period yy_lag, std::shared_ptr<YoYInflationIndex> yoy_index,
    CpiInterpolationType interpolation, Handle<YieldTermStructure> nominal_term_structure, DayCounter day_counter,
    Calendar calendar, BusinessDayConvention business_day_convention, std::vector<double> c_strikes,
    std::vector<double> f_strikes, std::vector<Period> cf_maturities, Matrix c_price, Matrix f_price,
    std::shared_ptr<Settings> settings) {
    KS_STOP_UNLESS(yoy_index != nullptr, "a year-on-year price surface needs an index");
    KS_STOP_UNLESS(settings != nullptr, "a year-on-year price surface needs settings");
    // Strikes run along the grids' rows and maturities along their columns, as the size checks
    // below require.
    KS_REQUIRE(f_strikes.size() >= 2, "not enough floor strikes");
    KS_REQUIRE(c_strikes.size() >= 2, "not enough cap strikes");
    KS_REQUIRE(cf_maturities.size() >= 2, "not enough maturities");
    KS_REQUIRE(f_strikes.size() == f_price.rows(), "floor strikes vs floor price rows not equal");
    KS_REQUIRE(c_strikes.size() == c_price.rows(), "cap strikes vs cap price rows not equal");
    KS_REQUIRE(cf_maturities.size() == f_price.cols(), "maturities vs floor price columns not equal");
    KS_REQUIRE(cf_maturities.size() == c_price.cols(), "maturities vs cap price columns not equal");
    for (std::size_t i = 0; i < cf_maturities.size(); ++i) {
        // An undecidable period comparison counts as a failed check through value_or(false), so
        // maturities must be comparably positive and strictly increasing.
        KS_REQUIRE(Period::less_than(Period(0, TimeUnit::Days), cf_maturities[i]).value_or(false),
                   "non-positive maturities");
        KS_REQUIRE(i == 0 || Period::less_than(cf_maturities[i - 1], cf_maturities[i]).value_or(false),
                   "non-increasing maturities");
        for (std::size_t j = 0; j < f_strikes.size(); ++j) {
            const double p = f_price(j, i);
            KS_REQUIRE(p > 0.0, "non-positive floor price: {}", p);
            // Within each maturity column, floor prices must rise with strike and cap prices
            // (below) must fall with it.
            KS_REQUIRE(j == 0 || p >= f_price(j - 1, i), "non-increasing floor prices");
        }
        for (std::size_t j = 0; j < c_strikes.size(); ++j) {
            const double p = c_price(j, i);
            KS_REQUIRE(p > 0.0, "non-positive cap price: {}", p);
            KS_REQUIRE(j == 0 || p <= c_price(j - 1, i), "non-decreasing cap prices");
        }
    }
    // The overall strike list takes every floor strike, then only those cap strikes above the top
    // floor strike by more than 1e-7. Example: floors {−1 %, 0, 1 %} and caps {1 %, 2 %, 3 %} give
    // {−1 %, 0, 1 %, 2 %, 3 %}, with the duplicate 1 % dropped.
    std::vector<double> strikes = f_strikes;
    const double threshold = f_strikes.back() + 1e-7;
    for (double k : c_strikes)
        if (k > threshold) strikes.push_back(k);
    KS_REQUIRE(strikes.size() >= 3, "overall not enough strikes");
    // Strict increase here also catches floor strikes given out of order, which the price checks
    // above do not test.
    for (std::size_t i = 1; i < strikes.size(); ++i)
        KS_REQUIRE(strikes[i] > strikes[i - 1], "cfStrikes not increasing");
    return std::make_shared<YoYCapFloorTermPriceSurface>(
        Private{}, fixing_days, yy_lag, std::move(yoy_index), interpolation, std::move(nominal_term_structure),
        std::move(day_counter), std::move(calendar), business_day_convention, std::move(c_strikes),
        std::move(f_strikes), std::move(cf_maturities), std::move(c_price), std::move(f_price), std::move(strikes),
        std::move(settings));
}

YoYCapFloorTermPriceSurface::YoYCapFloorTermPriceSurface(
    Private, std::uint32_t fixing_days, Period yy_lag, std::shared_ptr<YoYInflationIndex> yoy_index,
    CpiInterpolationType interpolation, Handle<YieldTermStructure> nominal_term_structure, DayCounter day_counter,
    Calendar calendar, BusinessDayConvention business_day_convention, std::vector<double> c_strikes,
    std::vector<double> f_strikes, std::vector<Period> cf_maturities, Matrix c_price, Matrix f_price,
    std::vector<double> strikes, std::shared_ptr<Settings> settings)
    : TermStructure(TermStructureBase::moving(0, std::move(calendar), std::move(day_counter), std::move(settings))),
      cap_strikes_(std::move(c_strikes)),
      floor_strikes_(std::move(f_strikes)),
      maturities_(std::move(cf_maturities)),
      cap_prices_(std::move(c_price)),
      floor_prices_(std::move(f_price)),
      strikes_(std::move(strikes)),
      observation_lag_(yy_lag),
      yoy_index_(std::move(yoy_index)),
      nominal_(std::move(nominal_term_structure)),
      fixing_days_(fixing_days),
      interpolation_(interpolation),
      business_day_convention_(business_day_convention),
      observable_(std::make_shared<Observable>()),
      stale_(std::make_shared<bool>(false)) {
    // The callback holds its own copy of the shared flag, so it sets the flag without holding the
    // surface.
    std::shared_ptr<bool> stale = stale_;
    observer_ = CallbackObserver::make([stale] { *stale = true; }, observable_);
    // The record's observable hears the evaluation date after the record has
    // forgotten its reference date.
    base().observable().register_observer(observer_);
    // A change of the nominal curve also marks both caches stale, since the annuities and the
    // bootstrap read it.
    nominal_.register_observer(observer_);
}

YoYCapFloorTermPriceSurface::~YoYCapFloorTermPriceSurface() = default;

void YoYCapFloorTermPriceSurface::calculate() const {
    // The flag is cleared before recomputing. If a step then throws, its cache stays empty and the
    // next call retries it.
    if (*stale_) {
        intersection_.reset();
        curve_.reset();
        *stale_ = false;
    }
    // The intersection must exist before the curve, because fit_curve reads it.
    if (!intersection_) intersect();
    if (!curve_) fit_curve();
}

const YoYCapFloorTermPriceSurface::Intersection& YoYCapFloorTermPriceSurface::intersection() const {
    calculate();
    KS_STOP_UNLESS(intersection_.has_value(), "calculate filled the intersection");
    return *intersection_;
}

void YoYCapFloorTermPriceSurface::intersect() const {
    const Date reference = reference_date();
    const DayCounter& dc = day_counter();
    const std::size_t count = maturities_.size();
    std::vector<Date> dates;
    std::vector<double> times;
    dates.reserve(count);
    times.reserve(count);
    // Each maturity is placed at the current reference date, so the times change whenever the
    // reference moves.
    for (Period maturity : maturities_) {
        dates.push_back(reference + maturity);
        times.push_back(dc.year_fraction(reference, dates.back()));
    }
    BicubicSpline cap(times, cap_strikes_, rows_of(cap_prices_));
    BicubicSpline floor(times, floor_strikes_, rows_of(floor_prices_));
    // Extrapolation is on because the bracket search and later price reads can leave the quoted
    // strikes and times.
    cap.set_allow_extrapolation(true);
    floor.set_allow_extrapolation(true);
    const std::shared_ptr<YieldTermStructure> nominal = nominal_.current_link();

    const auto difference = [&](double t, double k) { return cap.value(t, k) - floor.value(t, k); };
    std::vector<double> rates;
    rates.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = times[i];
        const std::int32_t n = whole_years(t);
        double annuity = 0.0;
        // Sums nominal discount factors at whole years 1 to n. A maturity under half a year gives
        // n = 0 and no annuity.
        for (std::int32_t j = 1; j <= n; ++j) annuity += nominal->discount(static_cast<double>(j));
        annuity *= annuity_scale;

        double lower = -1e10;
        double upper = 1e10;
        if (n > 0) {
            // These are arbitrage bounds on the at-the-money rate. The lower bound is the largest
            // of each floor strike minus its price per unit of annuity. The upper bound is the
            // smallest of each cap strike plus its price per unit of annuity. With n = 0 they stay
            // at ±1e10.
            for (double k : floor_strikes_) lower = std::max(lower, k - floor.value(t, k) / annuity);
            for (double k : cap_strikes_) upper = std::min(upper, k + cap.value(t, k) / annuity);
        }

        const double last = floor_strikes_.back();
        std::optional<std::pair<double, double>> bracket;
        // The crossing is sought from the top floor strike. If floors are dearer there, the
        // crossing lies below, and the walk goes down until caps are dearer. Otherwise the walk
        // goes up until floors are dearer. The bracket is the last step walked, across which cap
        // minus floor changes sign.
        if (floor.value(t, last) > cap.value(t, last)) {
            for (int s = 1; s <= search_steps && !bracket; ++s) {
                const double v = last - search_step * s;
                if (cap.value(t, v) > floor.value(t, v)) bracket.emplace(v, v + search_step);
            }
        } else {
            for (int s = 1; s <= search_steps && !bracket; ++s) {
                const double u = last + search_step * s;
                if (floor.value(t, u) > cap.value(t, u)) bracket.emplace(u - search_step, u);
            }
        }

        std::optional<double> root;
        if (!bracket) {
            // Without an annuity there are no bounds to fall back on.
            if (t > intersection_horizon || n == 0) fail_no_intersection(t);
        } else {
            double k;
            try {
                const Brent solver(Solver1D{solver_evaluations, std::nullopt, std::nullopt});
                // Brent starts from the middle of the bracket. Its own failures are rethrown with
                // the time attached.
                k = solver.solve([&](double x) { return difference(t, x); }, solver_accuracy,
                                 0.5 * (bracket->first + bracket->second), bracket->first, bracket->second);
            } catch (const KestroneError& e) {
                KS_FAIL("cap/floor intersection finding failed at t = {}, error msg: {}", t, e.what());
            }
            // A root at or below the lower bound fails beyond the horizon. Within the horizon the
            // root is dropped and the bounds decide instead.
            if (k <= lower) {
                if (t > intersection_horizon)
                    KS_FAIL("cap/floor intersection finding failed at t = {}, error msg: intersection value is "
                            "below the arbitrage free lower bound {}",
                            t, lower);
            } else {
                root = k;
            }
        }
        // Without a usable root, the rate is the midpoint of the bounds when they lie closer than
        // the fallback spread, and otherwise the lower bound plus that spread.
        if (root)
            rates.push_back(*root);
        else if (upper < lower + fallback_spread)
            rates.push_back(0.5 * (lower + upper));
        else
            rates.push_back(lower + fallback_spread);
    }

    // The rates are interpolated over time with extrapolation on, so atm_rate can read any date
    // when it is allowed to.
    CubicInterpolation cubic = Cubic{}.interpolate(times, rates);
    cubic.set_allow_extrapolation(true);
    // The date-indexed rates hold the same values, paired with the dates instead of the times.
    std::vector<double> date_rates = rates;
    intersection_.emplace(Intersection{std::move(cap), std::move(floor), std::move(times), std::move(rates),
                                       std::move(dates), std::move(date_rates), std::move(cubic)});
}

double YoYCapFloorTermPriceSurface::atm_rate(const Intersection& data, Date date, bool extrapolate) const {
    const double t = time_from_reference(date);
    const double first = data.atm_times.front();
    const double last = data.atm_times.back();
    // The range test is negated, so a NaN time also fails when extrapolation is off.
    if (!extrapolate && !(t >= first && t <= last))
        KS_FAIL("atm yoy swap rate time ({}) outside the curve range [{}, {}]: extrapolation not allowed", t, first,
                last);
    return data.atm_cubic.value(t);
}

void YoYCapFloorTermPriceSurface::fit_curve() const {
    // Requires intersect to have run, an order that calculate keeps.
    const Intersection& data = *intersection_;
    const std::shared_ptr<YieldTermStructure> nominal = nominal_.current_link();
    const Date nominal_reference = nominal->reference_date();
    const Date reference = reference_date();
    KS_STOP_UNLESS(calendar().has_value(), "the surface holds a calendar by construction");
    const Calendar& cal = *calendar();
    const DayCounter& dc = day_counter();

    // Builds one helper per whole year up to the rounded last maturity. A last maturity under half
    // a year gives no helpers.
    const std::int32_t n = whole_years(dc.year_fraction(reference, reference + maturities_.back()));
    std::vector<std::shared_ptr<PiecewiseYoYInflationCurve::helper_type>> helpers;
    std::vector<double> quotes;
    helpers.reserve(static_cast<std::size_t>(n));
    quotes.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        // Helper maturities count from the nominal curve's reference date, which may differ from
        // the surface's, so the quote is read with extrapolation.
        const Date maturity = nominal_reference + Period(i, TimeUnit::Years);
        quotes.push_back(atm_rate(data, maturity, true));
        helpers.push_back(YearOnYearInflationSwapHelper::make(
            QuoteHandle(std::make_shared<SimpleQuote>(quotes.back())), observation_lag_, maturity, cal,
            business_day_convention_, dc, yoy_index_, interpolation_, nominal_, settings(),
            Pillar::LastRelevantDate));
    }
    // The curve's base is the start of the index period that holds the nominal reference date less
    // the observation lag.
    const Date base = inflation_period(nominal_reference - observation_lag_, yoy_index_->frequency()).first;
    const double base_rate = atm_rate(data, reference, true);
    auto curve = PiecewiseYoYInflationCurve::make(nominal_reference, base, base_rate, yoy_index_->frequency(), dc,
                                                  helpers);
    curve->calculate();
    // Each helper against its own quote: the at-the-money curve read at the
    // surface's dates would differ from it whenever the nominal curve's
    // reference date is not the surface's.
    for (std::size_t j = 0; j < helpers.size(); ++j) {
        const double implied = helpers[j]->implied_quote();
        // The comparison is negated, so a NaN implied quote also fails.
        if (!(std::fabs(implied - quotes[j]) < reprice_tolerance))
            KS_FAIL("could not reprice helper {}, data {}, implied quote {}", j, quotes[j], implied);
    }
    // The curve is stored only after every helper reprices; a failure leaves the curve cache
    // empty.
    curve_.emplace(std::move(curve));
}

Date YoYCapFloorTermPriceSurface::max_date() const {
    try {
        calculate();
    } catch (const KestroneError&) {
        // A maximum date is reported whatever the calculation says.
    }
    // The curve's max date is used only when the curve was built and nothing has marked it stale
    // since. Otherwise the reference date is returned, or a default date if that also fails.
    if (curve_ && !*stale_) return (*curve_)->max_date();
    try {
        return reference_date();
    } catch (const KestroneError&) {
        return Date();
    }
}

std::pair<std::vector<double>, std::vector<double>> YoYCapFloorTermPriceSurface::atm_yoy_swap_time_rates() const {
    const Intersection& data = intersection();
    return {data.atm_times, data.atm_rates};
}

std::pair<std::vector<Date>, std::vector<double>> YoYCapFloorTermPriceSurface::atm_yoy_swap_date_rates() const {
    const Intersection& data = intersection();
    return {data.atm_dates, data.atm_date_rates};
}

double YoYCapFloorTermPriceSurface::price(Date date, double strike) const {
    const double atm = atm_yoy_swap_rate(date, true);
    // Strikes above the at-the-money rate read the cap spline; strikes at or below it read the
    // floor spline.
    return strike > atm ? cap_price(date, strike) : floor_price(date, strike);
}

double YoYCapFloorTermPriceSurface::cap_price(Date date, double strike) const {
    const Intersection& data = intersection();
    // Extrapolation is enabled on the splines, so any date and strike returns a value.
    return data.cap_spline.value(time_from_reference(date), strike);
}

double YoYCapFloorTermPriceSurface::floor_price(Date date, double strike) const {
    const Intersection& data = intersection();
    return data.floor_spline.value(time_from_reference(date), strike);
}

double YoYCapFloorTermPriceSurface::atm_yoy_swap_rate(Date date, bool extrapolate) const {
    return atm_rate(intersection(), date, extrapolate);
}

double YoYCapFloorTermPriceSurface::atm_yoy_rate(Date date, std::optional<Period> observation_lag,
                                                 bool extrapolate) const {
    // The date is shifted back by the given lag, or by the surface's own lag when none is given,
    // before the bootstrapped curve is read.
    return yoy_term_structure()->yoy_rate_date(date - observation_lag.value_or(observation_lag_), extrapolate);
}

std::shared_ptr<YoYInflationTermStructure> YoYCapFloorTermPriceSurface::yoy_term_structure() const {
    calculate();
    KS_STOP_UNLESS(curve_.has_value(), "calculate bootstrapped the curve");
    return *curve_;
}

// Reading the base date triggers the full calculation, bootstrap included.
Date YoYCapFloorTermPriceSurface::base_date() const { return yoy_term_structure()->base_date(); }

}  // namespace kestrone
