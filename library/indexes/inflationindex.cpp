/*
 * Computes inflation periods and implements price and year-on-year indexes over the fixing store
 * of `Settings`. `InflationIndex` writes a level on every day of its period, caches the due period
 * per evaluation date and decides history against forecast. `ZeroInflationIndex` sends `fixing`
 * and `lagged_fixing` through `fixing_at`, which reads the store up to the due period and
 * otherwise compounds the curve's base level. `YoYInflationIndex` reads its own rates or divides
 * an underlying's levels a year apart, and forecasts from its year-on-year curve. `rebind` moves
 * the forwarding observer so that it follows the handle in use.
 */
#include "indexes/inflationindex.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "errors.hpp"
#include "format.hpp"

namespace kestrone {

std::pair<Date, Date> inflation_period(Date date, Frequency frequency) {
    // The frequency is checked before any date fields are read, so an unhandled one fails for
    // every date.
    switch (frequency) {
        case Frequency::Annual:
        case Frequency::Semiannual:
        case Frequency::EveryFourthMonth:
        case Frequency::Quarterly:
        case Frequency::Bimonthly:
        case Frequency::Monthly: break;
        default: KS_FAIL("frequency not handled: {}", frequency);
    }
    // Straight from the serial number, with constant divisors: this runs
    // several times per forecast.
    const Date::Fields fields = date.fields();
    const int month = month_index(fields.month);
    int first = month;
    int months = 1;
    switch (frequency) {
        case Frequency::Annual: first = 1, months = 12; break;
        case Frequency::Semiannual: first = month <= 6 ? 1 : 7, months = 6; break;
        // Month 6 gives 6 - (5 % 4) = 5, so the period runs over May to August.
        case Frequency::EveryFourthMonth: first = month - (month - 1) % 4, months = 4; break;
        // Month 8 gives 8 - (7 % 3) = 7, so the period runs over July to September.
        case Frequency::Quarterly: first = month - (month - 1) % 3, months = 3; break;
        case Frequency::Bimonthly: first = month - (month - 1) % 2, months = 2; break;
        default: break;
    }
    // The start is one day past `offsets[first - 1]` and the end is `offsets[first + months - 1]`
    // days after `year_start`; for Annual that end index is 12.
    const auto& offsets = date_tables::month_offsets[Date::is_leap(fields.year) ? 1 : 0];
    const std::int32_t year_start = date.serial_number() - fields.day_of_year;
    return {Date::from_serial(year_start + offsets[first - 1] + 1),
            Date::from_serial(year_start + offsets[first + months - 1])};
}

double inflation_year_fraction(Frequency frequency, bool interpolated, const DayCounter& day_counter, Date from,
                               Date to) {
    // Interpolated reads use the dates as given; otherwise Monthly 15 Mar to 10 Jun is measured
    // from 1 Mar to 1 Jun.
    if (interpolated) return day_counter.year_fraction(from, to);
    const Date start = inflation_period(from, frequency).first;
    return day_counter.year_fraction(start, inflation_period(to, frequency).first);
}

namespace {

Date period_start(Date date, Frequency frequency) { return inflation_period(date, frequency).first; }

Date one_year_before(Date date) { return Date::advance(date, -1, TimeUnit::Years); }

// The observation of `date` with `lag`: the value of the lagged date's
// period, and under Linear that value moved towards the next period's by the
// share of its own period that `date` has run through (whole days over the
// period's days). `fixing` is read at period starts only.
template <class Fixing>
double lagged_observation(Date date, Period lag, CpiInterpolationType interpolation, Frequency frequency,
                          const Fixing& fixing) {
    // The period comes from the lagged date, but the interpolation weight below comes from the
    // date's own period.
    const auto [lagged_start, lagged_end] = inflation_period(date - lag, frequency);
    const double first = fixing(lagged_start);
    if (interpolation == CpiInterpolationType::Flat) return first;
    const auto [start, end] = inflation_period(date, frequency);
    // On a period start the weight is zero, so the next period's level is not read at all.
    if (date == start) return first;
    // One day past the lagged period's end is the first day of the following period.
    const double next = fixing(lagged_end + 1);
    // For Monthly on 16 Apr the start is 1 Apr and (end + 1) - start is 30, so the weight is 15 /
    // 30 = 0.5.
    return first + (next - first) * static_cast<double>(date - start) / static_cast<double>((end + 1) - start);
}

// Puts `next` in place of `current` and moves the index's observer over to
// it: an index hears the handle it forecasts from, not the one it dropped.
template <class Curve>
void rebind(const std::shared_ptr<CallbackObserver>& observer, Handle<Curve>& current, Handle<Curve> next) {
    // The old handle is unregistered before it is overwritten, and the new one is registered
    // before it is moved in.
    current.unregister_observer(*observer);
    next.register_observer(observer);
    current = std::move(next);
}

// A fresh copy of an index bound to `curve`, hearing it or not.
template <class Index, class Curve>
std::shared_ptr<Index> bound_copy(std::shared_ptr<Index> copy, const Handle<Curve>& curve, bool observed) {
    copy->with_curve_handle(curve);
    // `with_curve_handle` has just registered the observer, so the unobserved variant removes that
    // registration straight away.
    if (!observed) curve.unregister_observer(*copy->observer());
    return copy;
}

}  // namespace

InflationIndex::InflationIndex(std::string family_name, Region region, bool revised, Frequency frequency,
                               Period availability_lag, Currency currency, std::shared_ptr<Settings> settings)
    : family_name_(std::move(family_name)),
      region_(std::move(region)),
      revised_(revised),
      frequency_(frequency),
      availability_lag_(availability_lag),
      currency_(std::move(currency)),
      settings_(std::move(settings)),
      observable_(std::make_shared<Observable>()),
      observer_(CallbackObserver::forwarding(observable_)) {
    // Checked before `settings_` is first dereferenced below.
    KS_STOP_UNLESS(settings_ != nullptr, "an index needs a Settings object");
    // Unlike `IndexCore`, the store key is not upper-cased: it is the name exactly as composed.
    name_ = region_.name + " " + family_name_;
    settings_->evaluation_date_observable().register_observer(observer_);
    settings_->register_with_fixings(name_, observer_);
}

void InflationIndex::add_fixing(Date date, double value) const {
    // The period is worked out before the value check, so an unhandled frequency fails first.
    const auto [start, end] = inflation_period(date, frequency_);
    check_fixing_value(date, value);
    // The day count is end - start + 1, so a March fixing writes 31 days.
    settings_->add_fixings_for_range(name_, start, static_cast<std::size_t>(end - start) + 1, value);
}

void InflationIndex::check_fixing_value(Date, double) const {}

InflationIndex::DuePeriod InflationIndex::due_period() const {
    const std::optional<Date> today = settings_->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an index fixing needs a reference date");
    // The cache is rebuilt only when the evaluation date differs from the one it was built for;
    // `mutable` lets const reads refresh it.
    if (*today != due_for_) {
        // With evaluation date 15 May, a one-month lag and Monthly, this gives 15 Apr, so April is
        // due.
        const auto [start, end] = inflation_period(*today - availability_lag_, frequency_);
        due_ = {start, end};
        due_for_ = *today;
    }
    return due_;
}

bool InflationIndex::stored_level_needs_forecast(Date date) const {
    const DuePeriod due = due_period();
    // The due period's bounds are bounds of the index's periods, so the date
    // itself tells which side of them its period lies on, and inside them
    // its period is the due one: no period needs working out.
    if (date < due.start) return false;
    if (date > due.end) return true;
    // The due period stays forecast until its start day holds a stored value.
    return !settings_->fixing(name_, due.start).has_value();
}

Date InflationIndex::last_stored_fixing_date() const {
    const std::optional<Date> last = settings_->last_fixing_date(name_);
    KS_REQUIRE(last.has_value(), "no fixings stored for {}", name_);
    // The latest stored day is mapped back to the start of its period, so the result is a period
    // start.
    return period_start(*last, frequency_);
}

double InflationIndex::stored_fixing(Date period_start) const {
    const std::optional<double> value = settings_->fixing(name_, period_start);
    KS_REQUIRE(value.has_value(), "Missing {} fixing for {}", name_, period_start);
    return *value;
}

ZeroInflationIndex::ZeroInflationIndex(Token, std::string family_name, Region region, bool revised,
                                       Frequency frequency, Period availability_lag, Currency currency,
                                       std::shared_ptr<Settings> settings)
    : InflationIndex(std::move(family_name), std::move(region), revised, frequency, availability_lag,
                     std::move(currency), std::move(settings)) {}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::make(std::string family_name, Region region, bool revised,
                                                             Frequency frequency, Period availability_lag,
                                                             Currency currency, std::shared_ptr<Settings> settings) {
    // `Token` is private, so only members can name it; `make_shared` can still reach the public
    // constructor through it.
    return std::make_shared<ZeroInflationIndex>(Token{}, std::move(family_name), std::move(region), revised,
                                                frequency, availability_lag, std::move(currency),
                                                std::move(settings));
}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::uk_rpi(std::shared_ptr<Settings> settings) {
    return make("RPI", Region{"UK", "UK"}, false, Frequency::Monthly, Period(1, TimeUnit::Months), Currency::gbp(),
                std::move(settings));
}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::uk_hicp(std::shared_ptr<Settings> settings) {
    return make("HICP", Region{"UK", "UK"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                Currency::gbp(), std::move(settings));
}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::eu_hicp(std::shared_ptr<Settings> settings) {
    return make("HICP", Region{"EU", "EU"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                Currency::eur(), std::move(settings));
}

void ZeroInflationIndex::check_fixing_value(Date date, double value) const {
    // A zero level divides every growth read from it; a negative one turns
    // forecasts negative. -inf is left to the store's non-finite check.
    if (value <= 0.0 && std::isfinite(value)) [[unlikely]]
        KS_FAIL("non-positive fixing {} for index {} on {}: a price level must be positive", value, quoted(name()),
                date);
}

std::optional<double> ZeroInflationIndex::past_fixing(Date date) const {
    // Reads only the store: no evaluation date is needed, and nothing is forecast.
    return settings()->fixing(name(), period_start(date, frequency()));
}

double ZeroInflationIndex::fixing(Date fixing_date) const {
    const DuePeriod due = due_period();
    // The due period is computed before the period start, so a missing evaluation date is reported
    // before a frequency failure.
    return fixing_at(due, period_start(fixing_date, frequency()));
}

double ZeroInflationIndex::fixing_at(const DuePeriod& due, Date period_start_date) const {
    // Before the due period a level must be stored, or `stored_fixing` throws.
    if (period_start_date < due.start) return stored_fixing(period_start_date);
    // Inside the due period a stored level wins; after it the level is always forecast, even if
    // one is stored.
    if (period_start_date <= due.end) {
        if (const std::optional<double> stored = settings()->fixing(name(), period_start_date)) return *stored;
    }
    return forecast_fixing(due, period_start_date);
}

double ZeroInflationIndex::forecast_fixing(const DuePeriod& due, Date period_start_date) const {
    const std::shared_ptr<ZeroInflationTermStructure> curve = curve_.current_link();
    const Date base = curve->try_base_date();
    // The base level must be history: stored, and not the due period's
    // level still to be published.
    const Date base_start = period_start(base, frequency());
    std::optional<double> base_level;
    // The base level follows the same split as `fixing_at` but has no forecast fallback, so a base
    // after the due period stays empty and fails.
    if (base_start < due.start) {
        base_level = stored_fixing(base_start);
    } else if (base_start <= due.end) {
        base_level = settings()->fixing(name(), base_start);
    }
    if (!base_level) [[unlikely]]
        KS_FAIL("{} index fixing at base date {} is not available", name(), base);
    const double rate = curve->zero_rate_date(period_start_date, false);
    // Both dates are period starts: this is the year fraction between the
    // periods.
    const double t = curve->day_counter().year_fraction(base_start, period_start_date);
    // A rate of -1 or below would raise a non-positive number to the power t, so the level is
    // taken as 0.
    if (rate <= -1.0) return 0.0;
    // A base of 100 at 2% over t = 2 gives 100 * 1.02^2 = 104.04.
    return *base_level * std::pow(1.0 + rate, t);
}

double ZeroInflationIndex::lagged_fixing(Date date, Period observation_lag,
                                         CpiInterpolationType interpolation) const {
    // The due period is computed at the first level read, after the lagged
    // period, so a failing period is reported before a missing evaluation
    // date.
    std::optional<DuePeriod> due;
    return lagged_observation(date, observation_lag, interpolation, frequency(), [&](Date start) {
        // The due period is computed lazily and once, then shared by both reads of a linear
        // observation.
        if (!due) due = due_period();
        return fixing_at(*due, start);
    });
}

void ZeroInflationIndex::with_curve_handle(Handle<ZeroInflationTermStructure> curve) {
    rebind(observer(), curve_, std::move(curve));
}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::clone() const {
    return make(family_name(), region(), revised(), frequency(), availability_lag(), currency(), settings());
}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::clone_with_curve_handle(
    Handle<ZeroInflationTermStructure> curve) const {
    return bound_copy(clone(), curve, true);
}

std::shared_ptr<ZeroInflationIndex> ZeroInflationIndex::clone_with_unobserved_curve_handle(
    Handle<ZeroInflationTermStructure> curve) const {
    return bound_copy(clone(), curve, false);
}

YoYInflationIndex::YoYInflationIndex(Token, std::string family_name, Region region, bool revised,
                                     Frequency frequency, Period availability_lag, Currency currency,
                                     std::shared_ptr<Settings> settings,
                                     std::shared_ptr<ZeroInflationIndex> underlying)
    : InflationIndex(std::move(family_name), std::move(region), revised, frequency, availability_lag,
                     std::move(currency), std::move(settings)),
      underlying_(std::move(underlying)) {
    // The ratio index's observer hears the underlying's observable, so a change in the underlying
    // reaches the ratio's own observers.
    if (underlying_) underlying_->observable().register_observer(observer());
}

std::shared_ptr<YoYInflationIndex> YoYInflationIndex::make(std::string family_name, Region region, bool revised,
                                                           Frequency frequency, Period availability_lag,
                                                           Currency currency, std::shared_ptr<Settings> settings) {
    return std::make_shared<YoYInflationIndex>(Token{}, std::move(family_name), std::move(region), revised,
                                               frequency, availability_lag, std::move(currency),
                                               std::move(settings), nullptr);
}

std::shared_ptr<YoYInflationIndex> YoYInflationIndex::from_underlying(
    std::shared_ptr<ZeroInflationIndex> underlying) {
    KS_STOP_UNLESS(underlying != nullptr, "a ratio index needs an underlying price index");
    const ZeroInflationIndex& u = *underlying;
    return std::make_shared<YoYInflationIndex>(Token{}, "YYR_" + u.family_name(), u.region(), u.revised(),
                                               u.frequency(), u.availability_lag(), u.currency(), u.settings(),
                                               std::move(underlying));
}

bool YoYInflationIndex::needs_forecast(Date fixing_date) const {
    const Date start = period_start(fixing_date, frequency());
    // A ratio index applies the underlying's rule to the underlying's fixings, never to its own
    // store.
    return underlying_ ? underlying_->needs_forecast(start) : stored_level_needs_forecast(start);
}

Date YoYInflationIndex::last_fixing_date() const {
    return underlying_ ? underlying_->last_fixing_date() : last_stored_fixing_date();
}

std::optional<double> YoYInflationIndex::past_fixing(Date date) const {
    if (!underlying_) return settings()->fixing(name(), period_start(date, frequency()));
    // The period starts use the underlying's frequency, not this index's.
    const Frequency frequency = underlying_->frequency();
    const double level = underlying_->fixing(period_start(date, frequency));
    const double year_earlier = underlying_->fixing(period_start(one_year_before(date), frequency));
    // A level of 110 over 100 a year earlier gives 0.1. Either level may itself come from a
    // forecast by the underlying.
    return level / year_earlier - 1.0;
}

double YoYInflationIndex::fixing(Date fixing_date) const {
    // The forecast test runs before the period start is computed, which keeps the failure order
    // stated for `needs_forecast`.
    const bool forecast = needs_forecast(fixing_date);
    const Date start = period_start(fixing_date, frequency());
    if (forecast) return curve_.current_link()->yoy_rate_date(start, false);
    // A ratio index's history is the underlying's ratio at the period start.
    if (underlying_) return *past_fixing(start);
    return stored_fixing(start);
}

double YoYInflationIndex::lagged_fixing(Date date, Period observation_lag,
                                        CpiInterpolationType interpolation) const {
    // Linear is the only non-Flat mode, so both lagged levels are read with it, and only then
    // divided.
    if (underlying_ && interpolation != CpiInterpolationType::Flat && !needs_forecast(date)) {
        const double level = underlying_->lagged_fixing(date, observation_lag, CpiInterpolationType::Linear);
        const double year_earlier =
            underlying_->lagged_fixing(one_year_before(date), observation_lag, CpiInterpolationType::Linear);
        return level / year_earlier - 1.0;
    }
    // Each period is read through `fixing`, so history and forecast are decided separately for the
    // lagged period and the next one.
    return lagged_observation(date, observation_lag, interpolation, frequency(),
                              [this](Date d) { return fixing(d); });
}

void YoYInflationIndex::with_curve_handle(Handle<YoYInflationTermStructure> curve) {
    rebind(observer(), curve_, std::move(curve));
}

std::shared_ptr<YoYInflationIndex> YoYInflationIndex::clone() const {
    // A ratio clone shares the same underlying index object rather than a copy of it.
    if (underlying_) return from_underlying(underlying_);
    return make(family_name(), region(), revised(), frequency(), availability_lag(), currency(), settings());
}

std::shared_ptr<YoYInflationIndex> YoYInflationIndex::clone_with_curve_handle(
    Handle<YoYInflationTermStructure> curve) const {
    return bound_copy(clone(), curve, true);
}

std::shared_ptr<YoYInflationIndex> YoYInflationIndex::clone_with_unobserved_curve_handle(
    Handle<YoYInflationTermStructure> curve) const {
    return bound_copy(clone(), curve, false);
}

}  // namespace kestrone
