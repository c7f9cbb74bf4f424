/*
 * Serves a stripper's caplet volatilities as an optionlet volatility structure, linear in strike
 * on each fixing date and then linear in time. Construction first reads a Grid from the stripper,
 * because the base needs settlement days, calendar and day counter before it is built. A private
 * LazyLines is the observer of the stripper and of the base's observable, and its
 * perform_calculations calls build_lines. build_lines rebuilds the strike lines, the time nodes
 * and the maximum date, and it is reached through perform_calculations from volatility_impl and
 * max_date.
 */
#include "termstructures/volatility/optionlet/strippedoptionletadapter.hpp"

#include <utility>

#include "errors.hpp"
#include "math/interpolations/interpolation.hpp"
#include "patterns/lazyobject.hpp"

namespace kestrone {

// Read once at construction. The strike bounds stay fixed afterwards, while max_date only seeds
// max_date_, which each rebuild overwrites.
struct StrippedOptionletAdapter::Grid {
    std::uint32_t settlement_days;
    Calendar calendar;
    std::optional<DayCounter> day_counter;
    double min_strike;
    double max_strike;
    Date max_date;
};

// The lazy state of the lines. It reads the adapter through a reference: the
// adapter owns it and outlives every calculation.
class StrippedOptionletAdapter::LazyLines final : public LazyObject {
  public:
    explicit LazyLines(const StrippedOptionletAdapter& adapter)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true), adapter_(adapter) {}

    using LazyObject::calculate;

  private:
    void perform_calculations() const override { adapter_.build_lines(); }

    const StrippedOptionletAdapter& adapter_;
};

// The strike domain is read from optionlet 0 alone, taking its first and last strike as minimum
// and maximum.
StrippedOptionletAdapter::Grid StrippedOptionletAdapter::read_grid(const OptionletStripper& stripper) {
    const std::uint32_t settlement_days = stripper.settlement_days();
    KS_REQUIRE(stripper.calendar().has_value(), "stripped-optionlet adapter needs a calendar from the stripper");
    const std::vector<double> strikes = stripper.optionlet_strikes(0);
    KS_REQUIRE(!strikes.empty(), "stripped-optionlet adapter needs at least one strike");
    const std::vector<Date> fixing_dates = stripper.optionlet_fixing_dates();
    KS_REQUIRE(!fixing_dates.empty(), "stripped-optionlet adapter needs at least one fixing date");
    return Grid{settlement_days,   *stripper.calendar(), stripper.day_counter(), strikes.front(),
                strikes.back(),    fixing_dates.back()};
}

// stripper is copied here, not moved, because the same call also dereferences it for read_grid,
// and argument evaluation order is unspecified.
StrippedOptionletAdapter::StrippedOptionletAdapter(std::shared_ptr<OptionletStripper> stripper,
                                                   std::shared_ptr<Settings> settings)
    : StrippedOptionletAdapter(stripper, read_grid(*stripper), std::move(settings)) {}

StrippedOptionletAdapter::StrippedOptionletAdapter(std::shared_ptr<OptionletStripper> stripper, Grid grid,
                                                   std::shared_ptr<Settings> settings)
    : OptionletVolatilityStructure(TermStructureBase::moving(grid.settlement_days, std::move(grid.calendar),
                                                             std::move(grid.day_counter), std::move(settings))),
      stripper_(std::move(stripper)),
      lazy_(std::make_shared<LazyLines>(*this)),
      max_date_(grid.max_date),
      min_strike_(grid.min_strike),
      max_strike_(grid.max_strike) {
    // Registering lazy_ means a new strip marks the lines stale and reaches the adapter's
    // observers through the lazy state.
    stripper_->observable().register_observer(lazy_);
    // A new reference date reaches the adapter's observers too.
    base().observable().register_observer(lazy_);
}

StrippedOptionletAdapter::~StrippedOptionletAdapter() = default;

Observable& StrippedOptionletAdapter::observable() const { return lazy_->observable(); }

// Public entry to the lazy rebuild; LazyLines decides whether the lines are stale.
void StrippedOptionletAdapter::perform_calculations() const { lazy_->calculate(); }

// Builds into locals and assigns the members only once every interpolation has been constructed. A
// throw from a bad smile therefore leaves the previous lines, nodes and maximum date in place.
void StrippedOptionletAdapter::build_lines() const {
    const std::size_t n = stripper_->optionlet_maturities();
    std::vector<LinearInterpolation> lines;
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        lines.emplace_back(stripper_->optionlet_strikes(i), stripper_->optionlet_volatilities(i));
        lines.back().set_allow_extrapolation(true);
    }
    std::vector<double> times = stripper_->optionlet_fixing_times();
    // The node interpolation needs as many values as times. Zeros fill them, since only its times
    // and point check are used.
    std::vector<double> unused(times.size(), 0.0);
    LinearInterpolation nodes(std::move(times), std::move(unused));
    nodes.set_allow_extrapolation(true);
    const std::vector<Date> fixing_dates = stripper_->optionlet_fixing_dates();
    strike_lines_ = std::move(lines);
    time_nodes_ = std::move(nodes);
    max_date_ = fixing_dates.back();
}

Date StrippedOptionletAdapter::max_date() const {
    try {
        perform_calculations();
    } catch (const KestroneError&) {
        // Reported by the query that needs the strip; a range check still
        // gets the last maximum date.
    }
    return max_date_;
}

double StrippedOptionletAdapter::volatility_impl(double t, double strike) const {
    perform_calculations();
    const LinearInterpolation& nodes = *time_nodes_;
    const std::vector<double>& times = nodes.x();
    // The segment of t (the end one outside the fixing times); its two smiles
    // at the strike are the only values the line in time needs.
    const std::size_t i = locate(times, t);
    const double v0 = strike_lines_[i].value(strike);
    const double v1 = strike_lines_[i + 1].value(strike);
    // The nodes' own point check rejects an unusable t before the result is returned.
    nodes.check_point(t);
    return v0 + (t - times[i]) * ((v1 - v0) / (times[i + 1] - times[i]));
}

}  // namespace kestrone
