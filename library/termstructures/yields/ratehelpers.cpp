/*
 * Turns market quotes for deposits, FRAs, futures, vanilla swaps and overnight-indexed swaps into
 * bootstrap helpers, each of which computes from a yield curve the quote it implies. Each helper
 * sets its earliest, maturity, latest-relevant, pillar and latest dates through mutable_base().
 * Helpers on relative dates rebuild these dates in set_up_dates, which initialize_dates runs; a
 * failure there is kept in last_error_ for rethrow_last_error. implied_quote takes the curve from
 * term_structure() and reads it in one of three ways: directly through discount factors, through
 * an index fixing, or by revaluing a swap that set_up_dates built and handed to install. Date
 * arithmetic runs inside within_supported_dates, and RepricingGuard refreshes the curve and marks
 * a swap revaluation as in progress.
 */
#include "termstructures/yields/ratehelpers.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "cashflows/couponpricer.hpp"
#include "cashflows/fixedratecoupon.hpp"
#include "cashflows/iborcoupon.hpp"
#include "cashflows/overnightindexedcoupon.hpp"
#include "instruments/makeois.hpp"
#include "instruments/makevanillaswap.hpp"
#include "quotes/simplequote.hpp"
#include "time/asx.hpp"
#include "time/imm.hpp"

namespace kestrone {

namespace {

// The largest signed 32-bit value. Unsigned counts above it are refused before the cast to
// std::int32_t, where they would become negative.
constexpr std::uint32_t max_signed_length = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
// Span in days between the first and last supported serial dates. FraRateHelper refuses a start
// period whose length has a larger absolute value than this.
constexpr std::int64_t supported_span_days = Date::max_serial - Date::min_serial;

// Runs the date arithmetic of a set-up. The date machinery reports a date
// leaving 1901-2199 in its own terms; a helper reports it in its own.
template <class F>
auto within_supported_dates(F&& arithmetic) {
    try {
        // The result of the arithmetic passes through unchanged, so the same wrapper serves
        // lambdas returning a Date, a pair or a struct.
        return arithmetic();
    } catch (const KestroneError&) {
        // Only KestroneError is translated, and every one thrown inside the arithmetic gets this
        // single message. Other exception types propagate as they are.
        KS_FAIL("helper dates exceed supported range");
    }
}

}  // namespace

// ---- RepricingGuard

RepricingGuard::RepricingGuard(bool& in_use, const YieldTermStructure& curve, Instrument& instrument)
    : in_use_(in_use) {
    // Every yield curve brings itself up to date in `discount`, and time 0 is
    // in the range of every curve.
    static_cast<void>(curve.discount(0.0, true));
    // in_use_ refers to a flag owned by the helper. If valuing the instrument calls back into the
    // same helper's implied quote, the nested guard finds the flag set and stops here instead of
    // recursing.
    KS_STOP_UNLESS(!in_use_, "a rate helper was asked for its implied quote while valuing its instrument");
    in_use_ = true;
    // The flag is set before recalculate so that any re-entry during the valuation is caught.
    try {
        instrument.recalculate();
    } catch (...) {
        // A failed valuation clears the flag before rethrowing, so the next request for the quote
        // is not refused.
        in_use_ = false;
        throw;
    }
}

// ---- IborRateHelper

IborRateHelper::IborRateHelper(QuoteHandle quote, const IborIndex& index, std::shared_ptr<Settings> settings,
                               bool follows_evaluation_date)
    : RateHelper(RelativeDateHelperBase::make(std::move(quote), std::move(settings), follows_evaluation_date)),
      index_(index.clone_with_forwarding(forwarding_)) {
    // A fixing date up to the evaluation date reads the stored fixing (the
    // first coupon of a spot swap fixes today, a window over explicit dates
    // may have fixed already), so a fixing stored for the index moves the
    // implied quote and must reach the curves. Registered through the
    // settings, not through the index copy, whose forwarding handle the
    // bootstrap relinks on every run.
    index_->settings()->register_with_fixings(index_->core().fixings_key(), base().observer());
}

// The at-par setting is read again on every call, before the dates are built, so set_up_dates sees
// the current value.
void IborRateHelper::initialize_dates() {
    at_par_coupons_ = index_->settings()->using_at_par_coupons();
    try {
        // A failure is stored rather than thrown, so the helper survives dates it cannot build. A
        // later success drops the stored error.
        set_up_dates();
        last_error_.reset();
    } catch (const KestroneError& failure) {
        last_error_ = failure;
    }
}

// Precondition: last_error_ holds a value. The stored error is thrown again as a copy.
void IborRateHelper::rethrow_last_error() const { throw KestroneError(*last_error_); }

// Returns the evaluation date the helper's date watch saw last, and fails if none has been
// recorded yet.
Date IborRateHelper::evaluation_date() const {
    const std::optional<Date>& seen = base().date_watch()->last_evaluation_date;
    KS_REQUIRE(seen.has_value(), "a relative-date helper always tracks an evaluation date");
    return *seen;
}

// ---- DepositRateHelper

DepositRateHelper::DepositRateHelper(Private, QuoteHandle quote, const IborIndex& index)
    : IborRateHelper(std::move(quote), index, index.settings(), true) {}

// The Private tag limits construction to these factories, and each new helper passes through
// finish before it is returned.
std::shared_ptr<DepositRateHelper> DepositRateHelper::make(QuoteHandle quote, const IborIndex& index) {
    return finish(std::make_shared<DepositRateHelper>(Private{}, std::move(quote), index));
}

// Wraps the fixed rate in a quote handle and builds the helper as make does.
std::shared_ptr<DepositRateHelper> DepositRateHelper::from_rate(double rate, const IborIndex& index) {
    return make(quote_handle_from_value(rate), index);
}

// Rolls today forward to a business day on the fixing calendar and takes the index's value date
// from it. The fixing and maturity dates both derive from that value date; for example, a Saturday
// evaluation date is first moved to the following business day.
void DepositRateHelper::set_up_dates() {
    const Date today = evaluation_date();
    const IborIndex& idx = *index();
    struct Dates {
        Date value, fixing, maturity;
    };
    // All dates are computed before anything is stored, so a date out of range leaves the previous
    // dates in place.
    const Dates dates = within_supported_dates([&] {
        const Date reference = idx.fixing_calendar().adjust(today, BusinessDayConvention::Following);
        const Date value = idx.value_date(reference);
        return Dates{value, idx.fixing_date(value), idx.maturity_date(value)};
    });
    fixing_date_ = dates.fixing;
    BootstrapHelperBase& base = mutable_base();
    // The deposit's window runs from value date to maturity, and its maturity also serves as
    // latest, latest-relevant and pillar date.
    base.set_earliest_date(dates.value);
    base.set_latest_date(dates.maturity);
    base.set_maturity_date(dates.maturity);
    base.set_latest_relevant_date(dates.maturity);
    base.set_pillar_date(dates.maturity);
}

double DepositRateHelper::implied_quote() const {
    check_dates();
    term_structure();
    // The quote is the index fixing on the fixing date. Per the constructor, a date up to the
    // evaluation date reads the stored fixing, while a later one is forecast off the forwarding
    // curve.
    return index()->fixing(fixing_date_, true);
}

// ---- FraRateHelper

FraRateHelper::FraRateHelper(Private, QuoteHandle quote, std::optional<Period> period_to_start,
                             const IborIndex& index, bool use_indexed_coupon, Pillar pillar, Date custom_pillar_date)
    : IborRateHelper(std::move(quote), index, index.settings(), period_to_start.has_value()),
      pillar_(pillar),
      custom_pillar_date_(custom_pillar_date),
      period_to_start_(period_to_start),
      use_indexed_coupon_(use_indexed_coupon) {}

// A period to start marks a helper on relative dates; with no period, the explicit start and end
// dates are used instead.
std::shared_ptr<FraRateHelper> FraRateHelper::create(QuoteHandle quote, std::optional<Period> period_to_start,
                                                     Date start_date, Date end_date, const IborIndex& index,
                                                     bool use_indexed_coupon, Pillar pillar,
                                                     Date custom_pillar_date) {
    auto helper = std::make_shared<FraRateHelper>(Private{}, std::move(quote), period_to_start, index,
                                                  use_indexed_coupon, pillar, custom_pillar_date);
    // Only explicit-date helpers store their window here. set_up_dates reads it back from the base
    // rather than keeping its own copy.
    if (!period_to_start) {
        // The window of a helper over explicit dates.
        helper->mutable_base().set_earliest_date(start_date);
        helper->mutable_base().set_maturity_date(end_date);
        // Its dates stay, but an indexed quote is forecast off the curve
        // until the evaluation date passes the fixing date and read from the
        // store after: the curves must hear of every move.
        if (use_indexed_coupon)
            index.settings()->evaluation_date_observable().register_observer(helper->base().observer());
    }
    // finish runs on both kinds of helper only after the explicit window and any observer are in
    // place.
    return finish(std::move(helper));
}

std::shared_ptr<FraRateHelper> FraRateHelper::make(QuoteHandle quote, Period period_to_start, const IborIndex& index,
                                                   bool use_indexed_coupon, Pillar pillar, Date custom_pillar_date) {
    // Null dates are passed because a helper with a period computes its window from the evaluation
    // date.
    return create(std::move(quote), period_to_start, Date(), Date(), index, use_indexed_coupon, pillar,
                  custom_pillar_date);
}

// Wraps the fixed rate in a quote handle and otherwise builds the helper as make does.
std::shared_ptr<FraRateHelper> FraRateHelper::from_rate(double rate, Period period_to_start, const IborIndex& index,
                                                        bool use_indexed_coupon, Pillar pillar,
                                                        Date custom_pillar_date) {
    return make(quote_handle_from_value(rate), period_to_start, index, use_indexed_coupon, pillar,
                custom_pillar_date);
}

std::shared_ptr<FraRateHelper> FraRateHelper::from_months(QuoteHandle quote, std::uint32_t months_to_start,
                                                          const IborIndex& index, bool use_indexed_coupon,
                                                          Pillar pillar, Date custom_pillar_date) {
    // The count is checked before the cast, since a value above the signed 32-bit maximum would
    // wrap to a negative month count.
    KS_REQUIRE(months_to_start <= max_signed_length, "months to start exceed supported range");
    return make(std::move(quote), Period(static_cast<std::int32_t>(months_to_start), TimeUnit::Months), index,
                use_indexed_coupon, pillar, custom_pillar_date);
}

std::shared_ptr<FraRateHelper> FraRateHelper::from_dates(QuoteHandle quote, Date start_date, Date end_date,
                                                         const IborIndex& index, bool use_indexed_coupon,
                                                         Pillar pillar, Date custom_pillar_date) {
    // std::nullopt selects the explicit-date mode, so the helper does not follow the evaluation
    // date.
    return create(std::move(quote), std::nullopt, start_date, end_date, index, use_indexed_coupon, pillar,
                  custom_pillar_date);
}

// Builds the FRA window either from spot plus a period or from the explicit dates. It then derives
// the accrual, fixing date, latest relevant date and pillar, and stores them only after all of
// these have succeeded.
void FraRateHelper::set_up_dates() {
    const IborIndex& idx = *index();
    Date start;
    Date end;
    if (period_to_start_) {
        const Date today = evaluation_date();
        // A period longer than the span of supported dates, in any date
        // unit, gives no supported date; refusing it first also keeps the
        // sum below from overflowing.
        const Period to_start = *period_to_start_;
        // The length is compared by absolute value, so a large negative period is refused as well
        // as a large positive one.
        if (to_start.unit() <= TimeUnit::Years && std::abs(std::int64_t{to_start.length()}) > supported_span_days)
            [[unlikely]]
            KS_FAIL("helper dates exceed supported range");
        // Fails for units that do not add (months and weeks) before any date
        // is computed.
        const Period to_end = to_start + idx.tenor();
        // Both ends advance from the same spot with the index convention and end-of-month rule.
        // For example, a 3-month start on a 6-month index gives to_end of 9 months, so the window
        // runs from spot plus 3M to spot plus 9M, each date rolled by the convention.
        std::tie(start, end) = within_supported_dates([&] {
            const Calendar& calendar = idx.fixing_calendar();
            const BusinessDayConvention convention = idx.business_day_convention();
            const Date spot = idx.value_date(calendar.adjust(today, BusinessDayConvention::Following));
            return std::pair(calendar.advance(spot, to_start, convention, idx.end_of_month()),
                             calendar.advance(spot, to_end, convention, idx.end_of_month()));
        });
    } else {
        // Explicit mode: the dates stored by create are read back unchanged on each set-up.
        start = base().earliest_date();
        end = base().maturity_date();
    }
    // The accrual is measured with the index day counter over the actual window; only the
    // non-indexed quote divides by it.
    const double accrual = idx.day_counter().year_fraction(start, end);
    const Date fixing = within_supported_dates([&] { return idx.fixing_date(start); });
    // The indexed quote is the fixing's forecast, over the fixing's own
    // period: from its value date, which is the start only when the start
    // is a business day, to that date's index maturity.
    const Date latest_relevant =
        use_indexed_coupon_ ? within_supported_dates([&] { return idx.maturity_date(idx.value_date(fixing)); })
                            : end;
    // The pillar is chosen from start, end and latest relevant date according to pillar_, or taken
    // as custom_pillar_date_.
    const Date pillar = resolve_pillar_date(pillar_, custom_pillar_date_, start, end, latest_relevant);

    // Members are written only here, after every computation above has succeeded, so a failed
    // set-up leaves the earlier dates intact.
    fixing_date_ = fixing;
    accrual_ = accrual;
    BootstrapHelperBase& base = mutable_base();
    base.set_earliest_date(start);
    base.set_maturity_date(end);
    base.set_latest_relevant_date(latest_relevant);
    base.set_pillar_date(pillar);
    // Latest date and pillar are the same date for a FRA.
    base.set_latest_date(pillar);
}

double FraRateHelper::implied_quote() const {
    check_dates();
    const std::shared_ptr<YieldTermStructure> curve = term_structure();
    // An indexed quote is the index fixing, so it covers the fixing's own period rather than start
    // to end.
    if (use_indexed_coupon_) return index()->fixing(fixing_date_, true);
    const double start_discount = curve->discount_date(base().earliest_date(), false);
    const double end_discount = curve->discount_date(base().maturity_date(), false);
    // Simple forward rate over the window. For example, discounts of 0.99 at start and 0.975 at
    // end with accrual 0.5 give (1.0153846 - 1) / 0.5 ≈ 0.03077.
    return (start_discount / end_discount - 1.0) / accrual_;
}

// ---- FuturesRateHelper

namespace {

// For IMM and ASX contracts the start must be a date of that kind; a Custom contract accepts any
// start date.
void check_futures_start(Date start, FuturesType type) {
    switch (type) {
        case FuturesType::Imm: KS_REQUIRE(is_imm_date(start, false), "{} is not a valid IMM date", start); return;
        case FuturesType::Asx: KS_REQUIRE(is_asx_date(start, false), "{} is not a valid ASX date", start); return;
        case FuturesType::Custom: return;
    }
    // Reached only for a value outside the three enumerators, because each case returns.
    KS_STOP("unknown futures type {}", static_cast<int>(type));
}

}  // namespace

// Futures dates are fixed at construction; this helper has no set_up_dates and does not follow the
// evaluation date.
FuturesRateHelper::FuturesRateHelper(Private, QuoteHandle price, QuoteHandle convexity_adjustment, Date start,
                                     Date maturity, double year_fraction)
    : RateHelper(BootstrapHelperBase::with_fixed_dates(std::move(price))),
      convexity_adjustment_(std::move(convexity_adjustment)),
      year_fraction_(year_fraction) {
    // A convexity quote that changes moves the implied price.
    convexity_adjustment_.register_observer(base().observer());
    // The window runs from the contract start to maturity, and maturity also serves as latest and
    // pillar date.
    BootstrapHelperBase& base = mutable_base();
    base.set_earliest_date(start);
    base.set_latest_date(maturity);
    base.set_maturity_date(maturity);
    // The price reads the curve at both ends of the window, and a window
    // taken as given (a custom end, a month's advance rolled back by the
    // convention) can end before it starts.
    base.set_latest_relevant_date(std::max(start, maturity));
    base.set_pillar_date(maturity);
}

std::shared_ptr<FuturesRateHelper> FuturesRateHelper::make(QuoteHandle price, Date ibor_start_date,
                                                           std::uint32_t length_in_months, const Calendar& calendar,
                                                           BusinessDayConvention convention, bool end_of_month,
                                                           const DayCounter& day_counter,
                                                           QuoteHandle convexity_adjustment,
                                                           FuturesType futures_type) {
    check_futures_start(ibor_start_date, futures_type);
    // The count is refused above the signed 32-bit maximum before it is cast for the month
    // advance.
    KS_REQUIRE(length_in_months <= max_signed_length, "futures length in months exceeds supported range");
    const Date maturity = calendar.advance(ibor_start_date, static_cast<std::int32_t>(length_in_months),
                                           TimeUnit::Months, convention, end_of_month);
    // The window itself is passed as the reference period, in addition to being the accrual
    // period.
    const double year_fraction = day_counter.year_fraction(ibor_start_date, maturity, ibor_start_date, maturity);
    return std::make_shared<FuturesRateHelper>(Private{}, std::move(price), std::move(convexity_adjustment),
                                               ibor_start_date, maturity, year_fraction);
}

std::shared_ptr<FuturesRateHelper> FuturesRateHelper::from_index(QuoteHandle price, Date ibor_start_date,
                                                                 const IborIndex& index,
                                                                 QuoteHandle convexity_adjustment,
                                                                 FuturesType futures_type) {
    check_futures_start(ibor_start_date, futures_type);
    // The end is advanced by the index tenor with the index convention, and the end-of-month rule
    // is always off here.
    const Date maturity =
        index.fixing_calendar().advance(ibor_start_date, index.tenor(), index.business_day_convention(), false);
    const double year_fraction =
        index.day_counter().year_fraction(ibor_start_date, maturity, ibor_start_date, maturity);
    return std::make_shared<FuturesRateHelper>(Private{}, std::move(price), std::move(convexity_adjustment),
                                               ibor_start_date, maturity, year_fraction);
}

std::shared_ptr<FuturesRateHelper> FuturesRateHelper::from_end_date(QuoteHandle price, Date ibor_start_date,
                                                                    Date ibor_end_date, const DayCounter& day_counter,
                                                                    QuoteHandle convexity_adjustment,
                                                                    FuturesType futures_type) {
    check_futures_start(ibor_start_date, futures_type);
    Date maturity = ibor_end_date;
    // A Custom contract has no date cycle to derive an end from, so its end date is mandatory.
    if (futures_type == FuturesType::Custom) {
        KS_REQUIRE(!ibor_end_date.is_null(), "a Custom futures helper requires an explicit end date");
    } else if (!ibor_end_date.is_null()) {
        // A given end date for IMM or ASX contracts must lie strictly after the start.
        KS_REQUIRE(ibor_end_date > ibor_start_date, "end date ({}) must be greater than start date ({})",
                   ibor_end_date, ibor_start_date);
    } else {
        // Three contract months on: the third next IMM or ASX date of any month.
        const auto next = futures_type == FuturesType::Imm ? next_imm_date : next_asx_date;
        maturity = ibor_start_date;
        // Each step feeds the previous result back into next, so three steps land on the third
        // contract date after the start.
        for (int i = 0; i < 3; ++i) maturity = next(maturity, false);
    }
    // The window is again its own reference period for the day counter.
    const double year_fraction = day_counter.year_fraction(ibor_start_date, maturity, ibor_start_date, maturity);
    return std::make_shared<FuturesRateHelper>(Private{}, std::move(price), std::move(convexity_adjustment),
                                               ibor_start_date, maturity, year_fraction);
}

double FuturesRateHelper::convexity_adjustment() const {
    // An empty handle means no convexity adjustment, so the price is read from the plain forward
    // rate.
    if (convexity_adjustment_.is_empty()) return 0.0;
    return convexity_adjustment_.current_link()->value();
}

// No check_dates call is made here, since the dates were fixed when the helper was built.
double FuturesRateHelper::implied_quote() const {
    const std::shared_ptr<YieldTermStructure> curve = term_structure();
    const double start_discount = curve->discount_date(base().earliest_date(), false);
    const double end_discount = curve->discount_date(base().maturity_date(), false);
    const double forward = (start_discount / end_discount - 1.0) / year_fraction_;
    // The futures price is 100 times one minus the adjusted forward. For example, a forward of
    // 0.03 and an adjustment of 0.0005 give 100 × (1 - 0.0305) = 96.95.
    return 100.0 * (1.0 - (forward + convexity_adjustment()));
}

// ---- FixedVsFloatingRateHelper

namespace {

// One basis point: a leg's BPS over it is the leg's annuity.
constexpr double basis_point = 1.0e-4;

}  // namespace

// Swap helpers always follow the evaluation date and rebuild their swap in set_up_dates.
FixedVsFloatingRateHelper::FixedVsFloatingRateHelper(QuoteHandle quote, const IborIndex& index,
                                                     std::shared_ptr<Settings> settings, Period tenor,
                                                     Period forward_start, Handle<YieldTermStructure> discount,
                                                     QuoteHandle spread, Pillar pillar, Date custom_pillar_date)
    : IborRateHelper(std::move(quote), index, std::move(settings), true),
      discount_(std::move(discount)),
      spread_(std::move(spread)),
      tenor_(tenor),
      forward_start_(forward_start),
      custom_pillar_date_(custom_pillar_date),
      pillar_(pillar) {
    // Through the handles, so that a relink is heard as well as a change of
    // the target.
    discount_.register_observer(base().observer());
    spread_.register_observer(base().observer());
}

void FixedVsFloatingRateHelper::set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) {
    // The index forwards off the fitted curve in every case, whatever curve is used for
    // discounting.
    link_forwarding(curve);
    std::shared_ptr<YieldTermStructure> exogenous = discount_.is_empty() ? nullptr : discount_.current_link();
    // The engine discounts on the exogenous curve when one is linked, and otherwise on the fitted
    // curve itself.
    engine_discount_.link_to_weak(exogenous ? exogenous : curve);
    // Records which curve was chosen; implied_quote passes a change scope to the engine only when
    // discounting is on the fitted curve.
    discounts_on_curve_ = !exogenous;
    // The base class is told of the curve last, after both engine links are in place.
    RateHelper::set_term_structure(curve);
}

double FixedVsFloatingRateHelper::spread() const {
    // An empty spread handle counts as a spread of zero.
    if (spread_.is_empty()) return 0.0;
    return spread_.current_link()->value();
}

namespace {

// Hands the curve's scope to the swap's engine for one valuation. An
// exogenous discount curve may read the fitted curve anywhere, so then the
// engine gets none.
class EngineScope {
  public:
    // Gives the engine the scope and the read ranges for the object's lifetime and clears both on
    // destruction, so they never outlive one valuation.
    EngineScope(DiscountingSwapEngine* engine, const ChangeScope& scope, const CashFlows::CurveReads& reads) noexcept
        : engine_(engine) {
        // A null engine, or one that is not a DiscountingSwapEngine, is left untouched.
        if (engine_) engine_->set_change_scope(&scope, &reads);
    }
    ~EngineScope() {
        if (engine_) engine_->set_change_scope(nullptr, nullptr);
    }
    // Copying is deleted so that the engine's scope is cleared exactly once.
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

  private:
    DiscountingSwapEngine* engine_;
};

}  // namespace

// Gives the date range over which a cash flow reads the curve. A flow it cannot bound is given the
// whole date range.
CashFlows::FlowReads FixedVsFloatingRateHelper::SwapCurveReads::reads(const CashFlow& flow) const {
    // The classes are final: their exact type is theirs.
    const Date paid = flow.date();
    const std::type_info& type = typeid(flow);
    // A fixed coupon reads the curve only at its payment date.
    if (type == typeid(FixedRateCoupon)) return {paid, paid};
    if (type == typeid(IborCoupon)) {
        const auto& coupon = static_cast<const IborCoupon&>(flow);
        const FloatingRateCouponPricer* pricer = coupon.pricer().get();
        // The range is narrowed only for a coupon on the helper's own index priced by exactly an
        // IborCouponPricer. Any other pricer might read elsewhere.
        if (coupon.index().get() == index && pricer && typeid(*pricer) == typeid(IborCouponPricer)) {
            try {
                const IborCoupon::ForecastPeriod period = coupon.forecast_period();
                // The range spans both the payment date and the forecast period, in whichever
                // order they fall.
                return {std::min(paid, period.value_date), std::max(paid, period.end_date)};
            } catch (const KestroneError&) {
                // Such a coupon fails at every valuation: it is never kept.
            }
        }
    } else if (type == typeid(OvernightIndexedCoupon)) {
        const auto& coupon = static_cast<const OvernightIndexedCoupon&>(flow);
        // The end days bound the period without listing the days between.
        const OvernightFixingSchedule& schedule = *coupon.fixing_schedule();
        const OvernightFixingSchedule::EndDays& ends = schedule.end_days();
        // The pricer it was built with reads its own days; another may not.
        const FloatingRateCouponPricer* pricer = coupon.pricer().get();
        // Pointer identity with one of the coupon's own pricers, not its type, decides whether the
        // range can be trusted.
        const bool own_pricer = pricer && (pricer == coupon.compounding_pricer().get() ||
                                           pricer == coupon.arithmetic_pricer().get());
        if (coupon.index().get() == index && own_pricer) {
            // A day forecast through the index reads the curve over the
            // index's own period, which fixing days or a maturity calendar
            // of its own end past the next value date; the last day's ends
            // latest.
            try {
                const IborIndex& overnight = *coupon.overnight_index();
                const Date forecast_end = overnight.maturity_date(overnight.value_date(coupon.fixing_date()));
                // The range covers the payment, the first and last value and interest dates, and
                // the forecast end of the coupon's last fixing.
                return {std::min({paid, ends.first_value, schedule.first_interest_date()}),
                        std::max({paid, ends.last_value, schedule.last_interest_date(), forecast_end})};
            } catch (const KestroneError&) {
                // Else the flow is taken to read anywhere.
            }
        }
    }
    // Reached for any other flow type, a foreign index or pricer, or a range whose computation
    // failed.
    return {Date::min_date(), Date::max_date()};
}

// Returns the fixed rate that prices the swap at par, after the spread is added on the floating
// leg. For example, a floating NPV of 0.05 with zero spread and a fixed annuity of -1.6 gives
// -(0.05) / (-1.6) = 0.03125.
double FixedVsFloatingRateHelper::implied_quote() const {
    check_dates();
    const std::shared_ptr<YieldTermStructure> curve = term_structure();
    // The scope is created before the guard, so the engine holds it during the recalculation the
    // guard runs. The two are destroyed in reverse order of creation.
    const EngineScope scope(discounts_on_curve_ ? engine_.get() : nullptr, curve->change_scope(), curve_reads_);
    const RepricingGuard repricing(repricing_, *curve, *swap_);
    // Leg 1 is the floating leg and leg 0 the fixed leg.
    const double floating_npv = swap_->leg_npv(1);
    const double s = spread();
    // Dividing a leg's BPS by one basis point gives its annuity.
    const double floating_annuity = swap_->leg_bps(1) / basis_point;
    const double fixed_annuity = swap_->leg_bps(0) / basis_point;
    return -(floating_npv + s * floating_annuity) / fixed_annuity;
}

// Called by each subclass's set_up_dates with its newly built swap. It stores the dates, the swap
// and the engine that implied_quote will use.
void FixedVsFloatingRateHelper::install(std::shared_ptr<Swap> swap, Date earliest, Date maturity,
                                        Date latest_relevant, LatestDate latest) {
    // The pillar is resolved from the swap's own window and its latest relevant date.
    const Date pillar = resolve_pillar_date(pillar_, custom_pillar_date_, earliest, maturity, latest_relevant);
    BootstrapHelperBase& base = mutable_base();
    base.set_earliest_date(earliest);
    base.set_maturity_date(maturity);
    base.set_latest_relevant_date(latest_relevant);
    base.set_pillar_date(pillar);
    // Vanilla swaps pass Pillar and OIS swaps pass LatestRelevant, which decides how far the
    // latest date reaches.
    base.set_latest_date(latest == LatestDate::Pillar ? pillar : latest_relevant);
    swap_ = std::move(swap);
    // The engine is null when the swap's pricing engine is not a DiscountingSwapEngine;
    // EngineScope then does nothing.
    engine_ = std::dynamic_pointer_cast<DiscountingSwapEngine>(swap_->pricing_engine());
    // reads() compares each coupon's index against this pointer, so it must track the current
    // index copy.
    curve_reads_.index = index().get();
}

// ---- SwapRateHelper

SwapRateHelper::SwapRateHelper(Private, QuoteHandle quote, Period tenor, Calendar calendar,
                               Frequency fixed_frequency, BusinessDayConvention fixed_convention,
                               DayCounter fixed_day_count, const IborIndex& index,
                               Handle<YieldTermStructure> discount, Period forward_start, QuoteHandle spread,
                               Pillar pillar, Date custom_pillar_date)
    : FixedVsFloatingRateHelper(std::move(quote), index, index.settings(), tenor, forward_start, std::move(discount),
                                std::move(spread), pillar, custom_pillar_date),
      calendar_(std::move(calendar)),
      fixed_day_count_(std::move(fixed_day_count)),
      fixed_frequency_(fixed_frequency),
      fixed_convention_(fixed_convention) {}

// Builds a helper on a vanilla fixed-versus-Ibor swap.
std::shared_ptr<SwapRateHelper> SwapRateHelper::make(QuoteHandle quote, Period tenor, Calendar calendar,
                                                     Frequency fixed_frequency,
                                                     BusinessDayConvention fixed_convention,
                                                     DayCounter fixed_day_count, const IborIndex& index,
                                                     Handle<YieldTermStructure> discount, Period forward_start,
                                                     QuoteHandle spread, Pillar pillar, Date custom_pillar_date) {
    // The frequency never changes, so every later set-up would stop too.
    KS_STOP_UNLESS(fixed_frequency != Frequency::OtherFrequency,
                   "a swap's fixed frequency maps to a valid period");
    // The result passes through finish before it is returned.
    return finish(std::make_shared<SwapRateHelper>(Private{}, std::move(quote), tenor, std::move(calendar),
                                                   fixed_frequency, fixed_convention, std::move(fixed_day_count),
                                                   index, std::move(discount), forward_start, std::move(spread),
                                                   pillar, custom_pillar_date));
}

// Builds the vanilla swap the quote refers to, then hands it to install along with its window.
void SwapRateHelper::set_up_dates() {
    // A Once frequency makes the fixed leg a single period as long as the swap; any other
    // frequency sets the length of a fixed period.
    const Period fixed_tenor =
        fixed_frequency_ == Frequency::Once ? tenor() : Period::from_frequency(fixed_frequency_);
    // The fixed rate is built as 0.0, since implied_quote solves for the par rate from leg values
    // and does not read the coupon rate.
    MakeVanillaSwap builder(tenor(), index(), 0.0, forward_start(), index()->settings());
    builder.with_discounting_term_structure(engine_discount())
        .with_fixed_leg_day_count(fixed_day_count_)
        .with_fixed_leg_tenor(fixed_tenor)
        .with_fixed_leg_convention(fixed_convention_)
        .with_fixed_leg_termination_convention(fixed_convention_)
        .with_fixed_leg_calendar(calendar_)
        .with_floating_leg_calendar(calendar_);
    VanillaSwap vanilla = builder.build();

    const FixedVsFloatingSwap& swap = *vanilla;
    const Schedule& fixed = swap.fixed_schedule();
    const Schedule& floating = swap.float_schedule();
    // The window spans both legs, so it starts at the earlier leg start and ends at the later leg
    // end.
    const Date earliest = std::min(fixed.start_date(), floating.start_date());
    const Date maturity = std::max(fixed.end_date(), floating.end_date());
    // The last floating coupon's forecast period can end past the swap's maturity; the latest
    // relevant date takes the later of the two.
    const Date fixing_end = vanilla.last_floating_coupon()->forecast_period().end_date;
    install(std::move(vanilla).into_fixed_vs_floating(), earliest, maturity, std::max(maturity, fixing_end),
            LatestDate::Pillar);
}

// ---- OISRateHelper

OISRateHelper::OISRateHelper(Private, std::int32_t settlement_days, Period tenor, QuoteHandle quote,
                             const OvernightIndex& overnight_index, Handle<YieldTermStructure> discounting_curve,
                             std::int32_t payment_lag, BusinessDayConvention payment_convention,
                             Frequency payment_frequency, Period forward_start, QuoteHandle overnight_spread,
                             Pillar pillar, Date custom_pillar_date, RateAveraging averaging_method,
                             std::shared_ptr<Settings> settings)
    : FixedVsFloatingRateHelper(std::move(quote), overnight_index, std::move(settings), tenor, forward_start,
                                std::move(discounting_curve), std::move(overnight_spread), pillar,
                                custom_pillar_date),
      settlement_days_(settlement_days),
      payment_lag_(payment_lag),
      payment_frequency_(payment_frequency),
      payment_convention_(payment_convention),
      averaging_method_(averaging_method) {}

// Builds a helper on an overnight-indexed swap.
std::shared_ptr<OISRateHelper> OISRateHelper::make(std::uint32_t settlement_days, Period tenor, QuoteHandle quote,
                                                   const OvernightIndex& overnight_index,
                                                   Handle<YieldTermStructure> discounting_curve,
                                                   std::uint32_t payment_lag,
                                                   BusinessDayConvention payment_convention,
                                                   Frequency payment_frequency, Period forward_start,
                                                   QuoteHandle overnight_spread, Pillar pillar,
                                                   Date custom_pillar_date, RateAveraging averaging_method,
                                                   std::shared_ptr<Settings> settings) {
    // The builder counts days in signed 32 bits; a larger count would wrap
    // into a negative one. These never change, so they are refused here
    // rather than by every set-up.
    KS_REQUIRE(settlement_days <= max_signed_length, "OIS settlement days exceed supported range");
    // The payment lag is checked for the same 32-bit limit as the settlement days.
    KS_REQUIRE(payment_lag <= max_signed_length, "OIS payment lag exceeds supported range");
    // A payment frequency of OtherFrequency has no period to build a schedule from.
    KS_REQUIRE(payment_frequency != Frequency::OtherFrequency, "OIS payment frequency maps to no period");
    // Both counts are cast to signed 32 bits only after the checks above have passed.
    return finish(std::make_shared<OISRateHelper>(
        Private{}, static_cast<std::int32_t>(settlement_days), tenor, std::move(quote), overnight_index,
        std::move(discounting_curve), static_cast<std::int32_t>(payment_lag), payment_convention, payment_frequency,
        forward_start, std::move(overnight_spread), pillar, custom_pillar_date, averaging_method,
        std::move(settings)));
}

// Builds the OIS with unit nominal and the chosen discount curve, then finds every date its
// valuation touches.
void OISRateHelper::set_up_dates() {
    MakeOIS builder(tenor(), index(), 0.0, forward_start(), settings());
    builder.with_nominal(1.0)
        .with_discounting_term_structure(engine_discount())
        .with_settlement_days(settlement_days_)
        .with_payment_lag(payment_lag_)
        .with_payment_frequency(payment_frequency_)
        .with_payment_adjustment(payment_convention_)
        .with_averaging_method(averaging_method_);
    std::shared_ptr<OvernightIndexedSwap> swap = builder.build();

    const Schedule& fixed = swap->fixed_schedule();
    const Schedule& overnight = swap->float_schedule();
    const Date earliest = std::min(fixed.start_date(), overnight.start_date());
    const Date maturity = std::max(fixed.end_date(), overnight.end_date());
    // Starts from the later of maturity and the swap's dates_from_fixing.
    Date latest_relevant = std::max(maturity, swap->dates_from_fixing());
    // With a payment lag, the last payment can fall after both maturity and the last fixing, so
    // each non-empty leg's last payment date is included.
    for (const Leg* leg : {&swap->overnight_leg(), &swap->fixed_leg()})
        if (!leg->empty()) latest_relevant = std::max(latest_relevant, leg->back()->date());
    // An OIS helper's latest date is its latest relevant date rather than its pillar.
    install(std::move(swap), earliest, maturity, latest_relevant, LatestDate::LatestRelevant);
}

}  // namespace kestrone
