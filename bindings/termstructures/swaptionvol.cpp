// zelmar.termstructures: the swaption volatility base with its five queries,
// the volatility type, the swaption grid helpers and the constant surface.
//
// Every query reaches the core surface through the base's handle on each
// call; nothing is cached here, so a live quote, a moved evaluation date or a
// refitted cube shows at the next query.

#include "termstructures/pyswaptionvol.hpp"

#include <memory>
#include <utility>

#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"

namespace zelmar {

// Gives other binding files the core handle behind a Python argument. It calls extract_value on
// PySwaptionVolatilityStructure and passes the caller's call and parameter through unchanged. The
// result is bound to the handle the wrapper stores, the same one whose current link the queries
// below dereference, not to a surface fetched at this moment.
const swaptionvol::SwaptionVolHandle& extract_swaption_volatility_structure(Call& call, nb::handle object,
                                                                           const char* parameter) {
    return extract_value<swaptionvol::PySwaptionVolatilityStructure>(call, object, parameter);
}

// Turns nested float rows into a kestrone::Matrix through the shared grid_matrix, supplying the
// swaption shape texts. grid_name is forwarded as a third argument; the Black volatility surface
// in the other file calls grid_matrix with rows and texts only.
kestrone::Matrix swaption_grid_matrix(const FloatRows& rows, std::string_view grid_name) {
    return grid_matrix(rows, swaption_grid_texts, grid_name);
}

}  // namespace zelmar

namespace zelmar::swaptionvol {

namespace {

using kestrone::Date;
using kestrone::Period;

// The base's row is the only one in this file marked subclassable; the constant surface's row
// leaves that flag out.
constexpr ClassRow swaption_volatility_structure_class{
    module_path,
    "Shared base for every swaption volatility surface: volatility, Black\n"
    "variance and lognormal shift, addressed by option and swap tenor.",
    /*subclassable=*/true};

// The text before the "\n--\n\n" separator is the signature line in the form CPython reads as a
// text signature, and the rest is the class docstring. The note on pinned versus floating
// reference dates matches the builders below: the constructor and with_quote take a Date, while
// moving and moving_with_quote take settlement days and a Settings.
constexpr ClassRow constant_swaption_volatility_class{
    module_path,
    "ConstantSwaptionVolatility(reference_date, calendar, business_day_convention, volatility, day_counter, "
    "volatility_type, shift=0.0)\n--\n\n"
    "A single volatility with no option-time, swap-length or strike dependence.\n\n"
    "The constructor and with_quote pin the reference date, so every query's option time runs from "
    "reference_date rather than the evaluation date; moving and moving_with_quote float the reference date off "
    "the Settings evaluation date, advanced by settlement_days business days on the calendar."};

// --- The queries of the base ---------------------------------------------------------

const kestrone::SwaptionVolatilityStructure& surface(const PySwaptionVolatilityStructure& self) {
    // The handle is read at call time, so whatever it links to now is what answers. The returned
    // reference is used only within the query that asked for it.
    return *self.value().current_link();
}

// Registers the base class and its five queries. Each query extracts all its arguments, in
// parameter order, before any call on the core surface.
void register_base(nb::handle module) {
    Class<PySwaptionVolatilityStructure> cls(module, swaption_volatility_structure_class);
    // volatility takes both tenors as Periods, so the option tenor is turned into a date by the
    // core surface with its own calendar and convention. The lambda itself does no date
    // arithmetic.
    cls.method(
           "volatility", Access::Shared,
           "(self, option_tenor: zelmar.time.Period, swap_tenor: zelmar.time.Period, strike: float, "
           "extrapolate: bool = False) -> float",
           [](PySwaptionVolatilityStructure& self, Call& call, nb::handle option_tenor, nb::handle swap_tenor,
              nb::handle strike, nb::handle extrapolate) {
               // Both tenors go through extract_period, which takes the call. strike and
               // extrapolate use extractors that take no call.
               const Period option = extract_period(call, option_tenor, "option_tenor");
               const Period swap = extract_period(call, swap_tenor, "swap_tenor");
               const double k = extract_float(strike, "strike");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               // The range and finiteness checks listed under Raises are not made in this lambda,
               // which hands the four values straight to the core volatility. Any refusal that the
               // extractors do not raise comes from that core call.
               return surface(self).volatility(option, swap, k, extra);
           },
           arg("option_tenor"), arg("swap_tenor"), arg("strike"), arg("extrapolate") = false,
           "Return the volatility for an option tenor and a swap tenor at a strike.\n\n"
           "The option tenor is advanced from the reference date on the surface's calendar with its business-day "
           "convention; the swap tenor must be in months or years.\n\n"
           "Args:\n    option_tenor (Period): time to the option date.\n"
           "    swap_tenor (Period): length of the underlying swap.\n"
           "    strike (float): the strike, which must be finite.\n"
           "    extrapolate (bool): answer past the longest swap tenor and the last option date.\n\n"
           "Returns:\n    float: the volatility, in the convention the surface quotes.\n\n"
           "Raises:\n    ZelmarError: for a swap tenor that is not positive or not in months or years, a query "
           "past the surface without extrapolation, or a strike that is not finite.")
        .method(
            "volatility_date", Access::Shared,
            "(self, option_date: zelmar.time.Date, swap_length: float, strike: float, "
            "extrapolate: bool = False) -> float",
            [](PySwaptionVolatilityStructure& self, Call& call, nb::handle option_date, nb::handle swap_length,
               nb::handle strike, nb::handle extrapolate) {
                // The date form skips tenor resolution: the option date is used as given, and the
                // swap length is already a year count, for example 10.0 for a ten-year swap. No
                // calendar roll or unit conversion happens here.
                const Date date = extract_date(call, option_date, "option_date");
                const double length = extract_float(swap_length, "swap_length");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // This calls the core volatility_date rather than an overload of volatility, so
                // each Python query name maps onto one core method.
                return surface(self).volatility_date(date, length, k, extra);
            },
            arg("option_date"), arg("swap_length"), arg("strike"), arg("extrapolate") = false,
            "Return the volatility for an option date and a swap length in years at a strike.\n\n"
            "Args:\n    option_date (Date): the option date, not before the reference date.\n"
            "    swap_length (float): the swap length in years, positive.\n"
            "    strike (float): the strike, which must be finite.\n"
            "    extrapolate (bool): answer past the longest swap length and the last option date.\n\n"
            "Returns:\n    float: the volatility.")
        .method(
            "black_variance", Access::Shared,
            "(self, option_tenor: zelmar.time.Period, swap_tenor: zelmar.time.Period, strike: float, "
            "extrapolate: bool = False) -> float",
            [](PySwaptionVolatilityStructure& self, Call& call, nb::handle option_tenor, nb::handle swap_tenor,
               nb::handle strike, nb::handle extrapolate) {
                // Argument handling is line for line that of volatility, which is what lets the
                // docstring refer failures back to it. A change to one should be mirrored in the
                // other.
                const Period option = extract_period(call, option_tenor, "option_tenor");
                const Period swap = extract_period(call, swap_tenor, "swap_tenor");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // The core computes the variance. Following the docstring, a volatility of 0.2 and
                // an option time of 2.0 years would give 0.2 * 0.2 * 2.0 = 0.08.
                return surface(self).black_variance(option, swap, k, extra);
            },
            arg("option_tenor"), arg("swap_tenor"), arg("strike"), arg("extrapolate") = false,
            "Return the volatility squared times the option time.\n\n"
            "The option time is the year fraction, in the surface's day count, from the reference date to the "
            "option date the tenor resolves to. Checks and failures are those of volatility.\n\n"
            "Args:\n    option_tenor (Period): time to the option date.\n"
            "    swap_tenor (Period): length of the underlying swap.\n"
            "    strike (float): the strike.\n    extrapolate (bool): answer past the surface.")
        .method(
            "shift", Access::Shared,
            "(self, option_date: zelmar.time.Date, swap_length: float, extrapolate: bool = False) -> float",
            [](PySwaptionVolatilityStructure& self, Call& call, nb::handle option_date, nb::handle swap_length,
               nb::handle extrapolate) {
                // shift takes no strike, so it has one argument fewer than volatility_date. It
                // calls the core shift_date with the date, the length in years and the flag.
                const Date date = extract_date(call, option_date, "option_date");
                const double length = extract_float(swap_length, "swap_length");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                return surface(self).shift_date(date, length, extra);
            },
            arg("option_date"), arg("swap_length"), arg("extrapolate") = false,
            "Return the lognormal shift for an option date and a swap length in years.\n\n"
            "Args:\n    option_date (Date): the option date.\n    swap_length (float): the swap length in years.\n"
            "    extrapolate (bool): answer past the surface.\n\n"
            "Raises:\n    ZelmarError: for the range failures of volatility_date, and for a constant surface "
            "quoting normal volatilities, which has no shift.")
        .method(
            "reference_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PySwaptionVolatilityStructure& self, Call&) { return time::PyDate(surface(self).reference_date()); },
            "Return the date option times are measured from.\n\n"
            "A moving surface answers its Settings evaluation date advanced by its settlement days; each call "
            "returns a new Date.\n\n"
            "Raises:\n    ZelmarError: for a moving surface whose Settings has no evaluation date.");
}

// --- The constant surface --------------------------------------------------------------

template <class Surface>
PyConstantSwaptionVolatility constant_surface(std::shared_ptr<Surface> built) {
    // Every way of building the constant surface ends here. The concrete core object, whatever
    // type make_shared or a factory produced, is converted to a shared_ptr of the base
    // kestrone::SwaptionVolatilityStructure and placed in a new SwaptionVolHandle, which is what
    // the inherited queries dereference.
    return PyConstantSwaptionVolatility(
        SwaptionVolHandle(std::shared_ptr<kestrone::SwaptionVolatilityStructure>(std::move(built))));
}

// Used only by with_quote and moving_with_quote. The parameter name goes to extract_simple_quote,
// and the extracted quote is wrapped in a fresh QuoteHandle that the factory then takes by move.
kestrone::QuoteHandle quote_handle(Call& call, nb::handle quote, const char* parameter) {
    return kestrone::QuoteHandle(extract_simple_quote(call, quote, parameter));
}

// Registers four ways of building the constant surface: a fixed reference date with a float or a
// quote, and a Settings-driven reference date with a float or a quote. All four extract the
// calendar, convention, day counter, volatility type and shift the same way. They differ only in
// the first argument and in how the volatility is read.
void register_constant(nb::handle module) {
    Class<PyConstantSwaptionVolatility> cls(module, constant_swaption_volatility_class);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
           "business_day_convention: zelmar.time.BusinessDayConvention, volatility: float, "
           "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, shift: float = 0.0) -> None",
           [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
              nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle shift) {
               // This is the pinned reference date: option times for every query on this surface
               // run from it, whatever any Settings evaluation date is.
               const Date reference = extract_date(call, reference_date, "reference_date");
               const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
               // The Python enum value is extracted first and then mapped to the core convention
               // by convention_from_python. All four builders use this same two-step conversion.
               const auto convention =
                   convention_from_python(extract_business_day_convention(business_day_convention,
                                                                           "business_day_convention"));
               // A plain double is handed to the core constructor; unlike with_quote, there is no
               // quote a caller could update afterwards.
               const double vol = extract_float(volatility, "volatility");
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               const auto type = extract_volatility_type(volatility_type, "volatility_type");
               // shift defaults to 0.0 through its arg default, so leaving it out gives an
               // unshifted surface. The value is passed on whatever volatility_type says.
               const double displacement = extract_float(shift, "shift");
               // This is the only builder that calls the core constructor directly. The other
               // three use static factories of kestrone::ConstantSwaptionVolatility, which return
               // the shared_ptr that constant_surface takes.
               return constant_surface(std::make_shared<kestrone::ConstantSwaptionVolatility>(
                   reference, cal, convention, vol, dc, type, displacement));
           },
           arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
           arg("day_counter"), arg("volatility_type"), arg("shift") = 0.0,
           "Build the surface on a fixed reference date from a number.\n\n"
           "Args:\n    reference_date (Date): the date option times run from.\n"
           "    calendar (Calendar): resolves option tenors to dates.\n"
           "    business_day_convention (BusinessDayConvention): the roll of an option date.\n"
           "    volatility (float): the single volatility, copied: it never changes.\n"
           "    day_counter (DayCounter): option times are year fractions under it.\n"
           "    volatility_type (VolatilityType): the quoting convention.\n"
           "    shift (float): the lognormal shift.")
        .static_method(
            "with_quote",
            "(reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, volatility: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, shift: float = 0.0) -> "
            "ConstantSwaptionVolatility",
            [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
               nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle shift) {
                // Apart from the volatility argument, the extraction is that of the constructor,
                // in the same order.
                const Date reference = extract_date(call, reference_date, "reference_date");
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = convention_from_python(
                    extract_business_day_convention(business_day_convention, "business_day_convention"));
                // The quote is extracted and wrapped before day_counter, keeping the Python
                // parameter order. vol is not const so that it can be moved into the factory.
                kestrone::QuoteHandle vol = quote_handle(call, volatility, "volatility");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto type = extract_volatility_type(volatility_type, "volatility_type");
                const double displacement = extract_float(shift, "shift");
                return constant_surface(kestrone::ConstantSwaptionVolatility::with_quote(
                    reference, cal, convention, std::move(vol), dc, type, displacement));
            },
            arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
            arg("day_counter"), arg("volatility_type"), arg("shift") = 0.0,
            "Build the surface reading its volatility from a live quote.\n\n"
            "Args:\n    reference_date (Date): the date option times run from.\n"
            "    calendar (Calendar): resolves option tenors to dates.\n"
            "    business_day_convention (BusinessDayConvention): the roll of an option date.\n"
            "    volatility (SimpleQuote): the volatility, shared: a later set_value changes every answer and "
            "notifies what is priced on the surface.\n"
            "    day_counter (DayCounter): option times are year fractions under it.\n"
            "    volatility_type (VolatilityType): the quoting convention.\n"
            "    shift (float): the lognormal shift.\n\n"
            "Returns:\n    ConstantSwaptionVolatility: the surface over that quote.")
        .static_method(
            "moving",
            "(settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, volatility: float, "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, settings: zelmar.Settings, "
            "shift: float = 0.0) -> ConstantSwaptionVolatility",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
               nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle settings,
               nb::handle shift) {
                // Settlement days come through extract_uint32 into a std::uint32_t and count
                // business days on cal. With 2 settlement days, a calendar closed only at weekends
                // and an evaluation date on a Friday, the reference date is the following Tuesday.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = convention_from_python(
                    extract_business_day_convention(business_day_convention, "business_day_convention"));
                const double vol = extract_float(volatility, "volatility");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto type = extract_volatility_type(volatility_type, "volatility_type");
                // The Settings is taken as a std::shared_ptr and moved into the factory. That is
                // where the surface gets the Settings whose evaluation date it follows, so the
                // date is not read once here.
                std::shared_ptr<kestrone::Settings> context = extract_settings(call, settings, "settings");
                const double displacement = extract_float(shift, "shift");
                // moving gets the bare double, which the docstring says the factory wraps in an
                // internal quote; that is its difference from moving_with_quote below.
                return constant_surface(kestrone::ConstantSwaptionVolatility::moving(
                    days, cal, convention, vol, dc, type, displacement, std::move(context)));
            },
            arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
            arg("day_counter"), arg("volatility_type"), arg("settings"), arg("shift") = 0.0,
            "Build the surface with a reference date floating off the evaluation date.\n\n"
            "The reference date is the evaluation date advanced by settlement_days\n"
            "business days on calendar, so it follows a later set_evaluation_date.\n\n"
            "Args:\n    settlement_days (int): business days from the evaluation date to the reference date.\n"
            "    calendar (Calendar): moves the evaluation date and resolves option tenors.\n"
            "    business_day_convention (BusinessDayConvention): the roll of an option date.\n"
            "    volatility (float): the single volatility answered everywhere, wrapped in an internal quote the "
            "caller cannot later mutate.\n"
            "    day_counter (DayCounter): option times are year fractions under it.\n"
            "    volatility_type (VolatilityType): the quoting convention.\n"
            "    settings (Settings): whose evaluation date the surface follows; it need not have one yet.\n"
            "    shift (float): the lognormal shift.\n\n"
            "Returns:\n    ConstantSwaptionVolatility: the moving surface.")
        .static_method(
            "moving_with_quote",
            "(settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, volatility: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, settings: zelmar.Settings, "
            "shift: float = 0.0) -> ConstantSwaptionVolatility",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
               nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle settings,
               nb::handle shift) {
                // Same extraction as moving, except that the volatility becomes a quote handle
                // rather than a double.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = convention_from_python(
                    extract_business_day_convention(business_day_convention, "business_day_convention"));
                kestrone::QuoteHandle vol = quote_handle(call, volatility, "volatility");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto type = extract_volatility_type(volatility_type, "volatility_type");
                std::shared_ptr<kestrone::Settings> context = extract_settings(call, settings, "settings");
                const double displacement = extract_float(shift, "shift");
                // Both the quote handle and the Settings pointer are moved in, so neither local is
                // used after this line.
                return constant_surface(kestrone::ConstantSwaptionVolatility::moving_with_quote(
                    days, cal, convention, std::move(vol), dc, type, displacement, std::move(context)));
            },
            arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
            arg("day_counter"), arg("volatility_type"), arg("settings"), arg("shift") = 0.0,
            "Build the moving surface reading its volatility from a live quote.\n\n"
            "Args:\n    settlement_days (int): business days from the evaluation date to the reference date.\n"
            "    calendar (Calendar): moves the evaluation date and resolves option tenors.\n"
            "    business_day_convention (BusinessDayConvention): the roll of an option date.\n"
            "    volatility (SimpleQuote): the volatility, shared and observed.\n"
            "    day_counter (DayCounter): option times are year fractions under it.\n"
            "    volatility_type (VolatilityType): the quoting convention.\n"
            "    settings (Settings): whose evaluation date the surface follows.\n"
            "    shift (float): the lognormal shift.\n\n"
            "Returns:\n    ConstantSwaptionVolatility: the moving surface over that quote.");
}

}  // namespace

}  // namespace zelmar::swaptionvol

// Entry point for this file: everything it registers goes on modules.termstructures.
void zelmar::register_swaption_volatility(Modules& modules) {
    using namespace swaptionvol;
    nb::handle module = modules.termstructures;
    // VolatilityType is defined before any of the classes, ahead of the constant surface's
    // builders that extract it.
    VolatilityTypeEnum::define(module, module_path,
                               "Whether a surface quotes shifted-lognormal (Black) or normal (Bachelier)\n"
                               "volatilities. A mismatch with the engine's formula surfaces at pricing time.");
    // The base is registered first, then the constant surface, the matrix and the cubes in that
    // order.
    register_base(module);
    register_constant(module);
    register_matrix(module);
    register_cubes(module);
}
