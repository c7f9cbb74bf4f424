// zelmar.instruments.BermudanExercise and the Hull-White tree swaption engine
// of zelmar.pricingengines.

#include <cstdint>
#include <memory>
#include <vector>

#include "models/pyhullwhite.hpp"
#include "modules.hpp"
#include "pricingengines/pytreeswaption.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

const std::shared_ptr<const kestrone::Exercise>& extract_bermudan_exercise(Call& call, nb::handle object) {
    return extract_value<treeswaption::PyBermudanExercise>(call, object, "exercise");
}

const std::shared_ptr<kestrone::TreeSwaptionEngine>& extract_tree_swaption_engine(Call& call, nb::handle object) {
    return extract_value<treeswaption::PyTreeSwaptionEngine>(call, object, "engine");
}

}  // namespace zelmar

namespace zelmar::treeswaption {

namespace {

constexpr ClassRow bermudan_exercise_class{
    "zelmar.instruments",
    "BermudanExercise(dates)\n--\n\n"
    "Sorted exercise dates, duplicates kept: the schedule of a Bermudan swaption.\n\n"
    "The schedule never changes; a swaption built on it shares it."};

void register_bermudan_exercise(nb::handle module) {
    Class<PyBermudanExercise> cls(module, bermudan_exercise_class);
    cls.constructor(
           "(self, dates: collections.abc.Sequence[zelmar.time.Date]) -> None",
           [](Call& call, nb::handle dates) {
               std::vector<kestrone::Date> schedule = extract_date_sequence(call, dates, "dates");
               return PyBermudanExercise(std::make_shared<const kestrone::BermudanExercise>(std::move(schedule)));
           },
           arg("dates"),
           "Build the schedule from the dates, in any order.\n\n"
           "Args:\n    dates (Sequence[Date]): the exercise dates.\n\n"
           "Raises:\n    ZelmarError: \"no exercise date given\" for an empty sequence.")
        .method(
            "dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
            [](PyBermudanExercise& self, Call&) { return date_list(self.value()->dates()); },
            "Return a new list of the exercise dates, ascending.");
}

constexpr ClassRow tree_swaption_engine_class{
    "zelmar.pricingengines",
    "TreeSwaptionEngine(model, time_steps, settings)\n--\n\n"
    "Hull-White tree swaption engine with a positive number of time steps.\n\n"
    "It values European, Bermudan and American swaptions on vanilla IBOR swaps by rolling them back on a "
    "trinomial tree of the model, fitted to the model's curve; swap dates within a week of an exercise date are "
    "moved onto it. "
    "It shares the model, so a calibration of the model changes its next price."};

void register_tree_swaption_engine(nb::handle module) {
    Class<PyTreeSwaptionEngine> cls(module, tree_swaption_engine_class);
    cls.constructor(
        "(self, model: zelmar.models.HullWhite, time_steps: int, settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle model, nb::handle time_steps, nb::handle settings) {
            const hullwhite::HullWhitePtr& hull_white = extract_hull_white(call, model, "model");
            const std::uint64_t steps = extract_uint64(time_steps, "time_steps");
            const auto& context = extract_settings(call, settings, "settings");
            return PyTreeSwaptionEngine(std::make_shared<kestrone::TreeSwaptionEngine>(hull_white, steps, context));
        },
        arg("model"), arg("time_steps"), arg("settings"),
        "Build the engine.\n\n"
        "Args:\n    model (HullWhite): the model, shared.\n"
        "    time_steps (int): about how many tree steps in all, up to the last payment of the swap.\n"
        "    settings (Settings): whether coupons paid on the evaluation date count.\n\n"
        "Raises:\n    ZelmarError: \"timeSteps must be positive, 0 not allowed\".");
}

}  // namespace

}  // namespace zelmar::treeswaption

void zelmar::register_tree_swaption(Modules& modules) {
    using namespace treeswaption;
    register_bermudan_exercise(modules.instruments);
    register_tree_swaption_engine(modules.pricingengines);
}
