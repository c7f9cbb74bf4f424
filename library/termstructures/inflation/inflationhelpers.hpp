#pragma once
// Bootstrap helpers of inflation curves: a quoted zero-coupon inflation swap
// rate for a zero inflation curve, a quoted year-on-year inflation swap rate
// for a year-on-year curve.
//
// Each helper owns a swap of its kind, unit nominal and fixed rate zero,
// starting at the evaluation date of its `Settings`, and reports the swap's
// fair rate as its implied quote. It prices through a private copy of the
// caller's index over a curve handle of its own, which the bootstrap links
// weakly to the curve being fitted; the caller's index need not be linked to
// anything, and linking it later changes nothing here. The copy does not
// observe that handle: every relink during a fit would otherwise notify the
// curve being fitted, which would then never end calculated. The copy's own
// notifications (new fixings, a moved evaluation date) and those of the
// discount handle reach the helper's curves.
//
// The zero-coupon swap pays both legs on one date, so discounting cancels out
// of its fair rate: it discounts on a flat zero curve of its own. The
// year-on-year swap pays on a schedule, so it discounts on the nominal curve
// the caller gives.
//
// Dates, from the maturity moved back by the observation lag into its
// inflation period [s, e]: with Flat observation the earliest date, the
// latest date and the pillar are s; with Linear the earliest date is s, the
// latest e + 1 day (the next period's level is read too) and the pillar
// follows the `Pillar` choice: the latest date, or for `LastRelevantDate` s
// when the maturity lies at most half-way into its own period (the
// interpolated observation leans on s at least half) and the latest date
// otherwise, or a custom date within [s, e + 1 day]. Linear observation also
// needs the lag less one index period to cover the availability lag.
//
// When the evaluation date moves, each helper rebuilds its swap. A build
// that fails (no evaluation date, a maturity the schedule cannot reach) is
// stored in place of the swap and reported by the implied quote; nothing is
// thrown out of the evaluation-date notification. Construction throws the
// first build's failure instead of returning a helper.
//
// The implied quote first brings the linked curve up to date (asked right
// after a quote moved, that runs the fit, which asks the same helper again),
// then values the swap under exclusive access. Once built, an implied quote
// allocates nothing: the zero-coupon swap's fair rate reads two index
// observations, the year-on-year swap is revalued by its engine.

#include <memory>
#include <optional>

#include "errors.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/yearonyearinflationswap.hpp"
#include "instruments/zerocouponinflationswap.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/inflation/inflationtermstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

namespace detail {

// The helper dates described at the top of this file; a null pillar means
// none is set. Throws the inflation period's failures, the custom pillar's
// and, under Linear observation, the lag check's.
struct InflationHelperDates {
    Date earliest;
    Date latest;
    Date pillar;
};
InflationHelperDates inflation_helper_dates(Date maturity, Period observation_lag, const InflationIndex& index,
                                            CpiInterpolationType interpolation, Pillar pillar,
                                            Date custom_pillar_date);

}  // namespace detail

// What both helpers share, over the curve they fit, the index they price
// through and the swap they own.
template <class Curve, class Index, class SwapT>
class InflationSwapHelper : public BootstrapHelper<Curve> {
  public:
    // Links the private index's curve handle to `curve` (weakly, without
    // registering), then the base's curve link.
    void set_term_structure(const std::shared_ptr<Curve>& curve) override {
        own_curve_.link_to_weak(curve);
        BootstrapHelper<Curve>::set_term_structure(curve);
    }

    // Rebuilds the swap from the current evaluation date; stores the swap or
    // the failure, never throws a `KestroneError`.
    void initialize_dates();

    // The swap with its engine, or the stored failure thrown.
    const std::shared_ptr<SwapT>& swap() const {
        if (error_) [[unlikely]]
            throw KestroneError(*error_);
        return swap_;
    }

    const Period& observation_lag() const noexcept { return observation_lag_; }
    Date maturity() const noexcept { return maturity_; }
    const Calendar& calendar() const noexcept { return calendar_; }
    BusinessDayConvention payment_convention() const noexcept { return payment_convention_; }
    const DayCounter& day_counter() const noexcept { return day_counter_; }
    CpiInterpolationType interpolation() const noexcept { return interpolation_; }
    // The private copy of the index.
    const std::shared_ptr<Index>& index() const noexcept { return index_; }
    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_; }
    // The settings whose evaluation date the swap starts at.
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

  protected:
    struct Terms {
        Period observation_lag;
        Date maturity;
        Calendar calendar;
        BusinessDayConvention payment_convention;
        DayCounter day_counter;
        CpiInterpolationType interpolation;
    };

    // Builds the relative-date record over `settings`, the index copy on an
    // empty handle of the helper's own, registers the helper's observer with
    // the copy and then with `discount`, and stores the dates. The swap is
    // built by `finish`.
    InflationSwapHelper(QuoteHandle quote, Terms terms, const Index& index, Handle<YieldTermStructure> discount,
                        std::shared_ptr<Settings> settings, const detail::InflationHelperDates& dates);

    // The swap of a helper whose evaluation date is `start`, without its
    // engine; throws when it cannot be built.
    virtual std::shared_ptr<SwapT> build_swap(Date start) const = 0;

    // The linked curve brought up to date, then `value(swap)` under exclusive
    // access to the swap; a stored failure is thrown first.
    template <class Value>
    double priced(Value value) const;

    // The second phase of construction: installs the re-initialisation
    // (holding the helper weakly), builds the first swap and throws its
    // failure, dropping the helper, or returns the helper.
    template <class Helper>
    static std::shared_ptr<Helper> finish(std::shared_ptr<Helper> helper) {
        RelativeDateHelperBase::bind_reinitialise(helper, [](Helper& h) { h.initialize_dates(); });
        helper->initialize_dates();
        static_cast<void>(helper->swap());
        return helper;
    }

  private:
    Period observation_lag_;
    Calendar calendar_;
    DayCounter day_counter_;
    Handle<Curve> own_curve_;
    std::shared_ptr<Index> index_;
    Handle<YieldTermStructure> discount_;
    std::shared_ptr<Settings> settings_;
    // The swap slot: the swap, or the failure that stopped its build.
    std::shared_ptr<SwapT> swap_;
    std::optional<KestroneError> error_;
    Date maturity_;
    CpiInterpolationType interpolation_;
    BusinessDayConvention payment_convention_;
    mutable bool in_use_ = false;
};

extern template class InflationSwapHelper<ZeroInflationTermStructure, ZeroInflationIndex, ZeroCouponInflationSwap>;
extern template class InflationSwapHelper<YoYInflationTermStructure, YoYInflationIndex, YearOnYearInflationSwap>;

// Quotes the fair rate of a `Payer` zero-coupon inflation swap from the
// evaluation date to the maturity, paid on the maturity rolled on the
// helper's calendar. A Flat helper's lag is checked by the swap ("index
// tries to observe inflation fixings that do not yet exist: ...").
class ZeroCouponInflationSwapHelper final
    : public InflationSwapHelper<ZeroInflationTermStructure, ZeroInflationIndex, ZeroCouponInflationSwap> {
  public:
    static std::shared_ptr<ZeroCouponInflationSwapHelper> make(
        QuoteHandle quote, Period observation_lag, Date maturity, Calendar calendar,
        BusinessDayConvention payment_convention, DayCounter day_counter,
        const std::shared_ptr<ZeroInflationIndex>& index, CpiInterpolationType interpolation,
        std::shared_ptr<Settings> settings,
        Pillar pillar = Pillar::LastRelevantDate, Date custom_pillar_date = Date());

    // For `make` only.
    struct Private {};
    ZeroCouponInflationSwapHelper(Private, QuoteHandle quote, Terms terms, const ZeroInflationIndex& index,
                                  Handle<YieldTermStructure> discount, std::shared_ptr<Settings> settings,
                                  const detail::InflationHelperDates& dates)
        : InflationSwapHelper(std::move(quote), std::move(terms), index, std::move(discount), std::move(settings),
                              dates) {}

    // The swap's fair rate off the linked curve.
    double implied_quote() const override;

  private:
    std::shared_ptr<ZeroCouponInflationSwap> build_swap(Date start) const override;
};

// Quotes the fair rate of a `Payer` year-on-year inflation swap on an
// annual schedule generated backward from the maturity (unadjusted dates,
// a short first period when the maturity is not a whole number of years
// away), discounted on the nominal curve. A maturity on or before the
// evaluation date is a build failure like any other.
class YearOnYearInflationSwapHelper final
    : public InflationSwapHelper<YoYInflationTermStructure, YoYInflationIndex, YearOnYearInflationSwap> {
  public:
    static std::shared_ptr<YearOnYearInflationSwapHelper> make(
        QuoteHandle quote, Period observation_lag, Date maturity, Calendar calendar,
        BusinessDayConvention payment_convention, DayCounter day_counter,
        const std::shared_ptr<YoYInflationIndex>& index, CpiInterpolationType interpolation,
        Handle<YieldTermStructure> nominal_curve,
        std::shared_ptr<Settings> settings, Pillar pillar = Pillar::LastRelevantDate,
        Date custom_pillar_date = Date());

    // For `make` only.
    struct Private {};
    YearOnYearInflationSwapHelper(Private, QuoteHandle quote, Terms terms, const YoYInflationIndex& index,
                                  Handle<YieldTermStructure> discount, std::shared_ptr<Settings> settings,
                                  const detail::InflationHelperDates& dates)
        : InflationSwapHelper(std::move(quote), std::move(terms), index, std::move(discount), std::move(settings),
                              dates) {}

    // The swap revalued off the linked curve; its fair rate, or "result not
    // available" when the valuation gives none.
    double implied_quote() const override;

  private:
    std::shared_ptr<YearOnYearInflationSwap> build_swap(Date start) const override;
};

}  // namespace kestrone
