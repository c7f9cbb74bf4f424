/*
 * Turns an evaluation date into spot, forward-start and end dates through free helpers, and keeps
 * builder overrides that take effect only in build. Build checks its option conflicts, derives the
 * dates through start_date and end_date, and resolves the fixed leg's tenor and day counter from
 * the currency when they are not overridden. It then generates both schedules and creates the swap
 * through swap_at, which also attaches the discounting engine. Without a fixed rate the swap is
 * made twice, once at 0 to read the par rate and once at that rate. build_floating_leg follows the
 * same date and schedule path without making a swap.
 */
#include "instruments/makevanillaswap.hpp"

#include <utility>

#include "errors.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "time/dategeneration.hpp"
#include "time/schedule.hpp"

namespace kestrone {

namespace {

// Currencies are told apart by name.
bool is_euro(const Currency& c) { return c.name() == Currency::eur().name(); }
bool is_dollar(const Currency& c) { return c.name() == Currency::usd().name(); }

// Both known currencies share an annual fixed tenor; any other currency fails here.
Period default_fixed_leg_tenor(const Currency& currency) {
    KS_REQUIRE(is_euro(currency) || is_dollar(currency), "unknown fixed leg default tenor for {}", currency.code());
    return Period(1, TimeUnit::Years);
}

// USD is tested first; the check then rejects any currency that is not EUR before the EUR default
// is returned.
DayCounter default_fixed_leg_day_count(const Currency& currency) {
    if (is_dollar(currency)) return DayCounter::actual360();
    KS_REQUIRE(is_euro(currency), "unknown fixed leg day counter for {}", currency.code());
    return DayCounter::thirty360(Thirty360Convention::BondBasis);
}

}  // namespace

Date swap_spot_date(const Calendar& calendar, Date evaluation_date, std::int32_t settlement_days) {
    using enum BusinessDayConvention;
    // Rolling first matters: with evaluation on a Saturday and 2 settlement days, the date becomes
    // Monday and spot lands two business days later, on Wednesday when those days are all business
    // days.
    return calendar.advance(calendar.adjust(evaluation_date, Following), settlement_days, TimeUnit::Days, Following,
                            false);
}

Date swap_forward_start_date(const Calendar& calendar, Date spot, Period forward_start) {
    using enum BusinessDayConvention;
    // A forward start of -3 days that lands on a Sunday rolls Preceding to the business day before
    // it, while a positive one landing on a weekend rolls forward.
    if (forward_start.length() < 0) return calendar.adjust(spot + forward_start, Preceding);
    if (forward_start.length() > 0) return calendar.adjust(spot + forward_start, Following);
    return spot;
}

Date swap_end_date(const Calendar& calendar, Date start, Period tenor, bool end_of_month) {
    const Date end = start + tenor;
    // Only month and year tenors take the end-of-month rule; days and weeks keep the plain end.
    // For example, a start on 28 Feb as its month's last business day with tenor 1M gives 28 Mar,
    // which is then moved to March's last business day.
    const bool in_months = tenor.unit() == TimeUnit::Months || tenor.unit() == TimeUnit::Years;
    // The length in months is positive exactly when the length is.
    if (end_of_month && in_months && tenor.length() > 0 && calendar.is_end_of_month(start))
        return calendar.end_of_month(end);
    return end;
}

// The calendars and floating conventions are read from the index at construction, and the setters
// can replace them before build.
MakeVanillaSwap::MakeVanillaSwap(Period swap_tenor, std::shared_ptr<IborIndex> index,
                                 std::optional<double> fixed_rate, Period forward_start,
                                 std::shared_ptr<Settings> settings)
    : swap_tenor_(swap_tenor),
      forward_start_(forward_start),
      index_(std::move(index)),
      settings_(std::move(settings)),
      fixed_rate_(fixed_rate),
      fixed_calendar_(index_->fixing_calendar()),
      floating_calendar_(index_->fixing_calendar()),
      floating_convention_(index_->business_day_convention()),
      floating_termination_convention_(index_->business_day_convention()) {}

MakeVanillaSwap& MakeVanillaSwap::with_settlement_days(std::uint32_t days) {
    settlement_days_ = days;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_effective_date(Date date) {
    effective_date_ = date;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_termination_date(Date date) {
    termination_date_ = date;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_nominal(double nominal) {
    nominal_ = nominal;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_fixed_leg_tenor(Period tenor) {
    fixed_leg_tenor_ = tenor;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_fixed_leg_calendar(Calendar calendar) {
    fixed_calendar_ = std::move(calendar);
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_fixed_leg_convention(BusinessDayConvention convention) {
    fixed_convention_ = convention;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_fixed_leg_termination_convention(BusinessDayConvention convention) {
    fixed_termination_convention_ = convention;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_fixed_leg_end_of_month(bool flag) {
    fixed_end_of_month_ = flag;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_fixed_leg_day_count(DayCounter day_counter) {
    fixed_leg_day_count_ = std::move(day_counter);
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_floating_leg_calendar(Calendar calendar) {
    floating_calendar_ = std::move(calendar);
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_floating_leg_convention(BusinessDayConvention convention) {
    floating_convention_ = convention;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_floating_leg_termination_convention(BusinessDayConvention convention) {
    floating_termination_convention_ = convention;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_floating_leg_end_of_month(bool flag) {
    floating_end_of_month_ = flag;
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_discounting_term_structure(Handle<YieldTermStructure> discount) {
    discounting_term_structure_ = std::move(discount);
    return *this;
}
MakeVanillaSwap& MakeVanillaSwap::with_indexed_coupons(bool flag) {
    indexed_coupons_ = flag;
    return *this;
}

// An explicit effective date bypasses the evaluation date entirely, so such a builder builds even
// when no evaluation date is set.
Date MakeVanillaSwap::start_date() const {
    if (effective_date_) return *effective_date_;
    const std::optional<Date> today = settings_->evaluation_date();
    KS_REQUIRE(today.has_value(),
               "no evaluation date set: MakeVanillaSwap needs a reference date to derive the start date");
    // A settlement_days_ of 0 is still set and takes the first branch. Only an unset value uses
    // the index's value date, on the index's own fixing calendar rather than the floating one.
    const Date spot =
        settlement_days_
            ? swap_spot_date(floating_calendar_, *today, static_cast<std::int32_t>(*settlement_days_))
            : index_->value_date(index_->fixing_calendar().adjust(*today, BusinessDayConvention::Following));
    return swap_forward_start_date(floating_calendar_, spot, forward_start_);
}

Date MakeVanillaSwap::end_date(Date start) const {
    if (termination_date_) return *termination_date_;
    return swap_end_date(floating_calendar_, start, swap_tenor_, floating_end_of_month_);
}

// Backward generation anchors the periods on the end date, so any odd period falls at the start;
// build generates the fixed schedule the same way.
Schedule MakeVanillaSwap::floating_schedule(Date start, Date end) const {
    return Schedule(start, end, index_->tenor(), floating_calendar_, floating_convention_,
                    floating_termination_convention_, DateGeneration::Backward, floating_end_of_month_);
}

VanillaSwap MakeVanillaSwap::swap_at(double rate, Schedule fixed_schedule, Schedule float_schedule,
                                     const DayCounter& fixed_day_count) const {
    // Every swap built here is a payer, and its floating leg uses the index's day counter.
    VanillaSwap swap(SwapType::Payer, nominal_, std::move(fixed_schedule), rate, fixed_day_count,
                     std::move(float_schedule), index_, 0.0, index_->day_counter(), std::nullopt, settings_);
    // Each swap gets a fresh engine on the builder's discounting curve when set, else on the
    // index's forwarding curve, sharing the builder's settings.
    swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(
        discounting_term_structure_ ? *discounting_term_structure_ : index_->forwarding(), false, std::nullopt,
        std::nullopt, settings_));
    return swap;
}

VanillaSwap MakeVanillaSwap::build() const {
    // Both fields decide the start date, so with both set start_date would silently ignore
    // settlement days.
    KS_REQUIRE(!(effective_date_ && settlement_days_),
               "cannot set both an explicit effective date and settlement days; use one or the other");
    // Fails only when the flag is set and equals using_at_par_coupons. With at-par coupons on,
    // with_indexed_coupons(true) fails and false passes; an unset flag always passes.
    KS_REQUIRE(!(indexed_coupons_ && *indexed_coupons_ == settings_->using_at_par_coupons()),
               "with_indexed_coupons({}) conflicts with Settings::using_at_par_coupons(): a per-swap override is not "
               "supported, so the coupon mode must match Settings",
               indexed_coupons_.value_or(false));
    // Dates come before the currency defaults, so a missing evaluation date is reported ahead of
    // an unknown currency.
    const Date start = start_date();
    const Date end = end_date(start);

    // The tenor is resolved first, so that another currency without either
    // override fails on the tenor.
    const Period fixed_tenor = fixed_leg_tenor_ ? *fixed_leg_tenor_ : default_fixed_leg_tenor(index_->currency());
    const DayCounter fixed_day_count =
        fixed_leg_day_count_ ? *fixed_leg_day_count_ : default_fixed_leg_day_count(index_->currency());

    Schedule fixed_schedule(start, end, fixed_tenor, fixed_calendar_, fixed_convention_,
                            fixed_termination_convention_, DateGeneration::Backward, fixed_end_of_month_);
    Schedule float_schedule = floating_schedule(start, end);
    if (fixed_rate_)
        return swap_at(*fixed_rate_, std::move(fixed_schedule), std::move(float_schedule), fixed_day_count);

    // The par rate: the fair rate of the swap at 0, which is then dropped.
    const double par = swap_at(0.0, fixed_schedule, float_schedule, fixed_day_count)->fair_rate();
    return swap_at(par, std::move(fixed_schedule), std::move(float_schedule), fixed_day_count);
}

std::vector<std::shared_ptr<IborCoupon>> MakeVanillaSwap::build_floating_leg() const {
    const Date start = start_date();
    Schedule schedule = floating_schedule(start, end_date(start));
    // The payment adjustment is taken from the schedule, so it follows the convention the schedule
    // was built with.
    const BusinessDayConvention adjustment = schedule.business_day_convention();
    return VanillaSwap::floating_coupons(std::move(schedule), index_, nominal_, 0.0, index_->day_counter(),
                                         adjustment);
}

}  // namespace kestrone
