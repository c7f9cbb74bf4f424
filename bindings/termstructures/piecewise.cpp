// zelmar.termstructures: the bootstrapped yield curves and the options of
// their node-by-node solver.
//
// A constructor converts and checks its arguments and builds the core curve;
// the bootstrap runs at the first query and again after a helper's quote or
// evaluation date moves. `PiecewiseYieldCurve` reaches its curve through the
// handle only; the six named classes also keep the concrete curve, for the
// node queries `data()` and `dates()`. Only `PiecewiseYieldCurve` offers the
// global (least-squares) bootstrap, with its additional helpers, dates,
// penalties and variables.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/iterativebootstrap.hpp"
#include "termstructures/iterativebootstrap/options.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyglobalbootstrap.hpp"
#include "termstructures/pyhelpers.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"

namespace zelmar::piecewise {

// Wraps the options record for Python. Its constructor validates the record, so every instance
// seen from Python holds a validated value.
class PyIterativeBootstrapOptions
    : public Wrapped<PyIterativeBootstrapOptions, kestrone::IterativeBootstrapOptions> {
  public:
    // Immutable: not bound to a thread.
    static constexpr const char* type_path = nullptr;
    static constexpr const char* python_name = "IterativeBootstrapOptions";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::piecewise

// The curve classes share the type-path area of `YieldTermStructure`.
namespace zelmar::curve {

// Carries no payload beyond the base class's curve handle, so the concrete curve type is not kept
// and no node queries are offered.
class PyPiecewiseYieldCurve : public Subclass<PyPiecewiseYieldCurve, PyYieldTermStructure> {
  public:
    // The type path is the fully qualified C++ name of the class, written out as a string.
    static constexpr const char* type_path = "zelmar::curve::PyPiecewiseYieldCurve";
    static constexpr const char* python_name = "PiecewiseYieldCurve";
    using Subclass::Subclass;
};

// A named class: the handle, and the concrete curve it links to.
template <class Self, class Curve>
class PyNamedCurve : public SubclassWith<Self, PyYieldTermStructure, std::shared_ptr<Curve>> {
  public:
    using curve_type = Curve;
    using PyNamedCurve::SubclassWith::SubclassWith;
};

// Declares one wrapper class per curve type by stringizing the name. For example,
// (PiecewiseLinearZero, kestrone::PiecewiseLinearZero) gives class PyPiecewiseLinearZero with
// type_path "zelmar::curve::PyPiecewiseLinearZero" and python_name "PiecewiseLinearZero".
#define ZELMAR_NAMED_CURVE(Name, Curve)                                              \
    class Py##Name : public PyNamedCurve<Py##Name, Curve> {                          \
      public:                                                                        \
        static constexpr const char* type_path = "zelmar::curve::Py" #Name;          \
        static constexpr const char* python_name = #Name;                            \
        using PyNamedCurve::PyNamedCurve;                                            \
    };

// Five classes are generated here. The convex-monotone class is declared by hand below because its
// payload is a variant of two curve types rather than one shared_ptr.
ZELMAR_NAMED_CURVE(PiecewiseLogLinearDiscount, kestrone::PiecewiseLogLinearDiscount)
ZELMAR_NAMED_CURVE(PiecewiseLinearZero, kestrone::PiecewiseLinearZero)
ZELMAR_NAMED_CURVE(PiecewiseCubicZero, kestrone::PiecewiseCubicZero)
ZELMAR_NAMED_CURVE(PiecewiseFlatForward, kestrone::PiecewiseFlatForward)
ZELMAR_NAMED_CURVE(PiecewiseLinearForward, kestrone::PiecewiseLinearForward)
#undef ZELMAR_NAMED_CURVE

using ConvexMonotoneChoice = std::variant<std::shared_ptr<kestrone::PiecewiseConvexMonotoneForward>,
                                          std::shared_ptr<kestrone::PiecewiseLocalConvexMonotoneForward>>;

// Holds either the iterative or the local convex-monotone curve, whichever the constructor built,
// next to the shared handle.
class PyPiecewiseConvexMonotoneForward
    : public SubclassWith<PyPiecewiseConvexMonotoneForward, PyYieldTermStructure, ConvexMonotoneChoice> {
  public:
    static constexpr const char* type_path = "zelmar::curve::PyPiecewiseConvexMonotoneForward";
    static constexpr const char* python_name = "PiecewiseConvexMonotoneForward";
    using SubclassWith::SubclassWith;
};

}  // namespace zelmar::curve

namespace zelmar::piecewise {

using kestrone::Date;
using kestrone::DayCounter;
using kestrone::IterativeBootstrapOptions;
using curve::ConvexMonotoneChoice;
using curve::CurveHandle;
using curve::PyPiecewiseConvexMonotoneForward;
using curve::PyPiecewiseCubicZero;
using curve::PyPiecewiseFlatForward;
using curve::PyPiecewiseLinearForward;
using curve::PyPiecewiseLinearZero;
using curve::PyPiecewiseLogLinearDiscount;
using curve::PyPiecewiseYieldCurve;
using helpers::RateHelperPtr;

namespace {

// All curve classes and the options class of this file are registered in this module.
constexpr const char* module_path = "zelmar.termstructures";

// Upcasts the concrete curve pointer to the base term-structure type and wraps it in a handle. The
// handle and the pointer share ownership of one curve object, so node queries through the pointer
// see the same bootstrap that queries through the handle run.
template <class Curve>
CurveHandle handle_of(const std::shared_ptr<Curve>& curve) {
    return CurveHandle(std::shared_ptr<kestrone::YieldTermStructure>(curve));
}

// The options record of an `iterative_options` argument, or the defaults,
// validated again.
IterativeBootstrapOptions resolve_iterative_options(const IterativeBootstrapOptions* options) {
    // A null pointer means the argument was None and gives a default record. Both paths pass
    // through validated, so the record a curve receives is checked even when it was already
    // checked when its Python object was built.
    return IterativeBootstrapOptions::validated(options ? *options : IterativeBootstrapOptions{});
}

// Returns null for an absent argument; callers test the pointer to tell whether options were
// given.
const IterativeBootstrapOptions* extract_options(Call& call, nb::handle object) {
    return extract_optional_value<PyIterativeBootstrapOptions>(call, object, "iterative_options");
}

// Marked noreturn, so a constructor lambda can end with this call and still need no return value
// on that path. The rejected name is embedded through quoted_text, followed by the accepted names.
[[noreturn]] void refuse_name(const char* what, const std::string& name, const char* expected) {
    raise_zelmar_error(kestrone::format("unknown {} {}, expected {}", what, quoted_text(name), expected));
}

// Shared by the PiecewiseYieldCurve and convex-monotone constructors, which both refuse options
// with a non-iterative bootstrap.
constexpr const char* iterative_only = "iterative_options require bootstrap=\"iterative\"";

// --- The class registry rows of this area -------------------------------------------

constexpr ClassRow options_class{
    module_path,
    "IterativeBootstrapOptions(accuracy=None, min_value=None, max_value=None, max_attempts=1, max_factor=2.0, "
    "min_factor=2.0, dont_throw=False, dont_throw_steps=10, max_evaluations=100)\n--\n\n"
    "Controls of the node-by-node bootstrap, immutable once built.\n\n"
    "The bounds start each pillar's solver bracket and do not limit the curve; after a failed attempt the bracket "
    "widens by the factors. An attempt fails too when the node it found does not meet the helper's quote. With "
    "dont_throw, a pillar whose attempts all fail takes the best point of a scan of dont_throw_steps steps instead "
    "of failing, and the curve answers off nodes that miss their quotes. Curves copy the options when built."};

// The trailing flags forbid Python subclassing and enable weak references; the latter is what lets
// the weakref.ref(curve) advice in the docstring work.
constexpr ClassRow piecewise_class{
    module_path,
    "PiecewiseYieldCurve(reference_date, helpers, day_counter, interpolation=\"LogLinear\", bootstrap=\"iterative\", "
    "additional_helpers=None, *, additional_penalties=None, additional_dates=None, additional_variables=None, "
    "iterative_options=None)\n--\n\n"
    "A discount-factor curve bootstrapped from rate helpers, one node per helper.\n\n"
    "interpolation is \"LogLinear\", \"Linear\" or \"Cubic\". The bootstrap runs at the first query and again "
    "after a helper's quote or evaluation date moves. bootstrap=\"iterative\" solves one node per helper in turn; "
    "bootstrap=\"global\" (LogLinear or Linear) fits all nodes at once by least squares and takes the additional "
    "items: helpers linked to the curve without a node, extra node dates from additional_dates(), extra residuals "
    "from additional_penalties(times, data), and SimpleQuoteVariables solved with the nodes. Without those extras, "
    "and with one helper per pillar, the global fit must meet every quote; helpers sharing a pillar share its node "
    "and, like the extras, make a least-squares fit that must converge. A query "
    "raises ZelmarError when the fit fails, and the next query fits again from the start.\n\n"
    "The two functions run inside the curve's calculation and the curve keeps them for its lifetime; one that "
    "holds the curve itself (or anything that holds it) makes a cycle that is never freed, so reach the curve "
    "through weakref.ref(curve) instead.",
    /*subclassable=*/false, /*weak_references=*/true};

// Builds a docstring from adjacent string literals; the leading "" lets the stringized name join
// the concatenation. For example, (PiecewiseLinearZero, "zero rates linearly") starts
// "PiecewiseLinearZero(reference_date, ..." and reads "...interpolating zero rates linearly."
#define ZELMAR_NAMED_DOC(Name, what)                                                                         \
    "" #Name "(reference_date, helpers, day_counter, iterative_options=None)\n--\n\n"                       \
    "A yield curve bootstrapped node by node from rate helpers, interpolating " what ".\n\n"                \
    "data() and dates() report the solved nodes, the reference node first; the bootstrap runs at the first " \
    "query and again after a helper's quote or evaluation date moves."

constexpr ClassRow log_linear_discount_class{
    module_path, ZELMAR_NAMED_DOC(PiecewiseLogLinearDiscount, "discount factors log-linearly")};
constexpr ClassRow linear_zero_class{module_path,
                                      ZELMAR_NAMED_DOC(PiecewiseLinearZero, "zero rates linearly")};
constexpr ClassRow cubic_zero_class{module_path,
                                     ZELMAR_NAMED_DOC(PiecewiseCubicZero, "zero rates by a cubic spline")};
constexpr ClassRow flat_forward_class{
    module_path, ZELMAR_NAMED_DOC(PiecewiseFlatForward, "instantaneous forwards backward-flat")};
constexpr ClassRow linear_forward_class{
    module_path, ZELMAR_NAMED_DOC(PiecewiseLinearForward, "instantaneous forwards linearly")};
#undef ZELMAR_NAMED_DOC

// Its docstring differs from the macro's because this class also takes a bootstrap name.
constexpr ClassRow convex_monotone_class{
    module_path,
    "PiecewiseConvexMonotoneForward(reference_date, helpers, day_counter, bootstrap=\"iterative\", "
    "iterative_options=None)\n--\n\n"
    "A yield curve of instantaneous forwards under the convex-monotone interpolation (Hagan and West, 2006), "
    "bootstrapped from rate helpers.\n\n"
    "bootstrap is \"iterative\" (node by node) or \"local\" (nodes fitted in overlapping windows, which pass over "
    "the whole curve again until every quote is met). Forwards held positive cannot meet every set of quotes: a "
    "query then raises ZelmarError. data() and dates() report the solved nodes, the reference node first."};

// --- Options ----------------------------------------------------------------------------

std::optional<double> optional_float(nb::handle object, const char* parameter) {
    // None maps to an empty optional, which later means "take the curve's default"; any other
    // object must convert to a float.
    if (object.is_none()) return std::nullopt;
    return extract_float(object, parameter);
}

// Binds the options constructor; Python-side defaults supply every field, so the record's own
// defaults are always overwritten.
void register_options(nb::handle module) {
    Class<PyIterativeBootstrapOptions> cls(module, options_class);
    cls.constructor(
        "(self, accuracy: float | None = None, min_value: float | None = None, max_value: float | None = None, "
        "max_attempts: int = 1, max_factor: float = 2.0, min_factor: float = 2.0, dont_throw: bool = False, "
        "dont_throw_steps: int = 10, max_evaluations: int = 100) -> None",
        [](Call&, nb::handle accuracy, nb::handle min_value, nb::handle max_value, nb::handle max_attempts,
           nb::handle max_factor, nb::handle min_factor, nb::handle dont_throw, nb::handle dont_throw_steps,
           nb::handle max_evaluations) {
            // Every field is assigned from an argument before validation, so this record's default
            // values never reach validated.
            IterativeBootstrapOptions options;
            options.accuracy = optional_float(accuracy, "accuracy");
            options.min_value = optional_float(min_value, "min_value");
            options.max_value = optional_float(max_value, "max_value");
            // The counts are read as unsigned 64-bit integers; a zero count passes conversion and
            // is left for validated to reject, per the docstring.
            options.max_attempts = extract_uint64(max_attempts, "max_attempts");
            options.max_factor = extract_float(max_factor, "max_factor");
            options.min_factor = extract_float(min_factor, "min_factor");
            options.dont_throw = extract_bool(dont_throw, "dont_throw");
            options.dont_throw_steps = extract_uint64(dont_throw_steps, "dont_throw_steps");
            options.max_evaluations = extract_uint64(max_evaluations, "max_evaluations");
            // validated returns the checked record, or raises, so no invalid options object is
            // ever created.
            return PyIterativeBootstrapOptions(IterativeBootstrapOptions::validated(options));
        },
        arg("accuracy") = nb::none(), arg("min_value") = nb::none(), arg("max_value") = nb::none(),
        arg("max_attempts") = 1, arg("max_factor") = 2.0, arg("min_factor") = 2.0, arg("dont_throw") = false,
        arg("dont_throw_steps") = 10, arg("max_evaluations") = 100,
        "Build and validate the options.\n\n"
        "Args:\n    accuracy (float | None): solver accuracy per pillar; None takes the curve's.\n"
        "    min_value, max_value (float | None): the initial solver bracket; None takes the curve type's.\n"
        "    max_attempts (int): attempts per pillar, each after the first on a widened bracket.\n"
        "    max_factor, min_factor (float): the widening of the upper and lower bound, at least 1.0.\n"
        "    dont_throw (bool): keep the best point of a fallback scan when every attempt fails.\n"
        "    dont_throw_steps (int): the steps of that scan.\n"
        "    max_evaluations (int): the solver's evaluation limit.\n\n"
        "Raises:\n    ZelmarError: for a non-positive accuracy, a non-finite bound, bounds without a finite "
        "positive width, a zero count, or a factor below 1.0.");
}

// --- PiecewiseYieldCurve ------------------------------------------------------------------

template <class Curve>
std::shared_ptr<Curve> make_iterative(Date reference, std::vector<RateHelperPtr> helpers, const DayCounter& dc,
                                      const IterativeBootstrapOptions* options) {
    // The single construction path for iterative curves: options are resolved and validated, then
    // copied into the curve by value.
    return Curve::make(reference, std::move(helpers), dc, resolve_iterative_options(options));
}

// Binds the general curve's constructor, which dispatches on the bootstrap name, then on the
// interpolation name, to one of five core curve types.
void register_piecewise_yield_curve(nb::handle module) {
    Class<PyPiecewiseYieldCurve> cls(module, piecewise_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, helpers: collections.abc.Sequence[RateHelper], "
        "day_counter: zelmar.time.DayCounter, interpolation: str = \"LogLinear\", bootstrap: str = \"iterative\", "
        "additional_helpers: collections.abc.Sequence[RateHelper] | None = None, *, "
        "additional_penalties: object = None, additional_dates: object = None, "
        "additional_variables: SimpleQuoteVariables | None = None, "
        "iterative_options: IterativeBootstrapOptions | None = None) -> None",
        [](Call& call, nb::handle reference_date, nb::handle helpers, nb::handle day_counter,
           nb::handle interpolation, nb::handle bootstrap, nb::handle additional_helpers,
           nb::handle additional_penalties, nb::handle additional_dates, nb::handle additional_variables,
           nb::handle iterative_options) {
            // Every argument is converted before any combination is checked, so a type error is
            // always reported before an inconsistent-choice error.
            const Date reference = extract_date(call, reference_date, "reference_date");
            std::vector<RateHelperPtr> instruments = extract_rate_helpers(call, helpers, "helpers");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            const std::string interpolator = extract_str(interpolation, "interpolation");
            const std::string algorithm = extract_str(bootstrap, "bootstrap");
            std::vector<RateHelperPtr> extra_helpers;
            // A None additional_helpers leaves the vector empty, which the iterative path treats
            // as "not given".
            if (!additional_helpers.is_none())
                extra_helpers = extract_rate_helpers(call, additional_helpers, "additional_helpers");
            const zelmar::bootstrap::SimpleQuoteVariablesInputs* variables =
                zelmar::bootstrap::extract_optional_simple_quote_variables(call, additional_variables,
                                                                           "additional_variables");
            const IterativeBootstrapOptions* options = extract_options(call, iterative_options);

            // Checked before the bootstrap name. For example, bootstrap="foo" with options raises
            // the iterative-only message, not the unknown-bootstrap one.
            if (options && algorithm != "iterative") raise_zelmar_error(iterative_only);
            // The global bootstrap object is built from the extras before the interpolation name
            // is examined, so any error it raises comes first even when the interpolation name is
            // unknown.
            if (algorithm == "global") {
                kestrone::GlobalBootstrap global = zelmar::bootstrap::build_global_bootstrap(
                    std::move(extra_helpers), additional_penalties, additional_dates, variables);
                if (interpolator == "LogLinear")
                    return PyPiecewiseYieldCurve(handle_of(kestrone::PiecewiseGlobalLogLinearDiscount::make(
                        reference, std::move(instruments), dc, std::move(global))));
                if (interpolator == "Linear")
                    return PyPiecewiseYieldCurve(handle_of(kestrone::PiecewiseGlobalLinearDiscount::make(
                        reference, std::move(instruments), dc, std::move(global))));
                // "Cubic" is valid for the iterative bootstrap only, so it gets its own message
                // here instead of the unknown-name one.
                if (interpolator == "Cubic") raise_zelmar_error("bootstrap=\"global\" supports LogLinear or Linear");
                refuse_name("interpolation", interpolator, "LogLinear, Linear or Cubic");
            }
            // Names are compared exactly: "Iterative" or "GLOBAL" is refused here.
            if (algorithm != "iterative") refuse_name("bootstrap", algorithm, "iterative or global");
            // Any non-None penalty or date argument counts as given, callable or not, so it is
            // refused with the iterative bootstrap even when empty.
            if (!extra_helpers.empty() || !additional_penalties.is_none() || !additional_dates.is_none() || variables)
                raise_zelmar_error(
                    "additional_helpers, additional_penalties, additional_dates and additional_variables require "
                    "bootstrap=\"global\"");
            // The three iterative curves below are stored through the handle only, so their
            // concrete types are not kept and data() and dates() are not offered on this class.
            if (interpolator == "LogLinear")
                return PyPiecewiseYieldCurve(handle_of(make_iterative<kestrone::PiecewiseLogLinearDiscount>(
                    reference, std::move(instruments), dc, options)));
            if (interpolator == "Linear")
                return PyPiecewiseYieldCurve(handle_of(make_iterative<kestrone::PiecewiseLinearDiscount>(
                    reference, std::move(instruments), dc, options)));
            if (interpolator == "Cubic")
                return PyPiecewiseYieldCurve(handle_of(make_iterative<kestrone::PiecewiseCubicDiscount>(
                    reference, std::move(instruments), dc, options)));
            // Reached only for an unknown interpolation name, since every known name returns
            // above.
            refuse_name("interpolation", interpolator, "LogLinear, Linear or Cubic");
        },
        arg("reference_date"), arg("helpers"), arg("day_counter"), arg("interpolation") = "LogLinear",
        arg("bootstrap") = "iterative", arg("additional_helpers") = nb::none(), nb::kw_only(),
        arg("additional_penalties") = nb::none(), arg("additional_dates") = nb::none(),
        arg("additional_variables") = nb::none(), arg("iterative_options") = nb::none(),
        "Build the curve; the bootstrap runs at the first query.\n\n"
        "Args:\n    reference_date (Date): the date of discount 1.0.\n"
        "    helpers (Sequence[RateHelper]): the instruments, shared with the curve.\n"
        "    day_counter (DayCounter): the time measure.\n"
        "    interpolation (str): \"LogLinear\", \"Linear\" or \"Cubic\" in the discount factor; matched exactly.\n"
        "    bootstrap (str): \"iterative\" or \"global\"; matched exactly.\n"
        "    additional_helpers (Sequence[RateHelper] | None): global only: helpers linked to the curve without a "
        "node or a residual, for the penalty function to read.\n"
        "    additional_penalties (callable | None): global only: called as f(times, data) with new lists of the "
        "node times and trial values, node 0 included; returns a sequence of finite residuals, as many at every "
        "call of one calculation. A quote cannot be set from inside it.\n"
        "    additional_dates (callable | None): global only: called as f() at the start of every calculation; "
        "returns extra node dates (those not after reference_date are ignored).\n"
        "    additional_variables (SimpleQuoteVariables | None): global only: quotes solved with the nodes.\n"
        "    iterative_options (IterativeBootstrapOptions | None): iterative only: the solver's controls.\n\n"
        "Raises:\n    ZelmarError: for an unknown name, options or additional items with the other bootstrap, a "
        "function that is not callable, \"Cubic\" with \"global\", or an empty helper list. A failing function "
        "fails the query that runs the calculation.");
}

// --- The named classes ---------------------------------------------------------------------

// data() and dates() of a named class, read from whichever curve it holds.
template <class Self, class Visit>
void register_nodes(Class<Self>& cls, Visit visit, const char* values_doc) {
    // Both methods reach the curve through visit, which passes the stored curve to a generic
    // reader. Calling data() or dates() on it triggers the bootstrap if it has not run yet.
    cls.method(
           "data", Access::Shared, "(self) -> list[float]",
           [visit](Self& self, Call&) { return float_list(visit(self, [](const auto& c) { return c->data(); })); },
           values_doc)
        .method(
            "dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
            [visit](Self& self, Call&) { return date_list(visit(self, [](const auto& c) { return c->dates(); })); },
            "Return the node dates after bootstrapping: the reference date, then one per helper.");
}

// For the five single-type classes, own() holds the shared_ptr to the concrete curve, so the
// reader is applied to it directly.
constexpr auto own_curve = [](auto& self, auto read) { return read(self.own()); };

// Registers one single-type named class. The concrete curve type comes from the class's
// curve_type, so the same body serves all five.
template <class Self>
void register_named(nb::handle module, const ClassRow& row, const char* values_doc) {
    using Curve = typename Self::curve_type;
    Class<Self> cls(module, row);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, helpers: collections.abc.Sequence[RateHelper], "
        "day_counter: zelmar.time.DayCounter, iterative_options: IterativeBootstrapOptions | None = None) -> None",
        [](Call& call, nb::handle reference_date, nb::handle helpers, nb::handle day_counter,
           nb::handle iterative_options) {
            const Date reference = extract_date(call, reference_date, "reference_date");
            std::vector<RateHelperPtr> instruments = extract_rate_helpers(call, helpers, "helpers");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            const IterativeBootstrapOptions* options = extract_options(call, iterative_options);
            // The concrete pointer is kept before the handle is made from it; both are stored, so
            // the handle serves curve queries and the pointer serves the node queries.
            std::shared_ptr<Curve> made = make_iterative<Curve>(reference, std::move(instruments), dc, options);
            CurveHandle handle = handle_of(made);
            return Self(std::move(handle), std::move(made));
        },
        arg("reference_date"), arg("helpers"), arg("day_counter"), arg("iterative_options") = nb::none(),
        "Build the curve; the bootstrap runs at the first query.\n\n"
        "Raises:\n    ZelmarError: for an empty helper list.");
    register_nodes(cls, own_curve, values_doc);
}

// Binds the convex-monotone constructor, which picks the iterative or the local core curve and
// records the choice in the variant.
void register_convex_monotone(nb::handle module) {
    using Iterative = kestrone::PiecewiseConvexMonotoneForward;
    using Local = kestrone::PiecewiseLocalConvexMonotoneForward;
    using Self = PyPiecewiseConvexMonotoneForward;
    Class<Self> cls(module, convex_monotone_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, helpers: collections.abc.Sequence[RateHelper], "
        "day_counter: zelmar.time.DayCounter, bootstrap: str = \"iterative\", "
        "iterative_options: IterativeBootstrapOptions | None = None) -> None",
        [](Call& call, nb::handle reference_date, nb::handle helpers, nb::handle day_counter, nb::handle bootstrap,
           nb::handle iterative_options) {
            const Date reference = extract_date(call, reference_date, "reference_date");
            std::vector<RateHelperPtr> instruments = extract_rate_helpers(call, helpers, "helpers");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            const std::string algorithm = extract_str(bootstrap, "bootstrap");
            const IterativeBootstrapOptions* options = extract_options(call, iterative_options);
            // Options are only meaningful for the iterative curve, since the local curve's make
            // takes no options argument.
            if (options && algorithm != "iterative") raise_zelmar_error(iterative_only);
            if (algorithm == "iterative") {
                // The iterative variant goes through make_iterative, so its options are validated
                // like those of the other curves.
                auto made = make_iterative<Iterative>(reference, std::move(instruments), dc, options);
                CurveHandle handle = handle_of(made);
                return Self(std::move(handle), ConvexMonotoneChoice(std::move(made)));
            }
            if (algorithm == "local") {
                // The local curve is built from the reference date, helpers and day counter alone.
                auto made = Local::make(reference, std::move(instruments), dc);
                CurveHandle handle = handle_of(made);
                return Self(std::move(handle), ConvexMonotoneChoice(std::move(made)));
            }
            // Unknown names end here, including "global", which this class does not offer.
            refuse_name("bootstrap", algorithm, "iterative or local");
        },
        arg("reference_date"), arg("helpers"), arg("day_counter"), arg("bootstrap") = "iterative",
        arg("iterative_options") = nb::none(),
        "Build the curve; the bootstrap runs at the first query.\n\n"
        "Raises:\n    ZelmarError: for an unknown bootstrap name, options with \"local\", or an empty helper list.");
    // std::visit dispatches to whichever curve the variant holds. The same generic reader works
    // for both alternatives because it only calls data() or dates() on the pointer.
    register_nodes(
        cls, [](Self& self, auto read) { return std::visit([&](const auto& c) { return read(c); }, self.own()); },
        "Return the instantaneous forward rates at the nodes after bootstrapping (node 0 mirrors node 1).");
}

}  // namespace

}  // namespace zelmar::piecewise

// Registers every class of this file into the termstructures module, the options class first.
void zelmar::register_piecewise_curves(Modules& modules) {
    using namespace piecewise;
    nb::handle module = modules.termstructures;
    register_options(module);
    register_piecewise_yield_curve(module);
    // Each named class gets its own data() docstring, naming the quantity its nodes hold and what
    // node 0 is.
    register_named<PyPiecewiseLogLinearDiscount>(
        module, log_linear_discount_class, "Return the discount factors at the nodes after bootstrapping (node 0 is 1.0).");
    register_named<PyPiecewiseLinearZero>(
        module, linear_zero_class,
        "Return the continuously-compounded zero rates at the nodes after bootstrapping (node 0 mirrors node 1).");
    register_named<PyPiecewiseCubicZero>(
        module, cubic_zero_class,
        "Return the continuously-compounded zero rates at the nodes after bootstrapping (node 0 mirrors node 1).");
    register_named<PyPiecewiseFlatForward>(
        module, flat_forward_class,
        "Return the instantaneous forward rates at the nodes after bootstrapping (node 0 mirrors node 1).");
    register_named<PyPiecewiseLinearForward>(
        module, linear_forward_class,
        "Return the instantaneous forward rates at the nodes after bootstrapping (node 0 mirrors node 1).");
    register_convex_monotone(module);
}
