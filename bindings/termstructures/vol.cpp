// zelmar.termstructures: the Black volatility base with its twelve queries,
// the constant, variance-curve and variance-surface Black volatilities, and
// the time-extrapolation rule of the variance curve.
//
// Every query reaches the core surface through the base's handle on each
// call; nothing is cached here. The three surfaces have fixed reference dates
// and copy their inputs, so they observe nothing: the extrapolation switch,
// held by the core surface and so shared by every holder, is their only
// mutable state. Times are year fractions in the surface's day count.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "grid.hpp"
#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/pyblackvol.hpp"
#include "termstructures/volatility/equityfx/blackconstantvol.hpp"
#include "termstructures/volatility/equityfx/blackvariancesurface.hpp"

namespace zelmar {

// The Black volatility counterpart of extract_swaption_volatility_structure. It calls
// extract_value on PyBlackVolTermStructure with call and parameter passed through, and answers
// with the handle the wrapper stores.
const vol::BlackVolHandle& extract_black_vol_term_structure(Call& call, nb::handle object, const char* parameter) {
    return extract_value<vol::PyBlackVolTermStructure>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::vol {

namespace {

using kestrone::Date;
using kestrone::DayCounter;

// This one module path is shared by the four class rows and by
// BlackVolTimeExtrapolationEnum::define, so all of them are placed under zelmar.termstructures.
constexpr const char* module_path = "zelmar.termstructures";

// Marked subclassable so the three concrete surfaces can subclass it and inherit its twelve
// queries; their own rows leave the flag out.
constexpr ClassRow black_vol_term_structure_class{
    module_path,
    "Shared base of the Black volatility surfaces: spot and forward volatility and variance.\n\n"
    "Concrete surfaces subclass it and supply only their constructor; every query is answered by the core "
    "surface behind the object's handle, which every holder of the surface shares (its extrapolation switch "
    "included). Times are year fractions from the reference date in the surface's day count; variances are "
    "volatility squared times time.",
    /*subclassable=*/true};

// The part before "\n--\n\n" is the text signature. calendar=None there matches the constructor's
// nb::none() default.
constexpr ClassRow black_constant_vol_class{
    module_path,
    "BlackConstantVol(reference_date, volatility, day_counter, calendar=None)\n--\n\n"
    "Flat Black volatility, constant in strike and time.\n\n"
    "The surface answers every finite strike up to the largest date. The volatility is stored as given: a "
    "negative one is answered as it is (its variance squares it), a non-finite one fails every query."};

// time_extrapolation=... in the signature stands for the FlatVolatility default set on the
// constructor. With nodes at t = 1.0 and t = 2.0 and volatilities 0.2 and 0.3, the node variances
// are 0.04 and 0.18. At t = 1.5 the interpolated variance is then 0.11, and the volatility is
// sqrt(0.11 / 1.5), about 0.271.
constexpr ClassRow black_variance_curve_class{
    module_path,
    "BlackVarianceCurve(reference_date, dates, black_vol_curve, day_counter, force_monotone_variance, "
    "time_extrapolation=...)\n--\n\n"
    "Black volatility term structure with no strike dimension, linear in variance.\n\n"
    "Variances (volatility squared times time) are interpolated linearly in time from zero at the reference "
    "date; past the last date the time_extrapolation rule applies. Every finite strike gets the same answer."};

// One row per strike and one column per date, so three strikes and two dates need a 3 x 2 matrix.
// The Linear strike extrapolation it describes is fixed by the constructor, not chosen by the
// caller.
constexpr ClassRow black_variance_surface_class{
    module_path,
    "BlackVarianceSurface(reference_date, dates, strikes, black_vol_matrix, day_counter, calendar=None)\n--\n\n"
    "Black volatility surface in strike and expiry, bilinear in variance.\n\n"
    "black_vol_matrix holds one row per strike and one column per date. Past the last date each strike keeps "
    "its last volatility; outside the strikes, when extrapolation is allowed, the bilinear interpolation "
    "continues beyond the grid without clamping the strike."};

// The three messages grid_matrix uses for the shape failures it checks: no rows, an empty first
// row, and rows of unequal length. None of them names a position, as the surface constructor's
// Raises text notes.
constexpr GridShapeTexts black_vol_matrix_texts{
    "black vol matrix must have at least one row",
    "black vol matrix rows must have at least one column",
    "black vol matrix rows must all have the same length",
};

// The handle of a surface that its constructor built: a new link.
BlackVolHandle new_handle(std::shared_ptr<kestrone::BlackVolTermStructure> surface) {
    // Each surface built by the constructors below gets its own handle, so no two Python objects
    // they create share a link.
    return BlackVolHandle(std::move(surface));
}

// --- Queries ----------------------------------------------------------------------

constexpr const char* raises_time =
    "Raises:\n    ZelmarError: for a negative or non-finite time, a time past the maximum without extrapolation, "
    "a non-finite strike or one outside the strike domain without extrapolation, or a volatility or variance "
    "that is not finite (or a negative variance).";

// The date-based counterpart of raises_time, where a date before the reference date takes the
// place of a negative time.
constexpr const char* raises_date =
    "Raises:\n    ZelmarError: for a date before the reference date, a date past the maximum without "
    "extrapolation, a non-finite strike or one outside the strike domain without extrapolation, or a "
    "volatility or variance that is not finite (or a negative variance).";

// Shared by both forward queries. It allows t1 == t2 and refuses only t1 later than t2.
constexpr const char* raises_forward =
    "Raises:\n    ZelmarError: when t1 is later than t2 or either is not finite, for t2 past the maximum without "
    "extrapolation, for a strike as the spot queries refuse it, or when the variances are not finite, negative "
    "or decreasing.";

// Registers the base and its twelve queries. The six value queries each extract a time or date,
// the strike and extrapolate in parameter order and pass them unchanged to the core method of the
// same name. The other six take no arguments.
void register_black_vol_term_structure(nb::handle module) {
    Class<PyBlackVolTermStructure> cls(module, black_vol_term_structure_class);
    // The docstrings are assembled at registration from a description plus one of the three shared
    // Raises blocks. This way time queries, date queries and forward queries each list their own
    // set of failures.
    const std::string black_vol_doc =
        std::string("Return the spot Black volatility at time t and a strike.\n\n"
                    "Args:\n    t (float): the option time.\n    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the time and strike domain for this query.\n\n") +
        raises_time;
    const std::string black_vol_date_doc =
        std::string("Return the spot Black volatility at an option date and a strike.\n\n"
                    "Args:\n    date (Date): the option date, not before the reference date.\n"
                    "    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the date and strike domain for this query.\n\n") +
        raises_date;
    const std::string black_variance_doc =
        std::string("Return the spot Black variance (volatility squared times time) at time t and a strike.\n\n"
                    "Args:\n    t (float): the option time.\n    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the time and strike domain for this query.\n\n") +
        raises_time;
    const std::string black_variance_date_doc =
        std::string("Return the spot Black variance at an option date and a strike.\n\n"
                    "Args:\n    date (Date): the option date, not before the reference date.\n"
                    "    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the date and strike domain for this query.\n\n") +
        raises_date;
    const std::string forward_vol_doc =
        std::string("Return the forward Black volatility between t1 and t2.\n\n"
                    "It is the square root of the forward variance over t2 - t1; for t1 == t2 it is the local "
                    "volatility at that time (a central difference of the variance).\n\n"
                    "Args:\n    t1 (float): the start.\n    t2 (float): the end, not before t1.\n"
                    "    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the time and strike domain for this query.\n\n") +
        raises_forward;
    const std::string forward_variance_doc =
        std::string("Return the forward Black variance between t1 and t2: variance(t2) - variance(t1).\n\n"
                    "Args:\n    t1 (float): the start.\n    t2 (float): the end, not before t1.\n"
                    "    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the time and strike domain for this query.\n\n") +
        raises_forward;
    // The time-based queries leave Call& unnamed because t, strike and extrapolate go through
    // extractors that take no call, unlike extract_date in the date queries.
    cls.method(
           "black_vol", Access::Shared, "(self, t: float, strike: float, extrapolate: bool = False) -> float",
           [](PyBlackVolTermStructure& self, Call&, nb::handle t, nb::handle strike, nb::handle extrapolate) {
               const double time = extract_float(t, "t");
               const double k = extract_float(strike, "strike");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               // Every query reads current_link() at call time, as surface() does in the swaption
               // bindings; nothing here holds the core pointer between calls.
               return self.value().current_link()->black_vol(time, k, extra);
           },
           arg("t"), arg("strike"), arg("extrapolate") = false, black_vol_doc.c_str())
        .method(
            "black_vol_date", Access::Shared,
            "(self, date: zelmar.time.Date, strike: float, extrapolate: bool = False) -> float",
            [](PyBlackVolTermStructure& self, Call& call, nb::handle date, nb::handle strike, nb::handle extrapolate) {
                // The date queries need the call for extract_date. The date is passed as given,
                // and a date before the reference date is left for the core surface to refuse, per
                // raises_date.
                const Date d = extract_date(call, date, "date");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value().current_link()->black_vol_date(d, k, extra);
            },
            arg("date"), arg("strike"), arg("extrapolate") = false, black_vol_date_doc.c_str())
        .method(
            "black_variance", Access::Shared, "(self, t: float, strike: float, extrapolate: bool = False) -> float",
            [](PyBlackVolTermStructure& self, Call&, nb::handle t, nb::handle strike, nb::handle extrapolate) {
                const double time = extract_float(t, "t");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value().current_link()->black_variance(time, k, extra);
            },
            arg("t"), arg("strike"), arg("extrapolate") = false, black_variance_doc.c_str())
        .method(
            "black_variance_date", Access::Shared,
            "(self, date: zelmar.time.Date, strike: float, extrapolate: bool = False) -> float",
            [](PyBlackVolTermStructure& self, Call& call, nb::handle date, nb::handle strike, nb::handle extrapolate) {
                const Date d = extract_date(call, date, "date");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value().current_link()->black_variance_date(d, k, extra);
            },
            arg("date"), arg("strike"), arg("extrapolate") = false, black_variance_date_doc.c_str())
        .method(
            "black_forward_vol", Access::Shared,
            "(self, t1: float, t2: float, strike: float, extrapolate: bool = False) -> float",
            [](PyBlackVolTermStructure& self, Call&, nb::handle t1, nb::handle t2, nb::handle strike,
               nb::handle extrapolate) {
                // start and end are passed in the order given. The check that t1 is not later than
                // t2 belongs to the core call, per raises_forward.
                const double start = extract_float(t1, "t1");
                const double end = extract_float(t2, "t2");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // With variances 0.04 at t1 = 1.0 and 0.18 at t2 = 2.0, the forward variance is
                // 0.14 and the forward volatility is sqrt(0.14 / 1.0), about 0.374.
                return self.value().current_link()->black_forward_vol(start, end, k, extra);
            },
            arg("t1"), arg("t2"), arg("strike"), arg("extrapolate") = false, forward_vol_doc.c_str())
        .method(
            "black_forward_variance", Access::Shared,
            "(self, t1: float, t2: float, strike: float, extrapolate: bool = False) -> float",
            [](PyBlackVolTermStructure& self, Call&, nb::handle t1, nb::handle t2, nb::handle strike,
               nb::handle extrapolate) {
                const double start = extract_float(t1, "t1");
                const double end = extract_float(t2, "t2");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // Returns variance(t2) - variance(t1) as the core computes it, without the
                // division by t2 - t1 and the square root that black_forward_vol adds; the example
                // above gives 0.14.
                return self.value().current_link()->black_forward_variance(start, end, k, extra);
            },
            arg("t1"), arg("t2"), arg("strike"), arg("extrapolate") = false, forward_variance_doc.c_str())
        .method(
            "min_strike", Access::Shared, "(self) -> float",
            [](PyBlackVolTermStructure& self, Call&) { return self.value().current_link()->min_strike(); },
            "Return the lower end of the strike domain (minus the largest float for a surface without strikes).")
        .method(
            "max_strike", Access::Shared, "(self) -> float",
            [](PyBlackVolTermStructure& self, Call&) { return self.value().current_link()->max_strike(); },
            "Return the upper end of the strike domain (the largest float for a surface without strikes).")
        .method(
            "max_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyBlackVolTermStructure& self, Call&) { return time::PyDate(self.value().current_link()->max_date()); },
            "Return the latest date the surface answers without extrapolation.\n\nEach call returns a new Date.")
        .method(
            "allows_extrapolation", Access::Shared, "(self) -> bool",
            [](PyBlackVolTermStructure& self, Call&) { return self.value().current_link()->allows_extrapolation(); },
            "Return whether the surface's own switch allows queries outside its domain.")
        .method(
            "enable_extrapolation", Access::Shared, "(self) -> None",
            [](PyBlackVolTermStructure& self, Call&) { self.value().current_link()->enable_extrapolation(); },
            "Allow queries past the maximum date and outside the strike domain.\n\n"
            "The switch belongs to the core surface: every holder of the surface sees it.")
        .method(
            "disable_extrapolation", Access::Shared, "(self) -> None",
            [](PyBlackVolTermStructure& self, Call&) { self.value().current_link()->disable_extrapolation(); },
            "Forbid queries past the maximum date and outside the strike domain, unless a query asks.\n\n"
            "The switch belongs to the core surface: every holder of the surface sees it.");
}

// --- The three surfaces -------------------------------------------------------------

void register_black_constant_vol(nb::handle module) {
    // Only a constructor is registered for this class; its queries are the base's.
    Class<PyBlackConstantVol> cls(module, black_constant_vol_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, volatility: float, day_counter: zelmar.time.DayCounter, "
        "calendar: zelmar.time.Calendar | None = None) -> None",
        [](Call& call, nb::handle reference_date, nb::handle volatility, nb::handle day_counter,
           nb::handle calendar) {
            // The Python order is reference_date, volatility, day_counter, calendar, but the core
            // constructor takes reference, calendar, volatility, day counter. Keep that reordering
            // at the make_shared call in mind when changing either side.
            const Date reference = extract_date(call, reference_date, "reference_date");
            // A negative value such as -0.2 is stored as it is; its variance over one year is
            // (-0.2)^2 * 1 = 0.04, the same as for 0.2.
            const double vol = extract_float(volatility, "volatility");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // Passing None gives an empty optional, which is moved into the core surface as it is.
            std::optional<kestrone::Calendar> holidays = extract_optional_calendar(call, calendar, "calendar");
            // make_shared builds the core surface, new_handle wraps it in a new link, and
            // PyBlackConstantVol takes that handle.
            return PyBlackConstantVol(
                new_handle(std::make_shared<kestrone::BlackConstantVol>(reference, std::move(holidays), vol, dc)));
        },
        arg("reference_date"), arg("volatility"), arg("day_counter"), arg("calendar") = nb::none(),
        "Build the flat surface.\n\n"
        "Args:\n    reference_date (Date): the date of time zero.\n"
        "    volatility (float): the Black volatility, 0.2 for 20 per cent; not checked here.\n"
        "    day_counter (DayCounter): the time measure.\n"
        "    calendar (Calendar | None): the surface's calendar.");
}

// The only constructor here with an enum default. The default member is fetched from the enum when
// the argument list is built at registration, not when a curve is made.
void register_black_variance_curve(nb::handle module) {
    Class<PyBlackVarianceCurve> cls(module, black_variance_curve_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, dates: collections.abc.Sequence[zelmar.time.Date], "
        "black_vol_curve: collections.abc.Sequence[float], day_counter: zelmar.time.DayCounter, "
        "force_monotone_variance: bool, "
        "time_extrapolation: zelmar.termstructures.BlackVolTimeExtrapolation = ...) -> None",
        [](Call& call, nb::handle reference_date, nb::handle dates, nb::handle black_vol_curve,
           nb::handle day_counter, nb::handle force_monotone_variance, nb::handle time_extrapolation) {
            const Date reference = extract_date(call, reference_date, "reference_date");
            // dates and black_vol_curve are extracted as separate sequences and paired by index in
            // the core. Their lengths are not compared here; the core refuses a mismatch, per the
            // Raises text.
            const std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
            const std::vector<double> vols = extract_float_sequence(black_vol_curve, "black_vol_curve");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // When this is true, node variances must not fall. Dates at 1.0 and 2.0 years with
            // volatilities 0.3 and 0.2 give variances 0.09 and 0.08, which the core refuses.
            const bool monotone = extract_bool(force_monotone_variance, "force_monotone_variance");
            // The enum member is turned into the core rule, with FlatVolatility coming in when the
            // argument is omitted.
            const auto rule = extract_black_vol_time_extrapolation(time_extrapolation, "time_extrapolation");
            return PyBlackVarianceCurve(
                new_handle(std::make_shared<kestrone::BlackVarianceCurve>(reference, nodes, vols, dc, monotone, rule)));
        },
        arg("reference_date"), arg("dates"), arg("black_vol_curve"), arg("day_counter"),
        arg("force_monotone_variance"),
        arg("time_extrapolation") = BlackVolTimeExtrapolationEnum::member(
            static_cast<int>(kestrone::BlackVolTimeExtrapolation::FlatVolatility)),
        "Build the curve over its (date, volatility) nodes.\n\n"
        "Args:\n    reference_date (Date): the date of time zero, where the variance is 0.\n"
        "    dates (Sequence[Date]): the node dates, after the reference date and increasing.\n"
        "    black_vol_curve (Sequence[float]): the Black volatilities, one per date.\n"
        "    day_counter (DayCounter): the time measure.\n"
        "    force_monotone_variance (bool): refuse node variances that decrease.\n"
        "    time_extrapolation (BlackVolTimeExtrapolation): the rule past the last date; FlatVolatility by "
        "default.\n\n"
        "Raises:\n    ZelmarError: for unequal lengths, no dates, a first date not after the reference date, dates "
        "out of order, or decreasing variances with force_monotone_variance.");
}

void register_black_variance_surface(nb::handle module) {
    Class<PyBlackVarianceSurface> cls(module, black_variance_surface_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, dates: collections.abc.Sequence[zelmar.time.Date], "
        "strikes: collections.abc.Sequence[float], "
        "black_vol_matrix: collections.abc.Sequence[collections.abc.Sequence[float]], "
        "day_counter: zelmar.time.DayCounter, calendar: zelmar.time.Calendar | None = None) -> None",
        [](Call& call, nb::handle reference_date, nb::handle dates, nb::handle strikes, nb::handle black_vol_matrix,
           nb::handle day_counter, nb::handle calendar) {
            const Date reference = extract_date(call, reference_date, "reference_date");
            const std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
            // The strikes label the rows of black_vol_matrix and the dates label its columns. The
            // docstring's at least two increasing strikes is not checked in this lambda.
            const std::vector<double> grid_strikes = extract_float_sequence(strikes, "strikes");
            // Rows arrive as nested vectors, and grid_matrix below checks only that they form a
            // non-empty rectangle.
            const std::vector<std::vector<double>> rows = extract_float_rows(black_vol_matrix, "black_vol_matrix");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            std::optional<kestrone::Calendar> holidays = extract_optional_calendar(call, calendar, "calendar");
            // The rows against the strikes and the columns against the dates
            // are the library's checks.
            const kestrone::Matrix vols = grid_matrix(rows, black_vol_matrix_texts);
            // StrikeExtrapolation::Linear is fixed here and has no Python argument. Every surface
            // built from Python therefore continues the bilinear interpolation beyond the strike
            // grid when extrapolation is allowed.
            return PyBlackVarianceSurface(new_handle(std::make_shared<kestrone::BlackVarianceSurface>(
                reference, std::move(holidays), nodes, grid_strikes, vols, dc,
                kestrone::BlackVarianceSurface::StrikeExtrapolation::Linear)));
        },
        arg("reference_date"), arg("dates"), arg("strikes"), arg("black_vol_matrix"), arg("day_counter"),
        arg("calendar") = nb::none(),
        "Build the surface over its grid of Black volatilities.\n\n"
        "Args:\n    reference_date (Date): the date of time zero, where the variance is 0.\n"
        "    dates (Sequence[Date]): the expiry dates, not before the reference date and increasing.\n"
        "    strikes (Sequence[float]): at least two strikes, increasing.\n"
        "    black_vol_matrix (Sequence[Sequence[float]]): one row per strike, one column per date.\n"
        "    day_counter (DayCounter): the time measure.\n    calendar (Calendar | None): the surface's calendar.\n\n"
        "Raises:\n    ZelmarError: for a matrix without rows, with an empty first row or with rows of unequal "
        "length (without a location), or when the library refuses the grid.");
}

}  // namespace

}  // namespace zelmar::vol

// Entry point for this file: everything goes on modules.termstructures, starting with the base.
void zelmar::register_black_volatility(Modules& modules) {
    using namespace vol;
    nb::handle module = modules.termstructures;
    // The base is registered ahead of the enum and the three concrete surfaces that follow it.
    register_black_vol_term_structure(module);
    // The member object is the variance curve's default, so it comes first.
    BlackVolTimeExtrapolationEnum::define(module, module_path,
                                          "How a variance curve extrapolates past its last node: FlatVolatility, "
                                          "UseInterpolator or LinearVariance.");
    register_black_constant_vol(module);
    register_black_variance_curve(module);
    register_black_variance_surface(module);
}
