/*
 * Builds the day-by-day schedule of an overnight coupon and compounds its daily rates into a
 * coupon rate. A schedule either lists its days at once, or, for a calendar whose answers cannot
 * change, holds only its end days and the rule set, and lists the rest on first access through
 * `listed`. `compounded_rate` walks the days from the accrual start. It takes stored fixings until
 * the first day without one, then forecasts the rest. When no spread is compounded in, one
 * forwarding-curve discount ratio stands for the run of whole on-calendar days.
 * `forecast_whole_period` repeats that path from the end days alone, and `from_factors` turns both
 * running products into the reported rates.
 */
#include "cashflows/overnightindexedcouponpricer.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "errors.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

std::shared_ptr<const OvernightFixingSchedule> OvernightFixingSchedule::build(Date start, Date end,
                                                                              const Calendar& calendar,
                                                                              const DayCounter& day_counter) {
    using enum BusinessDayConvention;
    // Rolling start Preceding and end Following makes the first value date fall on or before the
    // accrual start, and the last on or after the accrual end.
    const Date first = calendar.adjust(start, Preceding);
    const Date last = calendar.adjust(end, Following);
    // A calendar with holiday changes, or one that answers with other
    // calendars' changes, is listed now: a change made later must not reach
    // the schedule.
    const bool answers_fixed = calendar.added_holidays().empty() && calendar.removed_holidays().empty() &&
                               !calendar.rule()->answers_may_change();
    // A business-day list ascends by construction.
    if (!answers_fixed) return checked(calendar.business_day_list(first, last), start, end, day_counter, true);

    // `first` and `last` are business days, so the list would hold both, and
    // fewer than two dates only when they are one.
    KS_REQUIRE(first < last, "degenerate schedule");
    // `last` is a business day after `first`, so this scan stops at or before `last`; `second`
    // stands for A[1].
    Date second = Date::add_days(first, 1);
    while (!calendar.is_business_day(second)) second = Date::add_days(second, 1);
    // The mirror scan stops at or after `first` and stands for A[m - 1], the last day's fixing
    // date.
    Date second_to_last = Date::sub_days(last, 1);
    while (!calendar.is_business_day(second_to_last)) second_to_last = Date::sub_days(second_to_last, 1);
    // With only the two value dates `first` and `last`, the single day is both day 0 and the last
    // day.
    const bool one_day = second == last;
    // The same bracketing test that `checked` applies to a listed schedule, with A[1] and A[m - 1]
    // found by the scans instead of read from a list.
    KS_REQUIRE(first <= start && start < end && end <= last && (one_day || (start < second && second_to_last < end)),
               "overnight value dates {} to {} do not bracket the accrual period {} to {}", first.diagnostic(),
               last.diagnostic(), start.diagnostic(), end.diagnostic());
    // The interest dates are the value dates but at the ends.
    const Date second_interest = one_day ? end : second;
    // For one day both fractions cover start to end, just as `fill_days` would give for a two-date
    // list whose ends are replaced by start and end.
    const Date second_to_last_interest = one_day ? start : second_to_last;
    // These fields hold what the listing constructor derives from the list, so `end_days` answers
    // the same for both kinds of schedule.
    const EndDays ends{first,
                       second,
                       second_to_last,
                       last,
                       day_counter.year_fraction(start, second_interest),
                       day_counter.year_fraction(second_to_last_interest, end)};
    // Keeping the rule set marks the schedule as unlisted; `list_days` later uses it to produce
    // the days in between.
    return std::make_shared<const OvernightFixingSchedule>(Private{}, start, end, ends, calendar.rule(),
                                                           day_counter);
}

std::shared_ptr<const OvernightFixingSchedule> OvernightFixingSchedule::from_value_dates(
    std::vector<Date> value_dates, Date start, Date end, const DayCounter& day_counter) {
    return checked(std::move(value_dates), start, end, day_counter, false);
}

std::shared_ptr<const OvernightFixingSchedule> OvernightFixingSchedule::checked(std::vector<Date> value_dates,
                                                                                Date start, Date end,
                                                                                const DayCounter& day_counter,
                                                                                bool known_ascending) {
    // Two value dates make one day; fewer give no day to accrue.
    KS_REQUIRE(value_dates.size() >= 2, "degenerate schedule");
    // Only the end days may accrue over other dates than their value dates.
    const std::size_t m = value_dates.size() - 1;
    // `greater_equal` finds any neighbouring pair that is not strictly ascending, so a repeated
    // date such as [d, d] is refused as well as a descending pair.
    const bool ascending =
        known_ascending ||
        std::adjacent_find(value_dates.begin(), value_dates.end(), std::greater_equal<>()) == value_dates.end();
    // With one day (m == 1) only the outer bracketing applies. Otherwise start must precede A[1]
    // and A[m - 1] must precede end, so that every inner value date lies inside the period.
    KS_REQUIRE(ascending && value_dates[0] <= start && start < end && end <= value_dates[m] &&
                   (m == 1 || (start < value_dates[1] && value_dates[m - 1] < end)),
               "overnight value dates {} to {} do not bracket the accrual period {} to {}",
               value_dates.front().diagnostic(), value_dates.back().diagnostic(), start.diagnostic(),
               end.diagnostic());
    return std::make_shared<const OvernightFixingSchedule>(Private{}, std::move(value_dates), start, end,
                                                           day_counter);
}

OvernightFixingSchedule::OvernightFixingSchedule(Private, Date start, Date end, const EndDays& ends,
                                                 std::shared_ptr<const CalendarImpl> rule, DayCounter day_counter)
    : start_(start), end_(end), ends_(ends), rule_(std::move(rule)), day_counter_(std::move(day_counter)) {
    // A non-null rule is how `listed` tells that the days still need listing.
    KS_STOP_UNLESS(rule_ != nullptr, "an unlisted overnight schedule needs the rule set that lists it");
}

OvernightFixingSchedule::OvernightFixingSchedule(Private, std::vector<Date> value_dates, Date start, Date end,
                                                 const DayCounter& day_counter)
    : start_(start), end_(end), ends_{}, day_counter_(day_counter) {
    // `fill_days` reads `start_`, `end_` and `day_counter_`, which the initializer list has
    // already set.
    fill_days(std::move(value_dates));
    const std::size_t m = days_.dt.size();
    const std::vector<Date>& a = days_.value_dates;
    // Derived after listing, so that A[m] and dt[m - 1] index the filled lists.
    ends_ = EndDays{a[0], a[1], a[m - 1], a[m], days_.dt[0], days_.dt[m - 1]};
}

void OvernightFixingSchedule::fill_days(std::vector<Date> value_dates) const {
    days_.value_dates = std::move(value_dates);
    // Interest dates equal value dates except at the ends. For example, with a start on a
    // non-business day and A[0] the business day before it, B[0] becomes the start itself.
    days_.interest_dates = days_.value_dates;
    days_.interest_dates.front() = start_;
    days_.interest_dates.back() = end_;
    // One fraction per day, so one fewer than the dates.
    days_.dt.resize(days_.value_dates.size() - 1);
    day_counter_.year_fractions(days_.interest_dates, days_.dt);
}

void OvernightFixingSchedule::list_days() const {
    // What `Calendar::business_day_list` gives for a calendar without
    // holiday changes.
    std::vector<Date> value_dates;
    // The count of calendar days from the first to the last value date, both included, bounds the
    // number of business days between them.
    value_dates.reserve(static_cast<std::size_t>(ends_.last_value - ends_.first_value) + 1);
    rule_->append_business_days(ends_.first_value, ends_.last_value, value_dates);
    fill_days(std::move(value_dates));
    // Dropped only after the days are filled, so `listed` lists again if listing throws before
    // this line, and never again once it has succeeded.
    rule_.reset();
}

// The search runs over B[0] .. B[size - 1] only. For example, with B = [start, t1, t2, end], d =
// t1 gives 1, and any d past end gives 3.
std::size_t OvernightFixingSchedule::n(Date d) const {
    const Days& days = listed();
    const auto first = days.interest_dates.begin();
    return static_cast<std::size_t>(
        std::lower_bound(first, first + static_cast<std::ptrdiff_t>(days.dt.size()), d) - first);
}

double OvernightFixingSchedule::span(std::size_t i, Date d, const DayCounter& day_counter) const {
    const Days& days = listed();
    // A whole day reuses its stored fraction rather than recomputing it with `day_counter`.
    if (d >= days.interest_dates[i + 1]) return days.dt[i];
    return day_counter.year_fraction(days.interest_dates[i], d);
}

std::size_t OvernightFixingSchedule::lo(std::size_t i) const noexcept {
    if (i > 0) return i;
    // Day 0 is excluded from the ratio when its value date precedes the accrual start, because its
    // accrual from B[0] is shorter than its rate's run from A[0].
    return ends_.first_value < start_ ? 1 : 0;
}

std::size_t OvernightFixingSchedule::hi(std::size_t n, Date d) const {
    const Days& days = listed();
    // For example, with n = 3 and d inside day 2, A[3] > d, so hi is 2 and day 2 is stepped on its
    // own.
    const bool last_day_apart = days.value_dates[n] > d || days.value_dates[n] != days.interest_dates[n];
    return last_day_apart ? n - 1 : n;
}

double OvernightFixingSchedule::discount_ratio(const YieldTermStructure& curve, std::size_t lo,
                                               std::size_t hi) const {
    const Days& days = listed();
    // The `false` argument keeps the curve from extrapolating; callers check the range first.
    return curve.discount_date(days.value_dates[lo], false) / curve.discount_date(days.value_dates[hi], false);
}

std::optional<double> fixed_overnight_rate(const OvernightIndex& index, Date fixing_date, Date today,
                                           std::source_location where) {
    // A future fixing date is never read from the store; the caller forecasts it.
    if (fixing_date > today) return std::nullopt;
    // For a date before today, a missing fixing fails below, so a caller's loop only ever stops at
    // today or later.
    const std::optional<double> stored = index.past_fixing(fixing_date);
    // Today's fixing is required like a past one when the settings take
    // today's fixings as historic, also for a day the discount ratio would
    // otherwise forecast without asking the index.
    if (!stored && (fixing_date < today || index.settings()->todays_fixings_historic())) [[unlikely]]
        fail_at(where, "Missing {} fixing for {}", index.name(), fixing_date.diagnostic());
    return stored;
}

// The running compound factors with (F) and without (G) a compounded-in
// spread. One day at rate r over span t multiplies G by 1 + r t and F by
// 1 + r t + s t, formed in that order, when the spread is compounded in, and
// by the factor of G otherwise.
struct CompoundingOvernightIndexedCouponPricer::CompoundFactors {
    // Both products start at 1, the factor of no days.
    double with_spread = 1.0;
    double without_spread = 1.0;

    void step(double rate, double span, double spread, bool include_spread) noexcept {
        // For example, with r = 0.03, t = 1/360 and s = 0.01, the factor is 1.0000833 for G, and F
        // gains a further 0.0000278.
        const double factor = rate * span + 1.0;
        without_spread *= factor;
        with_spread *= include_spread ? factor + spread * span : factor;
    }
    // A factor that holds no spread, as a discount ratio.
    void scale(double factor) noexcept {
        // A discount ratio carries no spread, so both products take it unchanged.
        without_spread *= factor;
        with_spread *= factor;
    }
};

OvernightIndexedCouponPricer::OvernightIndexedCouponPricer(std::shared_ptr<const OvernightIndex> index,
                                                           std::shared_ptr<const OvernightFixingSchedule> schedule,
                                                           double gearing, double spread)
    : index_(std::move(index)),
      schedule_(std::move(schedule)),
      gearing_(gearing),
      spread_(spread),
      observable_(std::make_shared<Observable>()) {
    // `compounded_rate` dereferences both without further checks.
    KS_STOP_UNLESS(index_ != nullptr && schedule_ != nullptr, "an overnight pricer needs its index and schedule");
}

OvernightIndexedCouponPricer::~OvernightIndexedCouponPricer() = default;

CompoundingOvernightIndexedCouponPricer::CompoundingOvernightIndexedCouponPricer(
    std::shared_ptr<const OvernightIndex> index, std::shared_ptr<const OvernightFixingSchedule> schedule,
    double gearing, double spread, bool include_spread)
    : OvernightIndexedCouponPricer(std::move(index), std::move(schedule), gearing, spread),
      include_spread_(include_spread) {}

double CompoundingOvernightIndexedCouponPricer::swaplet_rate() const {
    // At the accrual end, `n` counts every day and each day's span is whole.
    return compounded_rate(schedule()->last_interest_date()).swaplet_rate;
}

double CompoundingOvernightIndexedCouponPricer::swaplet_rate_for(const FixingResult&) const {
    KS_FAIL("swaplet_rate_for not applicable: the overnight compounding pricer reads the whole daily schedule");
}

double CompoundingOvernightIndexedCouponPricer::caplet_rate(double, const FixingResult&) const {
    KS_FAIL("caplet rate is not supported for overnight coupons");
}

double CompoundingOvernightIndexedCouponPricer::floorlet_rate(double, const FixingResult&) const {
    KS_FAIL("floorlet rate is not supported for overnight coupons");
}

CompoundingOvernightIndexedCouponPricer::CompoundedRate CompoundingOvernightIndexedCouponPricer::compounded_rate(
    Date d) const {
    const OvernightIndex& index = *this->index();
    // The evaluation date decides which days read stored fixings and which are forecast.
    const std::optional<Date> today = index.settings()->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an overnight coupon needs a reference date");
    const OvernightFixingSchedule& schedule = *this->schedule();
    // Up to the accrual start the period's fraction is zero or negative.
    const Date accrual_start = schedule.first_interest_date();
    // `tau` in `from_factors` is the fraction from the accrual start to d, so a d at or before the
    // start would make it zero or negative.
    KS_REQUIRE(d > accrual_start, "no accrual up to {}: the overnight coupon accrues from {}", d.diagnostic(),
               accrual_start.diagnostic());

    const double spread = this->spread();
    // A ratio can replace stepped days only when their with-spread factor equals the plain one:
    // when the spread is not compounded in, or is zero.
    const bool ratio_compounds_alike = !include_spread_ || spread == 0.0;
    const OvernightFixingSchedule::EndDays& ends = schedule.end_days();
    // The shortcut applies only when the whole period is read and A[0] lies after today, so no day
    // has a fixing. With inner days, lo <= 1 and hi >= size - 1 >= 2, which gives lo < hi.
    if (d >= schedule.last_interest_date() && ends.first_value > *today && ratio_compounds_alike &&
        ends.inner_days())
        return forecast_whole_period(index, ends, accrual_start, schedule.last_interest_date(), d);
    const std::span<const Date> value = schedule.value_dates();
    const std::span<const Date> fixing = schedule.fixing_dates();
    const DayCounter& dc = index.day_counter();
    // The days begun before d; the last of them may be cut short by d through `span`.
    const std::size_t n = schedule.n(d);
    CompoundFactors factors;
    const auto step = [&](double rate, std::size_t day) {
        factors.step(rate, schedule.span(day, d, dc), spread, include_spread_);
    };

    std::size_t i = 0;
    // Stops at the first day that has no stored fixing; every later day is forecast, even if a
    // fixing for it were stored.
    for (; i < n; ++i) {
        const std::optional<double> stored = fixed_overnight_rate(index, fixing[i], *today);
        if (!stored) break;
        step(*stored, i);
    }

    if (i < n) {
        const Handle<YieldTermStructure>& forwarding = index.forwarding();
        KS_REQUIRE(!forwarding.is_empty(), "null term structure set to this instance of {}", index.name());
        const std::shared_ptr<YieldTermStructure> curve = forwarding.current_link();
        // The forecast reads the curve from A[i] to A[n], so both ends must lie in its range.
        curve->check_range_date(value[i], false);
        curve->check_range_date(value[n], false);
        const std::size_t lo = schedule.lo(i);
        const std::size_t hi = schedule.hi(n, d);
        // The ratio holds no spread: with one compounded in, every day is
        // stepped on its own.
        if (lo < hi && ratio_compounds_alike) {
            // At most day 0 is stepped here, when it lies off the calendar and `lo` is 1.
            for (; i < lo; ++i) step(index.fixing(fixing[i], false), i);
            // For example, with n = 5, nothing fixed and A[0] < B[0]: day 0 is stepped, and the
            // ratio D(A[1]) / D(A[5]) covers days 1 to 4.
            factors.scale(schedule.discount_ratio(*curve, lo, hi));
            i = hi;
        }
        // Forecasts the days after `hi`, or every unfixed day when no ratio was taken.
        for (; i < n; ++i) step(index.fixing(fixing[i], false), i);
    }

    const std::span<const Date> interest = schedule.interest_dates();
    // Capping at d weights a period read only up to d by the fraction actually accrued.
    return from_factors(factors, dc.year_fraction(interest[0], std::min(interest[n], d)));
}

CompoundingOvernightIndexedCouponPricer::CompoundedRate CompoundingOvernightIndexedCouponPricer::forecast_whole_period(
    const OvernightIndex& index, const OvernightFixingSchedule::EndDays& ends, Date start, Date end, Date d) const {
    // The path of `compounded_rate` for a `d` at or past the accrual end (so
    // every day is whole and n is the number of days), no day fixed yet (the
    // first fixes after today) and days 0 and n - 1 apart, so that lo < hi:
    // the same calls and operations, in the same order, on the end days
    // alone.
    const Handle<YieldTermStructure>& forwarding = index.forwarding();
    KS_REQUIRE(!forwarding.is_empty(), "null term structure set to this instance of {}", index.name());
    const std::shared_ptr<YieldTermStructure> curve = forwarding.current_link();
    // Here i = 0 and n = size, so these are the same two range checks as in the general path.
    curve->check_range_date(ends.first_value, false);
    curve->check_range_date(ends.last_value, false);
    // The test of `lo(0)`.
    const bool first_day_apart = ends.first_value < start;
    // The test of `hi(size, d)`, with B[size] = end.
    const bool last_day_apart = ends.last_value > d || ends.last_value != end;
    const double spread = this->spread();
    CompoundFactors factors;
    if (first_day_apart)
        factors.step(index.fixing(ends.first_value, false), ends.first_dt, spread, include_spread_);
    // The ratio runs from A[lo] to A[hi], as in `discount_ratio`.
    factors.scale(curve->discount_date(first_day_apart ? ends.second_value : ends.first_value, false) /
                  curve->discount_date(last_day_apart ? ends.second_to_last_value : ends.last_value, false));
    if (last_day_apart)
        factors.step(index.fixing(ends.second_to_last_value, false), ends.last_dt, spread, include_spread_);
    // Capped the same way as the general path, so both return the same tau.
    return from_factors(factors, index.day_counter().year_fraction(start, std::min(end, d)));
}

CompoundingOvernightIndexedCouponPricer::CompoundedRate CompoundingOvernightIndexedCouponPricer::from_factors(
    const CompoundFactors& factors, double tau) const {
    const double gearing = this->gearing();
    const double spread = this->spread();
    // For example, F = 1.011 and G = 1.008 with tau = 1 give a rate of 0.011.
    const double rate = (factors.with_spread - 1.0) / tau;
    if (include_spread_) {
        // The gap between the with-spread and plain compounded rates. With the example above, the
        // effective spread is 0.003 and the index part is 0.008.
        const double effective_spread = rate - (factors.without_spread - 1.0) / tau;
        return {gearing * rate, effective_spread, rate - effective_spread};
    }
    // Here both products took identical factors, so `rate` is the plain compounded index rate; the
    // spread is added after gearing, not geared.
    return {gearing * rate + spread, spread, rate};
}

}  // namespace kestrone
