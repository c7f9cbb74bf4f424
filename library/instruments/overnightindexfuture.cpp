/*
 * Prices an overnight index future without an engine. `perform_calculations` reads the evaluation
 * date, picks the averaged or the compounded rate, and stores the resulting price as the NPV. The
 * averaged rate and `last_day` share one walk over the period's business days on the index's
 * fixing calendar. `compounded_rate` walks only the fixed days itself and hands the remainder to a
 * single discount ratio. Days before the evaluation date must have stored fixings, the evaluation
 * date's own fixing is optional, and later days come from the forwarding curve. The constructor
 * registers the instrument's observer on the index, the adjustment and the evaluation date.
 */
#include "instruments/overnightindexfuture.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "errors.hpp"
#include "event.hpp"
#include "interestrate.hpp"

namespace kestrone {

namespace {

// The bounds are `Date`'s own serial limits. They are checked on both reference dates and on the
// evaluation date.
bool within_date_range(Date d) noexcept {
    return d.serial_number() >= Date::min_serial && d.serial_number() <= Date::max_serial;
}

// The next business day of the fixing calendar after `d`.
Date next_business_day(const Calendar& calendar, Date d) {
    // For example, from a Friday on a calendar with a plain Monday, this gives that Monday.
    return calendar.advance(d, 1, TimeUnit::Days, BusinessDayConvention::Following, false);
}

// The stored fixing of a day fixed before the evaluation date.
double required_fixing(const OvernightIndex& index, Date d) {
    // A missing fixing is an error here, because the day lies before the evaluation date.
    const std::optional<double> fixing = index.past_fixing(d);
    KS_REQUIRE(fixing.has_value(), "missing rate on {} for index {}", d, index.name());
    return *fixing;
}

}  // namespace

OvernightIndexFuture::OvernightIndexFuture(std::shared_ptr<OvernightIndex> index, Date value_date,
                                           Date maturity_date, Handle<Quote> convexity_adjustment,
                                           RateAveraging averaging)
    : index_(std::move(index)),
      convexity_adjustment_(std::move(convexity_adjustment)),
      value_date_(value_date),
      maturity_date_(maturity_date),
      averaging_(averaging) {
    // The strict inequality rejects an empty period, which would make both rate methods divide by
    // a zero year fraction.
    KS_REQUIRE(value_date_ < maturity_date_ && within_date_range(value_date_) && within_date_range(maturity_date_),
               "invalid overnight future reference dates");
    index_->observable().register_observer(observer());
    convexity_adjustment_.register_observer(observer());
    index_->settings()->evaluation_date_observable().register_observer(observer());
}

double OvernightIndexFuture::convexity_adjustment() const {
    // An empty handle means no adjustment rather than an error.
    if (convexity_adjustment_.is_empty()) return 0.0;
    const double c = convexity_adjustment_.current_link()->value();
    KS_REQUIRE(std::isfinite(c), "convexity adjustment must be finite");
    return c;
}

bool OvernightIndexFuture::is_expired() const { return event_has_occurred(maturity_date_, *index_->settings()); }

template <class Visit>
void OvernightIndexFuture::for_each_averaged_day(Visit&& visit) const {
    const Calendar& calendar = index_->fixing_calendar();
    // The accrual starts at V even on a holiday, while the fixing rolls back to the preceding
    // business day. With V on a Saturday: d is the Saturday, f the Friday and e the Monday.
    Date d = value_date_;
    Date f = calendar.adjust(value_date_, BusinessDayConvention::Preceding);
    for (;;) {
        const Date e = next_business_day(calendar, d);
        visit(d, f, e);
        // The walk stops on the first day whose next business day reaches T, so a T that is not a
        // business day still ends it; `averaged_rate` clips that day's accrual to T.
        if (e >= maturity_date_) break;
        d = e;
        f = e;
    }
}

OvernightIndexFuture::LastDay OvernightIndexFuture::last_day() const {
    // The initial value is always overwritten, since the walk visits at least one day.
    LastDay last{maturity_date_, maturity_date_};
    for_each_averaged_day([&](Date, Date f, Date e) { last = {f, e}; });
    // Compounding reads the curve only as discount factors up to T.
    if (averaging_ == RateAveraging::Compound) last.forecast_end = maturity_date_;
    return last;
}

double OvernightIndexFuture::averaged_rate(Date today) const {
    const OvernightIndex& index = *index_;
    const DayCounter& dc = index.day_counter();
    // Dereferenced at the first forecast day, not before.
    std::shared_ptr<YieldTermStructure> curve;
    double sum = 0.0;
    for_each_averaged_day([&](Date d, Date f, Date e) {
        std::optional<double> r;
        // Before today a stored fixing is required, on today it is optional, and from then on the
        // curve supplies the rate.
        if (f < today)
            r = required_fixing(index, f);
        else if (f == today)
            r = index.past_fixing(today);
        if (!r) {
            // The curve is fetched once and lazily, so a fully fixed period never reads the
            // forwarding handle.
            if (!curve) curve = index.forwarding().current_link();
            r = curve->forward_rate_dates(f, e, dc, Compounding::Simple, Frequency::Annual, false).rate();
        }
        // The last day accrues only up to the maturity.
        sum += dc.year_fraction(d, std::min(maturity_date_, e)) * *r;
    });
    // The sum is normalised by the year fraction from V to T. Example on Act/360: two days at 1%
    // and 2%, each 1/360, over a 2/360 period, give 1.5%.
    return sum / dc.year_fraction(value_date_, maturity_date_);
}

double OvernightIndexFuture::compounded_rate(Date today) const {
    const OvernightIndex& index = *index_;
    const Calendar& calendar = index.fixing_calendar();
    const DayCounter& dc = index.day_counter();
    // The compound factor of the days fixed, and the first day it leaves to
    // the curve.
    double product = 1.0;
    Date a = value_date_;
    // Only when V is before today can any day be fixed; otherwise a stays V and the curve prices
    // the whole period.
    if (value_date_ < today) {
        // A weekend evaluation date has fixed the last business day before
        // it. A fixed day accrues only up to the maturity, which may fall
        // before the next business day; the period then ends fully fixed.
        const Date first_open = std::min(calendar.adjust(today, BusinessDayConvention::Following), maturity_date_);
        Date d = value_date_;
        Date f = calendar.adjust(value_date_, BusinessDayConvention::Preceding);
        while (d < first_open) {
            const Date e = std::min(next_business_day(calendar, d), maturity_date_);
            product *= required_fixing(index, f) * dc.year_fraction(d, e) + 1.0;
            d = e;
            f = e;
        }
        // a is now the first day left to the curve, unless the fixing just below covers it.
        a = first_open;
        if (a < maturity_date_) {
            if (const std::optional<double> fixing = index.past_fixing(a)) {
                const Date e = std::min(next_business_day(calendar, a), maturity_date_);
                product *= *fixing * dc.year_fraction(a, e) + 1.0;
                a = e;
            }
        }
    }
    // When every day is fixed, a equals T and the ratio reduces to the product.
    const std::shared_ptr<YieldTermStructure> curve = index.forwarding().current_link();
    const double ratio = product * curve->discount_date(a, false) / curve->discount_date(maturity_date_, false);
    // Example: a ratio of 1.0005 over a year fraction of 0.25 gives 0.002.
    return (ratio - 1.0) / dc.year_fraction(value_date_, maturity_date_);
}

void OvernightIndexFuture::perform_calculations() const {
    const std::optional<Date> today = index_->settings()->evaluation_date();
    KS_REQUIRE(today.has_value(), "evaluation date is not set");
    KS_REQUIRE(within_date_range(*today), "invalid evaluation date");

    const double rate = averaging_ == RateAveraging::Simple ? averaged_rate(*today) : compounded_rate(*today);
    // Example: a rate of 0.03 with an adjustment of 0.001 gives (1 - 0.03 - 0.001) * 100 = 96.9.
    const double price = ((1.0 - rate) - convexity_adjustment()) * 100.0;
    KS_REQUIRE(std::isfinite(price), "overnight future price must be finite");

    InstrumentValues& results = writable_results();
    results.npv = price;
    // The other fields are cleared so no figures from an earlier run survive.
    results.error_estimate.reset();
    results.valuation_date.reset();
    results.additional_results.clear();
}

}  // namespace kestrone
