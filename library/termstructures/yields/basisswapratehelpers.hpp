#pragma once
// The Ibor-Ibor basis swap helper: the quote is the spread, as a decimal
// rate, that the leg on the base index must pay on top of its fixings for a
// swap of two floating legs to be worth nothing.
//
// The helper fits the forwarding curve of one of the two indexes (the base
// one with `bootstrap_base_curve`, else the other one): that index is
// replaced inside the helper by its private copy forecasting on the curve
// being bootstrapped, while the other keeps forecasting on its own curve.
// The swap always discounts on the given discount handle, which the helper
// leaves linked as the caller linked it.
//
// The swap is rebuilt from the evaluation date of the indexes' shared
// `Settings` at construction and after every move of it: spot is the
// evaluation date advanced by the settlement days on `calendar`, the
// maturity spot plus the tenor under `convention` (the end-of-month rule
// applies to the schedules only), each leg an IBOR leg on 100 over a forward
// schedule of its index's tenor. A set-up that fails keeps the swap and
// dates of the last good one, and `implied_quote` reports the failure until
// a set-up succeeds; the date machinery's failures are passed on with their
// own text.

#include <cstdint>
#include <memory>

#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/swap.hpp"
#include "quote.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/period.hpp"

namespace kestrone {

// The construction inputs of one basis swap helper, which the joint yield
// curves copy to build helpers over index objects of their own.
struct BasisSwapHelperInputs {
    Calendar calendar;
    QuoteHandle quote;
    Handle<YieldTermStructure> discount;
    std::shared_ptr<IborIndex> base_index;
    std::shared_ptr<IborIndex> other_index;
    Period tenor;
    std::uint32_t settlement_days = 0;
    BusinessDayConvention convention = BusinessDayConvention::ModifiedFollowing;
    bool end_of_month = false;
    bool bootstrap_base_curve = true;
};

class IborIborBasisSwapRateHelper final : public IborRateHelper {
  public:
    // Checks, in this order, before anything is built: "basis quote handle
    // is empty"; "discount curve handle is empty"; "basis indices must be
    // given" (a null index); "basis indices must share settings" (one
    // `Settings` object, not two equal ones); "settlement days exceed the
    // supported date range" (above 109207, the days from 1901 to 2199); for
    // the tenor, then the base and the other index's tenor, "basis swap
    // periods must use days, weeks, months or years", then "basis swap
    // periods must be positive and within the supported date range" (a
    // month counted as 28 days, a year as 365); "index fixing days exceed
    // the supported date range". Then the first set-up's failure: "evaluation
    // date is not set", "evaluation date is outside the supported range",
    // "basis swap maturity must follow its spot date", "basis swap leg is
    // empty", or the text of the date, schedule, leg or coupon failure
    // ("invalid basis swap schedule" for one without text).
    static std::shared_ptr<IborIborBasisSwapRateHelper> make(QuoteHandle quote, Period tenor,
                                                             std::uint32_t settlement_days, Calendar calendar,
                                                             BusinessDayConvention convention, bool end_of_month,
                                                             std::shared_ptr<IborIndex> base_index,
                                                             std::shared_ptr<IborIndex> other_index,
                                                             Handle<YieldTermStructure> discount,
                                                             bool bootstrap_base_curve);
    // Every input from `inputs` but the two indexes.
    static std::shared_ptr<IborIborBasisSwapRateHelper> from_inputs(const BasisSwapHelperInputs& inputs,
                                                                    std::shared_ptr<IborIndex> base_index,
                                                                    std::shared_ptr<IborIndex> other_index);

    IborIborBasisSwapRateHelper(Private, QuoteHandle quote, Period tenor, std::uint32_t settlement_days,
                                Calendar calendar, BusinessDayConvention convention, bool end_of_month,
                                const std::shared_ptr<IborIndex>& base_index,
                                const std::shared_ptr<IborIndex>& other_index, Handle<YieldTermStructure> discount,
                                bool bootstrap_base_curve);

    // NPV / BPS0 x (-1e-4) of the swap valued afresh: the spread that, added
    // to every base-leg coupon, makes the swap worth nothing. Throws the
    // stored set-up failure, then "term structure not set to this instance of
    // bootstrap helper", then the curve's and the swap's failures.
    double implied_quote() const override;

    // The base leg (leg 0) is paid, the other leg received.
    const std::shared_ptr<Swap>& swap() const noexcept { return swap_; }
    // One of the two is the private copy that forecasts on the linked curve.
    const std::shared_ptr<IborIndex>& base_index() const noexcept { return base_index_; }
    const std::shared_ptr<IborIndex>& other_index() const noexcept { return other_index_; }
    bool bootstraps_base_curve() const noexcept { return base_index_ == index(); }
    const Handle<YieldTermStructure>& discount() const noexcept { return discount_; }
    Period tenor() const noexcept { return tenor_; }
    std::uint32_t settlement_days() const noexcept { return settlement_days_; }
    const Calendar& calendar() const noexcept { return calendar_; }
    BusinessDayConvention convention() const noexcept { return convention_; }
    bool end_of_month() const noexcept { return end_of_month_; }

  private:
    void set_up_dates() override;

    Calendar calendar_;
    std::shared_ptr<Swap> swap_;
    Handle<YieldTermStructure> discount_;
    std::shared_ptr<IborIndex> base_index_;
    std::shared_ptr<IborIndex> other_index_;
    Period tenor_;
    std::uint32_t settlement_days_;
    BusinessDayConvention convention_;
    bool end_of_month_;
    mutable bool repricing_ = false;
};

}  // namespace kestrone
