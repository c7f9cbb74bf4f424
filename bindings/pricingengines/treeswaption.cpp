// zelmar.instruments.BermudanExercise and the Hull-White tree swaption engine
// of zelmar.pricingengines.

#include <memory>
#include <vector>

#include "modules.hpp"
#include "pricingengines/pytreeswaption.hpp"
#include "pytime.hpp"

namespace zelmar {

// The error name is fixed to "exercise" for every caller; the returned pointer is to a const
// exercise, so no caller can alter the schedule through it.
const std::shared_ptr<const kestrone::Exercise>& extract_bermudan_exercise(Call& call, nb::handle object) {
    return extract_value<treeswaption::PyBermudanExercise>(call, object, "exercise");
}

}  // namespace zelmar

namespace zelmar::treeswaption {

namespace {

// Registered under `zelmar.instruments`, not beside the engine, since it is passed to swaption
// constructors.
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
               // An empty or mistyped sequence fails before any library object exists.
               std::vector<kestrone::Date> schedule = extract_date_sequence(call, dates, "dates");
               // The vector is moved, not copied, into the library exercise, which is held as
               // const and shared with every swaption built on it.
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

}  // namespace

}  // namespace zelmar::treeswaption

void zelmar::register_tree_swaption(Modules& modules) {
    using namespace treeswaption;
    // Only the exercise class is added here, into the instruments module.
    register_bermudan_exercise(modules.instruments);
}
