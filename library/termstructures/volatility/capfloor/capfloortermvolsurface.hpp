#pragma once
// The market's flat (term) volatilities of whole caps and floors, quoted by
// cap length (option tenor) and strike, interpolated by a bicubic spline over
// strike and option time.
//
// The volatilities come from quotes. The spline is rebuilt lazily: a quote
// change (for the constructors on the caller's quotes) or a move of the
// evaluation date (for a moving surface) only marks it stale, and the next
// query rebuilds option times and spline from the current reference date and
// quote values. A failed rebuild keeps the previous spline, reports the
// failure to that query and is retried by the next one.
//
// Queries check as every volatility structure does (see
// volatilitytermstructure.hpp) with the first and last strike as the strike
// domain. Below the first option time nothing bounds the time but 0: the
// spline extrapolates there without permission; with permission it also
// extrapolates past the last option time and outside the strikes.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/matrix.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/volatilitytermstructure.hpp"

namespace kestrone {

// One row of quotes per option tenor, one quote per strike.
using CapFloorQuoteRows = std::vector<std::vector<QuoteHandle>>;

// One new quote per element, row by row.
CapFloorQuoteRows cap_floor_quote_rows_from_matrix(const Matrix& volatilities);

class CapFloorTermVolSurface final : public VolatilityTermStructure {
  public:
    // Fixed at `reference_date`, on quotes of its own made from the matrix
    // (one row per option tenor): the surface never changes.
    CapFloorTermVolSurface(Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
                           std::vector<Period> option_tenors, std::vector<double> strikes,
                           const Matrix& volatilities, DayCounter day_counter);

    // Fixed, on the caller's quotes, which the surface observes.
    static std::shared_ptr<CapFloorTermVolSurface> with_quotes(Date reference_date, Calendar calendar,
                                                               BusinessDayConvention business_day_convention,
                                                               std::vector<Period> option_tenors,
                                                               std::vector<double> strikes,
                                                               CapFloorQuoteRows volatilities, DayCounter day_counter);
    // Following the evaluation date of `settings`, on quotes of its own.
    static std::shared_ptr<CapFloorTermVolSurface> moving(std::uint32_t settlement_days, Calendar calendar,
                                                          BusinessDayConvention business_day_convention,
                                                          std::vector<Period> option_tenors,
                                                          std::vector<double> strikes, const Matrix& volatilities,
                                                          DayCounter day_counter, std::shared_ptr<Settings> settings);
    // Following the evaluation date, on the caller's quotes.
    static std::shared_ptr<CapFloorTermVolSurface> moving_with_quotes(
        std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
        std::vector<Period> option_tenors, std::vector<double> strikes, CapFloorQuoteRows volatilities,
        DayCounter day_counter, std::shared_ptr<Settings> settings);

    // The checks run first (see above); then the spline at (strike, t).
    double volatility(Period option_tenor, double strike, bool extrapolate = false) const;
    double volatility_date(Date end_date, double strike, bool extrapolate = false) const;
    double volatility_time(double t, double strike, bool extrapolate = false) const;

    // Rebuilds option times and spline when a change has marked them stale
    // (or the last rebuild failed); every query does this first.
    void perform_calculations() const;

    // The option date of the last tenor from the current reference date, or
    // the largest date when the reference date cannot be had.
    Date max_date() const override;
    // The last option time, read from the spline's option times while they
    // are current.
    double max_time() const override;
    double min_strike() const override { return strikes_.front(); }
    double max_strike() const override { return strikes_.back(); }
    BusinessDayConvention business_day_convention() const override { return business_day_convention_; }

    const std::vector<Period>& option_tenors() const noexcept { return option_tenors_; }
    const std::vector<double>& strikes() const noexcept { return strikes_; }
    const CapFloorQuoteRows& volatility_quotes() const noexcept { return volatilities_; }
    // The option dates of the tenors from the current reference date.
    std::vector<Date> option_dates() const;
    // The option times of the spline, after a rebuild when stale.
    const std::vector<double>& option_times() const;

    class LazySpline;
    struct Private;
    // Through the constructor and the factories only.
    CapFloorTermVolSurface(const Private&, TermStructureBase record, BusinessDayConvention business_day_convention,
                           std::vector<Period> option_tenors, std::vector<double> strikes,
                           CapFloorQuoteRows volatilities, bool observe_quotes);
    ~CapFloorTermVolSurface() override;

  private:
    std::vector<Period> option_tenors_;
    std::vector<double> strikes_;
    CapFloorQuoteRows volatilities_;
    BusinessDayConvention business_day_convention_;
    // The option dates, times and spline, rebuilt lazily; its observer is
    // registered with the surface's observable.
    std::shared_ptr<LazySpline> spline_;
};

}  // namespace kestrone
