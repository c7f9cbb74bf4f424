#pragma once
// Rate helpers: market quotes turned into conditions on the yield curve being
// bootstrapped. Deposits and forward-rate agreements quote a rate of an IBOR
// index; interest-rate futures quote 100 minus a forward rate plus a
// convexity adjustment; swaps quote the fair fixed rate against an index.
//
// The helpers that forecast through an index derive from `IborRateHelper`,
// which owns what they share:
//   - a private copy of the caller's index (`IborIndex::clone_with_forwarding`)
//     over a forwarding handle of the helper's own; `set_term_structure`
//     links that handle weakly to the curve, without observer registration,
//     so the curve, which holds the helper, is never kept alive by it and the
//     copy forecasts off the nodes solved so far;
//   - the relative-date record: the base follows the evaluation date of a
//     `Settings` object (or, for helpers over explicit dates, does not) and
//     re-runs the date set-up after every change, holding the helper weakly;
//   - the fixings: a fixing stored for the index (through any copy of it)
//     notifies the helper's curves, since a fixing date up to the evaluation
//     date is read from the store;
//   - the set-up failure: a set-up computes every date before writing any,
//     so a failure leaves the dates of the last good set-up in place; the
//     failure is stored, reported first by `implied_quote` and cleared by the
//     next set-up that succeeds. Construction reports the first set-up's
//     failure instead of returning a helper.
// A new helper of this kind derives from `IborRateHelper`, implements
// `set_up_dates` (build what it prices, compute the dates, throw on failure,
// write on success) and `implied_quote` (`check_dates()` first), gets a
// constructor taking the passkey, and creates itself through
// `IborRateHelper::finish`. Helpers that link more handles to the curve (a
// swap engine's discount handle) override `set_term_structure` as
// `link_forwarding`, their own links, then `RateHelper::set_term_structure`.
//
// A helper quoting the fair fixed rate of a swap of a fixed leg (leg 0)
// against a floating leg (leg 1), the vanilla swap here and the
// overnight-indexed swap, derives from `FixedVsFloatingRateHelper`: it only
// builds its swap (with its engine on `engine_discount()`) and computes its
// dates in `set_up_dates`, then hands both to `install`; the base discounts,
// links, registers and prices.
//
// Construction is two-phase: the helper is shared before its first set-up
// runs, so that the re-initialisation can hold it weakly. A curve that drops
// its last reference frees itself and, unless the caller keeps them, its
// helpers.
//
// The deposit, FRA and futures quotes read the curve directly (its discount
// factors, or the index forecast off it), hold no state while they do and
// allocate nothing: asked on a curve that is not calculated, they run the
// curve's bootstrap first, which may ask the same helper again, and then
// answer off the refitted curve. The helpers that value an instrument of
// their own (swaps, bonds, basis swaps) hold exclusive access to it while
// they value it; they bring the curve up to date before they take it
// (`RepricingGuard`), so that they answer in the same way.

#include <cstdint>
#include <memory>
#include <optional>

#include "cashflows/cashflows.hpp"
#include "cashflows/rateaveraging.hpp"
#include "errors.hpp"
#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instrument.hpp"
#include "instruments/fixedvsfloatingswap.hpp"
#include "instruments/overnightindexedswap.hpp"
#include "instruments/swap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "quote.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

// How the start date of an interest-rate future is checked.
enum class FuturesType : std::uint8_t {
    // The third Wednesday of a month (any month).
    Imm = 0,
    // The second Friday of a month (any month).
    Asx = 1,
    // Any date.
    Custom = 2,
};

// The exclusive access of a helper to the instrument that it values afresh
// for every implied quote, because the curve being bootstrapped moves its
// nodes without telling the instrument. The curve the helper is linked to is
// brought up to date first: asked right after a quote moved, that runs the
// curve's bootstrap, which asks the same helper again before the access is
// taken (inside a bootstrap the curve counts as calculated and this costs a
// flag test). A second access while one is held would value the instrument
// from inside its own valuation, which valid use cannot do: it stops.
class RepricingGuard {
  public:
    // Throws the curve's failure, then (access released) the valuation's.
    RepricingGuard(bool& in_use, const YieldTermStructure& curve, Instrument& instrument);
    ~RepricingGuard() { in_use_ = false; }
    RepricingGuard(const RepricingGuard&) = delete;
    RepricingGuard& operator=(const RepricingGuard&) = delete;

  private:
    bool& in_use_;
};

// The base of the helpers that forecast through a private copy of an IBOR or
// overnight index and set their dates up, from the evaluation date or from
// fixed dates. See the top of this file.
class IborRateHelper : public RateHelper {
  public:
    // Links the private index's forwarding handle to `curve`, then the base's
    // curve link; both weakly.
    void set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) override {
        link_forwarding(curve);
        RateHelper::set_term_structure(curve);
    }

    // Set up again first when the settings' coupon mode changed since the
    // last set-up: the helper's IBOR coupons read the mode at every
    // valuation, so the dates must cover the periods they forecast in it.
    Date latest_relevant_date() const override {
        follow_coupon_mode();
        return RateHelper::latest_relevant_date();
    }
    Date pillar_date() const override {
        follow_coupon_mode();
        return RateHelper::pillar_date();
    }
    Date latest_date() const override {
        follow_coupon_mode();
        return RateHelper::latest_date();
    }

    // The private copy of the index, forecasting on the linked curve.
    const std::shared_ptr<IborIndex>& index() const noexcept { return index_; }
    // The failure of the latest date set-up; empty after one that succeeded.
    const std::optional<KestroneError>& last_error() const noexcept { return last_error_; }

  protected:
    // For the constructors of the derived helpers only.
    struct Private {};

    // Copies `index` onto a fresh, empty forwarding handle, builds the
    // relative-date base over `settings` (which the date watch keeps), and
    // registers the base's observer with the index's stored fixings.
    IborRateHelper(QuoteHandle quote, const IborIndex& index, std::shared_ptr<Settings> settings,
                   bool follows_evaluation_date);

    // Computes the helper's dates (and whatever it prices) and writes them
    // only when every step succeeded; throws the failure otherwise.
    virtual void set_up_dates() = 0;

    void link_forwarding(const std::shared_ptr<YieldTermStructure>& curve) { forwarding_.link_to_weak(curve); }

    // The first step of every implied quote: throws a copy of the stored
    // set-up failure (located where it was first thrown).
    void check_dates() const {
        follow_coupon_mode();
        if (last_error_) [[unlikely]]
            rethrow_last_error();
    }

    // The evaluation date the base saw last; "a relative-date helper always
    // tracks an evaluation date" when it has none.
    Date evaluation_date() const;

    // The second phase of construction: installs the re-initialisation
    // (holding the helper weakly), runs the first set-up, and throws its
    // failure, dropping the helper, or returns the helper.
    template <class Helper>
    static std::shared_ptr<Helper> finish(std::shared_ptr<Helper> helper) {
        RelativeDateHelperBase::bind_reinitialise(helper,
                                                  [](Helper& h) { static_cast<IborRateHelper&>(h).initialize_dates(); });
        IborRateHelper& self = *helper;
        self.initialize_dates();
        self.check_dates();
        return helper;
    }

  private:
    // Runs `set_up_dates` and stores or clears its failure; never throws a
    // `KestroneError`.
    void initialize_dates();
    [[noreturn, gnu::cold]] void rethrow_last_error() const;
    // The settings' coupon mode changes without telling anyone; the curves
    // learn of new dates at their next bootstrap, which asks for them first.
    void follow_coupon_mode() const {
        if (index_->settings()->using_at_par_coupons() != at_par_coupons_) [[unlikely]]
            const_cast<IborRateHelper&>(*this).initialize_dates();
    }

    Handle<YieldTermStructure> forwarding_;
    std::shared_ptr<IborIndex> index_;
    std::optional<KestroneError> last_error_;
    // The coupon mode of the settings at the last set-up.
    bool at_par_coupons_ = true;
};

// A deposit from the index's spot date over the index tenor; its implied
// quote is the index fixing for the deposit's fixing date, forecast off the
// curve (a fixing date before the evaluation date reads the stored fixing).
// The dates follow the evaluation date of the index's `Settings`: the
// evaluation date rolled to a business day of the fixing calendar, its value
// date as the start, the index maturity of that as every other date.
class DepositRateHelper final : public IborRateHelper {
  public:
    // Fails without an evaluation date ("a relative-date helper always tracks
    // an evaluation date") and when the dates leave the supported range
    // ("helper dates exceed supported range").
    static std::shared_ptr<DepositRateHelper> make(QuoteHandle quote, const IborIndex& index);
    // On a quote of its own holding `rate`, which no caller can move.
    static std::shared_ptr<DepositRateHelper> from_rate(double rate, const IborIndex& index);

    DepositRateHelper(Private, QuoteHandle quote, const IborIndex& index);

    double implied_quote() const override;

    Date fixing_date() const noexcept { return fixing_date_; }

  private:
    void set_up_dates() override;

    Date fixing_date_;
};

// A forward-rate agreement over a window that starts a period after the
// index's spot date and spans the index tenor, or over two explicit dates.
// Indexed (`use_indexed_coupon`): the implied quote is the index fixing
// forecast for the window's fixing date, and the latest relevant date is the
// end of that forecast: the index maturity of the fixing's value date, which
// follows the start when the start is not a business day. Par: the simple forward rate between the
// window's discount factors over the index day counter's year fraction, and
// the latest relevant date is the window's end. The pillar follows the
// `Pillar` choice (a custom date within [start, latest relevant]).
class FraRateHelper final : public IborRateHelper {
  public:
    // The window follows the evaluation date of the index's `Settings`. Fails
    // with "a relative-date helper always tracks an evaluation date", with
    // "impossible addition between {} and {}" when `period_to_start` and the
    // tenor do not add up (months and weeks), with "helper dates exceed
    // supported range", and with the pillar messages.
    static std::shared_ptr<FraRateHelper> make(QuoteHandle quote, Period period_to_start, const IborIndex& index,
                                               bool use_indexed_coupon = true,
                                               Pillar pillar = Pillar::LastRelevantDate,
                                               Date custom_pillar_date = Date());
    // On a quote of its own holding `rate`.
    static std::shared_ptr<FraRateHelper> from_rate(double rate, Period period_to_start, const IborIndex& index,
                                                    bool use_indexed_coupon = true,
                                                    Pillar pillar = Pillar::LastRelevantDate,
                                                    Date custom_pillar_date = Date());
    // A period of `months_to_start` months; a count beyond the signed 32-bit
    // range fails with "months to start exceed supported range".
    static std::shared_ptr<FraRateHelper> from_months(QuoteHandle quote, std::uint32_t months_to_start,
                                                      const IborIndex& index, bool use_indexed_coupon = true,
                                                      Pillar pillar = Pillar::LastRelevantDate,
                                                      Date custom_pillar_date = Date());
    // The window from `start_date` to `end_date`, whatever the evaluation
    // date does. Any two dates are taken: an empty window has a zero accrual
    // and a par quote that is not finite, which the bootstrap reports. An
    // indexed helper still tells its curves when the evaluation date moves,
    // since its fixing is forecast before the fixing date and stored after.
    static std::shared_ptr<FraRateHelper> from_dates(QuoteHandle quote, Date start_date, Date end_date,
                                                     const IborIndex& index, bool use_indexed_coupon = true,
                                                     Pillar pillar = Pillar::LastRelevantDate,
                                                     Date custom_pillar_date = Date());

    // `period_to_start` is absent for a window over explicit dates, whose
    // ends are then the base's earliest and maturity dates.
    FraRateHelper(Private, QuoteHandle quote, std::optional<Period> period_to_start, const IborIndex& index,
                  bool use_indexed_coupon, Pillar pillar, Date custom_pillar_date);

    double implied_quote() const override;

    Date fixing_date() const noexcept { return fixing_date_; }
    // The index day counter's year fraction over the window.
    double accrual() const noexcept { return accrual_; }
    bool use_indexed_coupon() const noexcept { return use_indexed_coupon_; }
    const std::optional<Period>& period_to_start() const noexcept { return period_to_start_; }

  private:
    static std::shared_ptr<FraRateHelper> create(QuoteHandle quote, std::optional<Period> period_to_start,
                                                 Date start_date, Date end_date, const IborIndex& index,
                                                 bool use_indexed_coupon, Pillar pillar, Date custom_pillar_date);
    void set_up_dates() override;

    Pillar pillar_;
    Date custom_pillar_date_;
    std::optional<Period> period_to_start_;
    double accrual_ = 0.0;
    Date fixing_date_;
    bool use_indexed_coupon_;
};

// An interest-rate future over a fixed window: its price is 100 x (1 -
// (forward + adjustment)), the forward being the simple rate between the
// window's discount factors over the window's year fraction and the
// adjustment the convexity quote's value (0 for an empty handle; it may have
// either sign). The window never moves with the evaluation date. The helper
// hears of its price quote and of its convexity quote through the convexity
// handle: a handle built with `Handle::new_unregistered` keeps the quote
// without passing its changes on, so the curve is then not told.
class FuturesRateHelper final : public RateHelper {
    struct Private {};

  public:
    // The maturity is `calendar` advancing the start by `length_in_months`
    // months under `convention` and `end_of_month`. Fails with "{} is not a
    // valid IMM date" or "{} is not a valid ASX date" for a start that its
    // type refuses, and with "futures length in months exceeds supported
    // range" for a length beyond the signed 32-bit range.
    static std::shared_ptr<FuturesRateHelper> make(QuoteHandle price, Date ibor_start_date,
                                                   std::uint32_t length_in_months, const Calendar& calendar,
                                                   BusinessDayConvention convention, bool end_of_month,
                                                   const DayCounter& day_counter, QuoteHandle convexity_adjustment,
                                                   FuturesType futures_type);
    // The window of a deposit on `index` from the start: its fixing calendar
    // advancing the start by its tenor under its convention (no end-of-month
    // rule), with its day counter.
    static std::shared_ptr<FuturesRateHelper> from_index(QuoteHandle price, Date ibor_start_date,
                                                         const IborIndex& index, QuoteHandle convexity_adjustment,
                                                         FuturesType futures_type);
    // The window up to `ibor_end_date` (the null date when absent). `Custom`
    // takes the end as given and needs one ("a Custom futures helper
    // requires an explicit end date"); `Imm` and `Asx` need an end after the
    // start ("end date ({}) must be greater than start date ({})") and,
    // without one, end on the third IMM or ASX date (of any month) after the
    // start.
    static std::shared_ptr<FuturesRateHelper> from_end_date(QuoteHandle price, Date ibor_start_date,
                                                            Date ibor_end_date, const DayCounter& day_counter,
                                                            QuoteHandle convexity_adjustment,
                                                            FuturesType futures_type);

    FuturesRateHelper(Private, QuoteHandle price, QuoteHandle convexity_adjustment, Date start, Date maturity,
                      double year_fraction);

    double implied_quote() const override;

    // 0 for an empty handle, else its quote's value (or that quote's error).
    double convexity_adjustment() const;
    const QuoteHandle& convexity_adjustment_handle() const noexcept { return convexity_adjustment_; }
    // The window's year fraction, the window also being the reference period.
    double year_fraction() const noexcept { return year_fraction_; }

  private:
    QuoteHandle convexity_adjustment_;
    double year_fraction_;
};

// The base of the helpers whose quote is the fair fixed rate of a swap of a
// fixed leg (leg 0) against a floating leg (leg 1) forecast by the private
// index copy, discounted on the curve being bootstrapped or on an exogenous
// curve, with an optional spread over the floating leg.
//
// The helper observes the exogenous discount handle and the spread handle:
// a new discount curve (a relink), a change of the discount curve's own
// inputs, or a new spread makes its curves refit, and the refit links the
// engine to the discount handle's target of that moment. The engine's own
// discount handle is linked weakly and observed by nobody but the engine.
class FixedVsFloatingRateHelper : public IborRateHelper {
  public:
    // Links the forwarding handle to `curve`; the engine's discount handle
    // to the current target of the exogenous discount handle when it has
    // one, else to `curve`; then the base's curve link. All weakly.
    void set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) final;

    // The fixed rate at which the swap, valued afresh on the linked curve,
    // is worth nothing with the spread added to the floating leg:
    // -(NPV1 + s x BPS1 / 1e-4) / (BPS0 / 1e-4). Throws the stored set-up
    // failure, then "term structure not set to this instance of bootstrap
    // helper", then the curve's and the swap's failures and the spread
    // quote's error.
    double implied_quote() const final;

    // The spread quote's value; 0 for an empty handle.
    double spread() const;
    const QuoteHandle& spread_handle() const noexcept { return spread_; }
    // The exogenous discount handle as given; empty for none.
    const Handle<YieldTermStructure>& discount() const noexcept { return discount_; }
    Period tenor() const noexcept { return tenor_; }
    Period forward_start() const noexcept { return forward_start_; }
    Pillar pillar() const noexcept { return pillar_; }
    Date custom_pillar_date() const noexcept { return custom_pillar_date_; }

  protected:
    // Where the latest date of the helper sits.
    enum class LatestDate : std::uint8_t { Pillar, LatestRelevant };

    // Registers the helper's observer with `discount` and `spread`.
    FixedVsFloatingRateHelper(QuoteHandle quote, const IborIndex& index, std::shared_ptr<Settings> settings,
                              Period tenor, Period forward_start, Handle<YieldTermStructure> discount,
                              QuoteHandle spread, Pillar pillar, Date custom_pillar_date);

    // The handle the swap's engine must discount on.
    const Handle<YieldTermStructure>& engine_discount() const noexcept { return engine_discount_; }

    // The last step of a set-up: resolves the pillar (which may throw, and
    // then nothing is written), then writes the dates and replaces the swap.
    void install(std::shared_ptr<Swap> swap, Date earliest, Date maturity, Date latest_relevant, LatestDate latest);

    const std::shared_ptr<Swap>& installed_swap() const noexcept { return swap_; }

  private:
    // Where the swap's flows read the curve being fitted, when the swap
    // discounts on it and forecasts on the helper's own index copy: a fixed
    // coupon at its payment date; a coupon on that index, priced plainly,
    // also over its forecast period (an overnight one over its value
    // dates); anything else anywhere.
    class SwapCurveReads final : public CashFlows::CurveReads {
      public:
        const InterestRateIndex* index = nullptr;
        CashFlows::FlowReads reads(const CashFlow& flow) const override;
    };

    Handle<YieldTermStructure> engine_discount_;
    Handle<YieldTermStructure> discount_;
    QuoteHandle spread_;
    std::shared_ptr<Swap> swap_;
    // The swap's engine when it is the discounting one; fits on the curve
    // reuse the flows they did not move through it.
    std::shared_ptr<DiscountingSwapEngine> engine_;
    SwapCurveReads curve_reads_;
    Period tenor_;
    Period forward_start_;
    Date custom_pillar_date_;
    Pillar pillar_;
    // The engine discounts on the linked curve (no exogenous curve).
    bool discounts_on_curve_ = false;
    mutable bool repricing_ = false;
};

// A spot-starting (or forward-starting) vanilla swap of a fixed leg against
// the index, built by `MakeVanillaSwap` from the evaluation date of the
// index's `Settings` and rebuilt when it moves: the fixed leg on `calendar`
// with `fixed_convention` (also at its end), `fixed_day_count` and the period
// of `fixed_frequency` (the whole tenor for `Once`), the floating leg on
// `calendar` by the index's rules. Earliest date: the earlier first date of
// the two schedules; maturity: the later last date; latest relevant date:
// the later of the maturity and the end of the index period of the last
// floating fixing; pillar by the `Pillar` choice; latest date = pillar.
class SwapRateHelper final : public FixedVsFloatingRateHelper {
  public:
    // `discount` empty: the swap discounts on the curve being bootstrapped;
    // `spread` empty: no spread. Stops for `OtherFrequency`, which has no
    // period. Fails with the builder's errors ("no evaluation date set:
    // MakeVanillaSwap needs a reference date to derive the start date"),
    // those of the schedules and the dates, "empty floating leg", and the
    // pillar messages.
    static std::shared_ptr<SwapRateHelper> make(QuoteHandle quote, Period tenor, Calendar calendar,
                                                Frequency fixed_frequency, BusinessDayConvention fixed_convention,
                                                DayCounter fixed_day_count, const IborIndex& index,
                                                Handle<YieldTermStructure> discount = {},
                                                Period forward_start = Period(0, TimeUnit::Days),
                                                QuoteHandle spread = {}, Pillar pillar = Pillar::LastRelevantDate,
                                                Date custom_pillar_date = Date());

    SwapRateHelper(Private, QuoteHandle quote, Period tenor, Calendar calendar, Frequency fixed_frequency,
                   BusinessDayConvention fixed_convention, DayCounter fixed_day_count, const IborIndex& index,
                   Handle<YieldTermStructure> discount, Period forward_start, QuoteHandle spread, Pillar pillar,
                   Date custom_pillar_date);

    // The swap of the latest good set-up, paying the fixed rate 0.
    std::shared_ptr<FixedVsFloatingSwap> swap() const {
        return std::static_pointer_cast<FixedVsFloatingSwap>(installed_swap());
    }
    const Calendar& calendar() const noexcept { return calendar_; }
    Frequency fixed_frequency() const noexcept { return fixed_frequency_; }
    BusinessDayConvention fixed_convention() const noexcept { return fixed_convention_; }
    const DayCounter& fixed_day_count() const noexcept { return fixed_day_count_; }

  private:
    void set_up_dates() override;

    Calendar calendar_;
    DayCounter fixed_day_count_;
    Frequency fixed_frequency_;
    BusinessDayConvention fixed_convention_;
};

// A spot-starting (or forward-starting) overnight-indexed swap of a fixed leg
// against the overnight index compounded or averaged, built by `MakeOIS`
// from the evaluation date of the caller's `Settings` and rebuilt when it
// moves: nominal 1, `settlement_days` business days of the index's fixing
// calendar to spot, both legs on one schedule of `payment_frequency`, paid
// `payment_lag` business days after each accrual end and rolled by
// `payment_convention`; every other term at the builder's default. The
// private index copy shares the caller's index's `Settings`, hence its
// fixings, whichever `Settings` the dates follow.
//
// Earliest date: the earlier first date of the two schedules; maturity: the
// later last date; latest relevant date: the latest of the maturity, the
// last payment of either leg and the end of the index period of the last
// overnight fixing, so a payment lag reaches past the maturity; pillar by
// the `Pillar` choice; latest date = latest relevant date, whatever the
// pillar.
class OISRateHelper final : public FixedVsFloatingRateHelper {
  public:
    // `discounting_curve` empty: the swap discounts on the curve being
    // bootstrapped; `overnight_spread` empty: no spread. The two unsigned
    // counts are refused beyond the signed 32-bit range ("OIS settlement
    // days exceed supported range", "OIS payment lag exceeds supported
    // range") and `OtherFrequency`, which has no period, with "OIS payment
    // frequency maps to no period". Then fails with the builder's errors
    // ("no evaluation date set: MakeOIS needs a reference date to derive the
    // start date"), those of the schedule, the legs and the dates, those of
    // the last fixing's index period ("empty overnight leg", "{} is not a
    // valid fixing date"), and the pillar messages.
    static std::shared_ptr<OISRateHelper> make(std::uint32_t settlement_days, Period tenor, QuoteHandle quote,
                                               const OvernightIndex& overnight_index,
                                               Handle<YieldTermStructure> discounting_curve,
                                               std::uint32_t payment_lag, BusinessDayConvention payment_convention,
                                               Frequency payment_frequency, Period forward_start,
                                               QuoteHandle overnight_spread, Pillar pillar, Date custom_pillar_date,
                                               RateAveraging averaging_method, std::shared_ptr<Settings> settings);

    OISRateHelper(Private, std::int32_t settlement_days, Period tenor, QuoteHandle quote,
                  const OvernightIndex& overnight_index, Handle<YieldTermStructure> discounting_curve,
                  std::int32_t payment_lag, BusinessDayConvention payment_convention, Frequency payment_frequency,
                  Period forward_start, QuoteHandle overnight_spread, Pillar pillar, Date custom_pillar_date,
                  RateAveraging averaging_method, std::shared_ptr<Settings> settings);

    // The swap of the latest good set-up, paying the fixed rate 0.
    std::shared_ptr<OvernightIndexedSwap> swap() const {
        return std::static_pointer_cast<OvernightIndexedSwap>(installed_swap());
    }
    // The `Settings` whose evaluation date the swap starts from.
    const std::shared_ptr<Settings>& settings() const noexcept { return base().date_watch()->settings; }
    std::int32_t settlement_days() const noexcept { return settlement_days_; }
    std::int32_t payment_lag() const noexcept { return payment_lag_; }
    BusinessDayConvention payment_convention() const noexcept { return payment_convention_; }
    Frequency payment_frequency() const noexcept { return payment_frequency_; }
    RateAveraging averaging_method() const noexcept { return averaging_method_; }

  private:
    void set_up_dates() override;

    std::int32_t settlement_days_;
    std::int32_t payment_lag_;
    Frequency payment_frequency_;
    BusinessDayConvention payment_convention_;
    RateAveraging averaging_method_;
};

}  // namespace kestrone
