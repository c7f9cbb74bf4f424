/*
 * Builds the flat swaption volatility surface in each of its ways and guards its shift. Every
 * builder ends in the tag-guarded constructor. `moving` and the number-built constructor wrap the
 * value in a new quote and pass false, so nothing observes it. `with_quote`, `moving_with_quote`
 * and `from_parts` hand over the caller's handle and pass true. The quote is read only when
 * queried, so building checks nothing.
 */
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"

#include <utility>

#include "errors.hpp"
#include "quotes/simplequote.hpp"

namespace kestrone {

// The tag is defined only in this file, so only this file can make the argument the full
// constructor asks for, while `make_shared` can still call that public constructor.
struct ConstantSwaptionVolatility::Private {};

ConstantSwaptionVolatility::ConstantSwaptionVolatility(const Private&, TermStructureBase base,
                                                       BusinessDayConvention business_day_convention,
                                                       QuoteHandle volatility, VolatilityType volatility_type,
                                                       double shift, bool observe_quote)
    : SwaptionVolatilityStructure(std::move(base)),
      volatility_(std::move(volatility)),
      shift_(shift),
      volatility_type_(volatility_type),
      business_day_convention_(business_day_convention) {
    // Registering passes a relink of the handle, or a new quote value, on to the surface's
    // observers.
    if (observe_quote) volatility_.register_observer(observer());
}

ConstantSwaptionVolatility::ConstantSwaptionVolatility(Date reference_date, Calendar calendar,
                                                       BusinessDayConvention business_day_convention,
                                                       double volatility, DayCounter day_counter,
                                                       VolatilityType volatility_type, double shift)
    : ConstantSwaptionVolatility(
          Private{},
          TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
          business_day_convention, quote_handle_from_value(volatility), volatility_type, shift, false) {}

std::shared_ptr<ConstantSwaptionVolatility> ConstantSwaptionVolatility::with_quote(
    Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention, QuoteHandle volatility,
    DayCounter day_counter, VolatilityType volatility_type, double shift) {
    // This goes through `from_parts`, so the caller's handle is observed.
    return from_parts(
        TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
        business_day_convention, std::move(volatility), volatility_type, shift);
}

std::shared_ptr<ConstantSwaptionVolatility> ConstantSwaptionVolatility::moving(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    double volatility, DayCounter day_counter, VolatilityType volatility_type, double shift,
    std::shared_ptr<Settings> settings) {
    // This calls `make_shared` directly with false rather than through `from_parts`, which always
    // observes; the fresh quote is the surface's own.
    return std::make_shared<ConstantSwaptionVolatility>(
        Private{},
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, quote_handle_from_value(volatility), volatility_type, shift, false);
}

std::shared_ptr<ConstantSwaptionVolatility> ConstantSwaptionVolatility::moving_with_quote(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    QuoteHandle volatility, DayCounter day_counter, VolatilityType volatility_type, double shift,
    std::shared_ptr<Settings> settings) {
    return from_parts(
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, std::move(volatility), volatility_type, shift);
}

std::shared_ptr<ConstantSwaptionVolatility> ConstantSwaptionVolatility::from_parts(
    TermStructureBase base, BusinessDayConvention business_day_convention, QuoteHandle volatility,
    VolatilityType volatility_type, double shift) {
    return std::make_shared<ConstantSwaptionVolatility>(Private{}, std::move(base), business_day_convention,
                                                        std::move(volatility), volatility_type, shift, true);
}

// Both coordinates are ignored because one shift serves the whole surface.
double ConstantSwaptionVolatility::shift_impl(double, double) const {
    // A surface of any other type fails here, whatever shift it was given when built.
    KS_REQUIRE(volatility_type_ == VolatilityType::ShiftedLognormal,
               "shift parameter only makes sense for lognormal volatilities");
    return shift_;
}

}  // namespace kestrone
