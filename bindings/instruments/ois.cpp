// zelmar.instruments: the overnight-indexed swap and its market-convention
// builder.
//
// A swap of `MakeOis.build` comes with a discounting engine, on the builder's
// discounting curve or else on the index's forwarding curve; `price` attaches
// another one.

#include <utility>

#include "instruments/makeois.hpp"
#include "instruments/pyinstruments.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar::ois {

namespace {

// Registers two classes on the instruments module: the overnight-indexed swap wrapper, with a
// price method and the methods added by add_swap_queries, and the MakeOis builder. The builder's
// constructor fills an OisTerms with the three required values, a zero-day forward start and empty
// optionals. It then overwrites each field whose Python argument is not None. build() feeds the
// stored terms into a fresh kestrone::MakeOIS, calling a with_ setter only for fields that hold a
// value, and wraps the resulting swap. price swaps in a new engine on an existing swap before
// asking for its NPV.
constexpr const char* module_path = "zelmar.instruments";

// Unlike make_ois_class, this docstring has no signature line before a "--" separator.
constexpr ClassRow overnight_indexed_swap_class{
    module_path,
    "A fixed leg against an overnight leg, both on one nominal; made by MakeOis.build.\n\n"
    "The swap values itself lazily through its discounting engine; its results stay cached until a change of its "
    "curve, index fixings or evaluation date reaches it. A payer swap pays the fixed leg."};

constexpr ClassRow make_ois_class{
    module_path,
    "MakeOis(swap_tenor, overnight_index, settings, fixed_rate=None, forward_start=None, effective_date=None, "
    "nominal=None, payment_lag=None, discounting_term_structure=None, averaging_method=None, "
    "fixed_leg_day_count=None)\n--\n\n"
    "Market-convention builder of overnight-indexed payer swaps.\n\n"
    "It stores its arguments; build() derives the start from the evaluation date (spot on the index's fixing "
    "calendar, moved by forward_start) or takes the effective date, builds annual schedules for both legs and, "
    "without a fixed rate, builds the swap at its par rate. Each build() makes a new swap that carries a "
    "discounting engine."};

void register_overnight_indexed_swap(nb::handle module) {
    Class<PyOvernightIndexedSwap> cls(module, overnight_indexed_swap_class);
    // Exclusive access because attaching an engine changes the swap and invalidates its cached
    // results.
    cls.method(
        "price", Access::Exclusive,
        "(self, curve: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings) -> float",
        [](PyOvernightIndexedSwap& self, Call& call, nb::handle curve, nb::handle settings) {
            // The engine is attached before npv() is read, so the value returned is computed under
            // the new curve. If attach_discounting_engine raises, npv() is never reached.
            attach_discounting_engine(*self.value(), call, curve, settings);
            return self.value()->npv();
        },
        arg("curve"), arg("settings"),
        "Attach a new discounting engine on curve, replacing the one it had, and return the NPV under it.\n\n"
        "Args:\n    curve (YieldTermStructure): the discounting curve, shared.\n"
        "    settings (Settings): the evaluation date and the cash-flow conventions of the engine.");
    // The remaining query methods of the swap class come from add_swap_queries.
    add_swap_queries(cls);
}

// Registers the builder class; the constructor below only stores values, and all checking happens
// inside build().
void register_make_ois(nb::handle module) {
    Class<PyMakeOis> cls(module, make_ois_class);
    cls.constructor(
           "(self, swap_tenor: zelmar.time.Period, overnight_index: zelmar.indexes.OvernightIndex, "
           "settings: zelmar.Settings, fixed_rate: float | None = None, forward_start: zelmar.time.Period | None = "
           "None, effective_date: zelmar.time.Date | None = None, nominal: float | None = None, "
           "payment_lag: int | None = None, "
           "discounting_term_structure: zelmar.termstructures.YieldTermStructure | None = None, "
           "averaging_method: zelmar.termstructures.RateAveraging | None = None, "
           "fixed_leg_day_count: zelmar.time.DayCounter | None = None) -> None",
           [](Call& call, nb::handle swap_tenor, nb::handle overnight_index, nb::handle settings,
              nb::handle fixed_rate, nb::handle forward_start, nb::handle effective_date, nb::handle nominal,
              nb::handle payment_lag, nb::handle discounting_term_structure, nb::handle averaging_method,
              nb::handle fixed_leg_day_count) {
               // The initializer list is positional and must follow the declaration order of
               // OisTerms. Several consecutive entries are std::nullopt, so reordering the
               // struct's optional fields would silently move values between them. Period(0, Days)
               // makes the forward start zero, i.e. a start at spot, unless forward_start is
               // given.
               OisTerms terms{extract_period(call, swap_tenor, "swap_tenor"),
                              extract_overnight_index(call, overnight_index, "overnight_index"),
                              extract_settings(call, settings, "settings"),
                              std::nullopt,
                              kestrone::Period(0, kestrone::TimeUnit::Days),
                              std::nullopt,
                              std::nullopt,
                              std::nullopt,
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
               // Each optional field is written only when its argument is not None, so None leaves
               // std::nullopt and build() skips that setter.
               if (!fixed_rate.is_none()) terms.fixed_rate = extract_float(fixed_rate, "fixed_rate");
               if (!forward_start.is_none()) terms.forward_start = extract_period(call, forward_start, "forward_start");
               // Assigned unconditionally because extract_optional_date already yields an empty
               // optional for None.
               terms.effective_date = extract_optional_date(call, effective_date, "effective_date");
               if (!nominal.is_none()) terms.nominal = extract_float(nominal, "nominal");
               // The lag is converted to a 32-bit integer, the width build() hands to
               // with_payment_lag.
               if (!payment_lag.is_none()) terms.payment_lag = extract_int32(payment_lag, "payment_lag");
               // A null pointer stands for None; otherwise the handle is copy-assigned into the
               // terms, so the builder keeps its own reference to the curve.
               if (const curve::CurveHandle* discount = extract_optional_yield_term_structure(
                       call, discounting_term_structure, "discounting_term_structure"))
                   terms.discounting_term_structure = *discount;
               if (!averaging_method.is_none())
                   terms.averaging_method = helpers::extract_rate_averaging(averaging_method, "averaging_method");
               if (!fixed_leg_day_count.is_none())
                   terms.fixed_leg_day_count = extract_day_counter(call, fixed_leg_day_count, "fixed_leg_day_count");
               // The terms are moved into the wrapper, which owns them from then on.
               return PyMakeOis(std::move(terms));
           },
           arg("swap_tenor"), arg("overnight_index"), arg("settings"), arg("fixed_rate") = nb::none(),
           arg("forward_start") = nb::none(), arg("effective_date") = nb::none(), arg("nominal") = nb::none(),
           arg("payment_lag") = nb::none(), arg("discounting_term_structure") = nb::none(),
           arg("averaging_method") = nb::none(), arg("fixed_leg_day_count") = nb::none(),
           "Store the builder's arguments; nothing is checked before build().\n\n"
           "Args:\n    swap_tenor (Period): the swap length.\n"
           "    overnight_index (OvernightIndex): the floating index, shared.\n"
           "    settings (Settings): the evaluation date and the stored fixings.\n"
           "    fixed_rate (float | None): the fixed rate; None builds the swap at par.\n"
           "    forward_start (Period | None): the delay of the start after spot; None starts at spot.\n"
           "    effective_date (Date | None): the start date itself; forward_start then plays no part.\n"
           "    nominal (float | None): the notional of both legs; None gives 1.0.\n"
           "    payment_lag (int | None): business days from each accrual end to its payment; None gives 0.\n"
           "    discounting_term_structure (YieldTermStructure | None): the engine's curve, shared; None "
           "discounts on the index's forwarding curve.\n"
           "    averaging_method (RateAveraging | None): how the overnight fixings combine; None compounds.\n"
           "    fixed_leg_day_count (DayCounter | None): the fixed accrual; None takes the index's.")
        .method(
            "build", Access::Shared, "(self) -> zelmar.instruments.OvernightIndexedSwap",
            [](PyMakeOis& self, Call&) {
                const OisTerms& terms = self.value();
                // The fixed rate goes in as an optional, so an empty one leaves the rate to
                // MakeOIS. The forward start always goes in, zero days when not given.
                kestrone::MakeOIS builder(terms.swap_tenor, terms.overnight_index, terms.fixed_rate,
                                          terms.forward_start, terms.settings);
                // Setters are called only for present values, so MakeOIS keeps its own defaults
                // for the rest, such as the nominal and payment lag the docstring gives for None.
                if (terms.effective_date) builder.with_effective_date(*terms.effective_date);
                if (terms.nominal) builder.with_nominal(*terms.nominal);
                if (terms.payment_lag) builder.with_payment_lag(*terms.payment_lag);
                if (terms.discounting_term_structure)
                    builder.with_discounting_term_structure(*terms.discounting_term_structure);
                if (terms.averaging_method) builder.with_averaging_method(*terms.averaging_method);
                if (terms.fixed_leg_day_count) builder.with_fixed_leg_day_count(*terms.fixed_leg_day_count);
                // A new swap is built and wrapped on every call; the builder's terms stay
                // unchanged.
                return PyOvernightIndexedSwap(builder.build());
            },
            "Build a new swap, with its discounting engine; the builder stays usable.\n\n"
            "Raises:\n    ZelmarError: without an effective date and without evaluation date, when a schedule or "
            "leg cannot be built, or when the par rate cannot be computed.");
}

}  // namespace

}  // namespace zelmar::ois

// Registers the swap class and its builder on the same instruments module.
void zelmar::register_overnight_indexed_swaps(Modules& modules) {
    ois::register_overnight_indexed_swap(modules.instruments);
    ois::register_make_ois(modules.instruments);
}
