#pragma once
// The at-the-money swaption volatility surface given as a grid: one quote per
// option node and swap tenor, and optionally a grid of shifts of the same
// shape (none means 0 everywhere), each interpolated bilinearly in swap length
// and option time. The strike of a query is checked and otherwise ignored.
//
// Past the grid the surface either continues the edge cells linearly (the
// default) or, with flat extrapolation, holds the nearest edge or corner
// value. Below the first option time and the first swap length nothing but 0
// bounds the query, so the surface answers there without permission; past the
// last ones it needs permission (see swaptionvolstructure.hpp).
//
// The quotes are read only when the surface rebuilds: a quote change (or a
// relinked quote handle) and, for a moving surface, a change of the
// evaluation date mark the interpolations stale, and the next query refreshes
// the grid (swaptionvoldiscrete.hpp) and rebuilds both interpolations from the
// quotes' current values. A failed rebuild keeps the previous interpolations,
// is reported by that query and retried by the next. After a rebuild a query
// is the checks and one bilinear evaluation, with no allocation.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/matrix.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/swaption/swaptionvoldiscrete.hpp"

namespace kestrone {

// One row per option node, one entry per swap tenor.
using SwaptionQuoteRows = std::vector<std::vector<QuoteHandle>>;
using SwaptionShiftRows = std::vector<std::vector<double>>;

class SwaptionVolatilityMatrix final : public SwaptionVolatilityDiscrete {
  public:
    // Fixed at `reference_date`, on quotes of its own made from the matrix
    // (row i for option tenor i): the surface never changes. An empty shift
    // matrix means no shifts.
    SwaptionVolatilityMatrix(Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
                             std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
                             const Matrix& volatilities, DayCounter day_counter,
                             VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
                             const Matrix& shifts = Matrix(), bool flat_extrapolation = false);

    // Fixed, on the caller's quotes, which the surface observes. No shift rows
    // means no shifts.
    static std::shared_ptr<SwaptionVolatilityMatrix> fixed_quotes(
        Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
        std::vector<Period> option_tenors, std::vector<Period> swap_tenors, SwaptionQuoteRows volatilities,
        DayCounter day_counter, VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
        SwaptionShiftRows shifts = {}, bool flat_extrapolation = false);
    // Following the evaluation date of `settings` (no settlement days), on the
    // caller's quotes.
    static std::shared_ptr<SwaptionVolatilityMatrix> moving(
        Calendar calendar, BusinessDayConvention business_day_convention, std::vector<Period> option_tenors,
        std::vector<Period> swap_tenors, SwaptionQuoteRows volatilities, DayCounter day_counter,
        VolatilityType volatility_type, SwaptionShiftRows shifts, std::shared_ptr<Settings> settings,
        bool flat_extrapolation = false);
    // Following the evaluation date, on quotes of its own.
    static std::shared_ptr<SwaptionVolatilityMatrix> moving_matrix(
        Calendar calendar, BusinessDayConvention business_day_convention, std::vector<Period> option_tenors,
        std::vector<Period> swap_tenors, const Matrix& volatilities, DayCounter day_counter,
        VolatilityType volatility_type, const Matrix& shifts, std::shared_ptr<Settings> settings,
        bool flat_extrapolation = false);
    // Fixed, on explicit option dates, on quotes of its own.
    static std::shared_ptr<SwaptionVolatilityMatrix> with_option_dates(
        Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
        std::vector<Date> option_dates, std::vector<Period> swap_tenors, const Matrix& volatilities,
        DayCounter day_counter, VolatilityType volatility_type = VolatilityType::ShiftedLognormal,
        const Matrix& shifts = Matrix(), bool flat_extrapolation = false);

    // The interpolated volatility at (swap length, option time); the strike
    // plays no part.
    double volatility_impl(double option_time, double swap_length, double strike) const override;
    Period max_swap_tenor() const override { return swap_tenors().back(); }
    VolatilityType volatility_type() const override { return volatility_type_; }
    // The interpolated shift, for either volatility type.
    double shift_impl(double option_time, double swap_length) const override;
    SwaptionGrid as_discrete() const override { return grid(); }

    // Refreshes the grid and rebuilds the interpolations when a change has
    // marked them stale (or the last rebuild failed); every query does this
    // first.
    void calculate() const;

    const SwaptionQuoteRows& volatility_quotes() const noexcept { return volatilities_; }
    // As given: empty when there are no shifts.
    const SwaptionShiftRows& shifts() const noexcept { return shifts_; }
    bool flat_extrapolation() const noexcept { return flat_extrapolation_; }

    class LazyInterpolations;
    struct Private;
    // Through the constructor and the factories only.
    SwaptionVolatilityMatrix(const Private&, SwaptionOptionAxis option_axis, std::vector<Period> swap_tenors,
                             TermStructureBase base, BusinessDayConvention business_day_convention,
                             SwaptionQuoteRows volatilities, VolatilityType volatility_type, SwaptionShiftRows shifts,
                             bool flat_extrapolation);
    ~SwaptionVolatilityMatrix() override;

  private:

    SwaptionQuoteRows volatilities_;
    SwaptionShiftRows shifts_;
    VolatilityType volatility_type_;
    bool flat_extrapolation_;
    // Registered with the surface's observable.
    std::shared_ptr<LazyInterpolations> interpolations_;
};

}  // namespace kestrone
