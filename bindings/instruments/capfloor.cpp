// zelmar.instruments: caps, floors and collars.
//
// Two roads lead to an instrument, with different legs: the constructor lays
// out the market-standard leg through the library builder (a spot-starting
// cap leaves out its first coupon, whose fixing is known), while `cap`,
// `floor` and `collar` take every coupon of a leg the caller described. The
// instrument values itself lazily through the engine installed last;
// installing one, even the same one again, marks it stale. Nothing compares
// an engine's Settings with the instrument's.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cashflows/pycashflows.hpp"
#include "indexes/pyindexes.hpp"
#include "instruments/makecapfloor.hpp"
#include "instruments/pycapfloor.hpp"
#include "models/pycaphelper.hpp"
#include "modules.hpp"
#include "pricingengines/pycapfloorengine.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "results/pyresults.hpp"

namespace zelmar::capfloor {

namespace {

// Shared by the CapFloor class row and the CapFloorType enum, so both are placed in
// zelmar.instruments.
constexpr const char* module_path = "zelmar.instruments";

// The docstring's first line, followed by "--", is the text signature. Its body states both roads
// to an instrument and how long results stay cached.
constexpr ClassRow cap_floor_class{
    module_path,
    "CapFloor(cap_floor_type, tenor, ibor_index, strike, forward_start, settings)\n--\n\n"
    "A cap, floor or collar over a floating (ibor) leg.\n\n"
    "The constructor builds the market-standard cap or floor: the floating leg of the swap of that tenor on the "
    "index, from spot moved by forward_start, every coupon struck at the one strike; with a zero forward_start "
    "the first coupon, whose fixing is already known, is left out. The static methods cap, floor and collar "
    "take every coupon of an IborLeg the caller laid out, the first included; they are the only way to a "
    "collar. Pricing needs an engine (Black, Bachelier or tree); the instrument keeps its results until a "
    "change of its engine, its coupons or its evaluation date reaches it."};

// Appended to every rate argument's description. For a leg of 4 coupons, cap_rates [0.03, 0.035]
// are stored as [0.03, 0.035, 0.035, 0.035]. A list of 6 is kept whole, and pricing reads only its
// first 4 entries.
constexpr const char* rates_doc =
    "A list shorter than the leg is padded with its last entry; a longer one is kept whole, and pricing reads "
    "one entry per coupon.";

// Shared opening of the Args section for cap, floor and collar; each appends its own rate and
// settings lines.
constexpr const char* leg_args_doc =
    "Args:\n    leg (IborLeg): the coupons to cap or floor, every one of them, with the leg's notional, payment "
    "day counter, payment adjustment and fixing days.\n";

// One helper for the Black, Bachelier and tree engines. The instrument receives the shared pointer
// and so co-owns the engine with its Python object. Installing marks the instrument stale even
// when the same engine is installed again.
template <class Engine>
void install(PyCapFloor& self, const std::shared_ptr<Engine>& engine) {
    self.value()->set_pricing_engine(engine);
}

void register_cap_floor(nb::handle module) {
    Class<PyCapFloor> cls(module, cap_floor_class);
    cls.constructor(
           "(self, cap_floor_type: zelmar.instruments.CapFloorType, tenor: zelmar.time.Period, "
           "ibor_index: zelmar.indexes.IborIndex, strike: float, forward_start: zelmar.time.Period, "
           "settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle cap_floor_type, nb::handle tenor, nb::handle ibor_index, nb::handle strike,
              nb::handle forward_start, nb::handle settings) {
               // The arguments are converted in signature order, so the first bad one raises the
               // error naming it.
               const kestrone::CapFloorType type = extract_cap_floor_type(cap_floor_type, "cap_floor_type");
               // Periods are held by value here; the builder receives both length and start.
               const kestrone::Period length = extract_period(call, tenor, "tenor");
               // A view of the Python index's pointer; the builder takes the index from it, so the
               // instrument shares the same library index and its fixings.
               const hullwhite::IborIndexPtr& index = extract_ibor_index(call, ibor_index, "ibor_index");
               const double rate = extract_float(strike, "strike");
               const kestrone::Period start = extract_period(call, forward_start, "forward_start");
               const auto& context = extract_settings(call, settings, "settings");
               // A collar type passes the conversion above and is refused only inside the builder,
               // after the leg's own errors. With a zero forward_start in any unit, the builder
               // leaves out the first coupon, whose fixing is already known.
               return PyCapFloor(kestrone::MakeCapFloor(type, length, index, rate, start, context).build());
           },
           arg("cap_floor_type"), arg("tenor"), arg("ibor_index"), arg("strike"), arg("forward_start"),
           arg("settings"),
           "Build the market-standard cap or floor, without engine.\n\n"
           "Args:\n    cap_floor_type (CapFloorType): Cap or Floor; a collar is refused.\n"
           "    tenor (Period): the length of the underlying swap.\n"
           "    ibor_index (IborIndex): the index, shared; its tenor sets the coupon periods.\n"
           "    strike (float): the strike of every optionlet, as a coupon rate.\n"
           "    forward_start (Period): the delay of the start after spot; a zero period (in any unit) leaves out "
           "the first coupon.\n"
           "    settings (Settings): the evaluation date the dates come from and the stored fixings.\n\n"
           "Raises:\n    ZelmarError: the leg's errors (no evaluation date among them), then \"MakeCapFloor builds "
           "only caps and floors, not collars\".")
        .static_method(
            "cap",
            "(leg: zelmar.cashflows.IborLeg, cap_rates: collections.abc.Sequence[float], settings: zelmar.Settings) "
            "-> zelmar.instruments.CapFloor",
            [](Call& call, nb::handle leg, nb::handle cap_rates, nb::handle settings) {
                // Only the leg's terms are read here. Its coupons are built below, after the rates
                // and settings are converted, so argument errors come before the leg's build
                // errors.
                const cashflows::IborLegTerms& terms = extract_ibor_leg(call, leg);
                // An empty sequence is accepted here; the library then refuses it with "no cap
                // rates given", after building the leg.
                std::vector<double> caps = extract_float_sequence(cap_rates, "cap_rates");
                const auto& context = extract_settings(call, settings, "settings");
                // Every coupon of the described leg is capped, the first included, unlike the
                // constructor. The rates are moved into the instrument, which pads them to the
                // leg.
                return PyCapFloor(kestrone::CapFloor::cap(build_ibor_coupons(terms), std::move(caps), context));
            },
            arg("leg"), arg("cap_rates"), arg("settings"),
            (std::string("Build a cap on every coupon of the leg, without engine.\n\n") + leg_args_doc +
             "    cap_rates (Sequence[float]): the strikes, one per coupon in order. " + rates_doc +
             "\n    settings (Settings): the evaluation date and the stored fixings.\n\n"
             "Raises:\n    ZelmarError: the leg's build errors (\"no notional given\" among them), then \"no cap "
             "rates given\".")
                .c_str())
        .static_method(
            "floor",
            "(leg: zelmar.cashflows.IborLeg, floor_rates: collections.abc.Sequence[float], "
            "settings: zelmar.Settings) -> zelmar.instruments.CapFloor",
            [](Call& call, nb::handle leg, nb::handle floor_rates, nb::handle settings) {
                // Same order as cap: leg terms, then floor rates, then settings, with the coupons
                // built only inside the library call.
                const cashflows::IborLegTerms& terms = extract_ibor_leg(call, leg);
                std::vector<double> floors = extract_float_sequence(floor_rates, "floor_rates");
                const auto& context = extract_settings(call, settings, "settings");
                // The floor counterpart of cap. An empty floor_rates is refused inside the library
                // with "no floor rates given".
                return PyCapFloor(kestrone::CapFloor::floor(build_ibor_coupons(terms), std::move(floors), context));
            },
            arg("leg"), arg("floor_rates"), arg("settings"),
            (std::string("Build a floor on every coupon of the leg, without engine.\n\n") + leg_args_doc +
             "    floor_rates (Sequence[float]): the strikes, one per coupon in order. " + rates_doc +
             "\n    settings (Settings): the evaluation date and the stored fixings.\n\n"
             "Raises:\n    ZelmarError: the leg's build errors (\"no notional given\" among them), then \"no "
             "floor rates given\".")
                .c_str())
        .static_method(
            "collar",
            "(leg: zelmar.cashflows.IborLeg, cap_rates: collections.abc.Sequence[float], "
            "floor_rates: collections.abc.Sequence[float], settings: zelmar.Settings) -> zelmar.instruments.CapFloor",
            [](Call& call, nb::handle leg, nb::handle cap_rates, nb::handle floor_rates, nb::handle settings) {
                // The only road to a collar, since MakeCapFloor refuses the collar type.
                const cashflows::IborLegTerms& terms = extract_ibor_leg(call, leg);
                // The cap rates are converted before the floor rates, following the signature; the
                // library likewise checks for empty cap rates first.
                std::vector<double> caps = extract_float_sequence(cap_rates, "cap_rates");
                std::vector<double> floors = extract_float_sequence(floor_rates, "floor_rates");
                const auto& context = extract_settings(call, settings, "settings");
                // The instrument is long the cap and short the floor. Each rate list is padded to
                // the leg on its own.
                return PyCapFloor(
                    kestrone::CapFloor::collar(build_ibor_coupons(terms), std::move(caps), std::move(floors), context));
            },
            arg("leg"), arg("cap_rates"), arg("floor_rates"), arg("settings"),
            (std::string("Build a collar on every coupon of the leg, long the cap and short the floor, without "
                         "engine.\n\n") +
             leg_args_doc + "    cap_rates (Sequence[float]): the cap strikes, one per coupon. " + rates_doc +
             "\n    floor_rates (Sequence[float]): the floor strikes, padded the same way.\n"
             "    settings (Settings): the evaluation date and the stored fixings.\n\n"
             "Raises:\n    ZelmarError: the leg's build errors, then \"no cap rates given\", then \"no floor rates "
             "given\".")
                .c_str())
        .method(
            "cap_rates", Access::Shared, "(self) -> list[float]",
            [](PyCapFloor& self, Call&) { return float_list(self.value()->cap_rates()); },
            "Return the cap strikes as stored, padded to the leg; empty for a floor.")
        .method(
            "floor_rates", Access::Shared, "(self) -> list[float]",
            [](PyCapFloor& self, Call&) { return float_list(self.value()->floor_rates()); },
            "Return the floor strikes as stored, padded to the leg; empty for a cap.")
        .method(
            "coupon_count", Access::Shared, "(self) -> int",
            [](PyCapFloor& self, Call&) { return self.value()->leg().size(); },
            "Return the number of coupons (optionlets) in the instrument's leg.")
        .method(
            "set_black_engine", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.BlackCapFloorEngine) -> None",
            [](PyCapFloor& self, Call& call, nb::handle engine) {
                // Replaces any engine installed before; the instrument values through the engine
                // installed last.
                install(self, extract_black_cap_floor_engine(call, engine));
            },
            arg("engine"), "Install the Black engine, shared with the engine object; the instrument is marked stale.")
        .method(
            "set_bachelier_engine", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.BachelierCapFloorEngine) -> None",
            [](PyCapFloor& self, Call& call, nb::handle engine) {
                install(self, extract_bachelier_cap_floor_engine(call, engine));
            },
            arg("engine"),
            "Install the Bachelier engine, shared with the engine object; the instrument is marked stale.")
        .method(
            "set_tree_engine", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.TreeCapFloorEngine) -> None",
            [](PyCapFloor& self, Call& call, nb::handle engine) {
                // The tree engine's conversion also takes the parameter name. The tree prices on
                // its model's curve and needs the first coupon to start on or after the model's
                // reference date.
                install(self, extract_tree_cap_floor_engine(call, engine, "engine"));
            },
            arg("engine"),
            "Install the Hull-White tree engine, shared with the engine object; the instrument is marked stale. "
            "The tree prices on the model's curve and needs the first coupon to start on or after its reference "
            "date.")
        .method(
            "calculate", Access::Exclusive, "(self) -> None",
            [](PyCapFloor& self, Call&) { self.value()->calculate(); },
            "Value the instrument unless its results are current.")
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](PyCapFloor& self, Call&) { return self.value()->is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "price", Access::Exclusive, "(self, engine: zelmar.pricingengines.BlackCapFloorEngine) -> float",
            [](PyCapFloor& self, Call& call, nb::handle engine) {
                // Installs before valuing, so the instrument is always stale when npv runs. Each
                // call therefore values afresh even with an unchanged engine. If valuation raises,
                // the engine stays installed.
                install(self, extract_black_cap_floor_engine(call, engine));
                return self.value()->npv();
            },
            arg("engine"),
            "Install the Black engine as set_black_engine does and return the NPV under it; the engine stays "
            "installed if the valuation fails.")
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](PyCapFloor& self, Call&) {
                // Read through a const reference. Calculate still runs, because the valuation
                // cache is refreshed behind a const interface.
                const kestrone::CapFloor& instrument = *self.value();
                // Ensures the results read next come from a current valuation and not a stale
                // cache.
                instrument.calculate();
                // Copies the results, so a later revaluation leaves the returned snapshot
                // unchanged.
                return snapshot_results(instrument.results());
            },
            "Return a frozen snapshot of the valuation, valuing the instrument first.")
        .method(
            "npv", Access::Exclusive, "(self) -> float", [](PyCapFloor& self, Call&) { return self.value()->npv(); },
            "Return the NPV, valuing the instrument first when its results are stale. An instrument whose every "
            "coupon is paid is worth 0.0 without an engine.\n\n"
            "Raises:\n    ZelmarError: \"no evaluation date set: an event needs a reference date\", \"null pricing "
            "engine\", or the engine's failure.");
}

}  // namespace

}  // namespace zelmar::capfloor

void zelmar::register_cap_floors(Modules& modules) {
    using namespace capfloor;
    // The enum is registered in the instruments module before the CapFloor class whose constructor
    // and static methods take it.
    CapFloorTypeEnum::define(modules.instruments, module_path,
                             "Whether the instrument caps, floors or collars its floating leg.\n\n"
                             "A collar is reached only through CapFloor.collar (and the year-on-year inflation "
                             "cap/floor constructors): MakeCapFloor, behind the CapFloor(...) constructor, refuses "
                             "it.");
    // The class is registered after the enum, on the same instruments module.
    register_cap_floor(modules.instruments);
}
