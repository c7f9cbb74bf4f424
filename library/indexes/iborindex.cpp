/*
 * Implements the term-rate index around a chain of dates. A fixing date maps to a value date, and
 * a value date to a maturity, and forecast_fixing walks that chain before reading two discounts
 * from the forwarding curve. The custom_calendars flag chooses whether value days are counted on
 * the value calendar or the fixing calendar. The maturity calendar always adjusts value dates and
 * rolls maturities.
 */
#include "indexes/iborindex.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

// Delegates with custom_calendars false, so fixing_calendar is passed three times and is moved
// nowhere.
IborIndex::IborIndex(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
                     Calendar fixing_calendar, BusinessDayConvention convention, bool end_of_month,
                     DayCounter day_counter, Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings)
    : IborIndex(std::move(family_name), tenor, fixing_days, std::move(currency), fixing_calendar, fixing_calendar,
                fixing_calendar, false, convention, end_of_month, std::move(day_counter), std::move(forwarding),
                std::move(settings)) {}

IborIndex::IborIndex(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
                     Calendar fixing_calendar, Calendar value_calendar, Calendar maturity_calendar,
                     bool custom_calendars, BusinessDayConvention convention, bool end_of_month,
                     DayCounter day_counter, Handle<YieldTermStructure> forwarding, std::shared_ptr<Settings> settings)
    : InterestRateIndex(std::move(family_name), tenor, fixing_days, std::move(currency), std::move(fixing_calendar),
                        std::move(day_counter), std::move(settings)),
      forwarding_(std::move(forwarding)),
      value_calendar_(std::move(value_calendar)),
      maturity_calendar_(std::move(maturity_calendar)),
      end_of_month_(end_of_month),
      custom_calendars_(custom_calendars),
      convention_(convention) {
    // Clones made by clone_with_forwarding also pass through here, so each one registers on its
    // own new handle.
    forwarding_.register_observer(core().link_observer());
}

std::shared_ptr<IborIndex> IborIndex::with_calendars(std::string family_name, Period tenor, std::int32_t fixing_days,
                                                     Currency currency, Calendar fixing_calendar,
                                                     Calendar value_calendar, Calendar maturity_calendar,
                                                     BusinessDayConvention convention, bool end_of_month,
                                                     DayCounter day_counter, Handle<YieldTermStructure> forwarding,
                                                     std::shared_ptr<Settings> settings) {
    return std::make_shared<IborIndex>(std::move(family_name), tenor, fixing_days, std::move(currency),
                                       std::move(fixing_calendar), std::move(value_calendar),
                                       std::move(maturity_calendar), true, convention, end_of_month,
                                       std::move(day_counter), std::move(forwarding), std::move(settings));
}

std::shared_ptr<IborIndex> IborIndex::clone_with_forwarding(Handle<YieldTermStructure> forwarding) const {
    // custom_calendars_ is copied, so a Libor clone keeps counting value days on its fixing
    // calendar.
    return std::make_shared<IborIndex>(family_name(), tenor(), fixing_days(), currency(), fixing_calendar(),
                                       value_calendar_, maturity_calendar_, custom_calendars_, convention_,
                                       end_of_month_, day_counter(), std::move(forwarding), settings());
}

IborIndex::Rolling IborIndex::market_rolling(TimeUnit unit) noexcept {
    if (unit == TimeUnit::Days || unit == TimeUnit::Weeks) return {BusinessDayConvention::Following, false};
    // Every unit other than days and weeks gets ModifiedFollowing with end-of-month, not only
    // months and years.
    return {BusinessDayConvention::ModifiedFollowing, true};
}

Date IborIndex::fixing_date(Date value_date) const {
    using enum BusinessDayConvention;
    if (custom_calendars_) {
        // With fixing_days 2 on a calendar closed only at weekends, a Monday value date counts
        // back to the previous Thursday.
        const Date counted = value_calendar_.advance(value_date, -fixing_days(), TimeUnit::Days, Following, false);
        // Preceding moves a date that is closed on the fixing calendar back to the nearest earlier
        // fixing day.
        return fixing_calendar().adjust(counted, Preceding);
    }
    return fixing_calendar().advance(value_date, -fixing_days(), TimeUnit::Days, Following, false);
}

Date IborIndex::value_date(Date fixing_date) const {
    using enum BusinessDayConvention;
    // Checked before counting, so a holiday fixing date fails rather than being rolled forward.
    KS_REQUIRE(fixing_calendar().is_business_day(fixing_date), "{} is not a valid fixing date",
               fixing_date.diagnostic());
    const Calendar& counting = custom_calendars_ ? value_calendar_ : fixing_calendar();
    const Date counted = counting.advance(fixing_date, fixing_days(), TimeUnit::Days, Following, false);
    // Following lands the value date on a day open on the maturity calendar; for a Libor index
    // that is the joint calendar, even though counting was done on London.
    return maturity_calendar_.adjust(counted, Following);
}

Date IborIndex::maturity_date(Date value_date) const {
    return maturity_calendar_.advance(value_date, tenor(), convention_, end_of_month_);
}

double IborIndex::forecast_fixing(Date fixing_date) const {
    const Date d1 = value_date(fixing_date);
    const Date d2 = maturity_date(d1);
    const double t = day_counter().year_fraction(d1, d2);
    // Also refuses a NaN fraction.
    KS_REQUIRE(t > 0.0, "cannot calculate forward rate between {} and {}: non positive time ({}) using {} daycounter",
               d1.diagnostic(), d2.diagnostic(), t, day_counter().name());
    return forward_from_curve(d1, d2, t);
}

double IborIndex::forward_from_curve(Date d1, Date d2, double t) const {
    // Checked before current_link so that the failure names this index. A weak target that expires
    // between the two calls still fails inside current_link.
    KS_REQUIRE(!forwarding_.is_empty(), "null term structure set to this instance of {}", name());
    const std::shared_ptr<YieldTermStructure> curve = forwarding_.current_link();
    const double discount1 = curve->discount_date(d1, false);
    const double discount2 = curve->discount_date(d2, false);
    // With D(d1) = 0.99, D(d2) = 0.98 and t = 0.25, the result is (0.99/0.98 - 1)/0.25 ≈ 0.0408.
    return (discount1 / discount2 - 1.0) / t;
}

}  // namespace kestrone
