#pragma once
// Term-rate (IBOR) and overnight indexes.
//
// An `IborIndex` is fixed on a fixing date for a deposit that starts on the
// value date, `fixing_days` business days later, and ends one tenor after
// that; its forecast is the simple forward rate of its forwarding curve over
// the deposit, with the year fraction of the index's own day counter. Value
// dates are counted on the fixing calendar (on the value calendar when the
// calendars were given separately) and adjusted on the maturity calendar,
// where maturities are rolled too.
//
// An overnight index is an `IborIndex` with a one-day tenor, no fixing days,
// the Following convention and no end-of-month rule; only the overnight
// families build one. Indexes are immutable and live in `std::shared_ptr`.

#include <cstdint>
#include <memory>
#include <string>

#include "handle.hpp"
#include "indexes/interestrateindex.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class IborIndex : public InterestRateIndex {
  public:
    // Value and maturity calendars are the fixing calendar. The index
    // observes its forwarding handle, also while it is empty, so that linking
    // it later reaches the index's observers.
    IborIndex(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
              Calendar fixing_calendar, BusinessDayConvention convention, bool end_of_month,
              DayCounter day_counter, Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings);
    // Every calendar given. With `custom_calendars` value dates are counted on
    // `value_calendar` and fixing dates are rolled back onto the fixing
    // calendar; without it they are counted on the fixing calendar, and
    // `value_calendar` is only carried (a Libor index).
    IborIndex(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
              Calendar fixing_calendar, Calendar value_calendar, Calendar maturity_calendar, bool custom_calendars,
              BusinessDayConvention convention, bool end_of_month, DayCounter day_counter,
              Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings);

    // A custom index: separate value and maturity calendars.
    static std::shared_ptr<IborIndex> with_calendars(std::string family_name, Period tenor,
                                                     std::int32_t fixing_days, Currency currency,
                                                     Calendar fixing_calendar, Calendar value_calendar,
                                                     Calendar maturity_calendar, BusinessDayConvention convention,
                                                     bool end_of_month, DayCounter day_counter,
                                                     Handle<YieldTermStructure> forwarding,
                                                     std::shared_ptr<Settings> settings);

    // Market rolling by the unit of a tenor as given: Following without the
    // end-of-month rule for days and weeks, ModifiedFollowing with it for
    // months and years.
    struct Rolling {
        BusinessDayConvention convention;
        bool end_of_month;
    };
    static Rolling market_rolling(TimeUnit unit) noexcept;

    // A copy of this index that forecasts on `forwarding` and differs in
    // nothing else: the same name, tenor, calendars, conventions, day counter
    // and `Settings` (shared, so both read and write one fixing history). The
    // rate helpers bind such a copy to the curve they bootstrap.
    std::shared_ptr<IborIndex> clone_with_forwarding(Handle<YieldTermStructure> forwarding) const;

    // Custom calendars: back `fixing_days` business days on the value
    // calendar, then Preceding onto the fixing calendar. Otherwise back on the
    // fixing calendar.
    Date fixing_date(Date value_date) const override;
    // Fails with "{} is not a valid fixing date" off the fixing calendar.
    Date value_date(Date fixing_date) const override;
    // The value date advanced by the tenor on the maturity calendar.
    Date maturity_date(Date value_date) const override;
    // The forward over value date to maturity; fails for a non-positive year
    // fraction and on an empty forwarding handle. Reads the curve afresh on
    // every call and allocates nothing on success.
    double forecast_fixing(Date fixing_date) const override;
    // (D(d1) / D(d2) - 1) / t on the forwarding curve, both discounts without
    // extrapolation.
    double forward_from_curve(Date d1, Date d2, double t) const;

    const Handle<YieldTermStructure>& forwarding() const noexcept { return forwarding_; }
    const Calendar& value_calendar() const noexcept { return value_calendar_; }
    const Calendar& maturity_calendar() const noexcept { return maturity_calendar_; }
    bool end_of_month() const noexcept { return end_of_month_; }
    bool custom_calendars() const noexcept { return custom_calendars_; }
    BusinessDayConvention business_day_convention() const noexcept { return convention_; }

  private:
    Handle<YieldTermStructure> forwarding_;
    Calendar value_calendar_;
    Calendar maturity_calendar_;
    bool end_of_month_;
    bool custom_calendars_;
    BusinessDayConvention convention_;
};

// An overnight index is an `IborIndex` (see above); the name says which one a
// caller expects.
using OvernightIndex = IborIndex;

}  // namespace kestrone
