// zelmar.pricingengines: the Black and Bachelier swaption engines.
//
// The two classes are one engine over two formula families and share their
// four constructors. Nothing is checked at construction: the surface's
// volatility type, the exercise, the settlement pair and the swap are checked
// when a swaption is valued, and their failures come from its `npv`.

#include <memory>
#include <string>
#include <utility>

#include "modules.hpp"
#include "pricingengines/pyswaptionengine.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyswaptionvol.hpp"

namespace zelmar {

// The parameter name is fixed to "engine", unlike the swap engine's extractor, so every caller
// reports a wrong argument under that name.
const std::shared_ptr<kestrone::BlackSwaptionEngine>& extract_black_swaption_engine(Call& call, nb::handle object) {
    return extract_value<swaptionengine::PyBlackSwaptionEngine>(call, object, "engine");
}

// Same fixed name as the Black extractor; the two differ only in the wrapper type they accept, so
// a Black engine passed here is rejected.
const std::shared_ptr<kestrone::BachelierSwaptionEngine>& extract_bachelier_swaption_engine(Call& call,
                                                                                           nb::handle object) {
    return extract_value<swaptionengine::PyBachelierSwaptionEngine>(call, object, "engine");
}

}  // namespace zelmar

namespace zelmar::swaptionengine {

namespace {

// Shared by both class rows and by the `CashAnnuityModel` definition, so the engines and their
// enumeration sit in one Python module.
constexpr const char* module_path = "zelmar.pricingengines";

// Docstring of the Black class; its first line, before "--", is the text signature Python shows.
constexpr ClassRow black_class{
    module_path,
    "BlackSwaptionEngine(vol, discount, settings, model=...)\n--\n\n"
    "Shifted-lognormal Black swaption engine, European only.\n\n"
    "It prices annuity x Black(forward swap rate, strike, stdDev) on a surface quoted in shifted-lognormal "
    "volatility; a surface of the other type fails when a swaption is valued. At every valuation it installs a "
    "new discounting engine on the swaption's underlying swap, replacing any engine the swap had."};

constexpr ClassRow bachelier_class{
    module_path,
    "BachelierSwaptionEngine(vol, discount, settings, model=...)\n--\n\n"
    "Normal-volatility (Bachelier) swaption engine, European only.\n\n"
    "It prices annuity x Bachelier(forward swap rate, strike, stdDev) on a surface quoted in normal volatility; "
    "a surface of the other type fails when a swaption is valued. At every valuation it installs a new "
    "discounting engine on the swaption's underlying swap, replacing any engine the swap had."};

// What the two classes differ in: their library engine and their words.
template <class Engine>
struct Flavour;

// The Black flavour: `surface` is the volatility word written into both constructors' docs, and
// `returns` is the Python type named at the end of the `with_flat_vol` signature.
template <>
struct Flavour<kestrone::BlackSwaptionEngine> {
    using wrapper = PyBlackSwaptionEngine;
    static constexpr const char* surface = "shifted-lognormal";
    static constexpr const char* returns = "zelmar.pricingengines.BlackSwaptionEngine";
};

// The Bachelier flavour, read the same way; adding a third engine needs one more specialization
// like this and one more `register_engine` call.
template <>
struct Flavour<kestrone::BachelierSwaptionEngine> {
    using wrapper = PyBachelierSwaptionEngine;
    static constexpr const char* surface = "normal";
    static constexpr const char* returns = "zelmar.pricingengines.BachelierSwaptionEngine";
};

// The model argument: omitted is SwapRate, None a type error.
kestrone::CashAnnuityModel annuity_model(nb::handle model) {
    // The enumeration converter does the work; this wrapper only fixes the error name to "model"
    // for both constructors.
    return extract_cash_annuity_model(model, "model");
}

// Builds one Python class for `Engine`: a constructor on an existing surface and a static
// `with_flat_vol` on one quote. Both take the same settings and model arguments and differ only in
// how the volatility is supplied.
template <class Engine>
void register_engine(nb::handle module, const ClassRow& row) {
    using Wrapper = typename Flavour<Engine>::wrapper;
    // Member 0 is `SwapRate`, which the `static_assert` beside the enumeration pins to the
    // library's value 0. This object becomes the default of `model` in both methods, so omitting
    // it means `SwapRate`.
    const nb::object swap_rate = CashAnnuityModelEnum::member(0);
    // Only the Black engine reads the shift, so the two flavours document `displacement`
    // differently.
    const std::string displacement_note =
        std::is_same_v<Engine, kestrone::BlackSwaptionEngine>
            ? "    displacement (float): the surface's shift.\n"
            : "    displacement (float): stored as the surface's shift, which a normal surface never reads.\n";
    // The flat-vol docstring is assembled at run time because it splices in the flavour's surface
    // word and the displacement note; with Black it reads "over a flat shifted-lognormal
    // volatility".
    const std::string flat_doc =
        std::string("Build the engine over a flat ") + Flavour<Engine>::surface +
        " volatility read from the quote, on a surface that moves with the evaluation date of settings.\n\n"
        "A later set_value on the quote reaches every swaption priced with the engine.\n\n"
        "Args:\n    discount (YieldTermStructure): the discount curve, shared.\n"
        "    vol (SimpleQuote): the volatility, observed.\n    day_counter (DayCounter): the surface's time "
        "measure.\n" +
        displacement_note +
        "    settings (Settings): the evaluation date of the surface and of the swap valuations.\n"
        "    model (CashAnnuityModel): the discounting of a par-yield cash annuity; SwapRate when omitted.";
    // Written without `self` because `with_flat_vol` is static; the return type comes from
    // `Flavour::returns`, so each class advertises its own type.
    const std::string flat_signature =
        std::string("(discount: zelmar.termstructures.YieldTermStructure, vol: zelmar.quotes.SimpleQuote, "
                    "day_counter: zelmar.time.DayCounter, displacement: float, settings: zelmar.Settings, "
                    "model: zelmar.pricingengines.CashAnnuityModel = ...) -> ") +
        Flavour<Engine>::returns;
    Class<Wrapper> cls(module, row);
    // The Python order is vol, discount, settings, model; the library engine takes the curve
    // before the surface (see the construction below), and the reordering happens only there.
    cls.constructor(
           "(self, vol: zelmar.termstructures.SwaptionVolatilityStructure, "
           "discount: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings, "
           "model: zelmar.pricingengines.CashAnnuityModel = ...) -> None",
           [](Call& call, nb::handle vol, nb::handle discount, nb::handle settings, nb::handle model) {
               // Arguments are extracted in declaration order, so the first bad one, starting with
               // vol, is the one reported.
               const swaptionvol::SwaptionVolHandle& surface = extract_swaption_volatility_structure(call, vol, "vol");
               const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
               const auto& context = extract_settings(call, settings, "settings");
               // Converted last, after all handles are obtained; a `None` model fails here, after
               // the other three arguments were accepted.
               const kestrone::CashAnnuityModel annuity = annuity_model(model);
               // Curve first, then surface, annuity model and settings: the library's order, not
               // the Python one.
               return Wrapper(std::make_shared<Engine>(curve, surface, annuity, context));
           },
           arg("vol"), arg("discount"), arg("settings"), arg("model") = swap_rate,
           (std::string("Build the engine on a swaption volatility surface.\n\n"
                        "Args:\n    vol (SwaptionVolatilityStructure): the surface, quoted in ") +
            Flavour<Engine>::surface +
            " volatility; shared.\n"
            "    discount (YieldTermStructure): the discount curve, shared.\n"
            "    settings (Settings): the evaluation date of the swap valuations.\n"
            "    model (CashAnnuityModel): the discounting of a par-yield cash annuity; SwapRate when omitted.")
               .c_str())
        .static_method(
            "with_flat_vol", flat_signature.c_str(),
            [](Call& call, nb::handle discount, nb::handle vol, nb::handle day_counter, nb::handle displacement,
               nb::handle settings, nb::handle model) {
                const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
                // A pointer to the caller's own quote, moved into the handle below, so the engine
                // observes that quote and later `set_value` calls reach its valuations.
                std::shared_ptr<kestrone::Quote> quote = extract_simple_quote(call, vol, "vol");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // A plain float needs no `Call`; it is copied into the engine as the surface's
                // shift, read only by the Black flavour.
                const double shift = extract_float(displacement, "displacement");
                const auto& context = extract_settings(call, settings, "settings");
                const kestrone::CashAnnuityModel annuity = annuity_model(model);
                // The library's static factory builds the flat surface itself from the quote
                // handle, day counter, shift and settings; the wrapper only takes ownership of the
                // result.
                return Wrapper(Engine::with_flat_vol(curve, kestrone::QuoteHandle(std::move(quote)), dc, shift,
                                                     annuity, context));
            },
            arg("discount"), arg("vol"), arg("day_counter"), arg("displacement"), arg("settings"),
            arg("model") = swap_rate, flat_doc.c_str());
}

}  // namespace

}  // namespace zelmar::swaptionengine

void zelmar::register_swaption_engines(Modules& modules) {
    using namespace swaptionengine;
    // The enumeration is defined before either engine is registered, because `register_engine`
    // reads `member(0)` as the `model` default.
    CashAnnuityModelEnum::define(modules.pricingengines, module_path,
                                 "Which date a cash-settled par-yield annuity discounts to.\n\n"
                                 "Read only for the (Cash, ParYieldCurve) settlement pair: SwapRate discounts "
                                 "from the swap's valuation date, DiscountCurve from the first fixed accrual "
                                 "start. The swaption engines default to SwapRate.");
    // The two registrations are independent; each adds one class to `zelmar.pricingengines`.
    register_engine<kestrone::BlackSwaptionEngine>(modules.pricingengines, black_class);
    register_engine<kestrone::BachelierSwaptionEngine>(modules.pricingengines, bachelier_class);
}
