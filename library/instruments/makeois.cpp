/*
 * Builds an overnight-indexed swap by market convention. The setters store overrides, most of them
 * optional, and `build` first refuses the unsupported features. It then derives the start (the
 * effective date, or spot moved by the forward start) and the end, and lays out one schedule
 * shared by both legs on the index's fixing calendar. `swap_at` constructs the swap at a given
 * fixed rate and attaches a discounting engine. Without a fixed rate, `build` prices a swap at 0
 * to get the par rate and builds again at that rate.
 */
#include "instruments/makeois.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "instruments/makevanillaswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "time/schedule.hpp"

namespace kestrone {

namespace {

// Only A–Z are lowered, and `ranges::equal` also requires equal lengths. So "sonia" matches
// "SONIA", but "SONIA-X" does not.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// An empty `fixed_rate` means the swap is struck at par when built.
MakeOIS::MakeOIS(Period swap_tenor, std::shared_ptr<OvernightIndex> overnight_index, std::optional<double> fixed_rate,
                 Period forward_start, std::shared_ptr<Settings> settings)
    : swap_tenor_(swap_tenor),
      forward_start_(forward_start),
      overnight_index_(std::move(overnight_index)),
      settings_(std::move(settings)),
      fixed_rate_(fixed_rate) {}

// `start_date` returns this before reading the settlement days or the evaluation date.
MakeOIS& MakeOIS::with_effective_date(Date date) {
    effective_date_ = date;
    return *this;
}
MakeOIS& MakeOIS::with_settlement_days(std::int32_t days) {
    settlement_days_ = days;
    return *this;
}
// Skips `swap_end_date`, so the tenor and end-of-month setting no longer affect the end.
MakeOIS& MakeOIS::with_termination_date(Date date) {
    termination_date_ = date;
    return *this;
}
MakeOIS& MakeOIS::with_lookback_days(std::int32_t days) {
    lookback_days_ = days;
    return *this;
}
MakeOIS& MakeOIS::with_nominal(double nominal) {
    nominal_ = nominal;
    return *this;
}
MakeOIS& MakeOIS::with_overnight_leg_spread(double spread) {
    overnight_spread_ = spread;
    return *this;
}
MakeOIS& MakeOIS::with_fixed_leg_day_count(DayCounter day_counter) {
    fixed_leg_day_count_ = std::move(day_counter);
    return *this;
}
MakeOIS& MakeOIS::with_discounting_term_structure(Handle<YieldTermStructure> discount) {
    discounting_term_structure_ = std::move(discount);
    return *this;
}
MakeOIS& MakeOIS::with_payment_calendar(Calendar calendar) {
    payment_calendar_ = std::move(calendar);
    return *this;
}
MakeOIS& MakeOIS::with_payment_lag(std::int32_t days) {
    payment_lag_ = days;
    return *this;
}
MakeOIS& MakeOIS::with_lockout_days(std::int32_t days) {
    lockout_days_ = days;
    return *this;
}
MakeOIS& MakeOIS::with_payment_frequency(Frequency frequency) {
    payment_frequency_ = frequency;
    return *this;
}
MakeOIS& MakeOIS::with_averaging_method(RateAveraging averaging) {
    averaging_ = averaging;
    return *this;
}
MakeOIS& MakeOIS::with_telescopic_value_dates(bool flag) {
    telescopic_value_dates_ = flag;
    return *this;
}
MakeOIS& MakeOIS::with_observation_shift(bool flag) {
    apply_observation_shift_ = flag;
    return *this;
}
MakeOIS& MakeOIS::with_type(SwapType type) {
    type_ = type;
    return *this;
}
// Unset, it is derived from the start date on each build.
MakeOIS& MakeOIS::with_end_of_month(bool flag) {
    end_of_month_ = flag;
    return *this;
}
MakeOIS& MakeOIS::with_payment_adjustment(BusinessDayConvention convention) {
    payment_adjustment_ = convention;
    return *this;
}
MakeOIS& MakeOIS::with_convention(BusinessDayConvention convention) {
    convention_ = convention;
    return *this;
}
MakeOIS& MakeOIS::with_termination_date_convention(BusinessDayConvention convention) {
    termination_date_convention_ = convention;
    return *this;
}
MakeOIS& MakeOIS::with_rule(DateGeneration rule) {
    rule_ = rule;
    return *this;
}

std::int32_t MakeOIS::spot_settlement_days() const {
    // An explicit value wins over the family default, even 0 or a negative count.
    if (settlement_days_) return *settlement_days_;
    // SONIA settles on the day, CORRA a day later: by market convention.
    const std::string_view family = overnight_index_->family_name();
    if (equals_ignoring_ascii_case(family, "SONIA")) return 0;
    if (equals_ignoring_ascii_case(family, "CORRA")) return 1;
    return 2;
}

Date MakeOIS::start_date(const Calendar& calendar) const {
    // With an effective date, a missing evaluation date raises no error.
    if (effective_date_) return *effective_date_;
    const std::int32_t settlement_days = spot_settlement_days();
    const std::optional<Date> today = settings_->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: MakeOIS needs a reference date to derive the start date");
    // Spot is taken first, then moved by the forward start. For example, a CORRA index gives 1
    // settlement day, and a 1M forward start moves that spot one month on.
    return swap_forward_start_date(calendar, swap_spot_date(calendar, *today, settlement_days), forward_start_);
}

std::shared_ptr<OvernightIndexedSwap> MakeOIS::swap_at(double rate, const Schedule& schedule,
                                                       const DayCounter& fixed_day_count) const {
    // Both legs share the nominal and schedule, and every call builds a new swap and a new engine.
    auto swap = std::make_shared<OvernightIndexedSwap>(
        type_, std::vector<double>{nominal_}, schedule, rate, fixed_day_count, std::vector<double>{nominal_},
        schedule, overnight_index_, overnight_spread_, payment_lag_, payment_adjustment_, payment_calendar_,
        averaging_, settings_);
    swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(
        discounting_term_structure_ ? *discounting_term_structure_ : overnight_index_->forwarding(), false,
        std::nullopt, std::nullopt, settings_));
    return swap;
}

std::shared_ptr<OvernightIndexedSwap> MakeOIS::build() const {
    // These checks run before any date is derived, so they fire even without an evaluation date.
    KS_REQUIRE(!telescopic_value_dates_,
               "MakeOIS: telescopic value dates are not supported; only the default false is accepted");
    KS_REQUIRE(!lookback_days_.has_value(),
               "MakeOIS: lookback days are not supported; only the unset default is accepted");
    KS_REQUIRE(lockout_days_ == 0, "MakeOIS: lockout days are not supported; only the default 0 is accepted");
    KS_REQUIRE(!apply_observation_shift_,
               "MakeOIS: observation shift is not supported; only the default false is accepted");

    // The fixing calendar drives spot, the end-of-month test, the end date and the schedule.
    const Calendar& calendar = overnight_index_->fixing_calendar();
    const Date start = start_date(calendar);
    // For example, a start on its month's last business day turns end-of-month rolling on unless
    // the flag was set.
    const bool end_of_month = end_of_month_.value_or(calendar.is_end_of_month(start));
    const Date end =
        termination_date_ ? *termination_date_ : swap_end_date(calendar, start, swap_tenor_, end_of_month);
    // Callers never pass the one frequency without a period.
    KS_STOP_UNLESS(payment_frequency_ != Frequency::OtherFrequency,
                   "a swap's payment frequency maps to a valid period");
    const Period tenor = Period::from_frequency(payment_frequency_);
    const DayCounter fixed_day_count =
        fixed_leg_day_count_ ? *fixed_leg_day_count_ : overnight_index_->day_counter();

    // Both legs run on one schedule.
    const Schedule schedule(start, end, tenor, calendar, convention_, termination_date_convention_, rule_,
                            end_of_month);
    // A stored rate of 0.0 is still a given rate and is used as is, not replaced by par.
    if (fixed_rate_) return swap_at(*fixed_rate_, schedule, fixed_day_count);
    // The par rate: the fair rate of the swap at 0, which is then dropped.
    const double par = swap_at(0.0, schedule, fixed_day_count)->fair_rate();
    return swap_at(par, schedule, fixed_day_count);
}

}  // namespace kestrone
