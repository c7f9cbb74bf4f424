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
    // A business-day list ascends by construction.
    return checked(calendar.business_day_list(calendar.adjust(start, Preceding), calendar.adjust(end, Following)),
                   start, end, day_counter, true);
}

std::shared_ptr<const OvernightFixingSchedule> OvernightFixingSchedule::from_value_dates(
    std::vector<Date> value_dates, Date start, Date end, const DayCounter& day_counter) {
    return checked(std::move(value_dates), start, end, day_counter, false);
}

std::shared_ptr<const OvernightFixingSchedule> OvernightFixingSchedule::checked(std::vector<Date> value_dates,
                                                                                Date start, Date end,
                                                                                const DayCounter& day_counter,
                                                                                bool known_ascending) {
    KS_REQUIRE(value_dates.size() >= 2, "degenerate schedule");
    // Only the end days may accrue over other dates than their value dates.
    const std::size_t m = value_dates.size() - 1;
    const bool ascending =
        known_ascending ||
        std::adjacent_find(value_dates.begin(), value_dates.end(), std::greater_equal<>()) == value_dates.end();
    KS_REQUIRE(ascending && value_dates[0] <= start && start < end && end <= value_dates[m] &&
                   (m == 1 || (start < value_dates[1] && value_dates[m - 1] < end)),
               "overnight value dates {} to {} do not bracket the accrual period {} to {}",
               value_dates.front().diagnostic(), value_dates.back().diagnostic(), start.diagnostic(),
               end.diagnostic());
    return std::make_shared<const OvernightFixingSchedule>(Private{}, std::move(value_dates), start, end,
                                                           day_counter);
}

OvernightFixingSchedule::OvernightFixingSchedule(Private, std::vector<Date> value_dates, Date start, Date end,
                                                 const DayCounter& day_counter)
    : value_dates_(std::move(value_dates)),
      interest_dates_(value_dates_),
      dt_(value_dates_.size() - 1) {
    interest_dates_.front() = start;
    interest_dates_.back() = end;
    day_counter.year_fractions(interest_dates_, dt_);
}

Date OvernightFixingSchedule::last_interest_date() const {
    KS_STOP_UNLESS(interest_dates_.size() >= 2, "an overnight schedule always has at least two interest dates");
    return interest_dates_.back();
}

Date OvernightFixingSchedule::last_fixing_date() const {
    KS_STOP_UNLESS(!dt_.empty(), "an overnight schedule always has at least one fixing date");
    return value_dates_[dt_.size() - 1];
}

std::size_t OvernightFixingSchedule::n(Date d) const noexcept {
    const auto first = interest_dates_.begin();
    return static_cast<std::size_t>(std::lower_bound(first, first + static_cast<std::ptrdiff_t>(dt_.size()), d) -
                                    first);
}

double OvernightFixingSchedule::span(std::size_t i, Date d, const DayCounter& day_counter) const {
    if (d >= interest_dates_[i + 1]) return dt_[i];
    return day_counter.year_fraction(interest_dates_[i], d);
}

std::size_t OvernightFixingSchedule::lo(std::size_t i) const noexcept {
    if (i > 0) return i;
    return value_dates_[0] < interest_dates_[0] ? 1 : 0;
}

std::size_t OvernightFixingSchedule::hi(std::size_t n, Date d) const noexcept {
    const bool last_day_apart = value_dates_[n] > d || value_dates_[n] != interest_dates_[n];
    return last_day_apart ? n - 1 : n;
}

double OvernightFixingSchedule::discount_ratio(const YieldTermStructure& curve, std::size_t lo,
                                               std::size_t hi) const {
    return curve.discount_date(value_dates_[lo], false) / curve.discount_date(value_dates_[hi], false);
}

std::optional<double> fixed_overnight_rate(const OvernightIndex& index, Date fixing_date, Date today,
                                           std::source_location where) {
    if (fixing_date > today) return std::nullopt;
    const std::optional<double> stored = index.past_fixing(fixing_date);
    // Today's fixing is required like a past one when the settings take
    // today's fixings as historic, also for a day the discount ratio would
    // otherwise forecast without asking the index.
    if (!stored && (fixing_date < today || index.settings()->todays_fixings_historic())) [[unlikely]]
        fail_at(where, "Missing {} fixing for {}", index.name(), fixing_date.diagnostic());
    return stored;
}

namespace {

// The running compound factors with (F) and without (G) a compounded-in
// spread. One day at rate r over span t multiplies G by 1 + r t and F by
// 1 + r t + s t, formed in that order, when the spread is compounded in, and
// by the factor of G otherwise.
struct CompoundFactors {
    double with_spread = 1.0;
    double without_spread = 1.0;

    void step(double rate, double span, double spread, bool include_spread) noexcept {
        const double factor = rate * span + 1.0;
        without_spread *= factor;
        with_spread *= include_spread ? factor + spread * span : factor;
    }
    // A factor that holds no spread, as a discount ratio.
    void scale(double factor) noexcept {
        without_spread *= factor;
        with_spread *= factor;
    }
};

}  // namespace

OvernightIndexedCouponPricer::OvernightIndexedCouponPricer(std::shared_ptr<const OvernightIndex> index,
                                                           std::shared_ptr<const OvernightFixingSchedule> schedule,
                                                           double gearing, double spread)
    : index_(std::move(index)),
      schedule_(std::move(schedule)),
      gearing_(gearing),
      spread_(spread),
      observable_(std::make_shared<Observable>()) {
    KS_STOP_UNLESS(index_ != nullptr && schedule_ != nullptr, "an overnight pricer needs its index and schedule");
}

OvernightIndexedCouponPricer::~OvernightIndexedCouponPricer() = default;

CompoundingOvernightIndexedCouponPricer::CompoundingOvernightIndexedCouponPricer(
    std::shared_ptr<const OvernightIndex> index, std::shared_ptr<const OvernightFixingSchedule> schedule,
    double gearing, double spread, bool include_spread)
    : OvernightIndexedCouponPricer(std::move(index), std::move(schedule), gearing, spread),
      include_spread_(include_spread) {}

double CompoundingOvernightIndexedCouponPricer::swaplet_rate() const {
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
    const std::optional<Date> today = index.settings()->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an overnight coupon needs a reference date");
    const OvernightFixingSchedule& schedule = *this->schedule();
    // Up to the accrual start the period's fraction is zero or negative.
    const Date accrual_start = schedule.interest_dates().front();
    KS_REQUIRE(d > accrual_start, "no accrual up to {}: the overnight coupon accrues from {}", d.diagnostic(),
               accrual_start.diagnostic());

    const double spread = this->spread();
    const double gearing = this->gearing();
    const std::span<const Date> value = schedule.value_dates();
    const std::span<const Date> fixing = schedule.fixing_dates();
    const DayCounter& dc = index.day_counter();
    const std::size_t n = schedule.n(d);
    CompoundFactors factors;
    const auto step = [&](double rate, std::size_t day) {
        factors.step(rate, schedule.span(day, d, dc), spread, include_spread_);
    };

    std::size_t i = 0;
    for (; i < n; ++i) {
        const std::optional<double> stored = fixed_overnight_rate(index, fixing[i], *today);
        if (!stored) break;
        step(*stored, i);
    }

    if (i < n) {
        const Handle<YieldTermStructure>& forwarding = index.forwarding();
        KS_REQUIRE(!forwarding.is_empty(), "null term structure set to this instance of {}", index.name());
        const std::shared_ptr<YieldTermStructure> curve = forwarding.current_link();
        curve->check_range_date(value[i], false);
        curve->check_range_date(value[n], false);
        const std::size_t lo = schedule.lo(i);
        const std::size_t hi = schedule.hi(n, d);
        // The ratio holds no spread: with one compounded in, every day is
        // stepped on its own.
        const bool ratio_compounds_alike = !include_spread_ || spread == 0.0;
        if (lo < hi && ratio_compounds_alike) {
            for (; i < lo; ++i) step(index.fixing(fixing[i], false), i);
            factors.scale(schedule.discount_ratio(*curve, lo, hi));
            i = hi;
        }
        for (; i < n; ++i) step(index.fixing(fixing[i], false), i);
    }

    const std::span<const Date> interest = schedule.interest_dates();
    const double tau = dc.year_fraction(interest[0], std::min(interest[n], d));
    const double rate = (factors.with_spread - 1.0) / tau;
    if (include_spread_) {
        const double effective_spread = rate - (factors.without_spread - 1.0) / tau;
        return {gearing * rate, effective_spread, rate - effective_spread};
    }
    return {gearing * rate + spread, spread, rate};
}

}  // namespace kestrone
