// zelmar.termstructures: the zero and year-on-year inflation curve bases,
// the curves through given nodes and the curves bootstrapped from inflation
// swap helpers.
//
// A curve base holds a handle linked once to the library curve its subclass
// built, and every base query reaches the curve through it; the concrete
// levels keep the concrete curve for their node accessors. Nothing is cached
// here and nothing is checked beyond argument types.

#include <memory>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/pycredit.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Instantiated with the base class, so an object of any zero curve registered below, interpolated
// or piecewise, converts to the one handle type that consumers of a zero curve take.
const inflation::ZeroCurveHandle& extract_zero_inflation_term_structure(Call& call, nb::handle object,
                                                                        const char* parameter) {
    return extract_value<inflation::PyZeroInflationTermStructure>(call, object, parameter);
}

// Same as the zero form: any year-on-year curve registered below converts to its base's handle.
const inflation::YoYCurveHandle& extract_yoy_inflation_term_structure(Call& call, nb::handle object,
                                                                      const char* parameter) {
    return extract_value<inflation::PyYoYInflationTermStructure>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Frequency;

// Module path shared by every class row in this file, so bases and concrete curves all appear in
// zelmar.termstructures.
constexpr const char* module_path = "zelmar.termstructures";

// The base row carries no text signature, unlike the concrete rows, whose text before the "--"
// line is the constructor signature Python shows.
constexpr ClassRow zero_base_class{
    module_path,
    "Shared base for every zero inflation curve: zero-coupon inflation rates by year fraction and by date, the "
    "base date, the frequency and the seasonal correction.\n\n"
    "Concrete curves subclass it and supply only their constructors and node accessors; every query is answered "
    "by the library curve behind the object's handle. Times are year fractions from the reference date in the "
    "curve's day count, negative for the base period.",
    /*subclassable=*/true};

// Marked subclassable like the zero base; the interpolated and piecewise year-on-year curves add
// their constructors and node accessors to the rate and state methods registered for it.
constexpr ClassRow yoy_base_class{
    module_path,
    "Shared base for every year-on-year inflation curve: year-on-year rates by year fraction and by date, the "
    "base date and rate, the frequency and the seasonal correction.\n\n"
    "Concrete curves subclass it and supply only their constructors and node accessors; every query is answered "
    "by the library curve behind the object's handle. These rates are not year-on-year swap rates.",
    /*subclassable=*/true};

constexpr ClassRow interpolated_zero_class{
    module_path,
    "InterpolatedZeroInflationCurve(reference_date, dates, rates, frequency, day_counter)\n--\n\n"
    "A zero inflation curve through given (date, zero rate) nodes, linear in rate.\n\n"
    "The first date is the base date, the last known fixing, normally before reference_date; node times are "
    "measured from reference_date. The nodes never change; only set_seasonality changes the curve."};

constexpr ClassRow interpolated_yoy_class{
    module_path,
    "InterpolatedYoYInflationCurve(reference_date, dates, rates, frequency, day_counter)\n--\n\n"
    "A year-on-year inflation curve through given (date, rate) nodes, linear in rate.\n\n"
    "The first date is the base date and the first rate the base rate. The nodes never change; only "
    "set_seasonality changes the curve."};

// The bootstrapped curves get calculate and node accessors that run the bootstrap, whereas the
// interpolated ones get accessors that only read stored nodes; both differences come from the
// suffix strings and templates below.
constexpr ClassRow piecewise_zero_class{
    module_path,
    "PiecewiseZeroInflationCurve(reference_date, base_date, frequency, day_counter, helpers)\n--\n\n"
    "A zero inflation curve bootstrapped from zero-coupon inflation swap helpers, one node per helper, linear "
    "in rate.\n\n"
    "Nothing is solved at construction: the first read (or calculate()) runs the bootstrap, and a helper's quote "
    "move or an accepted set_seasonality makes the curve stale. A failed bootstrap leaves it stale, so the next "
    "read tries again. with_last_fixing_date takes the base date from the index's latest stored fixing at each "
    "calculation instead."};

constexpr ClassRow piecewise_yoy_class{
    module_path,
    "PiecewiseYoYInflationCurve(reference_date, base_date, base_yoy_rate, frequency, day_counter, helpers)\n--\n\n"
    "A year-on-year inflation curve bootstrapped from year-on-year inflation swap helpers, one node per helper, "
    "linear in rate.\n\n"
    "Node zero is (base_date, base_yoy_rate) and is never solved. Nothing is solved at construction: the first "
    "rate or node read (or calculate()) runs the bootstrap; base_date, base_rate, frequency and has_seasonality "
    "never do."};

// Appended to the zero_rate and yoy_rate docstrings, so both year-fraction queries document the
// same range errors.
constexpr const char* range_raises =
    "Raises:\n    ZelmarError: \"time (t) is before base date\" (whatever extrapolate says), \"time (t) is past "
    "max curve time (T)\" without extrapolate, or for an infinite t whatever extrapolate says, and a bootstrap's "
    "failure.";

// The date counterpart, appended to zero_rate_date and yoy_rate_date.
constexpr const char* date_range_raises =
    "Raises:\n    ZelmarError: \"date (d) is before base date (b)\" (whatever extrapolate says), \"date (d) is "
    "past max curve date (m)\" without extrapolate, the correction's failure, and a bootstrap's failure.";

// Used by add_curve_state, so the zero and year-on-year bases share one set_seasonality text.
constexpr const char* set_seasonality_doc =
    "Install the seasonal correction (the Kerkhof one for a KerkhofSeasonality), replacing any other; None "
    "clears it.\n\n"
    "An accepted correction tells the curve's observers and makes a bootstrapped curve stale. A refused one "
    "raises and changes nothing: the previous correction stays and nobody is told.\n\n"
    "Raises:\n    ZelmarError: \"seasonality is inconsistent with inflation term structure, ...\" and the "
    "correction's own consistency failures.";

// `frequency`, `set_seasonality` and `has_seasonality` of a curve base.
template <class Self>
void add_curve_state(Class<Self>& cls) {
    // Each lambda goes through self.value(), the handle the base holds, so one template body
    // serves both base classes; frequency_to_python maps the library frequency back to its Python
    // form.
    cls.method(
           "frequency", Access::Shared, "(self) -> zelmar.time.Frequency",
           [](Self& self, Call&) { return frequency_to_python(self.value()->frequency()); },
           "Return the fixing frequency the curve was built with.")
        .method(
            "set_seasonality", Access::Shared,
            "(self, seasonality: zelmar.termstructures.MultiplicativePriceSeasonality | None) -> None",
            [](Self& self, Call& call, nb::handle seasonality) {
                // The argument is converted before the curve is touched, so a value of the wrong
                // type raises here and leaves the installed correction as it was.
                auto correction = extract_optional_seasonality(call, seasonality, "seasonality");
                // Whether the correction is accepted, refused or cleared is decided by the library
                // curve; the binding adds no check of its own.
                self.value()->set_seasonality(std::move(correction));
            },
            arg("seasonality"), set_seasonality_doc)
        .method(
            "has_seasonality", Access::Shared, "(self) -> bool",
            [](Self& self, Call&) { return self.value()->has_seasonality(); },
            "Return whether a correction is installed.");
}

void register_zero_base(nb::handle module) {
    Class<PyZeroInflationTermStructure> cls(module, zero_base_class);
    // Rate queries come first; the shared state methods are added at the end by add_curve_state.
    cls.method(
           "zero_rate", Access::Shared, "(self, t: float, extrapolate: bool = False) -> float",
           [](PyZeroInflationTermStructure& self, Call&, nb::handle t, nb::handle extrapolate) {
               // Arguments are converted in signature order, so with both t and extrapolate wrong
               // the error names t.
               const double time = extract_float(t, "t");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               // The time is passed through as given; range checks, extrapolation and any
               // bootstrap happen inside the library call.
               return self.value()->zero_rate(time, extra);
           },
           arg("t"), arg("extrapolate") = false,
           (std::string("Return the zero-coupon inflation rate (annual compounding) at year fraction t: no "
                        "period snapping, no seasonal correction.\n\n") +
            range_raises)
               .c_str())
        .method(
            "zero_rate_date", Access::Shared, "(self, date: zelmar.time.Date, extrapolate: bool = False) -> float",
            [](PyZeroInflationTermStructure& self, Call& call, nb::handle date, nb::handle extrapolate) {
                // The date form needs call for extract_date, while the year-fraction form above
                // ignores it.
                const Date d = extract_date(call, date, "date");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value()->zero_rate_date(d, extra);
            },
            arg("date"), arg("extrapolate") = false,
            (std::string("Return the zero-coupon inflation rate of the inflation period containing date, read at "
                         "the period's first day, with the seasonal correction applied at date itself.\n\n") +
             date_range_raises)
                .c_str())
        .method(
            "base_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyZeroInflationTermStructure& self, Call&) { return time::PyDate(self.value()->try_base_date()); },
            "Return the base date, the last date whose fixing is known. A curve made by with_last_fixing_date "
            "derives it in its calculation, which this runs.\n\n"
            "Raises:\n    ZelmarError: that calculation's failure (\"no fixings stored for <name>\", a bootstrap "
            "failure).");
    // Called after the rate methods; register_yoy_base ends the same way.
    add_curve_state(cls);
}

void register_yoy_base(nb::handle module) {
    Class<PyYoYInflationTermStructure> cls(module, yoy_base_class);
    cls.method(
           "yoy_rate", Access::Shared, "(self, t: float, extrapolate: bool = False) -> float",
           [](PyYoYInflationTermStructure& self, Call&, nb::handle t, nb::handle extrapolate) {
               // Converted in signature order like zero_rate: a bad t is reported before a bad
               // extrapolate.
               const double time = extract_float(t, "t");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               return self.value()->yoy_rate(time, extra);
           },
           arg("t"), arg("extrapolate") = false,
           (std::string("Return the year-on-year inflation rate at year fraction t: no period snapping, no "
                        "seasonal correction.\n\n") +
            range_raises)
               .c_str())
        .method(
            "yoy_rate_date", Access::Shared, "(self, date: zelmar.time.Date, extrapolate: bool = False) -> float",
            [](PyYoYInflationTermStructure& self, Call& call, nb::handle date, nb::handle extrapolate) {
                const Date d = extract_date(call, date, "date");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // Any refusal of the installed correction comes from this library call; the
                // binding does not inspect the correction.
                return self.value()->yoy_rate_date(d, extra);
            },
            arg("date"), arg("extrapolate") = false,
            (std::string("Return the year-on-year rate of the inflation period containing date, with the "
                         "seasonal correction applied at date itself; a Kerkhof correction refuses (\"Seasonal "
                         "Kerkhof model is not defined on YoY rates\").\n\n") +
             date_range_raises)
                .c_str())
        .method(
            "base_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationTermStructure& self, Call&) {
                // Reads stored_base_date, where the zero base calls try_base_date, so this never
                // starts a calculation or bootstrap.
                return time::PyDate(self.value()->stored_base_date());
            },
            "Return the base date as stored; nothing is calculated.")
        .method(
            "base_rate", Access::Shared, "(self) -> float",
            [](PyYoYInflationTermStructure& self, Call&) { return self.value()->base_rate(); },
            "Return the rate of the period ending on the base date; nothing is calculated.\n\n"
            "Raises:\n    ZelmarError: \"base rate not available\".");
    add_curve_state(cls);
}

// The node arguments every interpolated curve takes, in signature order.
struct NodeArguments {
    Date reference;
    std::vector<Date> dates;
    std::vector<double> rates;
    // Already mapped to the library's Frequency, not the Python value.
    Frequency frequency;
    // Held by value: the reference extract_day_counter returns is copied here.
    DayCounter day_counter;
};

// Converts the five node arguments in signature order, so the first bad one raises; nothing about
// the nodes themselves is checked here, as counts, order and rate floors are left to the curve
// constructor.
NodeArguments node_arguments(Call& call, nb::handle reference_date, nb::handle dates, nb::handle rates,
                             nb::handle frequency, nb::handle day_counter) {
    const Date reference = extract_date(call, reference_date, "reference_date");
    std::vector<Date> node_dates = extract_date_sequence(call, dates, "dates");
    std::vector<double> node_rates = extract_float_sequence(rates, "rates");
    // Two steps: the Python frequency is read, then mapped to the library's Frequency.
    const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
    const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
    // The node vectors are moved in, so each list is converted once and not copied again.
    return NodeArguments{reference, std::move(node_dates), std::move(node_rates), per_year, dc};
}

// One signature string serves both interpolated constructors, since they take the same arguments
// in the same order.
constexpr const char* node_signature =
    "(self, reference_date: zelmar.time.Date, dates: collections.abc.Sequence[zelmar.time.Date], "
    "rates: collections.abc.Sequence[float], frequency: zelmar.time.Frequency, "
    "day_counter: zelmar.time.DayCounter) -> None";

// `dates`, `times` and `nodes` of a curve level whose own value is the
// concrete curve; for a bootstrapped curve each runs the bootstrap first.
template <class Self>
void add_node_accessors(Class<Self>& cls, const char* when) {
    // Each docstring is the fixed sentence plus when, which is stored_nodes or bootstrapped_nodes,
    // so the same accessors describe curves that read stored nodes and curves that bootstrap
    // first.
    const std::string dates = std::string("Return the node dates, the first being the base date") + when;
    const std::string times = std::string("Return the node times from the reference date, the first negative "
                                          "whenever the base date precedes it") +
                              when;
    const std::string nodes = std::string("Return one (date, rate) tuple per node") + when;
    cls.method(
           "dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
           [](Self& self, Call&) {
               // own() is the concrete curve, which alone has node accessors; the dates are copied
               // from whatever range dates() returns into a vector before date_list builds the
               // Python list.
               const auto& stored = self.own()->dates();
               return date_list(std::vector<Date>(stored.begin(), stored.end()));
           },
           dates.c_str())
        .method(
            "times", Access::Shared, "(self) -> list[float]",
            [](Self& self, Call&) { return float_list(self.own()->times()); }, times.c_str())
        .method(
            "nodes", Access::Shared, "(self) -> list[tuple[zelmar.time.Date, float]]",
            [](Self& self, Call&) { return node_list(self.own()->nodes()); }, nodes.c_str());
}

// Suffix for interpolated curves, whose accessors only read the nodes given at construction.
constexpr const char* stored_nodes = ", as stored; nothing is calculated.";
// Suffix for piecewise curves, whose accessors run the bootstrap and can raise its failure.
constexpr const char* bootstrapped_nodes =
    ", after the bootstrap.\n\nRaises:\n    ZelmarError: the bootstrap's failure.";

void register_interpolated_zero(nb::handle module) {
    using kestrone::InterpolatedZeroInflationCurve;
    Class<PyInterpolatedZeroInflationCurve> cls(module, interpolated_zero_class);
    cls.constructor(
        node_signature,
        [](Call& call, nb::handle reference_date, nb::handle dates, nb::handle rates, nb::handle frequency,
           nb::handle day_counter) {
            // All five arguments are converted before any curve exists, so a type error builds
            // nothing.
            NodeArguments a = node_arguments(call, reference_date, dates, rates, frequency, day_counter);
            // The curve is made shared so it can be held twice: once through the base handle below
            // and once as the concrete curve.
            auto curve = std::make_shared<InterpolatedZeroInflationCurve>(a.reference, std::move(a.dates),
                                                                          std::move(a.rates), a.frequency,
                                                                          a.day_counter);
            // Upcasting copy of the pointer; handle and curve now share one object, so base rate
            // queries and node accessors read the same nodes. For example, right after this copy
            // the use count is two, and moving curve on the next line keeps it at two.
            ZeroCurveHandle handle{std::shared_ptr<kestrone::ZeroInflationTermStructure>(curve)};
            // The handle and the concrete pointer must name the same curve; passing another would
            // make nodes() disagree with zero_rate().
            return PyInterpolatedZeroInflationCurve(std::move(handle), std::move(curve));
        },
        arg("reference_date"), arg("dates"), arg("rates"), arg("frequency"), arg("day_counter"),
        "Build the curve, without seasonal correction.\n\n"
        "Raises:\n    ZelmarError: \"too few dates: <n>\", \"indices/dates count mismatch: <rates> vs <dates>\", "
        "\"zero inflation data < -100 %\" for a rate after the first at or below -1, \"dates not sorted: ...\", "
        "and two dates falling on one time of the day count.");
    // Interpolated nodes never change, so the accessors get the stored_nodes suffix and no
    // calculate method is added.
    add_node_accessors(cls, stored_nodes);
}

void register_interpolated_yoy(nb::handle module) {
    using kestrone::InterpolatedYoYInflationCurve;
    Class<PyInterpolatedYoYInflationCurve> cls(module, interpolated_yoy_class);
    cls.constructor(
        node_signature,
        [](Call& call, nb::handle reference_date, nb::handle dates, nb::handle rates, nb::handle frequency,
           nb::handle day_counter) {
            // Same conversion as the zero constructor; the first rate becomes the base rate inside
            // the library curve, not here.
            NodeArguments a = node_arguments(call, reference_date, dates, rates, frequency, day_counter);
            auto curve = std::make_shared<InterpolatedYoYInflationCurve>(a.reference, std::move(a.dates),
                                                                         std::move(a.rates), a.frequency,
                                                                         a.day_counter);
            // As in the zero constructor, the upcast copy and the concrete pointer share one
            // curve.
            YoYCurveHandle handle{std::shared_ptr<kestrone::YoYInflationTermStructure>(curve)};
            return PyInterpolatedYoYInflationCurve(std::move(handle), std::move(curve));
        },
        arg("reference_date"), arg("dates"), arg("rates"), arg("frequency"), arg("day_counter"),
        "Build the curve, without seasonal correction; the first rate is the base rate.\n\n"
        "Raises:\n    ZelmarError: \"too few dates: <n>\", \"indices/dates count mismatch: <rates> vs <dates>\", "
        "\"year-on-year inflation data < -100 %\" for a rate after the first at or below -1, \"dates not sorted: "
        "...\", and two dates falling on one time of the day count.");
    // No calculate method: an interpolated year-on-year curve has nothing to solve.
    add_node_accessors(cls, stored_nodes);
}

template <class Self>
void add_calculate(Class<Self>& cls) {
    // Runs calculate on own(), the concrete piecewise curve, so a failure raises here instead of
    // at the next read.
    cls.method(
        "calculate", Access::Shared, "(self) -> None", [](Self& self, Call&) { self.own()->calculate(); },
        "Run the bootstrap unless the curve is current, so that a failure surfaces here.\n\n"
        "Raises:\n    ZelmarError: the bootstrap's failure; the next read tries again.");
}

// Used by both the constructor and with_last_fixing_date, so the two ways of building a zero
// piecewise curve wrap the library curve identically: the handle gets an upcast copy and the
// object keeps the concrete pointer.
PyPiecewiseZeroInflationCurve piecewise_zero(std::shared_ptr<kestrone::PiecewiseZeroInflationCurve> curve) {
    ZeroCurveHandle handle{std::shared_ptr<kestrone::ZeroInflationTermStructure>(curve)};
    return PyPiecewiseZeroInflationCurve(std::move(handle), std::move(curve));
}

void register_piecewise_zero(nb::handle module) {
    using kestrone::PiecewiseZeroInflationCurve;
    Class<PyPiecewiseZeroInflationCurve> cls(module, piecewise_zero_class);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, base_date: zelmar.time.Date, frequency: zelmar.time.Frequency, "
           "day_counter: zelmar.time.DayCounter, "
           "helpers: collections.abc.Sequence[zelmar.termstructures.ZeroInflationHelper]) -> None",
           [](Call& call, nb::handle reference_date, nb::handle base_date, nb::handle frequency,
              nb::handle day_counter, nb::handle helpers) {
               // Arguments are converted in signature order; the helpers come last, so a bad date
               // or frequency raises before any helper is read.
               const Date reference = extract_date(call, reference_date, "reference_date");
               const Date base = extract_date(call, base_date, "base_date");
               const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // An empty list is not rejected by this binding code itself.
               auto fitted = extract_zero_inflation_helpers(call, helpers, "helpers");
               // make only builds the curve; no bootstrap runs until a read or calculate.
               return piecewise_zero(
                   PiecewiseZeroInflationCurve::make(reference, base, per_year, dc, std::move(fitted)));
           },
           arg("reference_date"), arg("base_date"), arg("frequency"), arg("day_counter"), arg("helpers"),
           "Build the curve over the helpers, shared; nothing is solved yet.\n\n"
           "Raises:\n    ZelmarError: \"no bootstrap helpers given\".")
        .static_method(
            "with_last_fixing_date",
            "(reference_date: zelmar.time.Date, index: zelmar.indexes.ZeroInflationIndex, "
            "frequency: zelmar.time.Frequency, day_counter: zelmar.time.DayCounter, "
            "helpers: collections.abc.Sequence[zelmar.termstructures.ZeroInflationHelper], "
            "seasonality: zelmar.termstructures.MultiplicativePriceSeasonality | None = None) "
            "-> PiecewiseZeroInflationCurve",
            [](Call& call, nb::handle reference_date, nb::handle index, nb::handle frequency, nb::handle day_counter,
               nb::handle helpers, nb::handle seasonality) {
                const Date reference = extract_date(call, reference_date, "reference_date");
                // Only the library index inside the converted value, source.index, is handed to
                // the curve.
                const ZeroIndexValue& source = extract_zero_inflation_index(call, index, "index");
                const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                auto fitted = extract_zero_inflation_helpers(call, helpers, "helpers");
                // The optional correction goes to the library at construction rather than through
                // set_seasonality; None is accepted, as the default shows.
                auto correction = extract_optional_seasonality(call, seasonality, "seasonality");
                return piecewise_zero(PiecewiseZeroInflationCurve::with_last_fixing_date(
                    reference, source.index, per_year, dc, std::move(fitted), std::move(correction)));
            },
            arg("reference_date"), arg("index"), arg("frequency"), arg("day_counter"), arg("helpers"),
            arg("seasonality") = nb::none(),
            "Build a curve whose base date is, at each calculation, the first day of the period of the index's "
            "latest stored fixing; a new fixing makes it stale. The curve reads a copy of the index that "
            "forecasts off nothing. The correction is checked at each calculation.\n\n"
            "Raises:\n    ZelmarError: \"no bootstrap helpers given\"; the calculation raises \"no fixings "
            "stored for <name>\" while the index has none.");
    // calculate is added before the node accessors; both act on own(), the concrete piecewise
    // curve.
    add_calculate(cls);
    // The bootstrapped suffix warns that each accessor may run the bootstrap and raise its
    // failure.
    add_node_accessors(cls, bootstrapped_nodes);
}

void register_piecewise_yoy(nb::handle module) {
    using kestrone::PiecewiseYoYInflationCurve;
    Class<PyPiecewiseYoYInflationCurve> cls(module, piecewise_yoy_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, base_date: zelmar.time.Date, base_yoy_rate: float, "
        "frequency: zelmar.time.Frequency, day_counter: zelmar.time.DayCounter, "
        "helpers: collections.abc.Sequence[zelmar.termstructures.YoYInflationHelper]) -> None",
        [](Call& call, nb::handle reference_date, nb::handle base_date, nb::handle base_yoy_rate,
           nb::handle frequency, nb::handle day_counter, nb::handle helpers) {
            const Date reference = extract_date(call, reference_date, "reference_date");
            const Date base = extract_date(call, base_date, "base_date");
            // Any float is accepted; the binding places no bound on the base rate.
            const double base_rate = extract_float(base_yoy_rate, "base_yoy_rate");
            const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            auto fitted = extract_yoy_inflation_helpers(call, helpers, "helpers");
            // Built inline where the zero form uses piecewise_zero, but the pairing is the same:
            // an upcast copy for the handle and the concrete pointer for node reads.
            auto curve = PiecewiseYoYInflationCurve::make(reference, base, base_rate, per_year, dc, std::move(fitted));
            YoYCurveHandle handle{std::shared_ptr<kestrone::YoYInflationTermStructure>(curve)};
            return PyPiecewiseYoYInflationCurve(std::move(handle), std::move(curve));
        },
        arg("reference_date"), arg("base_date"), arg("base_yoy_rate"), arg("frequency"), arg("day_counter"),
        arg("helpers"),
        "Build the curve over the helpers, shared; nothing is solved yet.\n\n"
        "Raises:\n    ZelmarError: \"no bootstrap helpers given\".");
    // Same calculate and node accessors as the zero piecewise curve.
    add_calculate(cls);
    add_node_accessors(cls, bootstrapped_nodes);
}

}  // namespace

}  // namespace zelmar::inflation

// Each base is registered ahead of the concrete curves that derive from it: zero first, then
// year-on-year.
void zelmar::register_inflation_curves(Modules& modules) {
    using namespace inflation;
    register_zero_base(modules.termstructures);
    register_interpolated_zero(modules.termstructures);
    register_piecewise_zero(modules.termstructures);
    register_yoy_base(modules.termstructures);
    register_interpolated_yoy(modules.termstructures);
    register_piecewise_yoy(modules.termstructures);
}
