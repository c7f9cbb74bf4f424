/*
 * Implements a cap/floor volatility surface quoted on a grid of option tenors by strikes and read
 * through a bicubic spline in (strike, option time). The constructor checks the grid and builds a
 * first spline for the current reference date. With quotes it registers the structure's observer
 * with every quote, then hands the state to a LazySpline registered with the structure's
 * observable. A notification therefore makes the next query rebuild dates, times and spline.
 * Queries go from tenor to date to time, are range-checked at each step, and then read the spline.
 * The maximum date and time come from the last built spline while it is current, and from the
 * tenors otherwise.
 */
#include "termstructures/volatility/capfloor/capfloortermvolsurface.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/interpolations/bicubic.hpp"
#include "patterns/lazyobject.hpp"
#include "quotes/simplequote.hpp"

namespace kestrone {

namespace {

// What a rebuild produces for one reference date: the option dates of the
// tenors and the spline over (strike, option time); the spline's y nodes are
// the option times.
struct SplineState {
    // One date per option tenor, in tenor order.
    std::vector<Date> option_dates;
    BicubicSpline spline;
};

// For the surface's current reference date; every constructor gives the
// surface a calendar and a day counter.
SplineState build_spline(const CapFloorTermVolSurface& surface) {
    // For a moving surface this needs an evaluation date. Without one it throws, from the
    // constructor or from a rebuild.
    const Date reference = surface.reference_date();
    const Calendar& calendar = *surface.calendar();
    const DayCounter& day_counter = surface.day_counter();
    const BusinessDayConvention convention = surface.business_day_convention();
    const std::vector<Period>& tenors = surface.option_tenors();
    const CapFloorQuoteRows& quotes = surface.volatility_quotes();
    std::vector<Date> dates;
    std::vector<double> times;
    dates.reserve(tenors.size());
    times.reserve(tenors.size());
    for (Period tenor : tenors) {
        const Date date = calendar.advance(reference, tenor, convention, false);
        dates.push_back(date);
        // Times count from the reference date. For example, 3 tenors and 4 strikes give 3 times
        // and 3 rows of 4 quote values.
        times.push_back(day_counter.year_fraction(reference, date));
    }
    // x nodes are the strikes, y nodes the option times. The values are the quotes as they read at
    // this moment.
    BicubicSpline spline(surface.strikes(), std::move(times), quote_values(quotes));
    // Whether a query may extrapolate is decided by the range checks before the spline is read, so
    // the spline itself always extrapolates.
    spline.set_allow_extrapolation(true);
    return SplineState{std::move(dates), std::move(spline)};
}

}  // namespace

struct CapFloorTermVolSurface::Private {};

// The lazily rebuilt spline. It reads the surface's inputs through a
// reference: the surface owns it and outlives every calculation.
class CapFloorTermVolSurface::LazySpline final : public LazyObject {
  public:
    LazySpline(const CapFloorTermVolSurface& surface, SplineState state)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true),
          surface_(surface),
          state_(std::move(state)) {}

    void refresh() const { calculate(); }
    double value(double t, double strike) const {
        calculate();
        // The spline takes the strike first, so the argument order is swapped here.
        return state_.spline.value(strike, t);
    }
    // As last built (current only while `is_calculated()`).
    const std::vector<Date>& option_dates() const noexcept { return state_.option_dates; }
    const std::vector<double>& option_times() const noexcept { return state_.spline.y(); }

  private:
    // The new state is complete before it replaces the old one, so a failure
    // keeps the previous spline.
    void perform_calculations() const override { state_ = build_spline(surface_); }

    const CapFloorTermVolSurface& surface_;
    mutable SplineState state_;
};

CapFloorQuoteRows cap_floor_quote_rows_from_matrix(const Matrix& volatilities) {
    return quote_rows_from_matrix(volatilities);
}

CapFloorTermVolSurface::CapFloorTermVolSurface(const Private&, TermStructureBase record,
                                               BusinessDayConvention business_day_convention,
                                               std::vector<Period> option_tenors, std::vector<double> strikes,
                                               CapFloorQuoteRows volatilities, bool observe_quotes)
    : VolatilityTermStructure(std::move(record)),
      option_tenors_(std::move(option_tenors)),
      strikes_(std::move(strikes)),
      volatilities_(std::move(volatilities)),
      business_day_convention_(business_day_convention) {
    KS_REQUIRE(!option_tenors_.empty(), "empty option tenor vector");
    // A tenor of length 0 fails as well, because the length must be at least 1.
    KS_REQUIRE(option_tenors_.front().length() >= 1, "negative first option tenor: {}", option_tenors_.front());
    for (std::size_t i = 1; i < option_tenors_.size(); ++i) {
        // A pair that less_than cannot compare gives no value and counts as non-increasing. The
        // indices in the message count from 1.
        const std::optional<bool> less = Period::less_than(option_tenors_[i - 1], option_tenors_[i]);
        KS_REQUIRE(less.value_or(false), "non increasing option tenor: {} is {}, {} is {}", i,
                   option_tenors_[i - 1], i + 1, option_tenors_[i]);
    }
    KS_REQUIRE(!strikes_.empty(), "empty strike vector");
    // Strikes must rise strictly: two equal strikes fail.
    for (std::size_t i = 1; i < strikes_.size(); ++i)
        KS_REQUIRE(strikes_[i - 1] < strikes_[i], "non increasing strikes: {} is {}, {} is {}", i, strikes_[i - 1],
                   i + 1, strikes_[i]);
    // One row per tenor, and one column per strike in each row.
    KS_REQUIRE(volatilities_.size() == option_tenors_.size(),
               "mismatch between number of option tenors ({}) and number of volatility rows ({})",
               option_tenors_.size(), volatilities_.size());
    for (const std::vector<QuoteHandle>& row : volatilities_)
        KS_REQUIRE(row.size() == strikes_.size(), "mismatch between strikes ({}) and vol columns ({})",
                   strikes_.size(), row.size());

    // Built before anything is registered, so bad spline inputs or a missing evaluation date throw
    // from the constructor. This state is replaced at the first query, so the spline is built
    // twice.
    SplineState state = build_spline(*this);
    // Only with_quotes and moving_with_quotes pass true. Quotes made from a matrix are not
    // observed.
    if (observe_quotes) {
        const std::shared_ptr<Observer> observer = this->observer();
        for (const std::vector<QuoteHandle>& row : volatilities_)
            for (const QuoteHandle& quote : row) quote.register_observer(observer);
    }
    // Not calculated: the first query rebuilds from the quotes.
    spline_ = std::make_shared<LazySpline>(*this, std::move(state));
    // A notification of the structure's observable, such as a quote change forwarded by the
    // structure's observer, makes the spline rebuild on its next read.
    base().observable().register_observer(spline_);
}

CapFloorTermVolSurface::~CapFloorTermVolSurface() = default;

CapFloorTermVolSurface::CapFloorTermVolSurface(Date reference_date, Calendar calendar,
                                               BusinessDayConvention business_day_convention,
                                               std::vector<Period> option_tenors, std::vector<double> strikes,
                                               const Matrix& volatilities, DayCounter day_counter)
    : CapFloorTermVolSurface(
          Private{},
          TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
          business_day_convention, std::move(option_tenors), std::move(strikes),
          cap_floor_quote_rows_from_matrix(volatilities), false) {}

std::shared_ptr<CapFloorTermVolSurface> CapFloorTermVolSurface::with_quotes(
    Date reference_date, Calendar calendar, BusinessDayConvention business_day_convention,
    std::vector<Period> option_tenors, std::vector<double> strikes, CapFloorQuoteRows volatilities,
    DayCounter day_counter) {
    return std::make_shared<CapFloorTermVolSurface>(
        Private{}, TermStructureBase::with_reference_date(reference_date, std::move(calendar), std::move(day_counter)),
        business_day_convention, std::move(option_tenors), std::move(strikes), std::move(volatilities), true);
}

std::shared_ptr<CapFloorTermVolSurface> CapFloorTermVolSurface::moving(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    std::vector<Period> option_tenors, std::vector<double> strikes, const Matrix& volatilities,
    DayCounter day_counter, std::shared_ptr<Settings> settings) {
    return std::make_shared<CapFloorTermVolSurface>(
        Private{},
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, std::move(option_tenors), std::move(strikes),
        cap_floor_quote_rows_from_matrix(volatilities), false);
}

std::shared_ptr<CapFloorTermVolSurface> CapFloorTermVolSurface::moving_with_quotes(
    std::uint32_t settlement_days, Calendar calendar, BusinessDayConvention business_day_convention,
    std::vector<Period> option_tenors, std::vector<double> strikes, CapFloorQuoteRows volatilities,
    DayCounter day_counter, std::shared_ptr<Settings> settings) {
    return std::make_shared<CapFloorTermVolSurface>(
        Private{},
        TermStructureBase::moving(settlement_days, std::move(calendar), std::move(day_counter), std::move(settings)),
        business_day_convention, std::move(option_tenors), std::move(strikes), std::move(volatilities), true);
}

double CapFloorTermVolSurface::volatility(Period option_tenor, double strike, bool extrapolate) const {
    return volatility_date(option_date_from_tenor(option_tenor), strike, extrapolate);
}

double CapFloorTermVolSurface::volatility_date(Date end_date, double strike, bool extrapolate) const {
    check_range_date(end_date, extrapolate);
    return volatility_time(time_from_reference(end_date), strike, extrapolate);
}

double CapFloorTermVolSurface::volatility_time(double t, double strike, bool extrapolate) const {
    check_time_and_strike(t, strike, extrapolate);
    // Reading may trigger a rebuild, which throws for a moving surface that has no evaluation
    // date.
    return spline_->value(t, strike);
}

// Bringing the surface up to date brings its spline up to date.
void CapFloorTermVolSurface::perform_calculations() const { spline_->refresh(); }

Date CapFloorTermVolSurface::max_date() const {
    // spline_ is null until the constructor's end. While it is unset or stale, the date is
    // computed from the last tenor without building the spline.
    if (spline_ && spline_->is_calculated()) return spline_->option_dates().back();
    try {
        return option_date_from_tenor(option_tenors_.back());
    } catch (const KestroneError&) {
        // A surface whose reference date cannot be had (a moving one without
        // an evaluation date) still reports a maximum date.
        return Date::max_date();
    }
}

double CapFloorTermVolSurface::max_time() const {
    // Same rule as max_date; a stale spline's times may belong to an earlier reference date.
    if (spline_ && spline_->is_calculated()) return spline_->option_times().back();
    return time_from_reference(max_date());
}

// Computed anew from the tenors on each call, so the dates hold for the current reference date
// even while the spline is stale.
std::vector<Date> CapFloorTermVolSurface::option_dates() const {
    std::vector<Date> dates;
    dates.reserve(option_tenors_.size());
    for (Period tenor : option_tenors_) dates.push_back(option_date_from_tenor(tenor));
    return dates;
}

const std::vector<double>& CapFloorTermVolSurface::option_times() const {
    // The refresh comes first, so these times match the current reference date. The returned
    // reference stays valid only until the next rebuild replaces the state.
    spline_->refresh();
    return spline_->option_times();
}

}  // namespace kestrone
