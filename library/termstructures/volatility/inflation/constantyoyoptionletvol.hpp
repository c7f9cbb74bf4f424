#pragma once
// One year-on-year optionlet volatility for every strike in a closed domain
// and every date from the base date on; the structure handed to the
// year-on-year optionlet pricers and cap/floor engines.
//
// The volatility is read from its quote at every query. Built from a number,
// the quote is the structure's own and nothing observes it; built with
// `from_parts` on a caller's handle, the structure observes the handle, so a
// relink or a new quote value reaches its observers. The structure moves
// with the evaluation date of its `Settings`, and with it the base date.
// There is no base level and no horizon: `max_date` is the last date of the
// calendar and is never checked.

#include <cstdint>
#include <memory>
#include <optional>

#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/inflation/mod.hpp"
#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class ConstantYoYOptionletVolatility final : public YoYOptionletVolatilitySurface {
  public:
    // On a new quote holding `volatility`. Never fails.
    ConstantYoYOptionletVolatility(double volatility, std::uint32_t settlement_days, Calendar calendar,
                                   BusinessDayConvention business_day_convention,
                                   std::optional<DayCounter> day_counter, Period observation_lag,
                                   Frequency frequency, bool index_is_interpolated, double min_strike,
                                   double max_strike, std::shared_ptr<Settings> settings);

    // On the caller's handle, which the structure observes. Never fails.
    static std::shared_ptr<ConstantYoYOptionletVolatility> from_parts(
        QuoteHandle volatility, std::uint32_t settlement_days, Calendar calendar,
        BusinessDayConvention business_day_convention, std::optional<DayCounter> day_counter,
        Period observation_lag, Frequency frequency, bool index_is_interpolated, double min_strike,
        double max_strike, std::shared_ptr<Settings> settings);

    // 31 December 2199.
    Date max_date() const override { return Date::max_date(); }
    Date base_date() const override { return record_.base_date(base()); }

    // In this order: the observed date's period, the base date, a date
    // observed before the base date, a strike outside the domain (unless
    // extrapolation is allowed), then the quote's own failures.
    double volatility(Date exercise_date, double strike, Period obs_lag) const override;
    // A missing day counter reads "no day counter provided for this term
    // structure".
    double total_variance(Date exercise_date, double strike, Period obs_lag) const override;

    Period observation_lag() const noexcept { return record_.observation_lag(); }
    Frequency frequency() const noexcept { return record_.frequency(); }
    bool index_is_interpolated() const noexcept { return record_.index_is_interpolated(); }
    BusinessDayConvention business_day_convention() const noexcept { return record_.business_day_convention(); }
    double min_strike() const noexcept { return min_strike_; }
    double max_strike() const noexcept { return max_strike_; }
    const QuoteHandle& volatility_quote() const noexcept { return volatility_; }

  private:
    struct Query {
        Date observed;
        Date base;
    };
    // The observed date and the base date of a query that passed the checks.
    Query checked_query(Date exercise_date, double strike, Period obs_lag) const;

    ConstantYoYOptionletVolatility(QuoteHandle volatility, bool observe_quote, std::uint32_t settlement_days,
                                   Calendar calendar, BusinessDayConvention business_day_convention,
                                   std::optional<DayCounter> day_counter, Period observation_lag,
                                   Frequency frequency, bool index_is_interpolated, double min_strike,
                                   double max_strike, std::shared_ptr<Settings> settings);

    YoYOptionletVolatilitySurfaceBase record_;
    QuoteHandle volatility_;
    double min_strike_;
    double max_strike_;
};

}  // namespace kestrone
