/*
 * Implements the constructors and factories of the flat optionlet volatility. Every path builds a
 * term-structure record, either fixed at a reference date or moving with settlement days and a
 * Settings object, plus a quote handle. Every path then ends in the one tag constructor. The paths
 * given a plain number wrap it with quote_handle_from_value and pass false for observation. The
 * paths given a caller's handle go through with_quote_handle, which passes true.
 */
#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"

#include <utility>

#include "quotes/simplequote.hpp"

namespace kestrone {

// Empty tag that is complete only in this file, so the public tag constructor can be reached by
// make_shared here while other code cannot create the argument it needs.
struct ConstantOptionletVolatility::Private {};

ConstantOptionletVolatility::ConstantOptionletVolatility(const Private&, TermStructureBase base,
                                                         BusinessDayConvention business_day_convention,
                                                         QuoteHandle volatility, VolatilityType volatility_type,
                                                         double displacement, bool observe_quote)
    : OptionletVolatilityStructure(std::move(base)),
      volatility_(std::move(volatility)),
      displacement_(displacement),
      volatility_type_(volatility_type),
      business_day_convention_(business_day_convention) {
    // Registration runs in the body, after the base is constructed, so observer() belongs to the
    // finished OptionletVolatilityStructure; the number-built paths pass false and are not
    // registered.
    if (observe_quote) volatility_.register_observer(observer());
}

ConstantOptionletVolatility::ConstantOptionletVolatility(Date reference_date, Calendar calendar,
                                                         BusinessDayConvention business_day_convention,
                                                         double volatility, DayCounter day_counter,
                                                         VolatilityType volatility_type, double displacement)
    : ConstantOptionletVolatility(
          Private{},
          TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
          business_day_convention, quote_handle_from_value(volatility), volatility_type, displacement, false) {}

std::shared_ptr<ConstantOptionletVolatility> ConstantOptionletVolatility::with_quote(
    Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention, QuoteHandle volatility,
    DayCounter day_counter, VolatilityType volatility_type, double displacement) {
    // Routed through with_quote_handle so the caller's handle is observed.
    return with_quote_handle(
        TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
        business_day_convention, std::move(volatility), volatility_type, displacement);
}

std::shared_ptr<ConstantOptionletVolatility> ConstantOptionletVolatility::moving(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    double volatility, DayCounter day_counter, VolatilityType volatility_type, std::shared_ptr<Settings> settings,
    double displacement) {
    // The tag value is created here, where its type is complete; observation is off because the
    // quote was made from a number.
    return std::make_shared<ConstantOptionletVolatility>(
        Private{},
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, quote_handle_from_value(volatility), volatility_type, displacement, false);
}

std::shared_ptr<ConstantOptionletVolatility> ConstantOptionletVolatility::moving_with_quote(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    QuoteHandle volatility, DayCounter day_counter, VolatilityType volatility_type,
    std::shared_ptr<Settings> settings, double displacement) {
    return with_quote_handle(
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, std::move(volatility), volatility_type, displacement);
}

std::shared_ptr<ConstantOptionletVolatility> ConstantOptionletVolatility::with_quote_handle(
    TermStructureBase base, BusinessDayConvention business_day_convention, QuoteHandle volatility,
    VolatilityType volatility_type, double displacement) {
    // This is the only place that passes true for observe_quote.
    return std::make_shared<ConstantOptionletVolatility>(Private{}, std::move(base), business_day_convention,
                                                         std::move(volatility), volatility_type, displacement, true);
}

}  // namespace kestrone
