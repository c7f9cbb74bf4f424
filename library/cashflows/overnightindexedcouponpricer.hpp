#pragma once
// The day-by-day schedule of an overnight-indexed coupon, and the pricer that
// compounds its daily fixings.
//
// Day i of a coupon fixes on fixing_dates[i], the index's own rate for it
// runs from value_dates[i] to value_dates[i + 1] (consecutive business days
// of the index's fixing calendar), and it accrues interest from
// interest_dates[i] to interest_dates[i + 1] for dt[i], the index day
// counter's fraction. The two date lists differ only at their ends, when the
// accrual start or end is not a fixing-calendar business day: the first day
// then fixes on the business day before the start but accrues from the start
// itself, and the last day's rate runs to the business day after the end
// while it accrues only to the end.
//
// A coupon's rate up to a date D reads the days that begin before D, each
// weighted by the part of its accrual up to D. Days fixed before the
// evaluation date take the index's stored fixings, the evaluation date takes
// a stored fixing when there is one, and the others are forecast from the
// index's forwarding curve.
//
// The compounded rate over days lo .. hi - 1 whose value dates are their
// interest dates is the forwarding curve's discount ratio
// D(A[lo]) / D(A[hi]): the daily forecasts (D(A[k]) / D(A[k+1]) - 1) / dt[k]
// telescope (Henrard, "Interest Rate Modelling in the Multi-curve
// Framework", 2014, on overnight-indexed coupons). So a coupon's forecast
// costs two discount factors, plus one forecast for each end day that is cut
// short or lies off the calendar.

#include <cstddef>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <vector>

#include "cashflows/couponpricer.hpp"
#include "indexes/iborindex.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class YieldTermStructure;

// Immutable, built once per coupon and shared (never copied) by the coupon
// and its pricer. Below, A are the value dates, B the interest dates and C
// the fixing dates; the schedule has `size()` days, at least one.
//
// A schedule built from a calendar whose answers cannot change lists its
// days on first use only: a forecast of the whole period reads the end days
// alone (`end_days`), and curve building forecasts whole periods. What the
// days are does not depend on when they are listed.
class OvernightFixingSchedule {
    struct Private {
        explicit Private() = default;
    };

  public:
    // The schedule of the accrual period [start, end): the business days of
    // `calendar` from start rolled Preceding to end rolled Following, both
    // included; fractions by `day_counter`. Fails with "degenerate
    // schedule" when that gives fewer than two dates.
    static std::shared_ptr<const OvernightFixingSchedule> build(Date start, Date end, const Calendar& calendar,
                                                                const DayCounter& day_counter);
    // The same from the value dates themselves: ascending business days, the
    // first on or before `start`, the last on or after `end`.
    static std::shared_ptr<const OvernightFixingSchedule> from_value_dates(std::vector<Date> value_dates,
                                                                           Date start, Date end,
                                                                           const DayCounter& day_counter);

    // The days at the ends of the period, known without listing the days
    // in between: A[0], A[1], A[size - 1], A[size], dt[0] and dt[size - 1].
    struct EndDays {
        Date first_value;
        Date second_value;
        Date second_to_last_value;
        Date last_value;
        double first_dt;
        double last_dt;
        // At least three days, so that days 0 and size - 1 are two days
        // with at least one between them.
        bool inner_days() const noexcept { return second_value < second_to_last_value; }
    };

    // Through `build` and `from_value_dates` only.
    OvernightFixingSchedule(Private, Date start, Date end, const EndDays& ends,
                            std::shared_ptr<const CalendarImpl> rule, DayCounter day_counter);
    OvernightFixingSchedule(Private, std::vector<Date> value_dates, Date start, Date end,
                            const DayCounter& day_counter);

    // The number of days.
    std::size_t size() const { return listed().dt.size(); }
    std::span<const Date> value_dates() const { return listed().value_dates; }
    std::span<const Date> interest_dates() const { return listed().interest_dates; }
    // The value dates without the last.
    std::span<const Date> fixing_dates() const {
        const Days& days = listed();
        return {days.value_dates.data(), days.dt.size()};
    }
    std::span<const double> dt() const { return listed().dt; }
    // The accrual start and end: B[0] and B[size].
    Date first_interest_date() const noexcept { return start_; }
    Date last_interest_date() const noexcept { return end_; }
    // The fixing date of the last day: the coupon's fixing date.
    Date last_fixing_date() const noexcept { return ends_.second_to_last_value; }
    const EndDays& end_days() const noexcept { return ends_; }

    // n(D): the days that begin strictly before D, i.e. the number of
    // B[0] .. B[size - 1] before D. All of them for D at or past the accrual
    // end.
    std::size_t n(Date d) const;
    // span(i): day i's accrual up to D: dt[i] once D reaches B[i + 1],
    // else the fraction from B[i] to D by `day_counter` (the index's).
    double span(std::size_t i, Date d, const DayCounter& day_counter) const;
    // lo(i): the first day that the discount ratio may cover when days
    // before i are done: i itself, except that day 0 accrues from an
    // accrual start off the calendar (A[0] < B[0]) and is left out.
    std::size_t lo(std::size_t i) const noexcept;
    // hi(n, D), for n >= 1 days up to D: the day after the last one the
    // ratio may cover. Day n - 1 is left out when D cuts it short
    // (A[n] > D) or when it accrues to an accrual end off the calendar
    // (A[n] != B[n]), also for a D past that end.
    std::size_t hi(std::size_t n, Date d) const;
    // D(A[lo]) / D(A[hi]) on `curve`, without extrapolation: the compound
    // factor of the days lo .. hi - 1 forecast from that curve.
    double discount_ratio(const YieldTermStructure& curve, std::size_t lo, std::size_t hi) const;

  private:
    struct Days {
        std::vector<Date> value_dates;
        std::vector<Date> interest_dates;
        std::vector<double> dt;
    };
    // The checks of `from_value_dates`; the ascending order is not checked
    // again when the caller's list holds it by construction.
    static std::shared_ptr<const OvernightFixingSchedule> checked(std::vector<Date> value_dates, Date start,
                                                                  Date end, const DayCounter& day_counter,
                                                                  bool known_ascending);
    // The days, listed on the first call. Like every library object, a
    // schedule is used by one thread.
    const Days& listed() const {
        if (rule_) [[unlikely]]
            list_days();
        return days_;
    }
    void list_days() const;
    void fill_days(std::vector<Date> value_dates) const;

    Date start_;
    Date end_;
    EndDays ends_;
    // Until the days are listed: the rule set that lists them and the
    // fractions' day counter.
    mutable std::shared_ptr<const CalendarImpl> rule_;
    DayCounter day_counter_;
    mutable Days days_;
};

// The stored fixing of a day that is already fixed on `today`: a day fixed
// before today must have one ("Missing {} fixing for {}", located at the
// caller); today's day has one when it is stored, and must have one when the
// settings take today's fixings as historic. None for today's day without a
// stored fixing and for later days, which are forecast.
std::optional<double> fixed_overnight_rate(const OvernightIndex& index, Date fixing_date, Date today,
                                           std::source_location where = std::source_location::current());

// What both overnight pricers hold: the coupon's index, its shared schedule,
// gearing and spread. They serve one coupon each, capture nothing and cache
// nothing.
class OvernightIndexedCouponPricer : public FloatingRateCouponPricer {
  public:
    ~OvernightIndexedCouponPricer() override;

    // Never notified: the coupon observes the index itself.
    Observable& observable() const override { return *observable_; }
    // Nothing to capture.
    void initialize(const FloatingRateCoupon&) override {}

    const std::shared_ptr<const OvernightIndex>& index() const noexcept { return index_; }
    const std::shared_ptr<const OvernightFixingSchedule>& schedule() const noexcept { return schedule_; }
    double gearing() const noexcept { return gearing_; }
    double spread() const noexcept { return spread_; }

  protected:
    OvernightIndexedCouponPricer(std::shared_ptr<const OvernightIndex> index,
                                 std::shared_ptr<const OvernightFixingSchedule> schedule, double gearing,
                                 double spread);

  private:
    std::shared_ptr<const OvernightIndex> index_;
    std::shared_ptr<const OvernightFixingSchedule> schedule_;
    double gearing_;
    double spread_;
    std::shared_ptr<Observable> observable_;
};

// Compounds the daily fixings: the coupon rate is
//   gearing x (prod_i (1 + r_i span_i) - 1) / tau + spread,
// tau the index day counter's fraction of the period. With `include_spread`
// the spread is compounded with each day's fixing instead,
//   gearing x (prod_i (1 + r_i span_i + s span_i) - 1) / tau,
// and the spread the coupon effectively pays on top of the compounded index
// is reported beside the rate. Caches nothing.
class CompoundingOvernightIndexedCouponPricer final : public OvernightIndexedCouponPricer {
  public:
    CompoundingOvernightIndexedCouponPricer(std::shared_ptr<const OvernightIndex> index,
                                            std::shared_ptr<const OvernightFixingSchedule> schedule,
                                            double gearing, double spread, bool include_spread);

    // The compounded rate over the whole accrual period.
    double swaplet_rate() const override;
    // Refused: the rate reads the whole daily schedule, not one fixing.
    double swaplet_rate_for(const FixingResult& fixing) const override;
    // Refused: overnight coupons carry no optionlets.
    double caplet_rate(double effective_cap, const FixingResult& fixing) const override;
    double floorlet_rate(double effective_floor, const FixingResult& fixing) const override;

    struct CompoundedRate {
        double swaplet_rate;
        // What the coupon pays over the compounded index: the spread itself
        // unless it is compounded in.
        double effective_spread;
        // The compounded index rate: swaplet rate / gearing less the
        // effective spread.
        double effective_index_fixing;
    };
    // The rate from the accrual start up to `d`. Needs an evaluation date
    // ("no evaluation date set: an overnight coupon needs a reference
    // date") and a `d` after the accrual start ("no accrual up to {}: the
    // overnight coupon accrues from {}"); a forecast needs a forwarding curve ("null term structure set
    // to this instance of {}") whose range holds the forecast value dates.
    CompoundedRate compounded_rate(Date d) const;

    bool include_spread() const noexcept { return include_spread_; }

  private:
    struct CompoundFactors;
    // The rate of the whole period (d at or past its end) forecast from the
    // end days, when no day is fixed yet and the period has inner days.
    CompoundedRate forecast_whole_period(const OvernightIndex& index, const OvernightFixingSchedule::EndDays& ends,
                                         Date start, Date end, Date d) const;
    CompoundedRate from_factors(const CompoundFactors& factors, double tau) const;

    bool include_spread_;
};

}  // namespace kestrone
