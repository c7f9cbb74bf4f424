/*
 * Builds the dates, the swaps and the implied quotes of the two inflation swap helpers. `make`
 * checks its inputs and derives the earliest, latest and pillar dates through
 * `inflation_helper_dates`. It then constructs the helper with those dates and an error already in
 * its swap slot. `finish` runs the first `initialize_dates`, which replaces that error with a swap
 * or with the build's failure. Each implied quote goes through `priced`, which brings the curve up
 * to date and marks the swap in use while the derived class reads its fair rate.
 */
#include "termstructures/inflation/inflationhelpers.hpp"

#include <source_location>
#include <utility>

#include "interestrate.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/schedule.hpp"

namespace kestrone {

namespace detail {

InflationHelperDates inflation_helper_dates(Date maturity, Period observation_lag, const InflationIndex& index,
                                            CpiInterpolationType interpolation, Pillar pillar,
                                            Date custom_pillar_date) {
    // The lagged fixing date picks the inflation period [start, end] that every date below is
    // drawn from.
    const Date fixing = maturity - observation_lag;
    const auto [start, end] = inflation_period(fixing, index.frequency());
    // Flat observation reads one period only, so neither the pillar choice nor the lag check
    // applies on this path.
    if (interpolation == CpiInterpolationType::Flat) return {start, start, start};

    // The interpolated observation also reads the next period's level.
    const Date next = end + 1;
    Date pillar_date;
    switch (pillar) {
        case Pillar::MaturityDate: pillar_date = next; break;
        case Pillar::LastRelevantDate: {
            // How far the maturity has run into its own period, which is how
            // far the observation leans towards the next level.
            const auto [maturity_start, maturity_end] = inflation_period(maturity, index.frequency());
            // The day fraction of the maturity's own period. For a 30-day period, (maturity_end +
            // 1) - maturity_start is 30; a maturity 15 days after maturity_start gives 0.5, which
            // still picks start, while 16 days gives about 0.53.
            const double weight = static_cast<double>(maturity - maturity_start) /
                                  static_cast<double>((maturity_end + 1) - maturity_start);
            if (weight <= 0.5) pillar_date = start;
            break;
        }
        case Pillar::CustomDate:
            pillar_date = resolve_pillar_date(pillar, custom_pillar_date, start, next, next);
            break;
    }
    // The lag is checked only on the Linear path, after the pillar is chosen; its failure
    // propagates out of `make` before any helper exists.
    check_observation_lag(observation_lag, index, interpolation, std::source_location::current());
    return {start, next, pillar_date};
}

}  // namespace detail

template <class Curve, class Index, class SwapT>
InflationSwapHelper<Curve, Index, SwapT>::InflationSwapHelper(QuoteHandle quote, Terms terms, const Index& index,
                                                              Handle<YieldTermStructure> discount,
                                                              std::shared_ptr<Settings> settings,
                                                              const detail::InflationHelperDates& dates)
    : BootstrapHelper<Curve>(RelativeDateHelperBase::make(std::move(quote), settings, true)),
      observation_lag_(terms.observation_lag),
      calendar_(std::move(terms.calendar)),
      day_counter_(std::move(terms.day_counter)),
      index_(index.clone_with_unobserved_curve_handle(own_curve_)),
      discount_(std::move(discount)),
      settings_(std::move(settings)),
      maturity_(terms.maturity),
      interpolation_(terms.interpolation),
      payment_convention_(terms.payment_convention) {
    // The observer is registered with the copy and the discount handle, not with `own_curve_`, so
    // relinking that handle during a fit notifies nobody.
    const std::shared_ptr<Observer>& observer = this->base().observer();
    index_->observable().register_observer(observer);
    discount_.register_observer(observer);
    BootstrapHelperBase& base = this->mutable_base();
    base.set_earliest_date(dates.earliest);
    base.set_latest_date(dates.latest);
    base.set_pillar_date(dates.pillar);
    // Seeds the swap slot with a failure, so `swap()` throws until `finish` has run the first
    // `initialize_dates`.
    try {
        KS_FAIL("the helper's swap is built by initialize_dates");
    } catch (const KestroneError& error) {
        error_ = error;
    }
}

template <class Curve, class Index, class SwapT>
void InflationSwapHelper<Curve, Index, SwapT>::initialize_dates() {
    // This check sits outside the try below, so a rebuild attempted while `priced` holds the swap
    // throws instead of being stored as the swap's failure.
    KS_STOP_UNLESS(!in_use_, "an inflation swap helper rebuilt its swap while valuing it");
    try {
        const std::optional<Date> today = settings_->evaluation_date();
        if (!today) KS_FAIL("no evaluation date set: the helper's swap starts at it");
        // The swap is built and given its engine in a local, so `swap_` changes only once both
        // steps succeed. Any `KestroneError` on the way empties the slot and stores the failure
        // for `swap()` to throw.
        std::shared_ptr<SwapT> swap = build_swap(*today);
        swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(discount_, std::nullopt, std::nullopt,
                                                                         std::nullopt, settings_));
        swap_ = std::move(swap);
        error_.reset();
    } catch (const KestroneError& error) {
        swap_.reset();
        error_ = error;
    }
}

template <class Curve, class Index, class SwapT>
template <class Value>
double InflationSwapHelper<Curve, Index, SwapT>::priced(Value value) const {
    // Inside a fit the curve counts as calculated and this is a flag test.
    if (this->has_term_structure()) this->term_structure()->calculate();
    KS_STOP_UNLESS(!in_use_, "an inflation swap helper was asked for its implied quote while valuing its swap");
    // Read before the flag is set, so a stored failure throws without leaving the swap marked in
    // use.
    SwapT& swap = *this->swap();
    in_use_ = true;
    // The guard clears the flag whether `value` returns or throws, so a failed valuation does not
    // block later quotes.
    struct Release {
        bool& in_use;
        ~Release() { in_use = false; }
    } release{in_use_};
    return value(swap);
}

// These explicit instantiations pair with the `extern template` declarations, so the template's
// member definitions are compiled in this file only.
template class InflationSwapHelper<ZeroInflationTermStructure, ZeroInflationIndex, ZeroCouponInflationSwap>;
template class InflationSwapHelper<YoYInflationTermStructure, YoYInflationIndex, YearOnYearInflationSwap>;

// ---- ZeroCouponInflationSwapHelper

std::shared_ptr<ZeroCouponInflationSwapHelper> ZeroCouponInflationSwapHelper::make(
    QuoteHandle quote, Period observation_lag, Date maturity, Calendar calendar,
    BusinessDayConvention payment_convention, DayCounter day_counter, const std::shared_ptr<ZeroInflationIndex>& index,
    CpiInterpolationType interpolation, std::shared_ptr<Settings> settings, Pillar pillar, Date custom_pillar_date) {
    // Both checks come before `inflation_helper_dates`, which dereferences the index.
    KS_STOP_UNLESS(index != nullptr, "an inflation swap helper needs an index");
    KS_REQUIRE(settings != nullptr, "no settings given to a relative-date helper");
    const detail::InflationHelperDates dates =
        detail::inflation_helper_dates(maturity, observation_lag, *index, interpolation, pillar, custom_pillar_date);
    // Both legs pay on one date: any discount curve gives the same fair rate.
    Handle<YieldTermStructure> discount(FlatForward::with_settlement_days(
        0, Calendar::null_calendar(), 0.0, day_counter, Compounding::Continuous, Frequency::Annual, settings));
    auto helper = std::make_shared<ZeroCouponInflationSwapHelper>(
        Private{}, std::move(quote),
        Terms{observation_lag, maturity, std::move(calendar), payment_convention, std::move(day_counter),
              interpolation},
        *index, std::move(discount), std::move(settings), dates);
    // `finish` throws the first build's failure, so a helper comes back only with a swap in place.
    return finish(std::move(helper));
}

double ZeroCouponInflationSwapHelper::implied_quote() const {
    return priced([](ZeroCouponInflationSwap& swap) {
        // The fair rate needs no valuation; the swap's results would still
        // be those of other nodes.
        swap.update();
        return swap.fair_rate();
    });
}

std::shared_ptr<ZeroCouponInflationSwap> ZeroCouponInflationSwapHelper::build_swap(Date start) const {
    // Unit nominal and zero fixed rate from the evaluation date to the maturity; `index()` is the
    // private copy on the helper's own curve handle.
    return ZeroCouponInflationSwap::make(SwapType::Payer, 1.0, start, maturity(), calendar(), payment_convention(),
                                         day_counter(), 0.0, index(), observation_lag(), interpolation(),
                                         std::nullopt, std::nullopt, settings());
}

// ---- YearOnYearInflationSwapHelper

std::shared_ptr<YearOnYearInflationSwapHelper> YearOnYearInflationSwapHelper::make(
    QuoteHandle quote, Period observation_lag, Date maturity, Calendar calendar,
    BusinessDayConvention payment_convention, DayCounter day_counter, const std::shared_ptr<YoYInflationIndex>& index,
    CpiInterpolationType interpolation, Handle<YieldTermStructure> nominal_curve, std::shared_ptr<Settings> settings,
    Pillar pillar, Date custom_pillar_date) {
    KS_STOP_UNLESS(index != nullptr, "an inflation swap helper needs an index");
    KS_REQUIRE(settings != nullptr, "no settings given to a relative-date helper");
    const detail::InflationHelperDates dates =
        detail::inflation_helper_dates(maturity, observation_lag, *index, interpolation, pillar, custom_pillar_date);
    auto helper = std::make_shared<YearOnYearInflationSwapHelper>(
        Private{}, std::move(quote),
        Terms{observation_lag, maturity, std::move(calendar), payment_convention, std::move(day_counter),
              interpolation},
        *index, std::move(nominal_curve), std::move(settings), dates);
    return finish(std::move(helper));
}

double YearOnYearInflationSwapHelper::implied_quote() const {
    return priced([](YearOnYearInflationSwap& swap) {
        // The curve moved its nodes without telling the swap.
        swap.recalculate();
        return swap.fair_rate();
    });
}

std::shared_ptr<YearOnYearInflationSwap> YearOnYearInflationSwapHelper::build_swap(Date start) const {
    // One-year steps generated backward from the maturity with unadjusted dates; the same schedule
    // serves both legs below.
    const Schedule schedule(start, maturity(), Period(1, TimeUnit::Years), calendar(),
                            BusinessDayConvention::Unadjusted, BusinessDayConvention::Unadjusted,
                            DateGeneration::Backward, false);
    return YearOnYearInflationSwap::make(SwapType::Payer, 1.0, schedule, 0.0, day_counter(), schedule, index(),
                                         observation_lag(), interpolation(), 0.0, day_counter(), calendar(),
                                         payment_convention(), settings());
}

}  // namespace kestrone
