/*
 * Prices a cap, floor or collar under a Hull-White model by backward induction on the model's
 * short-rate tree. An engine holds either a step count, from which each calculation builds a fresh
 * grid through the instrument's mandatory times, or a fixed grid checked once by the
 * `with_time_grid` factories. `calculate` turns coupon dates into year fractions from the model
 * curve's reference date, builds the lattice, initializes the discretized instrument at the last
 * end time, rolls it back to the first start and stores its present value. Both constructors
 * register the engine with the model's observable.
 */
#include "pricingengines/capfloor/treecapfloorengine.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "models/shortrate/shortratetree.hpp"
#include "pricingengines/capfloor/discretizedcapfloor.hpp"

namespace kestrone {

TreeCapFloorEngine::TreeCapFloorEngine(std::shared_ptr<HullWhite> model, std::size_t time_steps)
    : model_(std::move(model)), time_steps_(time_steps) {
    KS_REQUIRE(time_steps_ > 0, "timeSteps must be positive");
    KS_STOP_UNLESS(model_ != nullptr, "the tree cap/floor engine needs a model");
    model_->observable().register_observer(observer());
}

// Does no checking of its own, so it is reached only through the factories, which validate the
// times first. A `time_steps_` of 0 marks the fixed-grid case.
TreeCapFloorEngine::TreeCapFloorEngine(std::shared_ptr<HullWhite> model, TimeGrid grid)
    : model_(std::move(model)), grid_(std::move(grid)), time_steps_(0) {
    KS_STOP_UNLESS(model_ != nullptr, "the tree cap/floor engine needs a model");
    model_->observable().register_observer(observer());
}

void TreeCapFloorEngine::check_time_grid(std::span<const double> times) {
    bool finite = times.size() >= 2;
    for (double t : times) finite = finite && std::isfinite(t);
    KS_REQUIRE(finite, "invalid cap/floor time grid");
    // Together with the strict increase checked next, this puts every time at or above 0. For
    // example {0, 0.5, 1} passes, while {-0.1, 1} fails here.
    KS_REQUIRE(times.front() >= 0.0 && times.back() > 0.0, "invalid cap/floor time grid bounds");
    for (std::size_t i = 1; i < times.size(); ++i)
        KS_REQUIRE(times[i - 1] < times[i], "invalid cap/floor time grid");
}

std::shared_ptr<TreeCapFloorEngine> TreeCapFloorEngine::with_time_grid(std::shared_ptr<HullWhite> model,
                                                                       TimeGrid grid) {
    check_time_grid(grid.times());
    return std::shared_ptr<TreeCapFloorEngine>(new TreeCapFloorEngine(std::move(model), std::move(grid)));
}

std::shared_ptr<TreeCapFloorEngine> TreeCapFloorEngine::with_time_grid(std::shared_ptr<HullWhite> model,
                                                                       std::span<const double> times) {
    check_time_grid(times);
    // The times are checked as given and then again as the built grid's times in the overload
    // called here.
    return with_time_grid(std::move(model), TimeGrid::from_times(times));
}

void TreeCapFloorEngine::calculate() {
    const CapFloorArguments& args = arguments_;
    const std::shared_ptr<YieldTermStructure> curve = model_->term_structure().current_link();
    const Date reference = curve->reference_date();
    const DayCounter day_counter = curve->day_counter();

    // Built before the coupon checks, so its own errors come first.
    DiscretizedCapFloor cap_floor(args, reference, day_counter);
    KS_REQUIRE(!args.start_dates.empty() && !args.end_dates.empty(), "cap/floor has no coupons");
    const double first_start = day_counter.year_fraction(reference, args.start_dates.front());
    const double last_end = day_counter.year_fraction(reference, args.end_dates.back());
    KS_REQUIRE(first_start >= 0.0 && last_end > 0.0,
               "cap/floor tree requires non-negative start and positive end times");

    const std::vector<double> mandatory = cap_floor.mandatory_times();
    std::shared_ptr<ShortRateTree> lattice;
    if (grid_) {
        // The index is discarded; the call serves only to let the fixed grid refuse a mandatory
        // time it cannot place.
        for (double t : mandatory) grid_->closest_index(t);
        lattice = model_->tree(*grid_);
    } else {
        lattice = model_->tree(TimeGrid::with_mandatory_times(mandatory, time_steps_));
    }

    cap_floor.initialize(lattice, last_end);
    cap_floor.rollback(first_start);
    const double value = cap_floor.present_value();
    // Checked before the store, so a non-finite value leaves the results as they were.
    KS_REQUIRE(std::isfinite(value), "non-finite cap/floor lattice result");
    results_.npv = value;
}

}  // namespace kestrone
