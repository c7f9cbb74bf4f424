#pragma once
// The overnight index future: a futures contract on an overnight index's
// rate over a reference period from the value date V to the maturity date T,
// quoted at
//     price = 100 (1 - R - C),
// R the index's daily rates averaged (each weighted by its day's accrual) or
// compounded over the period, C the convexity adjustment.
//
// Days fixed before the evaluation date take the index's stored fixings, the
// evaluation date takes a stored fixing when there is one, and the rest come
// from the index's forwarding curve: day by day when averaged; when
// compounded, as one discount ratio D(a) / D(T) from the first day not yet
// fixed, the daily compound factors telescoping (Henrard, "Interest Rate
// Modelling in the Multi-curve Framework", 2014, on overnight futures).
//
// It values itself without an engine, storing the price as its NPV, and
// expires on its maturity date. The overnight-future rate helpers quote it.

#include <memory>

#include "cashflows/rateaveraging.hpp"
#include "indexes/iborindex.hpp"
#include "instrument.hpp"
#include "quote.hpp"
#include "time/date.hpp"

namespace kestrone {

class OvernightIndexFuture final : public Instrument {
  public:
    // Throws "invalid overnight future reference dates" unless the value
    // date is before the maturity date, both within 1 January 1901 to 31
    // December 2199. The future observes the index (new fixings, its
    // forwarding curve, the evaluation date), the adjustment and the
    // evaluation date.
    OvernightIndexFuture(std::shared_ptr<OvernightIndex> index, Date value_date, Date maturity_date,
                         Handle<Quote> convexity_adjustment, RateAveraging averaging);

    // 0 for an empty handle; else the quote's value, "convexity adjustment
    // must be finite" for an infinite or NaN one.
    double convexity_adjustment() const;

    const std::shared_ptr<OvernightIndex>& index() const noexcept { return index_; }
    Date value_date() const noexcept { return value_date_; }
    Date maturity_date() const noexcept { return maturity_date_; }
    const Handle<Quote>& convexity_adjustment_handle() const noexcept { return convexity_adjustment_; }
    RateAveraging averaging() const noexcept { return averaging_; }

    // The maturity date has occurred at the evaluation date.
    bool is_expired() const override;

    // The period's last day: its fixing date (the last business day before
    // the maturity, or the fixing date of the value date when none lies
    // between), and the latest date at which the price may read the
    // forwarding curve. A compounded rate reads it up to the maturity. An
    // averaged one forecasts each day from its fixing date to the next
    // business day, so its last day reads on past a maturity that is not a
    // business day. Throws the date machinery's error when that business day
    // lies past 2199.
    struct LastDay {
        Date fixing;
        Date forecast_end;
    };
    LastDay last_day() const;

  protected:
    // The price as the NPV. Throws "evaluation date is not set", "invalid
    // evaluation date", "missing rate on {} for index {}" for a day fixed
    // before the evaluation date without a stored fixing, and "overnight
    // future price must be finite"; the errors of the forwarding handle, the
    // curve and the adjustment pass through.
    void perform_calculations() const override;

  private:
    // Calls visit(d, f, e) for each averaged day: d where its accrual starts
    // (V itself on a holiday), f its fixing date, e the next business day,
    // the end of its forecast; the last day is the first whose e reaches T.
    template <class Visit>
    void for_each_averaged_day(Visit&& visit) const;

    double averaged_rate(Date today) const;
    double compounded_rate(Date today) const;

    std::shared_ptr<OvernightIndex> index_;
    Handle<Quote> convexity_adjustment_;
    Date value_date_;
    Date maturity_date_;
    RateAveraging averaging_;
};

}  // namespace kestrone
