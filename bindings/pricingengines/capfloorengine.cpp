// zelmar.pricingengines: the Black and Bachelier cap/floor engines.
//
// Both price one option per coupon on its forward, from an optionlet
// volatility structure of their own type: the constructors refuse a surface
// of the other type, so a normal surface never reaches the Black formula.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "modules.hpp"
#include "pricingengines/pycapfloorengine.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyoptionletvol.hpp"

namespace zelmar {

// The parameter name is fixed to "engine", so any error this conversion reports names that
// argument, wherever the Black engine is passed.
const std::shared_ptr<kestrone::BlackCapFloorEngine>& extract_black_cap_floor_engine(Call& call, nb::handle object) {
    return extract_value<capfloorengine::PyBlackCapFloorEngine>(call, object, "engine");
}

// Converts a Python argument to the shared core Bachelier engine in the same way as the Black one
// above, with the same fixed parameter name "engine".
const std::shared_ptr<kestrone::BachelierCapFloorEngine>& extract_bachelier_cap_floor_engine(Call& call,
                                                                                           nb::handle object) {
    return extract_value<capfloorengine::PyBachelierCapFloorEngine>(call, object, "engine");
}

}  // namespace zelmar

namespace zelmar::capfloorengine {

namespace {

// Both classes register under this path; the two ClassRow docstrings and the registration
// functions below all use it.
constexpr const char* module_path = "zelmar.pricingengines";

// The text before "--" is the Python-visible call signature. The rest is the class docstring, and
// its "displacement is the surface's" matches the None default of the constructor's displacement
// argument.
constexpr ClassRow black_class{
    module_path,
    "BlackCapFloorEngine(vol, discount, displacement=None)\n--\n\n"
    "Shifted-lognormal Black cap/floor engine.\n\n"
    "It prices every caplet and floorlet with the displaced Black formula on its forward, discounted on the "
    "curve, from an optionlet surface quoted in shifted-lognormal volatility; its displacement is the surface's. "
    "The engine follows its surface and curve: a change of either reaches every cap/floor priced with it. "
    "Besides the NPV, the results carry the total vega."};

// Unlike the Black row, the signature here has no displacement: a normal-volatility engine applies
// no shift, and neither this constructor nor with_flat_vol takes one.
constexpr ClassRow bachelier_class{
    module_path,
    "BachelierCapFloorEngine(vol, discount)\n--\n\n"
    "Normal-volatility (Bachelier) cap/floor engine.\n\n"
    "It prices every caplet and floorlet with the normal formula on its forward, discounted on the curve, from "
    "an optionlet surface quoted in normal volatility. The engine follows its surface and curve: a change of "
    "either reaches every cap/floor priced with it. Besides the NPV, the results carry the total vega."};

// Shared by both with_flat_vol docstrings and listed in their signature order (discount, vol,
// day_counter). The Black one appends the displacement and settings lines after it; the Bachelier
// one appends only settings.
constexpr const char* flat_args_doc =
    "Args:\n    discount (YieldTermStructure): the discount curve, shared.\n"
    "    vol (SimpleQuote): the volatility, observed: a later set_value reaches every cap/floor priced with the "
    "engine.\n"
    "    day_counter (DayCounter): the surface's time measure from the evaluation date to each fixing.\n";

// Builds the Black class with a constructor over a given surface, a static with_flat_vol factory
// over one quote, and a displacement accessor.
void register_black(nb::handle module) {
    Class<PyBlackCapFloorEngine> cls(module, black_class);
    cls.constructor(
           "(self, vol: zelmar.termstructures.OptionletVolatilityStructure, "
           "discount: zelmar.termstructures.YieldTermStructure, displacement: float | None = None) -> None",
           [](Call& call, nb::handle vol, nb::handle discount, nb::handle displacement) {
               // Python takes vol first and discount second, and the arguments are converted in
               // that order, so a bad vol is reported before a bad discount.
               const optionletvol::OptionletVolHandle& surface =
                   extract_optionlet_volatility_structure(call, vol, "vol");
               const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
               // An empty optional marks "no displacement given", as distinct from a given 0.0.
               std::optional<double> shift;
               // No comparison with the surface's shift happens here. The docstring's "differs
               // from the surface's" refusal is left to the core engine constructor.
               if (!displacement.is_none()) shift = extract_float(displacement, "displacement");
               // The core constructor takes the curve before the surface, the reverse of the
               // Python argument order.
               return PyBlackCapFloorEngine(std::make_shared<kestrone::BlackCapFloorEngine>(curve, surface, shift));
           },
           arg("vol"), arg("discount"), arg("displacement") = nb::none(),
           "Build the engine on an optionlet volatility surface.\n\n"
           "Args:\n    vol (OptionletVolatilityStructure): the surface, quoted in shifted-lognormal volatility; "
           "shared.\n"
           "    discount (YieldTermStructure): the discount curve, shared.\n"
           "    displacement (float | None): the lognormal shift; None takes the surface's, a value must be "
           "exactly the surface's.\n\n"
           "Raises:\n    ZelmarError: \"BlackCapFloorEngine needs a shifted-lognormal optionlet surface\", or "
           "\"displacement (...) differs from the surface's (...)\".")
        .static_method(
            "with_flat_vol",
            "(discount: zelmar.termstructures.YieldTermStructure, vol: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, displacement: float, settings: zelmar.Settings) -> "
            "zelmar.pricingengines.BlackCapFloorEngine",
            [](Call& call, nb::handle discount, nb::handle vol, nb::handle day_counter, nb::handle displacement,
               nb::handle settings) {
                // The Python order here is discount, vol, day_counter, displacement, settings,
                // unlike the constructor's vol-first order.
                const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
                // The quote goes into a QuoteHandle rather than being read once. That is why a
                // later set_value on the Python SimpleQuote reaches every cap/floor priced with
                // this engine, as flat_args_doc states.
                std::shared_ptr<kestrone::Quote> quote = extract_simple_quote(call, vol, "vol");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // Here displacement is required: there is no surface to take a default from.
                const double shift = extract_float(displacement, "displacement");
                const auto& context = extract_settings(call, settings, "settings");
                // The factory, not the constructor, builds the flat surface from the quote, day
                // counter and settings. That surface follows the evaluation date of settings.
                return PyBlackCapFloorEngine(kestrone::BlackCapFloorEngine::with_flat_vol(
                    curve, kestrone::QuoteHandle(std::move(quote)), dc, shift, context));
            },
            arg("discount"), arg("vol"), arg("day_counter"), arg("displacement"), arg("settings"),
            (std::string("Build the engine over a flat shifted-lognormal volatility read from the quote, on a "
                         "surface that moves with the evaluation date of settings.\n\n") +
             flat_args_doc +
             "    displacement (float): the lognormal shift of forwards and strikes.\n"
             "    settings (Settings): the evaluation date the surface starts from.")
                .c_str())
        .method(
            "displacement", Access::Shared, "(self) -> float",
            [](PyBlackCapFloorEngine& self, Call&) { return self.value()->displacement(); },
            "Return the lognormal shift the engine applies to forwards and strikes: the one given to the "
            "constructor, or else the surface's.");
}

// Builds the Bachelier class with a constructor and a with_flat_vol factory only; it has no
// displacement accessor.
void register_bachelier(nb::handle module) {
    Class<PyBachelierCapFloorEngine> cls(module, bachelier_class);
    cls.constructor(
           "(self, vol: zelmar.termstructures.OptionletVolatilityStructure, "
           "discount: zelmar.termstructures.YieldTermStructure) -> None",
           [](Call& call, nb::handle vol, nb::handle discount) {
               const optionletvol::OptionletVolHandle& surface =
                   extract_optionlet_volatility_structure(call, vol, "vol");
               const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
               // Only curve and surface are passed, in curve-first order. The refusal of a
               // non-normal surface named in the docstring comes from the core constructor.
               return PyBachelierCapFloorEngine(std::make_shared<kestrone::BachelierCapFloorEngine>(curve, surface));
           },
           arg("vol"), arg("discount"),
           "Build the engine on an optionlet volatility surface.\n\n"
           "Args:\n    vol (OptionletVolatilityStructure): the surface, quoted in normal volatility; shared.\n"
           "    discount (YieldTermStructure): the discount curve, shared.\n\n"
           "Raises:\n    ZelmarError: \"BachelierCapFloorEngine needs a normal optionlet surface\".")
        .static_method(
            "with_flat_vol",
            "(discount: zelmar.termstructures.YieldTermStructure, vol: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings) -> "
            "zelmar.pricingengines.BachelierCapFloorEngine",
            [](Call& call, nb::handle discount, nb::handle vol, nb::handle day_counter, nb::handle settings) {
                const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
                // As in the Black factory, wrapping the quote in a handle keeps the engine
                // observing later changes to the quote.
                std::shared_ptr<kestrone::Quote> quote = extract_simple_quote(call, vol, "vol");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto& context = extract_settings(call, settings, "settings");
                // The argument list matches the Black factory's without the shift.
                return PyBachelierCapFloorEngine(kestrone::BachelierCapFloorEngine::with_flat_vol(
                    curve, kestrone::QuoteHandle(std::move(quote)), dc, context));
            },
            arg("discount"), arg("vol"), arg("day_counter"), arg("settings"),
            (std::string("Build the engine over a flat normal volatility read from the quote, on a surface that "
                         "moves with the evaluation date of settings.\n\n") +
             flat_args_doc + "    settings (Settings): the evaluation date the surface starts from.")
                .c_str());
}

}  // namespace

}  // namespace zelmar::capfloorengine

// Both classes go into the pricingengines sub-module, Black first.
void zelmar::register_cap_floor_engines(Modules& modules) {
    using namespace capfloorengine;
    register_black(modules.pricingengines);
    register_bachelier(modules.pricingengines);
}
