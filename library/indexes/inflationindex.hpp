#pragma once
// Inflation periods and inflation indexes.
//
// A price index publishes one level per inflation period: a calendar month,
// or a January-aligned run of 2, 3, 4, 6 or 12 months. Its levels live in the
// fixing store of its `Settings` under the index's name exactly as composed
// ("UK RPI"), one value on every calendar day of the period, and every read
// looks up the first day of a period. Whether a level is history or has to be
// forecast is decided by the index alone, from the evaluation date moved back
// by the availability lag: periods before the one then due are history, later
// ones are forecast, and the period due is history once its level is stored.
//
// `ZeroInflationIndex` forecasts a level from the base-date level of its
// linked zero inflation curve compounded at the curve's rate.
// `YoYInflationIndex` publishes year-on-year rates: quoted (its own history)
// or the ratio of an underlying price index's levels one year apart; both
// forecast from a linked year-on-year curve.
//
// The lagged observation (`lagged_fixing`) is what instruments read: the
// level of the period that holds the date moved back by the observation lag,
// optionally interpolated towards the next period's level by how far the
// date has run into its own period.
//
// Indexes live in `std::shared_ptr`. Each owns its observable and a
// forwarding observer registered with the evaluation date and with the
// fixings of its name; it hears its curve handle only once installed with
// `with_curve_handle`. No read allocates on success; messages are formatted
// only on failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "currency.hpp"
#include "errors.hpp"
#include "handle.hpp"
#include "patterns/observable.hpp"
#include "settings.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

// The first and last day of the inflation period holding `date`: the month
// itself for Monthly, a January-aligned run of 12 / f months for Annual,
// Semiannual, EveryFourthMonth, Quarterly and Bimonthly. Any other frequency
// throws "frequency not handled: {}".
std::pair<Date, Date> inflation_period(Date date, Frequency frequency);

// The year fraction from `from` to `to`, both first moved to the starts of
// their inflation periods unless `interpolated`.
double inflation_year_fraction(Frequency frequency, bool interpolated, const DayCounter& day_counter, Date from,
                               Date to);

// How a lagged observation treats the days between two published levels.
enum class CpiInterpolationType : std::uint8_t { Flat = 0, Linear = 1 };

struct Region {
    std::string name;
    std::string code;
};

// The record both kinds of inflation index share. Nothing in it changes
// after construction.
class InflationIndex {
  public:
    // The name is the region name, a blank and the family name. Registers the
    // forwarding observer with the evaluation date and the fixings of the
    // name.
    InflationIndex(std::string family_name, Region region, bool revised, Frequency frequency,
                   Period availability_lag, Currency currency, std::shared_ptr<Settings> settings);
    virtual ~InflationIndex() = default;
    // The observable and the observer belong to one index.
    InflationIndex(const InflationIndex&) = delete;
    InflationIndex& operator=(const InflationIndex&) = delete;

    const std::string& family_name() const noexcept { return family_name_; }
    const Region& region() const noexcept { return region_; }
    // Stored and exposed; nothing here reads it.
    bool revised() const noexcept { return revised_; }
    Frequency frequency() const noexcept { return frequency_; }
    const Period& availability_lag() const noexcept { return availability_lag_; }
    const Currency& currency() const noexcept { return currency_; }
    // The key of the fixings in the store.
    const std::string& name() const noexcept { return name_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }
    // Where the index's own observers register; also the target of a
    // `Handle`.
    Observable& observable() const noexcept { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }
    // Passes whatever the index observes on to `observable`.
    const std::shared_ptr<CallbackObserver>& observer() const noexcept { return observer_; }

    // Stores `value` on every day of the inflation period of `date`, or
    // nothing: "frequency not handled: {}", the index's own refusal of the
    // value, "non-finite fixing {} for index {} on {}", or "duplicated
    // fixing {} on {} while {} is already present" when a day holds a
    // different value.
    void add_fixing(Date date, double value) const;

  protected:
    // Refuses a value the index cannot publish, before anything is stored.
    // Every value passes by default: a year-on-year rate may be negative.
    virtual void check_fixing_value(Date date, double value) const;

    // The inflation period due by the evaluation date: the period of the
    // evaluation date moved back by the availability lag. Throws "no
    // evaluation date set: an index fixing needs a reference date".
    struct DuePeriod {
        Date start;
        Date end;
    };
    DuePeriod due_period() const;
    // The price-index rule on the index's own name, the evaluation date
    // tested first: the period of `date` is forecast after the due period,
    // and the due period itself while nothing is stored for it.
    bool stored_level_needs_forecast(Date date) const;
    // The start of the period holding the latest day stored under the name;
    // "no fixings stored for {}" when there is none.
    Date last_stored_fixing_date() const;
    // The value stored on `period_start`, or "Missing {} fixing for {}".
    double stored_fixing(Date period_start) const;

  private:
    std::string family_name_;
    Region region_;
    bool revised_;
    Frequency frequency_;
    Period availability_lag_;
    Currency currency_;
    std::string name_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> observer_;
    // The due period of the evaluation date `due_for_`, kept until the
    // evaluation date differs: every read asks for it.
    mutable Date due_for_;
    mutable DuePeriod due_;
};

class ZeroInflationIndex final : public InflationIndex {
    struct Token {};

  public:
    // For `make` and the predefined factories only.
    ZeroInflationIndex(Token, std::string family_name, Region region, bool revised, Frequency frequency,
                       Period availability_lag, Currency currency, std::shared_ptr<Settings> settings);

    // Any price index, over an empty curve handle.
    static std::shared_ptr<ZeroInflationIndex> make(std::string family_name, Region region, bool revised,
                                                    Frequency frequency, Period availability_lag, Currency currency,
                                                    std::shared_ptr<Settings> settings);
    // Monthly, not revised, one month of availability lag.
    static std::shared_ptr<ZeroInflationIndex> uk_rpi(std::shared_ptr<Settings> settings);
    static std::shared_ptr<ZeroInflationIndex> uk_hicp(std::shared_ptr<Settings> settings);
    static std::shared_ptr<ZeroInflationIndex> eu_hicp(std::shared_ptr<Settings> settings);

    bool needs_forecast(Date fixing_date) const { return stored_level_needs_forecast(fixing_date); }
    Date last_fixing_date() const { return last_stored_fixing_date(); }
    // The level stored on the start of the period of `date`, if any.
    std::optional<double> past_fixing(Date date) const;
    // History from the store, or a forecast from the curve: the curve's
    // base-date level times (1 + z)^t, z the curve's rate at the period start
    // and t the year fraction between the two period starts; 0 when z <= -1.
    double fixing(Date fixing_date) const;
    // The level observed for `date` with `observation_lag`.
    double lagged_fixing(Date date, Period observation_lag, CpiInterpolationType interpolation) const;

    const Handle<ZeroInflationTermStructure>& curve() const noexcept { return curve_; }
    // Binds the index to `curve` and observes it (and no longer the handle
    // it replaces).
    void with_curve_handle(Handle<ZeroInflationTermStructure> curve);
    // A fresh index with this one's description and settings, bound to
    // `curve`: it reads the same fixings through its own observers.
    std::shared_ptr<ZeroInflationIndex> clone_with_curve_handle(Handle<ZeroInflationTermStructure> curve) const;
    // The same, without observing `curve`: relinking it, or its curve
    // changing, tells the clone nothing.
    std::shared_ptr<ZeroInflationIndex> clone_with_unobserved_curve_handle(
        Handle<ZeroInflationTermStructure> curve) const;

  private:
    // A price level must be positive: "non-positive fixing {} for index {}
    // on {}". Non-finite values are left to the store's own check.
    void check_fixing_value(Date date, double value) const override;
    std::shared_ptr<ZeroInflationIndex> clone() const;
    double fixing_at(const DuePeriod& due, Date period_start) const;
    double forecast_fixing(const DuePeriod& due, Date period_start) const;

    Handle<ZeroInflationTermStructure> curve_;
};

class YoYInflationIndex final : public InflationIndex {
    struct Token {};

  public:
    YoYInflationIndex(Token, std::string family_name, Region region, bool revised, Frequency frequency,
                      Period availability_lag, Currency currency, std::shared_ptr<Settings> settings,
                      std::shared_ptr<ZeroInflationIndex> underlying);

    // A quoted index: its own history of rates.
    static std::shared_ptr<YoYInflationIndex> make(std::string family_name, Region region, bool revised,
                                                   Frequency frequency, Period availability_lag, Currency currency,
                                                   std::shared_ptr<Settings> settings);
    // The ratio of `underlying`'s levels one year apart, named "YYR_" and the
    // underlying's family. Shares the underlying and hears everything it
    // hears.
    static std::shared_ptr<YoYInflationIndex> from_underlying(std::shared_ptr<ZeroInflationIndex> underlying);

    bool ratio() const noexcept { return underlying_ != nullptr; }
    const std::shared_ptr<ZeroInflationIndex>& underlying_index() const noexcept { return underlying_; }

    // The period of `fixing_date` is computed first (its failure comes
    // before the evaluation-date test); a ratio index asks its underlying.
    bool needs_forecast(Date fixing_date) const;
    Date last_fixing_date() const;
    // Quoted: the stored rate, if any. Ratio: the underlying's level at the
    // period start over its level a year earlier, less one (never absent).
    std::optional<double> past_fixing(Date date) const;
    // History, or the curve's year-on-year rate at the period start.
    double fixing(Date fixing_date) const;
    // Flat: the rate of the lagged period. Linear: a ratio index whose date
    // is history interpolates the underlying's levels first and then
    // divides; otherwise the rates themselves are interpolated.
    double lagged_fixing(Date date, Period observation_lag, CpiInterpolationType interpolation) const;

    const Handle<YoYInflationTermStructure>& curve() const noexcept { return curve_; }
    void with_curve_handle(Handle<YoYInflationTermStructure> curve);
    // A ratio index is rebuilt on the same underlying, a quoted one from its
    // description.
    std::shared_ptr<YoYInflationIndex> clone_with_curve_handle(Handle<YoYInflationTermStructure> curve) const;
    std::shared_ptr<YoYInflationIndex> clone_with_unobserved_curve_handle(
        Handle<YoYInflationTermStructure> curve) const;

  private:
    std::shared_ptr<YoYInflationIndex> clone() const;

    Handle<YoYInflationTermStructure> curve_;
    std::shared_ptr<ZeroInflationIndex> underlying_;
};

// Asks a price index for its last fixing date on every call (failure
// included), for curves whose base date follows the published levels.
// Holds the index alive.
class LastFixingDateProvider {
  public:
    explicit LastFixingDateProvider(std::shared_ptr<ZeroInflationIndex> index) : index_(std::move(index)) {
        KS_STOP_UNLESS(index_ != nullptr, "a last-fixing-date provider needs a price index");
    }
    Date operator()() const { return index_->last_fixing_date(); }
    const std::shared_ptr<ZeroInflationIndex>& index() const noexcept { return index_; }

  private:
    std::shared_ptr<ZeroInflationIndex> index_;
};

}  // namespace kestrone
