// zelmar.termstructures.CapFloorTermVolSurface: the market's flat volatilities
// of whole caps and floors by cap length and strike, and the shape check of
// cap/floor grids.
//
// The grid is checked here, before the library sees it, so that a malformed
// one is refused in the binding's own words whatever its axes say. The number
// forms wrap each cell in a quote of the surface's own and never change; the
// quote forms share the caller's `SimpleQuote` cells, so a later `set_value`
// moves the surface and everything built on it (a stripper strips again).

#include "termstructures/pycapfloortermvol.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

// Turns rows of floats into the volatility matrix, one matrix row per option tenor and one column
// per strike; grid_matrix applies the grid shape rules with cap_floor_term_grid_texts as its
// messages, so a grid with no rows, an empty first row or rows of unequal length is refused in
// this surface's own words. Example: two tenors and three strikes give a 2×3 matrix.
kestrone::Matrix cap_floor_term_quote_matrix(const std::vector<std::vector<double>>& rows) {
    return grid_matrix(rows, cap_floor_term_grid_texts);
}

// Returns the shared pointer held by the Python wrapper, by const reference, so callers that copy
// it share the same surface object.
const capfloortermvol::CapFloorTermVolSurfacePtr& extract_cap_floor_term_vol_surface(Call& call, nb::handle object,
                                                                                    const char* parameter) {
    return extract_value<capfloortermvol::PyCapFloorTermVolSurface>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::capfloortermvol {

namespace {

using kestrone::BusinessDayConvention;
using kestrone::Calendar;
using kestrone::CapFloorTermVolSurface;
using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Period;

// Module path and docstring of the Python class; the text before the '--' line is the call
// signature shown to Python users.
constexpr ClassRow cap_floor_term_vol_surface_class{
    "zelmar.termstructures",
    "CapFloorTermVolSurface(reference_date, calendar, business_day_convention, option_tenors, strikes, "
    "volatilities, day_counter)\n--\n\n"
    "Market cap/floor term volatility surface, bicubic over option tenor and strike.\n\n"
    "volatilities holds one row per option tenor and one column per strike: the flat volatility of the whole "
    "cap of that length and strike. It is the market input of OptionletStripper1, not an optionlet volatility: "
    "it has no displacement and no extrapolation switch, and extrapolation is asked for per query. The "
    "constructor and with_quotes fix the reference date; moving and moving_with_quotes follow the evaluation "
    "date of a Settings and carry the settlement days that stripped optionlet surfaces need."};

// The arguments every constructor shares after the reference date (or the
// settlement days), in signature order up to the volatilities.
struct Axes {
    // Held by value: extract_axes copies the calendar out of the Python wrapper so each
    // constructor can move it into the surface.
    Calendar calendar;
    // Already converted from the Python enum's integer to the library convention.
    BusinessDayConvention convention;
    // Cap lengths in the order passed; extract_axes does not check that they increase.
    std::vector<Period> option_tenors;
    // Strikes in the order passed, one per grid column; as with the tenors, no order check happens
    // here.
    std::vector<double> strikes;
};

// Extracts the four arguments every constructor shares, in signature order, so their type errors
// come in the same sequence whichever form is called; the vectors are moved into the result rather
// than copied.
Axes extract_axes(Call& call, nb::handle calendar, nb::handle business_day_convention, nb::handle option_tenors,
                  nb::handle strikes) {
    const Calendar& holidays = extract_calendar(call, calendar, "calendar");
    // The Python-side integer is read first and then mapped to the library enum, as the schedule
    // and bond helper bindings also do.
    const BusinessDayConvention roll =
        convention_from_python(extract_business_day_convention(business_day_convention, "business_day_convention"));
    std::vector<Period> tenors = extract_period_sequence(call, option_tenors, "option_tenors");
    std::vector<double> grid_strikes = extract_float_sequence(strikes, "strikes");
    return Axes{holidays, roll, std::move(tenors), std::move(grid_strikes)};
}

// The docstring of a constructor: its summary, then its arguments in
// signature order, then the refusals every constructor shares.
std::string constructor_doc(const char* summary, bool moving, bool quotes) {
    // Pieces are appended in signature order, so the Args section lines up with the form being
    // documented.
    std::string doc = std::string(summary) + "\n\nArgs:\n";
    // The first argument differs between the fixed and moving forms: settlement_days for moving,
    // reference_date otherwise.
    doc += moving ? "    settlement_days (int): business days from the evaluation date to the reference date.\n"
                  : "    reference_date (Date): the surface's reference date.\n";
    doc += "    calendar (Calendar): the calendar option dates are advanced on.\n"
           "    business_day_convention (BusinessDayConvention): the roll of option dates.\n"
           "    option_tenors (Sequence[Period]): the cap lengths, the first positive, increasing.\n"
           "    strikes (Sequence[float]): the strikes, increasing.\n";
    // The volatilities line says whether the cells are shared quotes or copied numbers, matching
    // the quote and number forms.
    doc += quotes ? "    volatilities (Sequence[Sequence[SimpleQuote]]): one row per option tenor, one quote per "
                    "strike, shared and followed.\n"
                  : "    volatilities (Sequence[Sequence[float]]): one row per option tenor, one volatility per "
                    "strike, copied.\n";
    doc += "    day_counter (DayCounter): the time measure.\n";
    // Only the moving forms take a trailing settings argument.
    if (moving) doc += "    settings (Settings): the evaluation date the surface follows.\n";
    // The shared refusal clause is left open so the moving forms can append their extra case.
    // Example: moving true and quotes false yield the settlement_days line, the float volatilities
    // line, the settings line and a Raises text ending in ', or when the Settings has no
    // evaluation date.'
    doc += "\nRaises:\n    ZelmarError: for a grid without rows, with an empty first row or with rows of unequal "
           "length (without a location), for axes that do not increase or do not match the grid";
    doc += moving ? ", or when the Settings has no evaluation date." : ".";
    return doc;
}

// Builds the four constructor docstrings up front from the same template, then registers the plain
// constructor, the three named static constructors and the three volatility queries.
void register_cap_floor_term_vol_surface(nb::handle module) {
    Class<PyCapFloorTermVolSurface> cls(module, cap_floor_term_vol_surface_class);
    const std::string fixed_numbers_doc = constructor_doc("Build a fixed surface on a grid of numbers.", false, false);
    const std::string fixed_quotes_doc =
        constructor_doc("Build a fixed surface on a grid of quotes, following their values.", false, true);
    const std::string moving_numbers_doc =
        constructor_doc("Build a surface that follows the evaluation date, on a grid of numbers.", true, false);
    const std::string moving_quotes_doc = constructor_doc(
        "Build a surface that follows the evaluation date and the values of a grid of quotes.", true, true);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
           "business_day_convention: zelmar.time.BusinessDayConvention, "
           "option_tenors: collections.abc.Sequence[zelmar.time.Period], strikes: collections.abc.Sequence[float], "
           "volatilities: collections.abc.Sequence[collections.abc.Sequence[float]], "
           "day_counter: zelmar.time.DayCounter) -> None",
           [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
              nb::handle option_tenors, nb::handle strikes, nb::handle volatilities, nb::handle day_counter) {
               // Arguments are extracted in signature order before any grid check, so a mistyped
               // later argument fails before a misshapen grid does.
               const Date reference = extract_date(call, reference_date, "reference_date");
               Axes axes = extract_axes(call, calendar, business_day_convention, option_tenors, strikes);
               // Only converts the rows to floats; their shape is checked when the matrix is built
               // below.
               const auto rows = extract_float_rows(volatilities, "volatilities");
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // The shape check happens here; the matrix then goes to the surface, which keeps
               // its own quote per cell, so later changes to the caller's list do not reach it.
               const kestrone::Matrix vols = cap_floor_term_quote_matrix(rows);
               // The number form constructs the surface directly; the other three forms go through
               // the library's named factories.
               return PyCapFloorTermVolSurface(std::make_shared<CapFloorTermVolSurface>(
                   reference, std::move(axes.calendar), axes.convention, std::move(axes.option_tenors),
                   std::move(axes.strikes), vols, dc));
           },
           arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("option_tenors"),
           arg("strikes"), arg("volatilities"), arg("day_counter"), fixed_numbers_doc.c_str())
        .static_method(
            "with_quotes",
            "(reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_tenors: collections.abc.Sequence[zelmar.time.Period], strikes: collections.abc.Sequence[float], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
            "day_counter: zelmar.time.DayCounter) -> zelmar.termstructures.CapFloorTermVolSurface",
            [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
               nb::handle option_tenors, nb::handle strikes, nb::handle volatilities, nb::handle day_counter) {
                const Date reference = extract_date(call, reference_date, "reference_date");
                Axes axes = extract_axes(call, calendar, business_day_convention, option_tenors, strikes);
                // The rows keep the caller's SimpleQuote objects themselves, not their current
                // values.
                const SimpleQuoteRows quotes = extract_simple_quote_rows(call, volatilities, "volatilities");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // The quote grid has no matrix step, so its shape is checked explicitly with the
                // same rules, after every argument has been extracted and before the handles are
                // built.
                check_cap_floor_term_grid(quotes);
                // quote_handle_rows_from_quotes wraps each shared quote in a handle, so a later
                // set_value on a cell moves this surface and whatever is built on it.
                return PyCapFloorTermVolSurface(CapFloorTermVolSurface::with_quotes(
                    reference, std::move(axes.calendar), axes.convention, std::move(axes.option_tenors),
                    std::move(axes.strikes), quote_handle_rows_from_quotes(quotes), dc));
            },
            arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("option_tenors"),
            arg("strikes"), arg("volatilities"), arg("day_counter"), fixed_quotes_doc.c_str())
        .static_method(
            "moving",
            "(settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_tenors: collections.abc.Sequence[zelmar.time.Period], strikes: collections.abc.Sequence[float], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[float]], "
            "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings) "
            "-> zelmar.termstructures.CapFloorTermVolSurface",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
               nb::handle option_tenors, nb::handle strikes, nb::handle volatilities, nb::handle day_counter,
               nb::handle settings) {
                // Read as an unsigned 32-bit count of business days from the evaluation date to
                // the reference date.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                Axes axes = extract_axes(call, calendar, business_day_convention, option_tenors, strikes);
                const auto rows = extract_float_rows(volatilities, "volatilities");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                // The Settings is taken as its shared pointer and passed to the factory, so the
                // surface follows that object's evaluation date rather than a fixed reference
                // date.
                const auto& context = extract_settings(call, settings, "settings");
                // As in the fixed number form, the shape check comes after every argument has been
                // extracted.
                const kestrone::Matrix vols = cap_floor_term_quote_matrix(rows);
                return PyCapFloorTermVolSurface(
                    CapFloorTermVolSurface::moving(days, std::move(axes.calendar), axes.convention,
                                                   std::move(axes.option_tenors), std::move(axes.strikes), vols, dc,
                                                   context));
            },
            arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("option_tenors"),
            arg("strikes"), arg("volatilities"), arg("day_counter"), arg("settings"), moving_numbers_doc.c_str())
        .static_method(
            "moving_with_quotes",
            "(settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_tenors: collections.abc.Sequence[zelmar.time.Period], strikes: collections.abc.Sequence[float], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
            "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings) "
            "-> zelmar.termstructures.CapFloorTermVolSurface",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
               nb::handle option_tenors, nb::handle strikes, nb::handle volatilities, nb::handle day_counter,
               nb::handle settings) {
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                Axes axes = extract_axes(call, calendar, business_day_convention, option_tenors, strikes);
                const SimpleQuoteRows quotes = extract_simple_quote_rows(call, volatilities, "volatilities");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto& context = extract_settings(call, settings, "settings");
                // Same explicit grid check as with_quotes, placed after the settings argument so
                // every type error comes first.
                check_cap_floor_term_grid(quotes);
                // The moving quote form combines both kinds of following: the evaluation date of
                // context and the values of the caller's quotes.
                return PyCapFloorTermVolSurface(CapFloorTermVolSurface::moving_with_quotes(
                    days, std::move(axes.calendar), axes.convention, std::move(axes.option_tenors),
                    std::move(axes.strikes), quote_handle_rows_from_quotes(quotes), dc, context));
            },
            arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("option_tenors"),
            arg("strikes"), arg("volatilities"), arg("day_counter"), arg("settings"), moving_quotes_doc.c_str())
        .method(
            "volatility", Access::Shared,
            "(self, option_tenor: zelmar.time.Period, strike: float, extrapolate: bool = False) -> float",
            [](PyCapFloorTermVolSurface& self, Call& call, nb::handle option_tenor, nb::handle strike,
               nb::handle extrapolate) {
                // All three queries extract their arguments in the same order, then delegate to
                // the matching library query; extrapolation is passed per call and never stored on
                // the surface.
                const Period& tenor = extract_period(call, option_tenor, "option_tenor");
                const double k = extract_float(strike, "strike");
                // extrapolate defaults to False, so a query outside the grid raises unless this
                // call asks otherwise.
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value()->volatility(tenor, k, extra);
            },
            arg("option_tenor"), arg("strike"), arg("extrapolate") = false,
            "Return the term volatility of the cap of a length and a strike.\n\n"
            "The option date is the reference date advanced by the tenor on the surface's calendar and "
            "convention.\n\n"
            "Args:\n    option_tenor (Period): the cap length.\n    strike (float): the strike.\n"
            "    extrapolate (bool): answer past the last tenor and outside the strikes for this query.\n\n"
            "Raises:\n    ZelmarError: for a date past the last option date or a strike outside the grid without "
            "extrapolation, or a non-finite strike.")
        .method(
            "volatility_date", Access::Shared,
            "(self, end_date: zelmar.time.Date, strike: float, extrapolate: bool = False) -> float",
            [](PyCapFloorTermVolSurface& self, Call& call, nb::handle end_date, nb::handle strike,
               nb::handle extrapolate) {
                // The date form skips the tenor-to-date step and reads the surface at end_date
                // directly.
                const Date date = extract_date(call, end_date, "end_date");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value()->volatility_date(date, k, extra);
            },
            arg("end_date"), arg("strike"), arg("extrapolate") = false,
            "Return the term volatility of the cap ending on a date.\n\n"
            "Args:\n    end_date (Date): the option date, not before the reference date.\n"
            "    strike (float): the strike.\n"
            "    extrapolate (bool): answer past the last option date and outside the strikes for this query.\n\n"
            "Raises:\n    ZelmarError: for a date before the reference date, past the last option date or a strike "
            "outside the grid without extrapolation, or a non-finite strike.")
        .method(
            "volatility_time", Access::Shared, "(self, length: float, strike: float, extrapolate: bool = False) -> float",
            [](PyCapFloorTermVolSurface& self, Call&, nb::handle length, nb::handle strike, nb::handle extrapolate) {
                // The time form takes a year fraction in the surface's day count, skipping both
                // date steps; no range check happens before the library call.
                const double t = extract_float(length, "length");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return self.value()->volatility_time(t, k, extra);
            },
            arg("length"), arg("strike"), arg("extrapolate") = false,
            "Return the term volatility of the cap whose option time is a year fraction.\n\n"
            "Args:\n    length (float): the option time from the reference date, in the surface's day count.\n"
            "    strike (float): the strike.\n"
            "    extrapolate (bool): answer past the last option time and outside the strikes for this query.\n\n"
            "Raises:\n    ZelmarError: for a negative or non-finite time, a time past the last option time or a "
            "strike outside the grid without extrapolation, or a non-finite strike.");
}

}  // namespace

}  // namespace zelmar::capfloortermvol

// Registers the surface class on the termstructures module.
void zelmar::register_cap_floor_term_volatility(Modules& modules) {
    capfloortermvol::register_cap_floor_term_vol_surface(modules.termstructures);
}
