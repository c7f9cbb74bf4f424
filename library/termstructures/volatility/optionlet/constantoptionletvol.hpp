#pragma once
// One optionlet volatility for every option time and strike, up to the
// largest date; the flat volatility of the cap/floor engines.
//
// The volatility is read from its quote at every query (nothing is cached).
// Built from a number, the quote is the structure's own and nothing observes
// it; built on a caller's handle, the structure observes the handle, so a
// relink or a new quote value reaches the structure's observers. A moving
// structure follows the evaluation date of its `Settings`: the time to a given
// option date (and with it every variance by date or tenor) changes with the
// evaluation date, the volatility does not. Nothing is checked at
// construction: the volatility, type and displacement are stored as given.

#include <cstdint>
#include <memory>

#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"

namespace kestrone {

class ConstantOptionletVolatility final : public OptionletVolatilityStructure {
  public:
    // Fixed, on a new quote holding `volatility`.
    ConstantOptionletVolatility(Date reference_date, Calendar calendar,
                                BusinessDayConvention business_day_convention, double volatility,
                                DayCounter day_counter,
                                VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
                                double displacement = 0.0);

    // Fixed, on the caller's handle.
    static std::shared_ptr<ConstantOptionletVolatility> with_quote(
        Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention, QuoteHandle volatility,
        DayCounter day_counter, VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
        double displacement = 0.0);
    // Moving, on a new quote holding `volatility`.
    static std::shared_ptr<ConstantOptionletVolatility> moving(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        double volatility, DayCounter day_counter, VolatilityType volatility_type,
        std::shared_ptr<Settings> settings, double displacement = 0.0);
    // Moving, on the caller's handle.
    static std::shared_ptr<ConstantOptionletVolatility> moving_with_quote(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        QuoteHandle volatility, DayCounter day_counter, VolatilityType volatility_type,
        std::shared_ptr<Settings> settings, double displacement = 0.0);
    // On a record built by the caller (fixed or moving), observing the handle.
    static std::shared_ptr<ConstantOptionletVolatility> with_quote_handle(
        TermStructureBase base, BusinessDayConvention business_day_convention, QuoteHandle volatility,
        VolatilityType volatility_type, double displacement);

    Date max_date() const override { return Date::max_date(); }
    BusinessDayConvention business_day_convention() const override { return business_day_convention_; }

    // The quote's current value; the time and strike play no part. The
    // failures of an empty handle or an unset quote pass through.
    double volatility_impl(double, double) const override { return volatility_.current_link()->value(); }
    VolatilityType volatility_type() const override { return volatility_type_; }
    double displacement() const override { return displacement_; }

    const QuoteHandle& volatility_quote() const noexcept { return volatility_; }

    struct Private;
    // Through the constructor and the factories only.
    ConstantOptionletVolatility(const Private&, TermStructureBase base,
                                BusinessDayConvention business_day_convention, QuoteHandle volatility,
                                VolatilityType volatility_type, double displacement, bool observe_quote);

  private:
    QuoteHandle volatility_;
    double displacement_;
    VolatilityType volatility_type_;
    BusinessDayConvention business_day_convention_;
};

}  // namespace kestrone
