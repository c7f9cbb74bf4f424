#pragma once
// What every interest-rate index shares: its common record and the storing
// and reading of its past fixings.
//
// An index holds no fixings itself. They live in the fixing store of its
// `Settings` under the upper-cased composed name, so that every index of one
// name on one `Settings` sees one history whatever the case in which the name
// was written, and adding a fixing through any of them notifies all of them.
// Messages show the composed name as built; only the store sees the
// upper-cased key.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "currency.hpp"
#include "patterns/observable.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

// The record every interest-rate index begins with. Nothing in it changes
// after construction.
class IndexCore {
  public:
    // Normalises the tenor, composes the name ("Euribor6M Actual/360") and
    // registers the link observer with the evaluation date and with the
    // fixings of the name. A sub-day tenor unit fails in the period
    // comparison that picks the label.
    IndexCore(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
              Calendar fixing_calendar, DayCounter day_counter, std::shared_ptr<Settings> settings);

    // The observable and the link observer belong to one index.
    IndexCore(const IndexCore&) = delete;
    IndexCore& operator=(const IndexCore&) = delete;

    // A tenor in months that is a whole number of years becomes years (12M ->
    // 1Y); every other tenor is kept, 7D included.
    static Period normalized_tenor(Period tenor) noexcept;

    const std::string& family_name() const noexcept { return family_name_; }
    const Currency& currency() const noexcept { return currency_; }
    // Family name, tenor label, a blank and the day counter's name. A one-day
    // tenor is labelled ON, TN or SN for 0, 1 or 2 fixing days.
    const std::string& name() const noexcept { return name_; }
    // The upper-cased name: the key of the fixings in the store.
    const std::string& fixings_key() const noexcept { return fixings_key_; }
    Period tenor() const noexcept { return tenor_; }
    const DayCounter& day_counter() const noexcept { return day_counter_; }
    const Calendar& fixing_calendar() const noexcept { return fixing_calendar_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }
    // Where the index's own observers (coupons, instruments, helpers) register.
    const std::shared_ptr<Observable>& observable() const noexcept { return observable_; }
    // Forwards whatever the index observes to `observable`.
    const std::shared_ptr<CallbackObserver>& link_observer() const noexcept { return link_observer_; }
    // Business days from fixing date to value date.
    std::int32_t fixing_days() const noexcept { return fixing_days_; }

  private:
    std::string family_name_;
    Currency currency_;
    std::string name_;
    std::string fixings_key_;
    Period tenor_;
    DayCounter day_counter_;
    Calendar fixing_calendar_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<CallbackObserver> link_observer_;
    std::int32_t fixing_days_;
};

// The base of every interest-rate index: the core and the fixing store access
// that works on any index through it. Indexes live in `std::shared_ptr`.
class Index {
  public:
    virtual ~Index() = default;
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    const IndexCore& core() const noexcept { return core_; }
    const std::string& name() const noexcept { return core_.name(); }
    const Calendar& fixing_calendar() const noexcept { return core_.fixing_calendar(); }
    const std::shared_ptr<Settings>& settings() const noexcept { return core_.settings(); }
    // The index's observable, also as the target of a `Handle`.
    Observable& observable() const noexcept { return *core_.observable(); }

    // Stores one past fixing under the index's name. The date must be a
    // business day of the fixing calendar. A value close to one already stored
    // for the date replaces it; a different one fails and keeps the first.
    // Every index of the name is notified.
    void add_fixing(Date date, double value) const;
    // The stored fixing for a fixing-calendar business day, no forecast.
    std::optional<double> past_fixing(Date date) const;

  protected:
    Index(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
          Calendar fixing_calendar, DayCounter day_counter, std::shared_ptr<Settings> settings);

  private:
    IndexCore core_;
};

}  // namespace kestrone
