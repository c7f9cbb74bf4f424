#include "cashflows/iborcoupon.hpp"

#include <algorithm>
#include <utility>

#include "errors.hpp"

namespace kestrone {

IborCoupon::IborCoupon(Date payment_date, double nominal, Date start_date, Date end_date,
                       std::optional<std::uint32_t> fixing_days, std::shared_ptr<IborIndex> index, double gearing,
                       double spread, std::optional<Date> reference_period_start,
                       std::optional<Date> reference_period_end, std::optional<DayCounter> day_counter,
                       bool is_in_arrears, std::optional<Date> ex_coupon_date,
                       BusinessDayConvention fixing_convention)
    : FloatingRateCoupon(payment_date, nominal, start_date, end_date, fixing_days, index, gearing, spread,
                         reference_period_start, reference_period_end, std::move(day_counter), is_in_arrears,
                         ex_coupon_date, fixing_convention),
      ibor_index_(std::move(index)) {}

double IborCoupon::rate() const {
    const std::shared_ptr<FloatingRateCouponPricer>& pricer = this->pricer();
    KS_REQUIRE(pricer != nullptr, "pricer not set");
    pricer->initialize(*this);
    // The pricer never reads its own capture here, so the fixing is
    // computed once per rate.
    return pricer->swaplet_rate_for(FixingResult::of([this] { return index_fixing(); }));
}

double IborCoupon::index_fixing() const {
    const IborIndex& index = *ibor_index_;
    const Settings& settings = *index.settings();
    const std::optional<Date> today = settings.evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: an ibor coupon needs a reference date");
    const Date fixing = memo_fixing_date();
    const bool fixed = fixing < *today ||
                       (fixing == *today && (settings.todays_fixings_historic() ||
                                             settings.fixing(index.core().fixings_key(), fixing).has_value()));
    if (fixed) return index.fixing(fixing);
    const ForecastPeriod& period = memo_forecast_period();
    return index.forward_from_curve(period.value_date, period.end_date, period.year_fraction);
}

Date IborCoupon::memo_fixing_date() const {
    if (!memo_.has_fixing) {
        memo_.fixing = fixing_date();
        memo_.has_fixing = true;
    }
    return memo_.fixing;
}

const IborCoupon::ForecastPeriod& IborCoupon::memo_forecast_period() const {
    const bool par = ibor_index_->settings()->using_at_par_coupons();
    if (!memo_.has_period || memo_.par != par) {
        memo_.has_period = false;
        memo_.period = forecast_period_from(memo_fixing_date());
        memo_.par = par;
        memo_.has_period = true;
    }
    return memo_.period;
}

IborCoupon::ForecastPeriod IborCoupon::forecast_period_from(Date fixing_date) const {
    using enum BusinessDayConvention;
    const IborIndex& index = *ibor_index_;
    const Date value = index.value_date(fixing_date);
    Date end;
    if (index.settings()->using_at_par_coupons() && !is_in_arrears()) {
        // The value date of the fixing the accrual end would have: back the
        // coupon's fixing days and forward the index's, both on the fixing
        // calendar whatever the index's own value calendar. When the two
        // counts agree the round trip lands on the first business day on or
        // after the accrual end (the last business day before it, n - 1 more
        // back, then n forward), which one roll finds.
        const Calendar& calendar = index.fixing_calendar();
        const Date accrual_end = accrual_end_date();
        const std::int32_t back = static_cast<std::int32_t>(fixing_days());
        const Date par_end =
            back == index.fixing_days()
                ? calendar.adjust(accrual_end, Following)
                : calendar.advance(calendar.advance(accrual_end, -back, TimeUnit::Days, Following, false),
                                   index.fixing_days(), TimeUnit::Days, Following, false);
        end = std::max(par_end, Date::add_days(value, 1));
    } else {
        end = index.maturity_date(value);
    }
    const DayCounter& dc = index.day_counter();
    const double t = dc.year_fraction(value, end);
    // Also refuses a NaN fraction.
    KS_REQUIRE(t > 0.0, "cannot calculate forward rate between {} and {}: non positive time ({}) using {} daycounter",
               value.diagnostic(), end.diagnostic(), t, dc.name());
    return {value, end, t};
}

}  // namespace kestrone
