/*
 * Implements the volatility matrix: one volatility quote per option node and swap tenor, plus
 * optional shifts of the same shape, both read by bilinear interpolation over swap length and
 * option time. The constructor checks the matrix shapes against the grid, registers every quote
 * with the surface's observer, builds the interpolations once and stores them in
 * `LazyInterpolations`, which listens on the base's observable. A notification marks them stale,
 * and the next `volatility_impl`, `shift_impl` or `calculate` rebuilds them from the refreshed
 * grid and the current quote values. The factories differ only in reference-date handling, option
 * axis, and whether values arrive as quotes or a `Matrix`.
 */
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"

#include <utility>

#include "errors.hpp"
#include "math/interpolations/bilinear.hpp"
#include "patterns/lazyobject.hpp"
#include "quotes/simplequote.hpp"

namespace kestrone {

namespace {

// x = the swap lengths, y = the option times, z = one row per option node.
struct MatrixInterpolations {
    // Both interpolations share the same axes; only their values differ.
    BilinearInterpolation volatility;
    BilinearInterpolation shift;
};

MatrixInterpolations build_interpolations(const ComputedSwaptionGrid& grid, const SwaptionQuoteRows& quotes,
                                          const SwaptionShiftRows& shifts, bool flat_extrapolation) {
    // `quote_values` reads the quotes as they are at this call, so each rebuild picks up their
    // latest values.
    std::vector<std::vector<double>> values = quote_values(quotes);
    std::vector<std::vector<double>> shift_values =
        shifts.empty() ? std::vector<std::vector<double>>(grid.option_dates.size(),
                                                          std::vector<double>(grid.swap_lengths.size(), 0.0))
                       : shifts;
    MatrixInterpolations built{BilinearInterpolation(grid.swap_lengths, grid.option_times, std::move(values)),
                               BilinearInterpolation(grid.swap_lengths, grid.option_times, std::move(shift_values))};
    // Flat extrapolation clamps the point onto the grid instead.
    if (!flat_extrapolation) {
        // Without flat extrapolation, points outside the grid extend the edge segments of each
        // interpolation.
        built.volatility.set_allow_extrapolation(true);
        built.shift.set_allow_extrapolation(true);
    }
    return built;
}

}  // namespace

// An empty tag: the factories pass one to select the full constructor.
struct SwaptionVolatilityMatrix::Private {};

// The two interpolations, rebuilt lazily. They read the surface's inputs
// through a reference: the surface owns them and outlives every rebuild.
class SwaptionVolatilityMatrix::LazyInterpolations final : public LazyObject {
  public:
    // Takes the interpolations built during construction, which stand until the first refresh.
    LazyInterpolations(const SwaptionVolatilityMatrix& owner, MatrixInterpolations built)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true), owner_(owner), built_(std::move(built)) {}

    // Recalculates only when stale; both `volatility` and `shift` call it before reading.
    void refresh() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
    }
    double volatility(double option_time, double swap_length) const {
        refresh();
        return evaluate(built_.volatility, option_time, swap_length);
    }
    double shift(double option_time, double swap_length) const {
        refresh();
        return evaluate(built_.shift, option_time, swap_length);
    }

  private:
    double evaluate(const BilinearInterpolation& interpolation, double option_time, double swap_length) const {
        // The interpolations take swap length as x and option time as y, so the arguments are
        // passed in reverse order here.
        return owner_.flat_extrapolation_ ? interpolation.value_clamped(swap_length, option_time)
                                          : interpolation.value(swap_length, option_time);
    }
    // The grid first (new option times when the reference date has moved);
    // the new interpolations are complete before they replace the old ones.
    void perform_calculations() const override {
        // `current_grid()` refreshes the grid first, so option times follow a moved reference
        // date; the flat-extrapolation choice is read from the owner on each rebuild.
        built_ = build_interpolations(owner_.current_grid(), owner_.volatilities_, owner_.shifts_,
                                      owner_.flat_extrapolation_);
    }

    const SwaptionVolatilityMatrix& owner_;
    mutable MatrixInterpolations built_;
};

namespace {

SwaptionShiftRows shift_rows_from_matrix(const Matrix& shifts) {
    // A matrix with no rows means no shifts; any other matrix becomes rows that the constructor
    // checks for shape.
    return shifts.rows() == 0 ? SwaptionShiftRows{} : shifts.to_rows();
}

}  // namespace

// Members are initialised after the grid base, so the shape checks can read the grid's option-node
// count.
SwaptionVolatilityMatrix::SwaptionVolatilityMatrix(const Private&, SwaptionOptionAxis option_axis,
                                                   std::vector<Period> swap_tenors, TermStructureBase base,
                                                   BusinessDayConvention business_day_convention,
                                                   SwaptionQuoteRows volatilities, VolatilityType volatility_type,
                                                   SwaptionShiftRows shifts, bool flat_extrapolation)
    : SwaptionVolatilityDiscrete(std::move(option_axis), std::move(swap_tenors), std::move(base),
                                 business_day_convention),
      volatilities_(std::move(volatilities)),
      shifts_(std::move(shifts)),
      volatility_type_(volatility_type),
      flat_extrapolation_(flat_extrapolation) {
    // n counts option nodes whether the axis was tenors or dates. Example: 3 option tenors and 2
    // swap tenors require 3 rows of 2 quotes.
    const std::size_t n = current_grid().option_dates.size();
    const std::size_t m = this->swap_tenors().size();
    KS_REQUIRE(volatilities_.size() == n,
               "mismatch between number of option dates ({}) and number of rows ({}) in the vol matrix", n,
               volatilities_.size());
    for (const std::vector<QuoteHandle>& row : volatilities_)
        KS_REQUIRE(row.size() == m,
                   "mismatch between number of swap tenors ({}) and number of columns ({}) in the vol matrix", m,
                   row.size());
    // Shifts are optional; when given, they must match the volatility matrix's shape exactly.
    if (!shifts_.empty()) {
        KS_REQUIRE(shifts_.size() == n,
                   "mismatch between number of option dates ({}) and number of rows ({}) in the shift matrix", n,
                   shifts_.size());
        for (const std::vector<double>& row : shifts_)
            KS_REQUIRE(row.size() == m,
                       "mismatch between number of swap tenors ({}) and number of columns ({}) in the shift matrix",
                       m, row.size());
    }
    // Every quote reports to the surface's observer, so a change to any one of them notifies the
    // surface.
    const std::shared_ptr<Observer> observer = this->observer();
    for (const std::vector<QuoteHandle>& row : volatilities_)
        for (const QuoteHandle& quote : row) quote.register_observer(observer);
    // Built once here, so a failure while building fails construction before the lazy object
    // exists.
    MatrixInterpolations built = build_interpolations(current_grid(), volatilities_, shifts_, flat_extrapolation_);
    // Not calculated: the first query rebuilds from the quotes.
    interpolations_ = std::make_shared<LazyInterpolations>(*this, std::move(built));
    // Registered on the base's observable, beside the grid, so notifications reaching it mark the
    // interpolations stale.
    this->base().observable().register_observer(interpolations_);
}

SwaptionVolatilityMatrix::~SwaptionVolatilityMatrix() = default;

// Builds a matrix with a fixed reference date from plain numbers, which `quote_rows_from_matrix`
// turns into quote rows.
SwaptionVolatilityMatrix::SwaptionVolatilityMatrix(Date reference_date, Calendar calendar,
                                                   BusinessDayConvention business_day_convention,
                                                   std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
                                                   const Matrix& volatilities, DayCounter day_counter,
                                                   VolatilityType volatility_type, const Matrix& shifts,
                                                   bool flat_extrapolation)
    : SwaptionVolatilityMatrix(
          Private{}, SwaptionOptionAxis(std::move(option_tenors)), std::move(swap_tenors),
          TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
          business_day_convention, quote_rows_from_matrix(volatilities), volatility_type,
          shift_rows_from_matrix(shifts), flat_extrapolation) {}

// Takes the caller's quote rows as they are, so those quotes keep driving the surface; the
// reference date stays fixed.
std::shared_ptr<SwaptionVolatilityMatrix> SwaptionVolatilityMatrix::fixed_quotes(
    Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
    std::vector<Period> option_tenors, std::vector<Period> swap_tenors, SwaptionQuoteRows volatilities,
    DayCounter day_counter, VolatilityType volatility_type, SwaptionShiftRows shifts, bool flat_extrapolation) {
    return std::make_shared<SwaptionVolatilityMatrix>(
        Private{}, SwaptionOptionAxis(std::move(option_tenors)), std::move(swap_tenors),
        TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
        business_day_convention, std::move(volatilities), volatility_type, std::move(shifts), flat_extrapolation);
}

// Zero settlement days: the reference date is the evaluation date of `settings` and moves with it.
std::shared_ptr<SwaptionVolatilityMatrix> SwaptionVolatilityMatrix::moving(
    Calendar calendar, BusinessDayConvention business_day_convention, std::vector<Period> option_tenors,
    std::vector<Period> swap_tenors, SwaptionQuoteRows volatilities, DayCounter day_counter,
    VolatilityType volatility_type, SwaptionShiftRows shifts, std::shared_ptr<Settings> settings,
    bool flat_extrapolation) {
    return std::make_shared<SwaptionVolatilityMatrix>(
        Private{}, SwaptionOptionAxis(std::move(option_tenors)), std::move(swap_tenors),
        TermStructureBase::moving(0, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, std::move(volatilities), volatility_type, std::move(shifts), flat_extrapolation);
}

// Same as `moving`, with values and shifts converted from matrices first.
std::shared_ptr<SwaptionVolatilityMatrix> SwaptionVolatilityMatrix::moving_matrix(
    Calendar calendar, BusinessDayConvention business_day_convention, std::vector<Period> option_tenors,
    std::vector<Period> swap_tenors, const Matrix& volatilities, DayCounter day_counter,
    VolatilityType volatility_type, const Matrix& shifts, std::shared_ptr<Settings> settings,
    bool flat_extrapolation) {
    return moving(std::move(calendar), business_day_convention, std::move(option_tenors), std::move(swap_tenors),
                  quote_rows_from_matrix(volatilities), std::move(day_counter), volatility_type,
                  shift_rows_from_matrix(shifts), std::move(settings), flat_extrapolation);
}

// Option dates are used as given; the first must come after `reference_date`.
std::shared_ptr<SwaptionVolatilityMatrix> SwaptionVolatilityMatrix::with_option_dates(
    Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
    std::vector<Date> option_dates, std::vector<Period> swap_tenors, const Matrix& volatilities,
    DayCounter day_counter, VolatilityType volatility_type, const Matrix& shifts, bool flat_extrapolation) {
    return std::make_shared<SwaptionVolatilityMatrix>(
        Private{}, SwaptionOptionAxis(std::move(option_dates)), std::move(swap_tenors),
        TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
        business_day_convention, quote_rows_from_matrix(volatilities), volatility_type,
        shift_rows_from_matrix(shifts), flat_extrapolation);
}

double SwaptionVolatilityMatrix::volatility_impl(double option_time, double swap_length, double) const {
    // The third argument does not enter the result: the value depends on option time and swap
    // length only.
    return interpolations_->volatility(option_time, swap_length);
}

double SwaptionVolatilityMatrix::shift_impl(double option_time, double swap_length) const {
    return interpolations_->shift(option_time, swap_length);
}

// Brings the interpolations, and through them the grid, up to date without evaluating anything.
void SwaptionVolatilityMatrix::calculate() const { interpolations_->refresh(); }

}  // namespace kestrone
