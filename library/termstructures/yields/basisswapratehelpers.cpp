/*
 * Builds a rate helper for an Ibor–Ibor basis swap. One of the two indices is bootstrapped, and
 * the other index and the discount curve are fixed inputs that the helper observes. make checks
 * every input against the supported date range before any construction. set_up_dates takes the
 * last evaluation date seen, builds spot, maturity and two notional-100 legs at the index tenors,
 * prices them as one swap on the discount curve, and places the helper's dates at the latest of
 * maturity and the last fixings. implied_quote then turns the swap's NPV into a basis spread.
 */
#include "termstructures/yields/basisswapratehelpers.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "cashflows/iborleg.hpp"
#include "errors.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "time/dategeneration.hpp"
#include "time/schedule.hpp"

namespace kestrone {

namespace {

// The days from 1 January 1901 to 31 December 2199: no count of days beyond
// it, and no period longer than it, leads to a supported date.
constexpr std::int64_t supported_days = 109207;
// The static_assert ties this count to the Date range, so a change to either breaks the build.
static_assert(supported_days == Date::max_serial - Date::min_serial);

// Bounds the length by the shortest possible unit. 299 years give 109135 days and pass, 300 years
// give 109500 and fail, and 3901 months give 109228 and fail.
void check_period(Period p) {
    std::int64_t days_per_unit = 0;
    switch (p.unit()) {
        case TimeUnit::Days: days_per_unit = 1; break;
        case TimeUnit::Weeks: days_per_unit = 7; break;
        // The shortest month and the shortest year.
        case TimeUnit::Months: days_per_unit = 28; break;
        case TimeUnit::Years: days_per_unit = 365; break;
        // Any unit other than the four above fails here, before the length is checked.
        default: KS_FAIL("basis swap periods must use days, weeks, months or years");
    }
    KS_REQUIRE(p.length() > 0 && p.length() * days_per_unit <= supported_days,
               "basis swap periods must be positive and within the supported date range");
}

struct BuiltLeg {
    Leg leg;
    // The end of the index period that the last coupon's fixing forecasts.
    Date fixing_end;
};

// Builds the schedule forward from spot at the index tenor, with the same convention for both
// rolls. The last coupon's forecast period can end after maturity, so fixing_end is kept apart
// from maturity.
BuiltLeg basis_leg(const std::shared_ptr<IborIndex>& index, Date spot, Date maturity, const Calendar& calendar,
                   BusinessDayConvention convention, bool end_of_month) {
    Schedule schedule(spot, maturity, index->tenor(), calendar, convention, convention, DateGeneration::Forward,
                      end_of_month);
    const std::vector<std::shared_ptr<IborCoupon>> coupons =
        IborLeg(std::move(schedule), index).with_notional(100.0).build();
    // An empty coupon list would leave back() without an element.
    KS_REQUIRE(!coupons.empty(), "basis swap leg is empty");
    const Date fixing_end = coupons.back()->forecast_period().end_date;
    return {IborLeg::into_leg(coupons), fixing_end};
}

}  // namespace

// bootstrap_base_curve decides which index the IborRateHelper base is built on. That side then
// uses the helper's own index() instead of the pointer passed in, while the other side keeps the
// caller's pointer. Settings come from base_index, which make requires to match other_index's.
IborIborBasisSwapRateHelper::IborIborBasisSwapRateHelper(Private, QuoteHandle quote, Period tenor,
                                                         std::uint32_t settlement_days, Calendar calendar,
                                                         BusinessDayConvention convention, bool end_of_month,
                                                         const std::shared_ptr<IborIndex>& base_index,
                                                         const std::shared_ptr<IborIndex>& other_index,
                                                         Handle<YieldTermStructure> discount,
                                                         bool bootstrap_base_curve)
    : IborRateHelper(std::move(quote), bootstrap_base_curve ? *base_index : *other_index, base_index->settings(),
                     true),
      calendar_(std::move(calendar)),
      discount_(std::move(discount)),
      base_index_(bootstrap_base_curve ? index() : base_index),
      other_index_(bootstrap_base_curve ? other_index : index()),
      tenor_(tenor),
      settlement_days_(settlement_days),
      convention_(convention),
      end_of_month_(end_of_month) {
    // The fixings of the bootstrapped index are observed by the base; the
    // other index and the discount curve are inputs like the quote.
    const std::shared_ptr<Observer>& observer = base().observer();
    (bootstrap_base_curve ? *other_index : *base_index).observable().register_observer(observer);
    // A change of the discount curve also reaches the helper through the same observer.
    discount_.register_observer(observer);
}

std::shared_ptr<IborIborBasisSwapRateHelper> IborIborBasisSwapRateHelper::make(
    QuoteHandle quote, Period tenor, std::uint32_t settlement_days, Calendar calendar,
    BusinessDayConvention convention, bool end_of_month, std::shared_ptr<IborIndex> base_index,
    std::shared_ptr<IborIndex> other_index, Handle<YieldTermStructure> discount, bool bootstrap_base_curve) {
    // Every input is checked before the helper exists. These checks keep every later date
    // calculation within the supported days, which also makes the int32 cast of settlement days in
    // set_up_dates lossless.
    KS_REQUIRE(!quote.is_empty(), "basis quote handle is empty");
    KS_REQUIRE(!discount.is_empty(), "discount curve handle is empty");
    KS_REQUIRE(base_index != nullptr && other_index != nullptr, "basis indices must be given");
    KS_REQUIRE(base_index->settings() == other_index->settings(), "basis indices must share settings");
    KS_REQUIRE(settlement_days <= supported_days, "settlement days exceed the supported date range");
    check_period(tenor);
    check_period(base_index->tenor());
    check_period(other_index->tenor());
    KS_REQUIRE(base_index->fixing_days() <= supported_days && other_index->fixing_days() <= supported_days,
               "index fixing days exceed the supported date range");
    return finish(std::make_shared<IborIborBasisSwapRateHelper>(
        Private{}, std::move(quote), tenor, settlement_days, std::move(calendar), convention, end_of_month,
        base_index, other_index, std::move(discount), bootstrap_base_curve));
}

std::shared_ptr<IborIborBasisSwapRateHelper> IborIborBasisSwapRateHelper::from_inputs(
    const BasisSwapHelperInputs& inputs, std::shared_ptr<IborIndex> base_index,
    std::shared_ptr<IborIndex> other_index) {
    // Forwards the fields unchanged; the two indices are passed separately from the inputs.
    return make(inputs.quote, inputs.tenor, inputs.settlement_days, inputs.calendar, inputs.convention,
                inputs.end_of_month, std::move(base_index), std::move(other_index), inputs.discount,
                inputs.bootstrap_base_curve);
}

void IborIborBasisSwapRateHelper::set_up_dates() {
    // Uses the evaluation date last recorded by the base's date watch, not a fresh read of the
    // settings.
    const std::optional<Date>& seen = base().date_watch()->last_evaluation_date;
    KS_REQUIRE(seen.has_value(), "evaluation date is not set");
    const Date today = *seen;
    KS_REQUIRE(today >= Date::min_date() && today <= Date::max_date(),
               "evaluation date is outside the supported range");

    Date spot, maturity, latest;
    std::shared_ptr<Swap> swap;
    try {
        using enum BusinessDayConvention;
        // Spot is the settlement days counted as business days, rolled Following, with end of
        // month off.
        spot = calendar_.advance(today, static_cast<std::int32_t>(settlement_days_), TimeUnit::Days, Following,
                                 false);
        maturity = calendar_.advance(spot, tenor_, convention_, false);
        // A tenor that rolls back onto spot gives equal dates and fails here.
        KS_REQUIRE(maturity > spot, "basis swap maturity must follow its spot date");
        BuiltLeg base_leg = basis_leg(base_index_, spot, maturity, calendar_, convention_, end_of_month_);
        BuiltLeg other_leg = basis_leg(other_index_, spot, maturity, calendar_, convention_, end_of_month_);
        // The latest date covers a final fixing whose index period runs past maturity; it serves
        // as both the pillar and the latest date.
        latest = std::max({maturity, base_leg.fixing_end, other_leg.fixing_end});
        swap = Swap::from_two_legs(std::move(base_leg.leg), std::move(other_leg.leg), index()->settings());
        swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(discount_, std::nullopt, std::nullopt,
                                                                         std::nullopt, index()->settings()));
    } catch (const KestroneError& failure) {
        // Every failure of the date machinery says what went wrong; one that
        // does not is still told apart from a success.
        if (failure.message().empty()) KS_FAIL("invalid basis swap schedule");
        throw;
    }

    // The swap and dates are stored only after every step has succeeded, so a failure leaves the
    // previous swap and dates in place.
    swap_ = std::move(swap);
    BootstrapHelperBase& base = mutable_base();
    base.set_earliest_date(spot);
    base.set_maturity_date(maturity);
    base.set_latest_relevant_date(latest);
    base.set_pillar_date(latest);
    base.set_latest_date(latest);
}

double IborIborBasisSwapRateHelper::implied_quote() const {
    check_dates();
    const RepricingGuard repricing(repricing_, *term_structure(), *swap_);
    // Computes NPV divided by leg 0's bps, times -1e-4. For example, an NPV of -0.02 and bps of
    // 0.04 give 0.00005.
    return swap_->npv() / swap_->leg_bps(0) * -1.0e-4;
}

}  // namespace kestrone
