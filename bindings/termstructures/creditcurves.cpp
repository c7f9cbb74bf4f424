// zelmar.termstructures: the credit-curve base, the flat hazard rate, the
// interpolated hazard-rate curve and the bootstrapped hazard-rate curve.
//
// Every curve is a `DefaultProbabilityTermStructure` whose handle links to
// the core curve its constructor built; the queries are the base's and reach
// the core curve through the handle on every call. The binding checks only
// argument types.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/pycredit.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar {

// Gives the core handle held by any Python credit curve, the base or one of its subclasses, so
// other bindings can take a credit curve as an argument. The parameter name is passed on to
// extract_value with the object.
const credit::ProbabilityHandle& extract_default_probability_term_structure(Call& call, nb::handle object,
                                                                            const char* parameter) {
    return extract_value<credit::PyDefaultProbabilityTermStructure>(call, object, parameter);
}

// Turns core (date, value) pairs into a Python list of (zelmar.time.Date, float) tuples in the
// same order. An empty vector gives an empty list, and e.g. one pair (d, 0.02) gives [(Date(d),
// 0.02)]. The node accessors of the hazard-rate curves and the density curves all go through it.
nb::list node_list(const std::vector<std::pair<kestrone::Date, double>>& nodes) {
    nb::list result;
    for (const auto& [date, value] : nodes) result.append(nb::make_tuple(time::PyDate(date), value));
    return result;
}

}  // namespace zelmar

namespace zelmar::credit {

namespace {

using kestrone::Date;
using kestrone::DayCounter;
using kestrone::DefaultProbabilityTermStructure;
using kestrone::QuoteHandle;

// Every class row in this file reports this module path, so all the curves appear under
// zelmar.termstructures.
constexpr const char* module_path = "zelmar.termstructures";

// The base is the one row in this file marked subclassable. Its docstring has no signature line
// because the base registers no constructor here, only queries.
constexpr ClassRow base_class{
    module_path,
    "Shared base for every credit curve: survival and default probabilities, default densities and hazard "
    "rates.\n\n"
    "Concrete curves subclass it and supply only their constructors; every query is answered by the core curve "
    "behind the object's handle at the moment of the call. Times are year fractions from the curve's reference "
    "date in the curve's own day count.",
    /*subclassable=*/true};

// The docstring opens with "Name(args)\n--\n\n", the CPython text-signature form, so Python tools
// can read the constructor's signature from it. The rest describes all six ways of building the
// curve registered below.
constexpr ClassRow flat_hazard_rate_class{
    module_path,
    "FlatHazardRate(reference_date, hazard_rate, day_counter)\n--\n\n"
    "A credit curve with one hazard rate h at every maturity: survival probability exp(-h t).\n\n"
    "The constructor and with_jumps follow the caller's SimpleQuote (a set_value moves the curve); with_rate and "
    "moving_with_rate hold the number in a quote of their own. The moving forms follow the evaluation date of a "
    "Settings, advanced by settlement days on a calendar. Jumps lower the survival probability after their dates "
    "by their quotes' values, in (0, 1]; every jump dated before t applies, whatever the order given. Any rate "
    "is accepted, negative and NaN included."};

// Row for the curve built from fixed hazard-rate nodes; the text states that it never changes.
constexpr ClassRow interpolated_hazard_class{
    module_path,
    "InterpolatedHazardRateCurve(dates, hazard_rates, day_counter)\n--\n\n"
    "A credit curve given by hazard rates at node dates, backward-flat in between.\n\n"
    "The first date is the reference date; past the last node the last rate is held, and a query there needs "
    "extrapolate=True. The curve never changes."};

// The error-message split after a failed first bootstrap is described here because no binding code
// handles it. Queries, calculate() and node accessors all pass straight through to the core curve.
constexpr ClassRow piecewise_default_class{
    module_path,
    "PiecewiseDefaultCurve(reference_date, helpers, day_counter)\n--\n\n"
    "A hazard-rate curve bootstrapped from CDS helpers, backward-flat between its nodes.\n\n"
    "Nothing is solved at construction: the first query (or calculate()) runs the bootstrap, and a change of a "
    "helper's quote or evaluation date marks the curve stale and tells its observers at once. After a failed "
    "first bootstrap a query without extrapolate reports \"time (t) is past max curve time (0)\", while "
    "calculate(), the node accessors and queries with extrapolate=True report the bootstrap's own message."};

// --- Queries ----------------------------------------------------------------------

using TimeQuery = double (DefaultProbabilityTermStructure::*)(double, bool) const;
using DateQuery = double (DefaultProbabilityTermStructure::*)(Date, bool) const;

// The two core member functions are template arguments, so each instantiation registers one pair
// of Python methods: name takes a year fraction and date_name takes a date. Both forward to the
// same query on the core curve. Each instantiation creates its own lambdas, and those lambdas
// capture nothing.
template <TimeQuery by_time, DateQuery by_date>
void add_query(Class<PyDefaultProbabilityTermStructure>& cls, const char* name, const char* date_name,
               const char* time_doc, const char* date_doc) {
    // Access::Shared is used for both the time and the date form, since the queries only read the
    // curve.
    cls.method(
           name, Access::Shared, "(self, t: float, extrapolate: bool = False) -> float",
           [](PyDefaultProbabilityTermStructure& self, Call&, nb::handle t, nb::handle extrapolate) {
               // t is converted before extrapolate, so a bad t is reported first. Negative, NaN or
               // too-large times are not checked here; the core raises the messages listed in
               // range_doc.
               const double time = extract_float(t, "t");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               // The handle's current link is dereferenced on every call rather than cached. A
               // query therefore always reaches the curve the handle links to at that moment, and
               // calls through the member pointer chosen at compile time.
               return ((*self.value().current_link()).*by_time)(time, extra);
           },
           arg("t"), arg("extrapolate") = false, time_doc)
        .method(
            date_name, Access::Shared, "(self, date: zelmar.time.Date, extrapolate: bool = False) -> float",
            [](PyDefaultProbabilityTermStructure& self, Call& call, nb::handle date, nb::handle extrapolate) {
                // The date is converted with call, unlike t, since extract_date needs it. A date
                // before the reference date becomes a negative time in the core and fails there.
                const Date d = extract_date(call, date, "date");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // This is the date overload of the same query. It reaches the core curve through
                // the handle's current link, just as the time form does.
                return ((*self.value().current_link()).*by_date)(d, extra);
            },
            arg("date"), arg("extrapolate") = false, date_doc);
}

// Appended to every query docstring in register_base. The listed messages come from the core
// curve, not from this binding, which checks only argument types.
constexpr const char* range_doc =
    "\n\nRaises:\n    ZelmarError: \"negative time (t) given\" for a negative or non-finite time (a date before "
    "the reference date), \"time (t) is past max curve time (T)\" past the maximum without extrapolate, and the "
    "curve's own failures (an unset quote, an invalid jump, a missing evaluation date, a failed bootstrap).";

// Registers the base class and its eight query methods: four queries, each with a time form and a
// date form. It also registers the two jump accessors. Every concrete curve in this file and in
// the density file inherits these.
void register_base(nb::handle module) {
    Class<PyDefaultProbabilityTermStructure> cls(module, base_class);
    // Each docstring is a one-line summary followed by the shared Raises section. This gives, for
    // example, "Return the survival probability to year-fraction t, jumps included.\n\nRaises:
    // ...".
    const std::string survival = std::string("Return the survival probability to year-fraction t, jumps included.") +
                                 range_doc;
    // Date form of the survival docstring, with the same Raises section appended.
    const std::string survival_date =
        std::string("Return the survival probability to a date, jumps included.") + range_doc;
    // The default probability is described in terms of the survival query it complements. Jumps
    // therefore enter it the same way they enter the survival probability.
    const std::string defaulted = std::string("Return 1 - survival_probability(t, extrapolate).") + range_doc;
    const std::string defaulted_date =
        std::string("Return 1 - survival_probability_date(date, extrapolate).") + range_doc;
    // Density and hazard docstrings state that jumps do not enter, unlike survival and default
    // probability.
    const std::string density = std::string("Return the default density at t; jumps do not enter.") + range_doc;
    const std::string density_date =
        std::string("Return the default density at a date; jumps do not enter.") + range_doc;
    const std::string hazard = std::string("Return the hazard rate at t; jumps do not enter.") + range_doc;
    const std::string hazard_date = std::string("Return the hazard rate at a date; jumps do not enter.") + range_doc;
    // Registers survival_probability and survival_probability_date from the matching pair of core
    // members.
    add_query<&DefaultProbabilityTermStructure::survival_probability,
              &DefaultProbabilityTermStructure::survival_probability_date>(
        cls, "survival_probability", "survival_probability_date", survival.c_str(), survival_date.c_str());
    // Registers default_probability and default_probability_date.
    add_query<&DefaultProbabilityTermStructure::default_probability,
              &DefaultProbabilityTermStructure::default_probability_date>(
        cls, "default_probability", "default_probability_date", defaulted.c_str(), defaulted_date.c_str());
    // Registers default_density and default_density_date.
    add_query<&DefaultProbabilityTermStructure::default_density,
              &DefaultProbabilityTermStructure::default_density_date>(
        cls, "default_density", "default_density_date", density.c_str(), density_date.c_str());
    // Registers hazard_rate and hazard_rate_date.
    add_query<&DefaultProbabilityTermStructure::hazard_rate, &DefaultProbabilityTermStructure::hazard_rate_date>(
        cls, "hazard_rate", "hazard_rate_date", hazard.c_str(), hazard_date.c_str());
    // Jump accessors for any curve. A curve without jumps returns empty lists. jump_dates needs no
    // reference date, but jump_times does.
    cls.method(
           "jump_dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
           [](PyDefaultProbabilityTermStructure& self, Call&) {
               const auto dates = self.value().current_link()->jump_dates();
               // jump_dates() is copied into a std::vector because date_list takes one. The copy
               // keeps the core's order, which is the order given or generated, not sorted.
               return date_list(std::vector<Date>(dates.begin(), dates.end()));
           },
           "Return the survival jump dates in the order given (or generated); empty for a curve without jumps.")
        .method(
            "jump_times", Access::Shared, "(self) -> list[float]",
            [](PyDefaultProbabilityTermStructure& self, Call&) {
                // Times are measured from the reference date current at the call. For a moving
                // curve, the same jump dates can therefore give different times after the
                // evaluation date changes.
                return float_list(self.value().current_link()->jump_times());
            },
            "Return the time of each jump date from the current reference date, in the same order.\n\n"
            "Raises:\n    ZelmarError: when the reference date cannot be had (a moving curve without an evaluation "
            "date).");
}

// --- FlatHazardRate ---------------------------------------------------------------

// The jump quotes (any sequence of SimpleQuote, each followed) and the jump
// dates (None or a sequence of Date, None meaning none given).
std::vector<QuoteHandle> jump_quotes(Call& call, nb::handle jumps) {
    // Each item goes through fitted_quote, so the curve follows every jump quote object, as it
    // does the hazard-rate quote. An empty sequence gives no jumps. Any item error names the
    // "jumps" argument.
    std::vector<QuoteHandle> quotes;
    for_each_item(jumps, "jumps",
                  [&](nb::object item) { quotes.push_back(helpers::fitted_quote(call, item, "jumps")); });
    return quotes;
}

// Converts the optional jump dates. Any check that the dates match the jumps in count is left to
// the core factory.
std::vector<Date> jump_date_list(Call& call, nb::handle jump_dates) {
    // None and an empty sequence both reach the core as an empty vector. Either one asks the core
    // to generate the yearly end-of-year jump dates.
    if (jump_dates.is_none()) return {};
    return extract_date_sequence(call, jump_dates, "jump_dates");
}

// Registers the six ways to build a flat curve: the constructor and five static factories. They
// differ in whether the reference date is fixed or moving, whether the rate is a followed quote or
// a plain float, and whether there are jumps. Each one wraps the core factory's result in a new
// handle.
void register_flat_hazard_rate(nb::handle module) {
    using kestrone::FlatHazardRate;
    // PyFlatHazardRate is built from the handle alone. It keeps no separate pointer to the core
    // curve, since all its queries come from the base.
    Class<PyFlatHazardRate> cls(module, flat_hazard_rate_class);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, hazard_rate: zelmar.quotes.SimpleQuote, "
           "day_counter: zelmar.time.DayCounter) -> None",
           [](Call& call, nb::handle reference_date, nb::handle hazard_rate, nb::handle day_counter) {
               // Arguments are converted in parameter order, so the first bad argument is the one
               // reported.
               const Date reference = extract_date(call, reference_date, "reference_date");
               // fitted_quote gives a handle on the caller's quote. A later set_value on that
               // quote moves the curve.
               QuoteHandle quote = helpers::fitted_quote(call, hazard_rate, "hazard_rate");
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // new_handle links a fresh handle to the curve that FlatHazardRate::make returned.
               // Queries reach the curve through this handle.
               return PyFlatHazardRate(new_handle(FlatHazardRate::make(reference, std::move(quote), dc)));
           },
           arg("reference_date"), arg("hazard_rate"), arg("day_counter"),
           "Build the curve fixed at reference_date on the caller's quote, which it follows.")
        .static_method(
            "with_rate",
            "(reference_date: zelmar.time.Date, rate: float, day_counter: zelmar.time.DayCounter) -> FlatHazardRate",
            [](Call& call, nb::handle reference_date, nb::handle rate, nb::handle day_counter) {
                // with_rate converts its arguments in the same order as the constructor, but the
                // rate is a plain number.
                const Date reference = extract_date(call, reference_date, "reference_date");
                // The float goes to FlatHazardRate::with_rate rather than through fitted_quote.
                // The caller therefore keeps no quote that could change the rate.
                const double value = extract_float(rate, "rate");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // Like the constructor, the result is wrapped only in a new handle.
                return PyFlatHazardRate(new_handle(FlatHazardRate::with_rate(reference, value, dc)));
            },
            arg("reference_date"), arg("rate"), arg("day_counter"),
            "Build the curve fixed at reference_date on a rate that never changes.")
        .static_method(
            "with_jumps",
            "(reference_date: zelmar.time.Date, hazard_rate: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, jumps: Sequence[zelmar.quotes.SimpleQuote], "
            "jump_dates: Sequence[zelmar.time.Date] | None = None) -> FlatHazardRate",
            [](Call& call, nb::handle reference_date, nb::handle hazard_rate, nb::handle day_counter,
               nb::handle jumps, nb::handle jump_dates) {
                // The three leading arguments are converted exactly as in the constructor.
                const Date reference = extract_date(call, reference_date, "reference_date");
                QuoteHandle quote = helpers::fitted_quote(call, hazard_rate, "hazard_rate");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // Jump quotes are converted before jump dates. A bad jump is therefore reported
                // before a bad date, and both are reported before any core check.
                std::vector<QuoteHandle> quotes = jump_quotes(call, jumps);
                std::vector<Date> dates = jump_date_list(call, jump_dates);
                // Quotes and dates are moved into the factory. With empty dates the core generates
                // end-of-year dates, and a count mismatch is raised by the core.
                return PyFlatHazardRate(new_handle(
                    FlatHazardRate::with_jumps(reference, std::move(quote), dc, std::move(quotes), std::move(dates))));
            },
            arg("reference_date"), arg("hazard_rate"), arg("day_counter"), arg("jumps"), arg("jump_dates") = nb::none(),
            "Build the fixed curve with survival jumps.\n\n"
            "Without jump dates, the jumps fall on 31 December of the reference year and the years after.\n\n"
            "Raises:\n    ZelmarError: \"mismatch between number of jumps (n) and jump dates (m)\", \"automatic jump "
            "dates exceed the maximum supported date\", \"null jump date\".")
        .static_method(
            "moving",
            "(settlement_days: int, calendar: zelmar.time.Calendar, hazard_rate: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings) -> FlatHazardRate",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle hazard_rate,
               nb::handle day_counter, nb::handle settings) {
                // Settlement days are read as an unsigned 32-bit count. The reference date is the
                // evaluation date advanced by this many business days on the calendar.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                // The calendar decides which days count as business days when the reference date
                // is advanced.
                const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
                QuoteHandle quote = helpers::fitted_quote(call, hazard_rate, "hazard_rate");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // The curve follows this Settings object's evaluation date. Without an evaluation
                // date, reference-dependent queries fail in the core.
                const auto& watched = extract_settings(call, settings, "settings");
                // Only the settings reference and converted values go to the factory. The
                // evaluation date is read by the core, not here.
                return PyFlatHazardRate(
                    new_handle(FlatHazardRate::moving(days, holidays, std::move(quote), dc, watched)));
            },
            arg("settlement_days"), arg("calendar"), arg("hazard_rate"), arg("day_counter"), arg("settings"),
            "Build the curve on the caller's quote, its reference date the evaluation date advanced by "
            "settlement_days business days.")
        .static_method(
            "moving_with_rate",
            "(settlement_days: int, calendar: zelmar.time.Calendar, rate: float, "
            "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings) -> FlatHazardRate",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle rate, nb::handle day_counter,
               nb::handle settings) {
                // moving_with_rate converts its arguments in the same order as moving, with a
                // float where moving takes a quote.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
                // As in with_rate, the rate is a plain number, and nothing outside the curve can
                // change it.
                const double value = extract_float(rate, "rate");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto& watched = extract_settings(call, settings, "settings");
                // Builds the moving curve through FlatHazardRate::moving_with_rate and wraps it in
                // a new handle.
                return PyFlatHazardRate(
                    new_handle(FlatHazardRate::moving_with_rate(days, holidays, value, dc, watched)));
            },
            arg("settlement_days"), arg("calendar"), arg("rate"), arg("day_counter"), arg("settings"),
            "Build the moving curve on a rate that never changes.")
        .static_method(
            "moving_with_jumps",
            "(settlement_days: int, calendar: zelmar.time.Calendar, hazard_rate: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings, "
            "jumps: Sequence[zelmar.quotes.SimpleQuote], jump_dates: Sequence[zelmar.time.Date] | None = None) "
            "-> FlatHazardRate",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle hazard_rate,
               nb::handle day_counter, nb::handle settings, nb::handle jumps, nb::handle jump_dates) {
                // moving_with_jumps converts its arguments in the same order as moving, then the
                // jump quotes, then the jump dates.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
                QuoteHandle quote = helpers::fitted_quote(call, hazard_rate, "hazard_rate");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto& watched = extract_settings(call, settings, "settings");
                // Jumps come last, after the moving-curve arguments, in the same order as
                // with_jumps.
                std::vector<QuoteHandle> quotes = jump_quotes(call, jumps);
                std::vector<Date> dates = jump_date_list(call, jump_dates);
                // Generated jump dates are fixed when the curve is built, and a later
                // evaluation-date change does not regenerate them. That is why an evaluation date
                // must exist at this call when no dates are given.
                return PyFlatHazardRate(new_handle(FlatHazardRate::moving_with_jumps(
                    days, holidays, std::move(quote), dc, watched, std::move(quotes), std::move(dates))));
            },
            arg("settlement_days"), arg("calendar"), arg("hazard_rate"), arg("day_counter"), arg("settings"),
            arg("jumps"), arg("jump_dates") = nb::none(),
            "Build the moving curve with survival jumps; generated jump dates stay as built.\n\n"
            "Raises:\n    ZelmarError: as with_jumps, and \"no evaluation date set: a moving term structure needs "
            "one\" when dates must be generated without an evaluation date.");
}

// --- InterpolatedHazardRateCurve ---------------------------------------------------

void register_interpolated_hazard_rate_curve(nb::handle module) {
    // The interpolated curve keeps the core curve both behind its handle and as its own shared
    // pointer. Its node accessors read through own() rather than through the handle.
    Class<PyInterpolatedHazardRateCurve> cls(module, interpolated_hazard_class);
    // The constructor only converts types; all node checks run in the core constructor, in the
    // order its docstring lists.
    cls.constructor(
           "(self, dates: Sequence[zelmar.time.Date], hazard_rates: Sequence[float], "
           "day_counter: zelmar.time.DayCounter) -> None",
           [](Call& call, nb::handle dates, nb::handle hazard_rates, nb::handle day_counter) {
               // Dates are converted first, then rates, then the day counter. The first date
               // becomes the reference date.
               std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
               std::vector<double> rates = extract_float_sequence(hazard_rates, "hazard_rates");
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // make_shared builds the core curve here, so the core constructor's validation
               // errors surface from this line.
               auto curve = std::make_shared<kestrone::InterpolatedHazardRateCurve>(std::move(nodes),
                                                                                    std::move(rates), dc);
               // The same shared pointer goes both into the handle and into the wrapper. Queries
               // and node accessors therefore always see one curve.
               return PyInterpolatedHazardRateCurve(new_handle(curve), curve);
           },
           arg("dates"), arg("hazard_rates"), arg("day_counter"),
           "Build the curve from its nodes.\n\n"
           "Raises:\n    ZelmarError: \"not enough input dates given\", \"dates/data count mismatch\", \"negative "
           "hazard rate\" (NaN included), \"dates not sorted: ...\", the same-time message, \"y values must be "
           "finite, got ...\", in that order.")
        .method(
            "dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
            [](PyInterpolatedHazardRateCurve& self, Call&) { return date_list(self.own()->dates()); },
            "Return the node dates, the first being the reference date.")
        .method(
            "hazard_rates", Access::Shared, "(self) -> list[float]",
            [](PyInterpolatedHazardRateCurve& self, Call&) { return float_list(self.own()->hazard_rates()); },
            "Return the node hazard rates as passed.")
        .method(
            "nodes", Access::Shared, "(self) -> list[tuple[zelmar.time.Date, float]]",
            [](PyInterpolatedHazardRateCurve& self, Call&) { return node_list(self.own()->nodes()); },
            "Return the (date, hazard rate) pairs in node order.");
}

// --- PiecewiseDefaultCurve -----------------------------------------------------------

void register_piecewise_default_curve(nb::handle module) {
    // The bootstrapped hazard curve, like the interpolated one, keeps its own pointer next to the
    // handle. The node accessors need that pointer.
    Class<PyPiecewiseDefaultCurve> cls(module, piecewise_default_class);
    // The constructor only converts arguments and builds the curve; no bootstrap runs here.
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, helpers: Sequence[DefaultProbabilityHelper], "
        "day_counter: zelmar.time.DayCounter) -> None",
        [](Call& call, nb::handle reference_date, nb::handle helpers, nb::handle day_counter) {
            // Arguments are converted in parameter order: reference date, then helpers, then day
            // counter.
            const Date reference = extract_date(call, reference_date, "reference_date");
            // The helpers are shared with the curve, not copied. A later change to a helper's
            // quote marks this curve stale.
            std::vector<HelperPtr> fitted = extract_default_probability_helpers(call, helpers, "helpers");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // Construction only stores the helpers. An empty list is rejected here by the core,
            // while solving waits for the first query or calculate().
            auto curve = kestrone::PiecewiseDefaultCurve::make(reference, std::move(fitted), dc);
            // The same pointer is held by the handle and as the wrapper's own pointer.
            return PyPiecewiseDefaultCurve(new_handle(curve), curve);
        },
        arg("reference_date"), arg("helpers"), arg("day_counter"),
        "Build the curve over the helpers, which it shares; nothing is solved.\n\n"
        "Raises:\n    ZelmarError: \"no bootstrap helpers given\" for an empty list.");
    // The reader lambda applies a read function to the curve's own pointer. This is the same shape
    // as the density file's variant visitor, so add_bootstrap_accessors serves both curve kinds.
    // The string describes the solved node values.
    add_bootstrap_accessors(cls, [](PyPiecewiseDefaultCurve& self, auto read) { return read(self.own()); },
                            "Return the solved node hazard rates, the first repeating the second.");
    // nodes() on the core curve bootstraps if needed. A failed bootstrap is therefore reported
    // with its own message here, as the class docstring states.
    cls.method(
        "nodes", Access::Shared, "(self) -> list[tuple[zelmar.time.Date, float]]",
        [](PyPiecewiseDefaultCurve& self, Call&) { return node_list(self.own()->nodes()); },
        "Return the (date, hazard rate) pairs after bootstrapping.");
}

}  // namespace

}  // namespace zelmar::credit

namespace zelmar {

// Registers the base before the three concrete curves, all into the termstructures module.
void register_credit_curves(Modules& modules) {
    credit::register_base(modules.termstructures);
    credit::register_flat_hazard_rate(modules.termstructures);
    credit::register_interpolated_hazard_rate_curve(modules.termstructures);
    credit::register_piecewise_default_curve(modules.termstructures);
}

}  // namespace zelmar
