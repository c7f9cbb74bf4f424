/*
 * Builds the stripped surface and answers its queries. make runs the stripper once, before the
 * surface exists. The constructor then registers an observer whose only effect is to set the
 * shared stale flag. A query maps the exercise date to its observed date and checks the range
 * against the price surface's strikes. It then rounds the time to a slice date and interpolates
 * the cached slice in strike, and slice_at drops the cache first whenever the flag is set.
 */
#include "termstructures/volatility/inflation/kinterpolatedyoyoptionletvol.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/saturate.hpp"

namespace kestrone {

std::shared_ptr<KInterpolatedYoYOptionletVolatilitySurface> KInterpolatedYoYOptionletVolatilitySurface::make(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    DayCounter day_counter, Period observation_lag, std::shared_ptr<YoYCapFloorTermPriceSurface> surface,
    std::shared_ptr<YoYInflationCapFloorEngine> engine, YoYOptionletVolatilityHandle volatility,
    std::shared_ptr<YoYOptionletStripper> stripper, double slope, std::shared_ptr<Settings> settings) {
    // Checked before surface->frequency() is read or strip is called through a null pointer.
    KS_STOP_UNLESS(surface != nullptr && stripper != nullptr, "a stripped surface needs a price surface and a stripper");
    YoYOptionletVolatilitySurfaceBase record(observation_lag, surface->frequency(), false, business_day_convention);
    TermStructureBase base =
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings));
    // Stripping happens before construction, so a stripper failure leaves no surface behind.
    stripper->strip(surface, engine, std::move(volatility), slope);
    return std::make_shared<KInterpolatedYoYOptionletVolatilitySurface>(Private{}, std::move(base), record,
                                                                        std::move(surface), std::move(stripper));
}

KInterpolatedYoYOptionletVolatilitySurface::KInterpolatedYoYOptionletVolatilitySurface(
    Private, TermStructureBase base, YoYOptionletVolatilitySurfaceBase record,
    std::shared_ptr<YoYCapFloorTermPriceSurface> surface, std::shared_ptr<YoYOptionletStripper> stripper)
    : TermStructure(std::move(base)),
      record_(record),
      surface_(std::move(surface)),
      stripper_(std::move(stripper)),
      stale_(std::make_shared<bool>(false)) {
    // The callback captures a copy of the shared pointer, not this, so it sets the flag without
    // reaching into the surface object.
    std::shared_ptr<bool> stale = stale_;
    // Registered first with the record's observable, which hears the
    // evaluation date after the record has forgotten its reference date:
    // the slice is marked stale before any observer of the surface queries.
    observer_ = CallbackObserver::make([stale] { *stale = true; }, std::make_shared<Observable>());
    this->base().observable().register_observer(observer_);
}

double KInterpolatedYoYOptionletVolatilitySurface::min_strike() const {
    const std::vector<double>& strikes = surface_->strikes();
    KS_STOP_UNLESS(!strikes.empty(), "the price surface carries strikes");
    return strikes.front();
}

double KInterpolatedYoYOptionletVolatilitySurface::max_strike() const {
    const std::vector<double>& strikes = surface_->strikes();
    KS_STOP_UNLESS(!strikes.empty(), "the price surface carries strikes");
    return strikes.back();
}

Date KInterpolatedYoYOptionletVolatilitySurface::max_date() const {
    KS_STOP_UNLESS(!surface_->maturities().empty(), "the price surface carries maturities");
    try {
        return reference_date() + surface_->maturities().back();
    } catch (const KestroneError&) {
        return Date();
    }
}

const KInterpolatedYoYOptionletVolatilitySurface::Slice& KInterpolatedYoYOptionletVolatilitySurface::slice_at(
    Date date) const {
    // The flag is cleared together with the cache, so the next refill is kept until the evaluation
    // date moves again.
    if (*stale_) {
        slice_.reset();
        *stale_ = false;
    }
    // A query with the same slice date reuses the slice without asking the stripper.
    if (slice_ && slice_->date == date) return *slice_;
    // If the stripper or the interpolation throws here, emplace is never reached: slice_ keeps its
    // old slice, or stays empty after a stale reset.
    auto [strikes, volatilities] = stripper_->slice(date);
    LinearInterpolation interpolation(std::move(strikes), std::move(volatilities));
    slice_.emplace(Slice{date, std::move(interpolation)});
    return *slice_;
}

double KInterpolatedYoYOptionletVolatilitySurface::volatility(Date exercise_date, double strike,
                                                              Period obs_lag) const {
    const Date observed = record_.observed_date(exercise_date, obs_lag);
    record_.check_range(*this, observed, strike, min_strike(), max_strike());
    const Date reference = reference_date();
    const double t = day_counter().year_fraction(reference, observed);
    const double whole = std::floor(t);
    // Example: t = 2.5 gives whole 2 and floor(0.5 * 365) = 182 days, so the slice date is the
    // reference date plus two years and 182 days; nearby observed dates can share one slice.
    const Date slice_date = reference + Period(saturated_int32(whole), TimeUnit::Years) +
                            Period(saturated_int32(std::floor((t - whole) * 365.0)), TimeUnit::Days);
    const Slice& slice = slice_at(slice_date);
    // A strike outside the slice's strikes can pass the range check only when extrapolation is
    // allowed, and then the end segments are continued.
    if (allows_extrapolation()) return slice.interpolation.extrapolated_value(strike);
    return slice.interpolation.value(strike);
}

std::pair<std::vector<double>, std::vector<double>> KInterpolatedYoYOptionletVolatilitySurface::d_slice(
    Date date) const {
    const Slice& slice = slice_at(date);
    // Copies are returned, since the next query may replace the cached slice.
    return {slice.interpolation.x(), slice.interpolation.y()};
}

}  // namespace kestrone
