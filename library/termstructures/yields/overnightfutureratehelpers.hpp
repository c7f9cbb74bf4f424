#pragma once
// Overnight-index future rate helpers: the quoted price of a future on an
// overnight rate averaged or compounded over a reference period, from the
// value date V (the period's first day) to the maturity date M (its
// exclusive end), as a condition on the yield curve being bootstrapped.
//
// The helper owns an `OvernightIndexFuture` over a private copy of the
// overnight index that forecasts on a curve handle of the helper's own; the
// bootstrap links that handle weakly to the curve (no observer
// registration), and the implied quote values the future afresh on every
// call, because the curve moves its nodes without telling it. The price is
// 100 (1 - R - C): R the period's rate, its fixed days from the stored
// fixings and the rest forecast off the curve; C the convexity quote's value,
// 0 for an empty handle.
//
// The period is fixed: earliest V; maturity M; latest and latest relevant
// the end of the last forecast, which is M but for an average over a period
// that ends on a holiday (the last day's forecast runs to the next business
// day), and M again once that last day has fixed; pillar that date,
// M, or a custom date within [V, M]. The price still moves with the
// evaluation date and with new fixings of the index, which split the period
// into fixed and forecast days, so the helper passes the evaluation date's
// changes and the index's new fixings on to its curves, as it does its price
// and convexity quotes. It does not observe its future: that hears of every
// relink the bootstrap makes and would leave the curve stale after each run.
//
// `SofrFutureRateHelper` builds the same helper for a listed SOFR contract
// from its reference month.

#include <memory>

#include "cashflows/rateaveraging.hpp"
#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/overnightindexfuture.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

class OvernightIndexFutureRateHelper final : public RateHelper {
    struct Private {};

  public:
    // Checks in this order: "futures price handle is empty"; for a
    // `CustomDate` pillar "custom pillar date must be provided", "custom
    // pillar date before start of reference period" and "custom pillar date
    // after end of reference period" (both ends included); then the future's
    // "invalid overnight future reference dates" (V not before M, or either
    // outside 1901-2199).
    static std::shared_ptr<OvernightIndexFutureRateHelper> make(
        QuoteHandle price, Date value_date, Date maturity_date, const OvernightIndex& index,
        QuoteHandle convexity_adjustment = {}, RateAveraging averaging = RateAveraging::Compound,
        Pillar pillar = Pillar::LastRelevantDate, Date custom_pillar_date = Date());

    OvernightIndexFutureRateHelper(Private, QuoteHandle price, Date value_date, Date maturity_date,
                                   const OvernightIndex& index, QuoteHandle convexity_adjustment,
                                   RateAveraging averaging, Pillar pillar, Date custom_pillar_date);

    // The future's price, valued anew on the linked curve; a linked curve
    // that is not calculated is brought up to date first (`RepricingGuard`).
    // Throws "term structure not set to this instance of bootstrap helper"
    // before a curve is linked or once it is gone; the curve's and the
    // future's failures (no evaluation date, a missing fixing, a non-finite
    // adjustment or price) pass through.
    double implied_quote() const override;
    // Relinks the private index's forwarding handle to `curve`, weakly, then
    // the helper's own link.
    void set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) override;

    // Once the period's last day has fixed (its fixing date is past, or is
    // today and stored), no forecast reaches past the maturity: a date past
    // it, which the last day's forecast reached, falls back on the maturity,
    // so that the bootstrap leaves the contract out as expired when its
    // curve starts on or after it, as it did before that day.
    Date latest_relevant_date() const override { return within_period(RateHelper::latest_relevant_date()); }
    Date pillar_date() const override { return within_period(RateHelper::pillar_date()); }
    Date latest_date() const override { return within_period(RateHelper::latest_date()); }

    // Over the private index copy; valuing it before a curve is linked fails
    // on the empty forwarding handle.
    const std::shared_ptr<OvernightIndexFuture>& future() const noexcept { return future_; }

  private:
    Date within_period(Date date) const;

    // Shares its link with the private index's forwarding handle.
    Handle<YieldTermStructure> term_structure_handle_;
    std::shared_ptr<OvernightIndexFuture> future_;
    // Set while the future is being valued for a quote (`RepricingGuard`).
    mutable bool repricing_ = false;
    // The fixing date of the period's last day.
    Date last_fixing_date_;
};

// The helper of a listed SOFR future, on a new `Sofr` index over `settings`.
// Monthly contracts average the reference month from its first calendar day
// to the first day of the next month; quarterly contracts compound from the
// third Wednesday of the reference month to the third Wednesday three months
// on.
struct SofrFutureRateHelper {
    // Fails with "only monthly and quarterly SOFR futures accepted" for any
    // other frequency, then with "SOFR reference period outside supported
    // date range" when the period leaves 1901-2199, then as
    // `OvernightIndexFutureRateHelper::make`.
    static std::shared_ptr<OvernightIndexFutureRateHelper> make(QuoteHandle price, Month reference_month,
                                                                int reference_year, Frequency reference_frequency,
                                                                std::shared_ptr<Settings> settings,
                                                                QuoteHandle convexity_adjustment = {},
                                                                Pillar pillar = Pillar::LastRelevantDate,
                                                                Date custom_pillar_date = Date());
};

}  // namespace kestrone
