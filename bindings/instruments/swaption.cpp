// zelmar.instruments: swaptions on vanilla and overnight-indexed swaps, their
// European exercise and their settlement enumerations.
//
// A swaption values itself lazily through the engine installed last (Black,
// Bachelier, Jamshidian or tree); installing one, even the same one again,
// marks it stale. The settlement pair is checked when it is valued, not when
// it is built. Nothing compares an engine's Settings with the swaption's:
// the expiry test reads the swaption's evaluation date, the engine prices on
// its own.

#include <memory>
#include <utility>

#include "instruments/pyinstruments.hpp"
#include "instruments/pyswaption.hpp"
#include "models/pyhullwhite.hpp"
#include "modules.hpp"
#include "pricingengines/pyswaptionengine.hpp"
#include "pricingengines/pytreeswaption.hpp"
#include "pricingengines/swaption/jamshidianswaptionengine.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "results/pyresults.hpp"

namespace zelmar {

// Shared by the European constructor and from_ois. Both hand on the library exercise pointer that
// the swaption will share, so a BermudanExercise fails to convert here.
const swaption::ExercisePtr& extract_european_exercise(Call& call, nb::handle object) {
    return extract_value<swaption::PyEuropeanExercise>(call, object, "exercise");
}

}  // namespace zelmar

namespace zelmar::swaption {

namespace {

// The enums and classes of this file all register under this module path.
constexpr const char* module_path = "zelmar.instruments";

// The part before "--" is the signature Python shows; the rest is the class docstring.
constexpr ClassRow swaption_class{
    module_path,
    "Swaption(swap, exercise, settlement_type, settlement_method, settings)\n--\n\n"
    "Option to enter a vanilla or overnight swap.\n\n"
    "The swaption shares the swap, the exercise and the Settings it is built with, and the engine it installs. "
    "It values itself lazily and keeps its results until a change of its engine, its swap or its evaluation "
    "date reaches it. Once its last exercise date is on or before the evaluation date it has expired and is "
    "worth 0.0 without an engine. A Black or Bachelier valuation leaves a discounting engine on the swap."};

// Row for EuropeanExercise. Its constructor wraps a const exercise, which is why the docstring
// says it never changes.
constexpr ClassRow european_exercise_class{
    module_path,
    "EuropeanExercise(date)\n--\n\n"
    "Single-date exercise schedule.\n\n"
    "A swaption built on it shares it; it never changes."};

// Appended to the Args block of the constructor and of both static constructors, which take the
// same three trailing arguments.
constexpr const char* constructor_args_doc =
    "    settlement_type (SettlementType): Physical or Cash.\n"
    "    settlement_method (SettlementMethod): PhysicalOTC or PhysicalCleared with Physical, "
    "CollateralizedCashPrice or ParYieldCurve with Cash; a mismatch fails when the swaption is valued.\n"
    "    settings (Settings): the evaluation date of the expiry test, shared.";

// The library swaption; nothing is checked, the settlement pair included.
PySwaption build_swaption(std::shared_ptr<kestrone::FixedVsFloatingSwap> swap, ExercisePtr exercise, Call& call,
                          nb::handle settlement_type, nb::handle settlement_method, nb::handle settings) {
    // These three arguments are converted after the caller has already extracted the swap and the
    // exercise, so a bad swap is reported before a bad settlement argument.
    const kestrone::SettlementType type = extract_settlement_type(settlement_type, "settlement_type");
    const kestrone::SettlementMethod method = extract_settlement_method(settlement_method, "settlement_method");
    const auto& context = extract_settings(call, settings, "settings");
    // The swap and exercise pointers are moved into the new library swaption, which shares them
    // with their Python objects; each call builds a separate swaption.
    return PySwaption(
        std::make_shared<kestrone::Swaption>(std::move(swap), std::move(exercise), type, method, context));
}

// One helper serves all three engine kinds. The template keeps each engine's concrete pointer type
// all the way to set_pricing_engine.
template <class Engine>
void install(PySwaption& self, const std::shared_ptr<Engine>& engine) {
    // The engine pointer is shared, not copied, so the Python engine object and the swaption refer
    // to the same engine.
    self.value()->set_pricing_engine(engine);
}

void register_swaption(nb::handle module) {
    Class<PySwaption> cls(module, swaption_class);
    cls.constructor(
           "(self, swap: zelmar.instruments.VanillaSwap, exercise: zelmar.instruments.EuropeanExercise, "
           "settlement_type: zelmar.instruments.SettlementType, "
           "settlement_method: zelmar.instruments.SettlementMethod, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle swap, nb::handle exercise, nb::handle settlement_type,
              nb::handle settlement_method, nb::handle settings) {
               // The swaption shares the library swap of the Python VanillaSwap, so an engine
               // later set on that VanillaSwap acts on this same underlying.
               const std::shared_ptr<kestrone::FixedVsFloatingSwap>& underlying = extract_vanilla_swap(call, swap).swap();
               const ExercisePtr& schedule = extract_european_exercise(call, exercise);
               // Same path as the two static constructors; only the exercise extractor differs
               // between them.
               return build_swaption(underlying, schedule, call, settlement_type, settlement_method, settings);
           },
           arg("swap"), arg("exercise"), arg("settlement_type"), arg("settlement_method"), arg("settings"),
           (std::string("Build a European swaption on a vanilla swap, without engine.\n\n"
                        "Args:\n    swap (VanillaSwap): the underlying, shared.\n"
                        "    exercise (EuropeanExercise): the exercise date, shared.\n") +
            constructor_args_doc)
               .c_str())
        .static_method(
            "from_bermudan",
            "(swap: zelmar.instruments.VanillaSwap, exercise: zelmar.instruments.BermudanExercise, "
            "settlement_type: zelmar.instruments.SettlementType, "
            "settlement_method: zelmar.instruments.SettlementMethod, settings: zelmar.Settings) -> "
            "zelmar.instruments.Swaption",
            [](Call& call, nb::handle swap, nb::handle exercise, nb::handle settlement_type,
               nb::handle settlement_method, nb::handle settings) {
                const std::shared_ptr<kestrone::FixedVsFloatingSwap>& underlying =
                    extract_vanilla_swap(call, swap).swap();
                // Only the exercise extractor differs from the constructor, so a European exercise
                // passed here fails to convert.
                const ExercisePtr& schedule = extract_bermudan_exercise(call, exercise);
                return build_swaption(underlying, schedule, call, settlement_type, settlement_method, settings);
            },
            arg("swap"), arg("exercise"), arg("settlement_type"), arg("settlement_method"), arg("settings"),
            (std::string("Build a Bermudan swaption on a vanilla swap, without engine; only the tree engine "
                         "values it.\n\n"
                         "Args:\n    swap (VanillaSwap): the underlying, shared.\n"
                         "    exercise (BermudanExercise): the exercise dates, shared.\n") +
             constructor_args_doc)
                .c_str())
        .static_method(
            "from_ois",
            "(swap: zelmar.instruments.OvernightIndexedSwap, exercise: zelmar.instruments.EuropeanExercise, "
            "settlement_type: zelmar.instruments.SettlementType, "
            "settlement_method: zelmar.instruments.SettlementMethod, settings: zelmar.Settings) -> "
            "zelmar.instruments.Swaption",
            [](Call& call, nb::handle swap, nb::handle exercise, nb::handle settlement_type,
               nb::handle settlement_method, nb::handle settings) {
                // The OIS wrapper converts to the common FixedVsFloatingSwap pointer, which is
                // then moved into build_swaption rather than copied.
                std::shared_ptr<kestrone::FixedVsFloatingSwap> underlying =
                    extract_value<ois::PyOvernightIndexedSwap>(call, swap, "swap");
                const ExercisePtr& schedule = extract_european_exercise(call, exercise);
                return build_swaption(std::move(underlying), schedule, call, settlement_type, settlement_method,
                                      settings);
            },
            arg("swap"), arg("exercise"), arg("settlement_type"), arg("settlement_method"), arg("settings"),
            (std::string("Build a European swaption on an overnight-indexed swap, without engine.\n\n"
                         "Args:\n    swap (OvernightIndexedSwap): the underlying, shared.\n"
                         "    exercise (EuropeanExercise): the exercise date, shared.\n") +
             constructor_args_doc)
                .c_str())
        .method(
            "exercise_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PySwaption& self, Call&) { return time::PyDate(self.value()->exercise()->dates().front()); },
            "Return the first exercise date: the only one of a European exercise, the earliest of a Bermudan one.")
        .method(
            "underlying_fixed_rate", Access::Shared, "(self) -> float",
            [](PySwaption& self, Call&) { return self.value()->underlying_swap()->fixed_rate(); },
            "Return the fixed rate of the underlying swap; nothing is valued.")
        .method(
            "underlying_nominal", Access::Shared, "(self) -> float",
            [](PySwaption& self, Call&) { return self.value()->underlying_swap()->nominal(); },
            "Return the nominal of the underlying swap; nothing is valued.\n\n"
            "Raises:\n    ZelmarError: \"nominal is not constant\" when the fixed leg's nominals vary.")
        .method(
            "set_jamshidian_engine", Access::Exclusive, "(self, model: zelmar.models.HullWhite) -> None",
            [](PySwaption& self, Call& call, nb::handle model) {
                // The model is extracted before the engine is made, so a wrong argument leaves the
                // installed engine untouched.
                const hullwhite::HullWhitePtr& hull_white = extract_hull_white(call, model, "model");
                // Each call makes a new Jamshidian engine that holds the shared model, so a
                // valuation uses whatever parameters the model holds when it runs.
                install(self, std::make_shared<kestrone::JamshidianSwaptionEngine>(hull_white));
            },
            arg("model"),
            "Install a new Jamshidian engine on the Hull-White model; the swaption then prices with whatever "
            "parameters the model holds, calibrated ones included.\n\n"
            "Args:\n    model (HullWhite): the model, shared.")
        .method(
            "set_black_engine", Access::Exclusive, "(self, engine: zelmar.pricingengines.BlackSwaptionEngine) -> None",
            [](PySwaption& self, Call& call, nb::handle engine) {
                // The engine comes from the Python BlackSwaptionEngine as a shared pointer. A
                // conversion failure raises before install and keeps the previous engine.
                install(self, extract_black_swaption_engine(call, engine));
            },
            arg("engine"), "Install the Black engine, shared with the engine object; the swaption is marked stale.")
        .method(
            "set_bachelier_engine", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.BachelierSwaptionEngine) -> None",
            [](PySwaption& self, Call& call, nb::handle engine) {
                // Same as set_black_engine; this template instance differs only in the engine's
                // pointer type.
                install(self, extract_bachelier_swaption_engine(call, engine));
            },
            arg("engine"),
            "Install the Bachelier engine, shared with the engine object; the swaption is marked stale.")
        .method(
            "calculate", Access::Exclusive, "(self) -> None",
            [](PySwaption& self, Call&) { self.value()->calculate(); },
            "Value the swaption unless its results are current.")
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](PySwaption& self, Call&) { return self.value()->is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "price", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.BlackSwaptionEngine) -> float",
            [](PySwaption& self, Call& call, nb::handle engine) {
                // Installing first makes the cached results stale, so the npv below revalues under
                // this engine instead of returning an earlier figure.
                install(self, extract_black_swaption_engine(call, engine));
                // If npv throws, the install above is not undone.
                return self.value()->npv();
            },
            arg("engine"),
            "Install the Black engine as set_black_engine does and return the NPV under it; the engine stays "
            "installed if the valuation fails.")
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](PySwaption& self, Call&) {
                // Bound as a const reference, yet calculate is still called on it, so the lazy
                // valuation works on a const swaption.
                const kestrone::Swaption& option = *self.value();
                option.calculate();
                // calculate runs first so that results() holds a current valuation.
                // snapshot_results then makes the frozen copy, so later revaluations leave the
                // returned object as it was.
                return snapshot_results(option.results());
            },
            "Return a frozen snapshot of the valuation, valuing the swaption first.")
        .method(
            "npv", Access::Exclusive, "(self) -> float", [](PySwaption& self, Call&) { return self.value()->npv(); },
            "Return the NPV, valuing the swaption first when its results are stale.\n\n"
            "Raises:\n    ZelmarError: \"no evaluation date set: an event needs a reference date\", \"null pricing "
            "engine\", an inconsistent settlement pair, or the engine's failure.");
}

void register_european_exercise(nb::handle module) {
    Class<PyEuropeanExercise> cls(module, european_exercise_class);
    cls.constructor(
        "(self, date: zelmar.time.Date) -> None",
        [](Call& call, nb::handle date) {
            // The date is converted and stored as given; nothing here checks whether it is past or
            // a business day.
            const kestrone::Date day = extract_date(call, date, "date");
            // Held as a pointer to const, so no swaption sharing the exercise can change its date.
            return PyEuropeanExercise(std::make_shared<const kestrone::EuropeanExercise>(day));
        },
        arg("date"), "Build the schedule; the date is not checked.\n\nArgs:\n    date (Date): the exercise date.");
}

}  // namespace

}  // namespace zelmar::swaption

void zelmar::register_swaptions(Modules& modules) {
    using namespace swaption;
    // Everything this file registers goes into the instruments module.
    nb::handle module = modules.instruments;
    // Both settlement enums are defined before the Swaption class, whose constructor signatures
    // name them.
    SettlementTypeEnum::define(module, module_path, "How a swaption settles on exercise.");
    SettlementMethodEnum::define(module, module_path,
                                 "Settlement mechanics: Physical pairs with PhysicalOTC or PhysicalCleared, Cash "
                                 "with CollateralizedCashPrice or ParYieldCurve; the pairing is checked at pricing "
                                 "time, so a mismatch surfaces from npv().");
    // EuropeanExercise is registered before Swaption, whose constructor and from_ois take it.
    register_european_exercise(module);
    register_swaption(module);
}
