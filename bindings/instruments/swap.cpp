// zelmar.instruments: the vanilla swap (fixed against IBOR), its
// market-convention builder and the SwapType enumeration.
//
// A vanilla swap is valued lazily by a discounting swap engine: `set_engine`
// and `price` build one over the curve they are given, and the swaps of
// `MakeVanillaSwap.build` come with one on the index's forwarding curve.

#include <optional>
#include <utility>

#include "instruments/makevanillaswap.hpp"
#include "instruments/pyinstruments.hpp"
#include "modules.hpp"
#include "pricingengines/pyswapengine.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

// Returns a reference to the library swap held by a Python VanillaSwap. The Swaption constructor
// and from_bermudan both reach their underlying through it, so an object of another class fails
// here, before any settlement argument is read.
const kestrone::VanillaSwap& extract_vanilla_swap(Call& call, nb::handle object) {
    return extract_value<swap::PyVanillaSwap>(call, object, "swap");
}

// Every call makes a new engine; the swap observes it and is marked stale.
void attach_discounting_engine(kestrone::FixedVsFloatingSwap& swap, Call& call, nb::handle curve,
                               nb::handle settings) {
    // The curve and the settings are both converted before the engine is set. A wrong second
    // argument therefore raises while the swap keeps whatever engine it had.
    const curve::CurveHandle& discount = extract_yield_term_structure(call, curve, "curve");
    const auto& context = extract_settings(call, settings, "settings");
    // The engine is built over the handle and the settings just extracted, and installing it
    // replaces any engine the swap held.
    swap.set_pricing_engine(discounting_swap_engine(discount, context));
}

}  // namespace zelmar

namespace zelmar::swap {

namespace {

// Every class row and the SwapType enum registered in this file land under this one Python module
// path.
constexpr const char* module_path = "zelmar.instruments";

// The text before the "--" line is the signature Python shows for the class; the rest is its
// docstring.
constexpr ClassRow vanilla_swap_class{
    module_path,
    "VanillaSwap(swap_type, nominal, fixed_schedule, fixed_rate, fixed_day_count, float_schedule, ibor_index, "
    "spread, floating_day_count, settings)\n--\n\n"
    "A fixed leg against an IBOR leg, both on one nominal.\n\n"
    "The swap values itself lazily through a discounting engine that set_engine or price attaches (or that "
    "MakeVanillaSwap.build attached); its results stay cached until a change of its curve, index fixings or "
    "evaluation date reaches it. A payer swap pays the fixed leg."};

// Same layout as the swap row. The defaults it describes come from the library builder, since this
// module forwards only the options a caller gave.
constexpr ClassRow make_vanilla_swap_class{
    module_path,
    "MakeVanillaSwap(swap_tenor, ibor_index, settings, fixed_rate=None, forward_start=None, effective_date=None, "
    "nominal=None, fixed_leg_tenor=None, fixed_leg_day_count=None)\n--\n\n"
    "Market-convention builder of vanilla payer swaps.\n\n"
    "It stores its arguments; build() derives the dates and schedules from the evaluation date (or the effective "
    "date), fills the fixed-leg tenor and day count of the index currency (EUR annual 30/360 Bond Basis, USD "
    "annual Actual/360) where not given, and, without a fixed rate, builds the swap at its par rate. Each build() "
    "makes a new swap that carries a discounting engine on the index's forwarding curve."};

// Adapter that lets the Python methods pass the wrapper's value: it unwraps the swap to the
// FixedVsFloatingSwap that attach_discounting_engine expects.
void attach_engine(const kestrone::VanillaSwap& swap, Call& call, nb::handle curve, nb::handle settings) {
    attach_discounting_engine(*swap, call, curve, settings);
}

// Shared tail of the set_engine and price docstrings, so both describe their two arguments in the
// same words.
constexpr const char* engine_args_doc =
    "Args:\n    curve (YieldTermStructure): the discounting curve, shared.\n"
    "    settings (Settings): the evaluation date and the cash-flow conventions of the engine.";

// Defines VanillaSwap with a ten-argument constructor, two engine methods and the common swap
// queries.
void register_vanilla_swap(nb::handle module) {
    Class<PyVanillaSwap> cls(module, vanilla_swap_class);
    cls.constructor(
           "(self, swap_type: zelmar.instruments.SwapType, nominal: float, fixed_schedule: zelmar.time.Schedule, "
           "fixed_rate: float, fixed_day_count: zelmar.time.DayCounter, float_schedule: zelmar.time.Schedule, "
           "ibor_index: zelmar.indexes.IborIndex, spread: float, floating_day_count: zelmar.time.DayCounter, "
           "settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle swap_type, nb::handle nominal, nb::handle fixed_schedule, nb::handle fixed_rate,
              nb::handle fixed_day_count, nb::handle float_schedule, nb::handle ibor_index, nb::handle spread,
              nb::handle floating_day_count, nb::handle settings) {
               // Each argument is converted in signature order before the library constructor
               // runs. The first bad argument raises, and no partial swap is built.
               const kestrone::SwapType type = extract_swap_type(swap_type, "swap_type");
               const double notional = extract_float(nominal, "nominal");
               const kestrone::Schedule& fixed = extract_schedule(call, fixed_schedule, "fixed_schedule");
               const double rate = extract_float(fixed_rate, "fixed_rate");
               const kestrone::DayCounter& fixed_dc = extract_day_counter(call, fixed_day_count, "fixed_day_count");
               const kestrone::Schedule& floating = extract_schedule(call, float_schedule, "float_schedule");
               // The index is passed as a pointer, shared with its Python object rather than
               // copied.
               const hullwhite::IborIndexPtr& index = extract_ibor_index(call, ibor_index, "ibor_index");
               const double margin = extract_float(spread, "spread");
               const kestrone::DayCounter& floating_dc =
                   extract_day_counter(call, floating_day_count, "floating_day_count");
               const auto& context = extract_settings(call, settings, "settings");
               // The std::nullopt leaves unset the library parameter between the floating day
               // count and the settings; Python has no argument for it. The new swap carries no
               // engine until set_engine, price or the builder supplies one.
               return PyVanillaSwap(kestrone::VanillaSwap(type, notional, fixed, rate, fixed_dc, floating, index,
                                                          margin, floating_dc, std::nullopt, context));
           },
           arg("swap_type"), arg("nominal"), arg("fixed_schedule"), arg("fixed_rate"), arg("fixed_day_count"),
           arg("float_schedule"), arg("ibor_index"), arg("spread"), arg("floating_day_count"), arg("settings"),
           "Build the swap, without engine.\n\n"
           "Args:\n    swap_type (SwapType): Payer pays the fixed leg, Receiver receives it.\n"
           "    nominal (float): the notional of both legs.\n"
           "    fixed_schedule (Schedule): the fixed leg's periods; the swap keeps a copy.\n"
           "    fixed_rate (float): the fixed leg's rate.\n    fixed_day_count (DayCounter): its accrual.\n"
           "    float_schedule (Schedule): the floating leg's periods; the swap keeps a copy.\n"
           "    ibor_index (IborIndex): the index every floating coupon fixes on, shared.\n"
           "    spread (float): added to every fixing.\n    floating_day_count (DayCounter): the floating accrual.\n"
           "    settings (Settings): the evaluation date and the stored fixings.\n\n"
           "Raises:\n    ZelmarError: when a leg cannot be built.")
        .method(
            "set_engine", Access::Exclusive,
            "(self, curve: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings) -> None",
            [](PyVanillaSwap& self, Call& call, nb::handle curve, nb::handle settings) {
                // Exclusive access, like every method here that installs an engine or values the
                // swap, since both change the library object.
                attach_engine(self.value(), call, curve, settings);
            },
            arg("curve"), arg("settings"),
            (std::string("Attach a new discounting engine on curve, replacing any other.\n\n") + engine_args_doc)
                .c_str())
        .method(
            "price", Access::Exclusive,
            "(self, curve: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings) -> float",
            [](PyVanillaSwap& self, Call& call, nb::handle curve, nb::handle settings) {
                attach_engine(self.value(), call, curve, settings);
                // npv values the swap with the engine just attached. Attaching made the cache
                // stale, so this is a fresh valuation on the given curve, and that engine stays
                // installed after the call.
                return self.value()->npv();
            },
            arg("curve"), arg("settings"),
            (std::string("Attach a new discounting engine on curve and return the NPV under it.\n\n") +
             engine_args_doc)
                .c_str());
    // The remaining read-only swap methods come from add_swap_queries. It receives this same class
    // object, so those methods appear on VanillaSwap too.
    add_swap_queries(cls);
}

void register_make_vanilla_swap(nb::handle module) {
    Class<PyMakeVanillaSwap> cls(module, make_vanilla_swap_class);
    cls.constructor(
           "(self, swap_tenor: zelmar.time.Period, ibor_index: zelmar.indexes.IborIndex, settings: zelmar.Settings, "
           "fixed_rate: float | None = None, forward_start: zelmar.time.Period | None = None, "
           "effective_date: zelmar.time.Date | None = None, nominal: float | None = None, "
           "fixed_leg_tenor: zelmar.time.Period | None = None, "
           "fixed_leg_day_count: zelmar.time.DayCounter | None = None) -> None",
           [](Call& call, nb::handle swap_tenor, nb::handle ibor_index, nb::handle settings, nb::handle fixed_rate,
              nb::handle forward_start, nb::handle effective_date, nb::handle nominal, nb::handle fixed_leg_tenor,
              nb::handle fixed_leg_day_count) {
               // The aggregate follows the field order of VanillaSwapTerms: tenor, index,
               // settings, fixed rate, forward start, effective date, nominal, fixed-leg tenor,
               // fixed-leg day count. A zero-day forward start stands for starting at spot. The
               // unset optionals stand for the builder's own defaults.
               VanillaSwapTerms terms{extract_period(call, swap_tenor, "swap_tenor"),
                                      extract_ibor_index(call, ibor_index, "ibor_index"),
                                      extract_settings(call, settings, "settings"),
                                      std::nullopt,
                                      kestrone::Period(0, kestrone::TimeUnit::Days),
                                      std::nullopt,
                                      std::nullopt,
                                      std::nullopt,
                                      std::nullopt};
               // Each optional argument overrides its placeholder only when the caller passed
               // something other than None.
               if (!fixed_rate.is_none()) terms.fixed_rate = extract_float(fixed_rate, "fixed_rate");
               if (!forward_start.is_none()) terms.forward_start = extract_period(call, forward_start, "forward_start");
               // This one is assigned unconditionally: extract_optional_date takes None itself and
               // returns the optional to store.
               terms.effective_date = extract_optional_date(call, effective_date, "effective_date");
               if (!nominal.is_none()) terms.nominal = extract_float(nominal, "nominal");
               if (!fixed_leg_tenor.is_none())
                   terms.fixed_leg_tenor = extract_period(call, fixed_leg_tenor, "fixed_leg_tenor");
               if (!fixed_leg_day_count.is_none())
                   terms.fixed_leg_day_count = extract_day_counter(call, fixed_leg_day_count, "fixed_leg_day_count");
               // The terms are moved into the wrapper. Nothing has been validated yet; errors
               // surface in build().
               return PyMakeVanillaSwap(std::move(terms));
           },
           arg("swap_tenor"), arg("ibor_index"), arg("settings"), arg("fixed_rate") = nb::none(),
           arg("forward_start") = nb::none(), arg("effective_date") = nb::none(), arg("nominal") = nb::none(),
           arg("fixed_leg_tenor") = nb::none(), arg("fixed_leg_day_count") = nb::none(),
           "Store the builder's arguments; nothing is checked before build().\n\n"
           "Args:\n    swap_tenor (Period): the swap length.\n"
           "    ibor_index (IborIndex): the floating index, shared; its forwarding curve also discounts.\n"
           "    settings (Settings): the evaluation date and the stored fixings.\n"
           "    fixed_rate (float | None): the fixed rate; None builds the swap at par.\n"
           "    forward_start (Period | None): the delay of the start after spot; None starts at spot.\n"
           "    effective_date (Date | None): the start date itself; forward_start then plays no part.\n"
           "    nominal (float | None): the notional; None gives 1.0.\n"
           "    fixed_leg_tenor (Period | None): the fixed payment tenor; None takes the currency's.\n"
           "    fixed_leg_day_count (DayCounter | None): the fixed accrual; None takes the currency's.")
        .method(
            "build", Access::Shared, "(self) -> zelmar.instruments.VanillaSwap",
            [](PyMakeVanillaSwap& self, Call&) {
                // Shared access, because build only reads the stored terms. Each call makes a
                // fresh library builder, so earlier builds neither change this one nor are changed
                // by it.
                const VanillaSwapTerms& terms = self.value();
                // The fixed rate and the forward start go into the builder's constructor as they
                // are. An empty fixed rate leaves the builder to solve the par rate.
                kestrone::MakeVanillaSwap builder(terms.swap_tenor, terms.ibor_index, terms.fixed_rate,
                                                  terms.forward_start, terms.settings);
                // The with_ setters run only for options the caller gave, so an absent one keeps
                // the builder's currency default. For example, no fixed_leg_tenor on a EUR index
                // gives the annual tenor the class docstring names.
                if (terms.effective_date) builder.with_effective_date(*terms.effective_date);
                if (terms.nominal) builder.with_nominal(*terms.nominal);
                if (terms.fixed_leg_tenor) builder.with_fixed_leg_tenor(*terms.fixed_leg_tenor);
                if (terms.fixed_leg_day_count) builder.with_fixed_leg_day_count(*terms.fixed_leg_day_count);
                // builder.build() returns the swap with its discounting engine already installed,
                // and it is wrapped as a new Python VanillaSwap.
                return PyVanillaSwap(builder.build());
            },
            "Build a new swap, with its discounting engine; the builder stays usable.\n\n"
            "Raises:\n    ZelmarError: without an effective date and without evaluation date, for a currency "
            "without fixed-leg defaults when the tenor or day count is not given, or when the par rate cannot be "
            "computed.");
}

}  // namespace

}  // namespace zelmar::swap

void zelmar::register_swaps(Modules& modules) {
    using namespace swap;
    // SwapType is registered before the two classes whose constructor signatures refer to it.
    SwapTypeEnum::define(modules.instruments, "zelmar.instruments",
                         "From which side a swap's fixed leg is seen: a Payer swap pays it, a Receiver swap "
                         "receives it.");
    // The swap class is registered before its builder, whose build() returns a VanillaSwap.
    register_vanilla_swap(modules.instruments);
    register_make_vanilla_swap(modules.instruments);
}
