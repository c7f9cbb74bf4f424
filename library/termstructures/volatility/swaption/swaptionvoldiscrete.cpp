/*
 * Implements the option-by-swap grid base. It validates the option and swap axes, builds a
 * `ComputedSwaptionGrid` for a reference date and keeps it in a `LazyGrid` that listens on the
 * term-structure base's observable. Every grid query goes through `current_grid`, so `LazyGrid`
 * recomputes only when it has been marked stale and the reference date has moved. `build_grid`
 * turns the axis into dates, year fractions and swap lengths and fits the linear map used by
 * `option_date_from_time`. `max_date` and `max_time` catch grid failures and fall back to the
 * largest date.
 */
#include "termstructures/volatility/swaption/swaptionvoldiscrete.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "errors.hpp"
#include "patterns/lazyobject.hpp"

namespace kestrone {

namespace {

// The option or the swap axis ("option" or "swap" in the messages).
void check_tenors(const std::vector<Period>& tenors, std::string_view axis) {
    KS_REQUIRE(!tenors.empty(), "at least one {} tenor is required", axis);
    // A zero-length first tenor fails as well, under the same message.
    KS_REQUIRE(tenors.front().length() > 0, "first {} tenor is negative ({})", axis, tenors.front());
    for (std::size_t i = 1; i < tenors.size(); ++i)
        KS_REQUIRE(Period::less_than(tenors[i - 1], tenors[i]) == true, "non increasing {} tenor: {} is {}, {} is {}",
                   axis, i, tenors[i - 1], i + 1, tenors[i]);
}

void check_option_dates(const std::vector<Date>& dates, Date reference_date) {
    KS_REQUIRE(!dates.empty(), "at least one option date is required");
    // Strictly after: an option date equal to the reference date fails.
    KS_REQUIRE(dates.front() > reference_date, "first option date ({}) must be greater than reference date ({})",
               dates.front(), reference_date);
    for (std::size_t i = 1; i < dates.size(); ++i)
        KS_REQUIRE(dates[i - 1] < dates[i], "non increasing option dates: {} is {}, {} is {}", i, dates[i - 1], i + 1,
                   dates[i]);
}

}  // namespace

// The grid and the reference date it was computed for. It reads the axes
// through a reference: the surface owns it and outlives every refresh.
class SwaptionVolatilityDiscrete::LazyGrid final : public LazyObject {
  public:
    // Starts out holding a grid already built for `reference_date`, so a first refresh with an
    // unchanged date keeps that grid.
    LazyGrid(const SwaptionVolatilityDiscrete& owner, Date reference_date, ComputedSwaptionGrid grid)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true),
          owner_(owner),
          reference_date_(reference_date),
          grid_(std::move(grid)) {}

    const ComputedSwaptionGrid& current() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
        return grid_;
    }

  private:
    // The cached date moves only with a grid built for it: a failed build
    // must not leave the old grid standing as the answer for the new date.
    void perform_calculations() const override {
        // `reference_date()` can itself fail, as for a moving surface without an evaluation date;
        // the exception passes out with both cached members untouched.
        const Date reference = owner_.reference_date();
        // An unchanged date, as after a quote notification, keeps the grid: only a date move
        // changes option dates and times.
        if (reference == reference_date_) return;
        grid_ = owner_.build_grid(reference);
        reference_date_ = reference;
    }

    const SwaptionVolatilityDiscrete& owner_;
    mutable Date reference_date_;
    mutable ComputedSwaptionGrid grid_;
};

SwaptionVolatilityDiscrete::SwaptionVolatilityDiscrete(SwaptionOptionAxis option_axis,
                                                       std::vector<Period> swap_tenors, TermStructureBase base,
                                                       BusinessDayConvention business_day_convention)
    : SwaptionVolatilityStructure(std::move(base)),
      option_axis_(std::move(option_axis)),
      swap_tenors_(std::move(swap_tenors)),
      business_day_convention_(business_day_convention) {
    // A date axis is checked against the record's reference date here; a tenor axis needs no date
    // until the grid is built.
    if (const auto* tenors = std::get_if<std::vector<Period>>(&option_axis_))
        check_tenors(*tenors, "option");
    else
        check_option_dates(std::get<std::vector<Date>>(option_axis_), reference_date());
    check_tenors(swap_tenors_, "swap");
    const Date reference = reference_date();
    // Built eagerly, so a swap tenor the grid cannot measure or a missing calendar fails
    // construction; `LazyGrid` keeps a reference to this object.
    grid_ = std::make_shared<LazyGrid>(*this, reference, build_grid(reference));
    // Registered on the base's observable, so an evaluation-date change or any other notification
    // reaching it marks the grid stale.
    this->base().observable().register_observer(grid_);
}

SwaptionVolatilityDiscrete::~SwaptionVolatilityDiscrete() = default;

// Builds everything for the given date without touching the cached grid; `LazyGrid` decides
// whether to store the result.
ComputedSwaptionGrid SwaptionVolatilityDiscrete::build_grid(Date reference_date) const {
    const std::optional<DayCounter>& day_counter = day_counter_opt();
    KS_REQUIRE(day_counter.has_value(), "no day counter for swaption vol discrete");
    std::vector<Date> dates;
    if (const auto* given = std::get_if<std::vector<Date>>(&option_axis_)) {
        dates = *given;
    } else {
        const std::optional<Calendar>& cal = calendar();
        KS_REQUIRE(cal.has_value(), "no calendar for swaption vol discrete");
        const std::vector<Period>& tenors = std::get<std::vector<Period>>(option_axis_);
        dates.reserve(tenors.size());
        // Each tenor is advanced from the reference date itself, not from the previous option
        // date.
        for (Period tenor : tenors)
            dates.push_back(cal->advance(reference_date, tenor, business_day_convention_, false));
    }
    std::vector<double> times;
    times.reserve(dates.size());
    for (Date d : dates) times.push_back(day_counter->year_fraction(reference_date, d));
    std::vector<double> lengths;
    lengths.reserve(swap_tenors_.size());
    for (Period tenor : swap_tenors_) lengths.push_back(swap_length(tenor));

    std::vector<double> x;
    std::vector<double> y;
    x.reserve(times.size() + 1);
    y.reserve(times.size() + 1);
    // The anchor (0, serial of R) lets times before the first option map between R and that date.
    // Example: R = 45000 and one option at time 1.0 on 45365 give x = {0, 1}, y = {45000, 45365};
    // time 0.5 maps to 45182.5.
    x.push_back(0.0);
    y.push_back(reference_date.serial_number());
    for (std::size_t i = 0; i < dates.size(); ++i) {
        x.push_back(times[i]);
        y.push_back(dates[i].serial_number());
    }
    LinearInterpolation interpolation(std::move(x), std::move(y));
    // Extrapolation continues the last segment past the last option time and the first segment
    // below zero.
    interpolation.set_allow_extrapolation(true);
    return ComputedSwaptionGrid{std::move(dates), std::move(times), std::move(lengths), std::move(interpolation)};
}

const ComputedSwaptionGrid& SwaptionVolatilityDiscrete::current_grid() const { return grid_->current(); }

// Refreshes the grid and discards the reference; only the refresh matters.
void SwaptionVolatilityDiscrete::perform_calculations() const { (void)grid_->current(); }

// Each accessor returns a copy taken from the refreshed grid, so it stays valid after later
// refreshes.
std::vector<Date> SwaptionVolatilityDiscrete::option_dates() const { return current_grid().option_dates; }

std::vector<double> SwaptionVolatilityDiscrete::option_times() const { return current_grid().option_times; }

std::vector<double> SwaptionVolatilityDiscrete::swap_lengths() const { return current_grid().swap_lengths; }

SwaptionGrid SwaptionVolatilityDiscrete::grid() const {
    const ComputedSwaptionGrid& g = current_grid();
    return SwaptionGrid{g.option_times, g.swap_lengths, g.option_dates, swap_tenors_};
}

Date SwaptionVolatilityDiscrete::option_date_from_time(double option_time) const {
    // Truncation drops the fraction toward zero: 45182.5 gives 45182.
    const double serial = std::trunc(current_grid().option_interpolation.value(option_time));
    // Held at the ends of the 32-bit range; the date check refuses both.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    const double held = serial < lowest ? lowest : (serial > highest ? highest : serial);
    return Date::from_serial(static_cast<std::int64_t>(held));
}

Date SwaptionVolatilityDiscrete::max_date() const {
    try {
        // The axis checks require at least one node, so `back()` reads the last option date; a
        // failed refresh falls back to the largest date.
        return current_grid().option_dates.back();
    } catch (const KestroneError&) {
        return Date::max_date();
    }
}

double SwaptionVolatilityDiscrete::max_time() const {
    const ComputedSwaptionGrid* grid = nullptr;
    try {
        grid = &current_grid();
    } catch (const KestroneError&) {
        // The time of the largest date, whose own failure (no reference date)
        // is the one to report.
        return time_from_reference(Date::max_date());
    }
    // At least one option time exists because the axis checks require a node.
    return grid->option_times.back();
}

}  // namespace kestrone
