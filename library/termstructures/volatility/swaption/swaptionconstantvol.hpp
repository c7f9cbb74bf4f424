#pragma once
// One swaption volatility for every option expiry, swap length and strike, up
// to the largest date and a 100-year swap; the flat volatility of the swaption
// engines and of the calibration helpers.
//
// The volatility is read from its quote at every query (nothing is cached).
// Built from a number, the quote is the surface's own and nothing observes
// it; built on a caller's handle, the surface observes the handle, so a relink
// or a new quote value reaches the surface's observers. A moving surface
// follows the evaluation date of its `Settings`; it needs one only when a
// query asks for the reference date, not to be built. Nothing is checked at
// construction.

#include <cstdint>
#include <memory>

#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"

namespace kestrone {

class ConstantSwaptionVolatility final : public SwaptionVolatilityStructure {
  public:
    // Fixed, on a new quote holding `volatility`.
    ConstantSwaptionVolatility(Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
                               double volatility, DayCounter day_counter,
                               VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
                               double shift = 0.0);

    // Fixed, on the caller's handle.
    static std::shared_ptr<ConstantSwaptionVolatility> with_quote(
        Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention, QuoteHandle volatility,
        DayCounter day_counter, VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
        double shift = 0.0);
    // Moving, on a new quote holding `volatility`.
    static std::shared_ptr<ConstantSwaptionVolatility> moving(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        double volatility, DayCounter day_counter, VolatilityType volatility_type, double shift,
        std::shared_ptr<Settings> settings);
    // Moving, on the caller's handle.
    static std::shared_ptr<ConstantSwaptionVolatility> moving_with_quote(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        QuoteHandle volatility, DayCounter day_counter, VolatilityType volatility_type, double shift,
        std::shared_ptr<Settings> settings);
    // On a record built by the caller (fixed or moving), observing the handle.
    static std::shared_ptr<ConstantSwaptionVolatility> from_parts(TermStructureBase base,
                                                                  BusinessDayConvention business_day_convention,
                                                                  QuoteHandle volatility,
                                                                  VolatilityType volatility_type, double shift);

    Date max_date() const override { return Date::max_date(); }
    BusinessDayConvention business_day_convention() const override { return business_day_convention_; }

    // The quote's current value; coordinates and strike play no part. The
    // failures of an empty handle or an unset quote pass through.
    double volatility_impl(double, double, double) const override { return volatility_.current_link()->value(); }
    Period max_swap_tenor() const override { return Period(100, TimeUnit::Years); }
    VolatilityType volatility_type() const override { return volatility_type_; }
    // The stored shift; a normal volatility has none to give, not even 0.
    double shift_impl(double, double) const override;

    const QuoteHandle& volatility_quote() const noexcept { return volatility_; }

    struct Private;
    // Through the constructor and the factories only.
    ConstantSwaptionVolatility(const Private&, TermStructureBase base, BusinessDayConvention business_day_convention,
                               QuoteHandle volatility, VolatilityType volatility_type, double shift,
                               bool observe_quote);

  private:
    QuoteHandle volatility_;
    double shift_;
    VolatilityType volatility_type_;
    BusinessDayConvention business_day_convention_;
};

}  // namespace kestrone
