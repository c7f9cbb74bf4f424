/*
 * Builds swap indexes whose forecast fixing is the fair rate of a vanilla swap built afresh for
 * each fixing date, and ties the index to changes in its IBOR index and, optionally, a discount
 * curve. Both public routes go through the private constructor: the plain one with an empty handle
 * and the flag off, the factory with the flag on. That flag alone decides whether the discount
 * handle is observed and handed to the swap builder.
 */
#include "indexes/swapindex.hpp"

#include <utility>

#include "errors.hpp"
#include "instruments/makevanillaswap.hpp"

namespace kestrone {

// Delegates with an empty discount handle and the flag off, so no discount curve is observed or
// given to the builder.
SwapIndex::SwapIndex(std::string family_name, Period tenor, std::int32_t settlement_days, Currency currency,
                     Calendar calendar, Period fixed_leg_tenor, BusinessDayConvention fixed_leg_convention,
                     DayCounter fixed_leg_day_counter, std::shared_ptr<IborIndex> ibor_index,
                     std::shared_ptr<Settings> settings)
    : SwapIndex(std::move(family_name), tenor, settlement_days, std::move(currency), std::move(calendar),
                fixed_leg_tenor, fixed_leg_convention, std::move(fixed_leg_day_counter), std::move(ibor_index),
                Handle<YieldTermStructure>(), false, std::move(settings)) {}

// The fixed leg's day counter becomes the index's own day counter, which underlying_swap reads
// back through day_counter() for the fixed leg.
SwapIndex::SwapIndex(std::string family_name, Period tenor, std::int32_t settlement_days, Currency currency,
                     Calendar calendar, Period fixed_leg_tenor, BusinessDayConvention fixed_leg_convention,
                     DayCounter fixed_leg_day_counter, std::shared_ptr<IborIndex> ibor_index,
                     Handle<YieldTermStructure> discount, bool exogenous_discount, std::shared_ptr<Settings> settings)
    : InterestRateIndex(std::move(family_name), tenor, settlement_days, std::move(currency), std::move(calendar),
                        std::move(fixed_leg_day_counter), std::move(settings)),
      swap_tenor_(tenor),
      fixed_leg_tenor_(fixed_leg_tenor),
      ibor_index_(std::move(ibor_index)),
      discount_(std::move(discount)),
      fixed_leg_convention_(fixed_leg_convention),
      exogenous_discount_(exogenous_discount) {
    // The IBOR index is always observed, so its changes reach this index's observers; the discount
    // handle is observed only when it is actually used.
    ibor_index_->observable().register_observer(core().link_observer());
    if (exogenous_discount_) discount_.register_observer(core().link_observer());
}

std::shared_ptr<SwapIndex> SwapIndex::with_exogenous_discount(
    std::string family_name, Period tenor, std::int32_t settlement_days, Currency currency, Calendar calendar,
    Period fixed_leg_tenor, BusinessDayConvention fixed_leg_convention, DayCounter fixed_leg_day_counter,
    std::shared_ptr<IborIndex> ibor_index, Handle<YieldTermStructure> discount, std::shared_ptr<Settings> settings) {
    // The constructor is private; make_shared cannot reach it.
    return std::shared_ptr<SwapIndex>(new SwapIndex(std::move(family_name), tenor, settlement_days,
                                                    std::move(currency), std::move(calendar), fixed_leg_tenor,
                                                    fixed_leg_convention, std::move(fixed_leg_day_counter),
                                                    std::move(ibor_index), std::move(discount), true,
                                                    std::move(settings)));
}

VanillaSwap SwapIndex::underlying_swap(Date fixing_date) const {
    KS_REQUIRE(!fixing_date.is_null(), "null fixing date");
    // Fixed rate 0 and a zero forward start: the swap begins on the effective date set below, and
    // forecast_fixing uses only its fair rate.
    MakeVanillaSwap builder(swap_tenor_, ibor_index_, 0.0, Period(0, TimeUnit::Days), settings());
    // value_date fails for a date off the fixing calendar, so an invalid fixing date is reported
    // before any swap is built.
    builder.with_effective_date(value_date(fixing_date))
        .with_fixed_leg_calendar(fixing_calendar())
        .with_fixed_leg_day_count(day_counter())
        .with_fixed_leg_tenor(fixed_leg_tenor_)
        .with_fixed_leg_convention(fixed_leg_convention_)
        .with_fixed_leg_termination_convention(fixed_leg_convention_);
    if (exogenous_discount_) builder.with_discounting_term_structure(discount_);
    return builder.build();
}

double SwapIndex::forecast_fixing(Date fixing_date) const { return underlying_swap(fixing_date)->fair_rate(); }

Date SwapIndex::maturity_date(Date value_date) const {
    return fixing_calendar().adjust(value_date + swap_tenor_, fixed_leg_convention_);
}

}  // namespace kestrone
