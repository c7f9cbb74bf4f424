/*
 * Prices a swaption by backward induction on the Hull-White model's tree. The discretized swaption
 * is built on the curve's reference date and day counter, and a grid is laid through its mandatory
 * times. The tree the model fits on that grid carries the swaption from its last exercise time
 * back to its first exercise time that is not in the past, where its value is read.
 */
#include "pricingengines/swaption/treeswaptionengine.hpp"

#include <utility>

#include "errors.hpp"
#include "math/timegrid.hpp"
#include "models/shortrate/shortratetree.hpp"
#include "pricingengines/swaption/discretizedswaption.hpp"

namespace kestrone {

TreeSwaptionEngine::TreeSwaptionEngine(std::shared_ptr<HullWhite> model, std::size_t time_steps,
                                       std::shared_ptr<Settings> settings)
    : model_(std::move(model)), settings_(std::move(settings)), time_steps_(time_steps) {
    // The step count is checked before the null check on model and settings.
    KS_REQUIRE(time_steps_ > 0, "timeSteps must be positive, {} not allowed", time_steps_);
    KS_STOP_UNLESS(model_ != nullptr && settings_ != nullptr, "the tree swaption engine needs a model and settings");
    model_->observable().register_observer(observer());
}

void TreeSwaptionEngine::calculate() {
    const SwaptionArguments& args = arguments_;
    KS_REQUIRE(args.settlement_method != SettlementMethod::ParYieldCurve,
               "cash settled (ParYieldCurve) swaptions not priced with TreeSwaptionEngine");
    const std::shared_ptr<YieldTermStructure> curve = model_->term_structure().current_link();
    const Date reference = curve->reference_date();
    const DayCounter day_counter = curve->day_counter();
    KS_REQUIRE(args.exercise != nullptr, "exercise not set");

    DiscretizedSwaption swaption(args, reference, day_counter, *settings_);
    const std::vector<double>& times = swaption.exercise_times();
    const TimeGrid grid = TimeGrid::with_mandatory_times(swaption.mandatory_times(), time_steps_);
    const std::shared_ptr<ShortRateTree> lattice = model_->tree(grid);
    KS_REQUIRE(!times.empty(), "swaption has no exercise dates");

    // The first relevant time is found before the swaption is put on the
    // lattice: with every exercise in the past there is nothing to roll back
    // to, and that is the failure to report.
    std::size_t first = 0;
    while (first < times.size() && !(times[first] >= 0.0)) ++first;
    KS_REQUIRE(first < times.size(), "swaption has no non-negative exercise time");
    double start = times[first];
    // An American exercise with times {-0.1, 0.5} gives first = 1, and the window is already open,
    // so it rolls back to 0 rather than 0.5.
    if (swaption.exercise_kind() == ExerciseType::American && first > 0) start = 0.0;

    // The swaption must be on the lattice before it is rolled back; its reset also initializes the
    // underlying swap there.
    swaption.initialize(lattice, times.back());
    swaption.rollback(start);
    // This is the value at `start` from the state prices there, not a value at time 0 unless start
    // is 0.
    results_.npv = swaption.present_value();
}

}  // namespace kestrone
