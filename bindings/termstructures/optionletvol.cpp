// zelmar.termstructures: the caplet/floorlet volatility base with its
// queries, the constant optionlet volatility, the optionlet stripper and the
// adapter that serves a strip as a surface.
//
// Queries reach the core surface through the base's handle on every call. The
// stripper is lazy: it strips on the first request for its results (the
// adapter's construction included) and again only after its term surface,
// index, discount curve or evaluation date has changed; the adapter follows
// it, so it answers from the latest strip.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycapfloortermvol.hpp"
#include "termstructures/pyoptionletvol.hpp"
#include "termstructures/pyswaptionvol.hpp"
#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"
#include "termstructures/volatility/optionlet/strippedoptionletadapter.hpp"

namespace zelmar {

// Gives other binding files the handle stored in a Python surface object of this base class,
// reporting a wrong argument under the given parameter name. The result is a const reference into
// that object, not a copy, so a caller that keeps it past the call must copy it.
const optionletvol::OptionletVolHandle& extract_optionlet_volatility_structure(Call& call, nb::handle object,
                                                                              const char* parameter) {
    return extract_value<optionletvol::PyOptionletVolatilityStructure>(call, object, parameter);
}

// Does the same for a stripper. The adapter constructor below uses it to reach the core stripper
// behind an OptionletStripper1 argument, and other binding files can use it too.
const optionletvol::OptionletStripper1Ptr& extract_optionlet_stripper1(Call& call, nb::handle object,
                                                                       const char* parameter) {
    return extract_value<optionletvol::PyOptionletStripper1>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::optionletvol {

namespace {

using kestrone::BusinessDayConvention;
using kestrone::Calendar;
using kestrone::ConstantOptionletVolatility;
using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Period;
using kestrone::QuoteHandle;
using kestrone::VolatilityType;

// Every ClassRow in this file names this path, so all four classes appear in the same Python
// module. That module is the one register_optionlet_volatility hands to the registration
// functions.
constexpr const char* module_path = "zelmar.termstructures";

// Only this row passes subclassable as true. The queries are registered on this class alone, so
// the concrete classes below register only their constructors and factories, and they must reach
// the queries through this base.
constexpr ClassRow optionlet_volatility_structure_class{
    module_path,
    "Shared base of the caplet/floorlet volatility surfaces.\n\n"
    "Concrete surfaces subclass it and supply only their constructor; every query is answered by the core "
    "surface behind the object's handle, which engines built on the object share (its extrapolation switch "
    "included).",
    /*subclassable=*/true};

// The first line, followed by a line of two dashes, is the form CPython reads as a text signature;
// the text after it is the class docstring. The parameter list here must stay in step with the
// arguments declared for the constructor in register_constant_optionlet_volatility.
constexpr ClassRow constant_optionlet_volatility_class{
    module_path,
    "ConstantOptionletVolatility(reference_date, calendar, business_day_convention, volatility, day_counter, "
    "volatility_type, displacement=0.0)\n--\n\n"
    "Single caplet volatility, for every option date and strike.\n\n"
    "The volatility is a number or a live SimpleQuote (with_quote, moving_with_quote); the reference date is "
    "fixed or follows the evaluation date of a Settings (moving, moving_with_quote). Nothing is checked at "
    "construction."};

constexpr ClassRow stripped_optionlet_adapter_class{
    module_path,
    "StrippedOptionletAdapter(stripper, settings)\n--\n\n"
    "Serves a stripper's caplet volatility grid as a caplet volatility surface.\n\n"
    "The volatility is linear in strike on each optionlet fixing date (continued beyond the first and last "
    "strike) and linear in time between fixing dates. The reference date follows the evaluation date of the "
    "Settings with the settlement days and calendar of the stripper's term surface, which must therefore be a "
    "moving one. The adapter answers from the stripper's latest strip."};

// The defaults shown in this signature (1e-6, 100, 0.0, None, None) are repeated in the arg(...)
// defaults of the constructor in register_optionlet_stripper1. A change to one must be made to the
// other, or help text and behaviour disagree.
constexpr ClassRow optionlet_stripper1_class{
    module_path,
    "OptionletStripper1(term_vol_surface, ibor_index, volatility_type, accuracy=1e-6, max_iter=100, "
    "displacement=0.0, discount=None, optionlet_frequency=None)\n--\n\n"
    "Strips caplet volatilities out of a cap/floor term volatility surface.\n\n"
    "For each strike of the surface, caps of increasing length are priced at their term volatilities; the "
    "price difference of two consecutive caps is one caplet, whose Black volatility is implied. Strikes below "
    "the switch strike are stripped from floors. The strip is lazy and cached: it runs on the first request "
    "for its results and again after the surface's quotes, the index or the discount curve change. Only "
    "shifted-lognormal stripping is done: a normal stripper builds but fails at its first strip."};

// The handle of a surface that its constructor built: a new link.
OptionletVolHandle new_handle(std::shared_ptr<kestrone::OptionletVolatilityStructure> surface) {
    // The shared pointer is moved in, so building the handle adds no reference. Every copy taken
    // from this handle later, by engines or by the query methods, reaches the same core surface.
    return OptionletVolHandle(std::move(surface));
}

// --- Queries ----------------------------------------------------------------------

constexpr const char* raises_doc =
    "Raises:\n    ZelmarError: for a date before the reference date, a date past the maximum or a strike outside "
    "the strike domain without extrapolation, a non-finite strike, or, on a moving surface, a Settings without "
    "evaluation date.";

// Registers the query methods once, on the base class. Each one converts its raw Python arguments
// first and only then fetches the handle's current link, so a conversion error is raised before
// the core surface is consulted.
void register_optionlet_volatility_structure(nb::handle module) {
    Class<PyOptionletVolatilityStructure> cls(module, optionlet_volatility_structure_class);
    // The common Raises text is appended to each of the three query docstrings, so a change to the
    // error cases is made once, in raises_doc.
    const std::string volatility_doc =
        std::string("Return the volatility at the option date of a tenor and a strike.\n\n"
                    "The option date is the reference date advanced by the tenor on the surface's calendar and "
                    "business-day convention.\n\n"
                    "Args:\n    option_tenor (Period): the tenor.\n    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the date and strike domain for this query.\n\n") +
        raises_doc;
    const std::string volatility_date_doc =
        std::string("Return the volatility at an option date and a strike.\n\n"
                    "Args:\n    option_date (Date): the option date, not before the reference date.\n"
                    "    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the date and strike domain for this query.\n\n") +
        raises_doc;
    const std::string black_variance_doc =
        std::string("Return the volatility at the option date of a tenor squared, times that date's time.\n\n"
                    "Args:\n    option_tenor (Period): the tenor.\n    strike (float): the strike.\n"
                    "    extrapolate (bool): answer outside the date and strike domain for this query.\n\n") +
        raises_doc;
    // Arguments arrive as untyped handles and are converted in signature order (tenor, strike,
    // extrapolate) inside the lambda. This is how each error is reported under the Python
    // parameter name.
    cls.method(
           "volatility", Access::Shared,
           "(self, option_tenor: zelmar.time.Period, strike: float, extrapolate: bool = False) -> float",
           [](PyOptionletVolatilityStructure& self, Call& call, nb::handle option_tenor, nb::handle strike,
              nb::handle extrapolate) {
               // The period is bound by reference to the converted argument. It is read only
               // within this call, never stored.
               const Period& tenor = extract_period(call, option_tenor, "option_tenor");
               const double k = extract_float(strike, "strike");
               const bool extra = extract_bool(extrapolate, "extrapolate");
               // The per-query extrapolate flag is passed to the core along with the tenor and
               // strike. It does not touch the surface's own switch; only the enable and disable
               // methods below change that.
               return self.value().current_link()->volatility(tenor, k, extra);
           },
           arg("option_tenor"), arg("strike"), arg("extrapolate") = false, volatility_doc.c_str())
        .method(
            "volatility_date", Access::Shared,
            "(self, option_date: zelmar.time.Date, strike: float, extrapolate: bool = False) -> float",
            [](PyOptionletVolatilityStructure& self, Call& call, nb::handle option_date, nb::handle strike,
               nb::handle extrapolate) {
                // A Date is taken by value here, while the tenor queries bind their Period by
                // reference; either way it is used only within the call.
                const Date date = extract_date(call, option_date, "option_date");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // Unlike volatility, this query skips the tenor-to-date roll on the surface's
                // calendar: the given date is used as the option date.
                return self.value().current_link()->volatility_date(date, k, extra);
            },
            arg("option_date"), arg("strike"), arg("extrapolate") = false, volatility_date_doc.c_str())
        .method(
            "black_variance", Access::Shared,
            "(self, option_tenor: zelmar.time.Period, strike: float, extrapolate: bool = False) -> float",
            [](PyOptionletVolatilityStructure& self, Call& call, nb::handle option_tenor, nb::handle strike,
               nb::handle extrapolate) {
                // Same conversions as volatility. Only the core call differs, so the two methods
                // accept and reject exactly the same arguments.
                const Period& tenor = extract_period(call, option_tenor, "option_tenor");
                const double k = extract_float(strike, "strike");
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // Variance is the volatility squared times the time to the option date. For
                // example, a volatility of 0.2 at a time of 0.5 gives 0.04 × 0.5 = 0.02.
                return self.value().current_link()->black_variance(tenor, k, extra);
            },
            arg("option_tenor"), arg("strike"), arg("extrapolate") = false, black_variance_doc.c_str())
        .method(
            "allows_extrapolation", Access::Shared, "(self) -> bool",
            [](PyOptionletVolatilityStructure& self, Call&) {
                // Reports only the surface's own switch. A query's extrapolate argument is not
                // reflected here, since that flag is never stored.
                return self.value().current_link()->allows_extrapolation();
            },
            "Return whether the surface's own switch allows queries outside its domain.")
        .method(
            "enable_extrapolation", Access::Shared, "(self) -> None",
            [](PyOptionletVolatilityStructure& self, Call&) { self.value().current_link()->enable_extrapolation(); },
            "Allow queries past the maximum date and outside the strike domain.\n\n"
            "The switch belongs to the core surface: every engine built on this object sees it.")
        .method(
            "disable_extrapolation", Access::Shared, "(self) -> None",
            [](PyOptionletVolatilityStructure& self, Call&) { self.value().current_link()->disable_extrapolation(); },
            "Forbid queries past the maximum date and outside the strike domain, unless a query asks.\n\n"
            "The switch belongs to the core surface: every engine built on this object sees it.")
        .method(
            "displacement", Access::Shared, "(self) -> float",
            [](PyOptionletVolatilityStructure& self, Call&) { return self.value().current_link()->displacement(); },
            "Return the lognormal shift applied to forwards and strikes.")
        .method(
            "reference_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyOptionletVolatilityStructure& self, Call&) {
                // The core date is wrapped in a new Python Date on each call. On a moving surface
                // the value is worked out from the Settings at that moment, so two calls can
                // differ if the evaluation date changed in between.
                return time::PyDate(self.value().current_link()->reference_date());
            },
            "Return the surface's reference date.\n\nEach call returns a new Date.\n\n"
            "Raises:\n    ZelmarError: on a moving surface whose Settings has no evaluation date.");
}

// --- Constant optionlet volatility ---------------------------------------------------

// The arguments every form shares after the reference date (or the
// settlement days) and before the volatility.
struct Roll {
    // Taken by value so that each constructor can move it into the core surface.
    Calendar calendar;
    // The core convention type, already converted from the Python enum by extract_roll.
    BusinessDayConvention convention;
};

// Converts the calendar and business-day convention, the two arguments shared by all four constant
// forms and placed in the same signature position in each.
Roll extract_roll(Call& call, nb::handle calendar, nb::handle business_day_convention) {
    const Calendar& holidays = extract_calendar(call, calendar, "calendar");
    // The Python enum value is read first and then mapped to the core convention with
    // convention_from_python. An invalid value is therefore reported under the name
    // business_day_convention.
    const BusinessDayConvention roll =
        convention_from_python(extract_business_day_convention(business_day_convention, "business_day_convention"));
    // The calendar is copied out of the argument object here; the constructors then move this copy
    // into the core surface.
    return Roll{holidays, roll};
}

// A new handle on the caller's quote: a later `set_value` reaches the surface.
QuoteHandle quote_handle(Call& call, nb::handle quote, const char* parameter) {
    // Only a SimpleQuote is accepted. Its pointer is turned into the core's Quote base, which is
    // the type the handle holds.
    return QuoteHandle(std::shared_ptr<kestrone::Quote>(extract_simple_quote(call, quote, parameter)));
}

// The docstring of a constructor: its summary, then its arguments in
// signature order.
std::string constant_doc(const char* summary, bool moving, bool quote) {
    // Builds the argument list in the same order as the signature of the form it documents. For
    // example, moving and quote both true give settlement_days, calendar, business_day_convention,
    // volatility (SimpleQuote), day_counter, volatility_type, settings and displacement.
    std::string doc = std::string(summary) + "\n\nArgs:\n";
    doc += moving ? "    settlement_days (int): business days from the evaluation date to the reference date.\n"
                  : "    reference_date (Date): the surface's reference date.\n";
    doc += "    calendar (Calendar): the calendar option dates are advanced on.\n"
           "    business_day_convention (BusinessDayConvention): the roll of option dates.\n";
    doc += quote ? "    volatility (SimpleQuote): the volatility, shared and followed.\n"
                 : "    volatility (float): the volatility, 0.2 for 20 per cent.\n";
    doc += "    day_counter (DayCounter): the time measure.\n"
           "    volatility_type (VolatilityType): how the volatility is quoted.\n";
    // Only the moving forms take a Settings. Its line is placed after volatility_type and before
    // displacement because that is where settings sits in the moving signatures.
    if (moving) doc += "    settings (Settings): the evaluation date the surface follows.\n";
    doc += "    displacement (float): the lognormal shift; 0.0 by default.";
    return doc;
}

// Registers one constructor and three static factories that differ only in fixed versus moving
// reference date and number versus quote. The four docstrings are built up front so that each form
// lists exactly its own arguments.
void register_constant_optionlet_volatility(nb::handle module) {
    Class<PyConstantOptionletVolatility> cls(module, constant_optionlet_volatility_class);
    const std::string fixed_number_doc = constant_doc("Build a fixed surface on a number.", false, false);
    const std::string fixed_quote_doc =
        constant_doc("Build a fixed surface that follows the value of a quote.", false, true);
    const std::string moving_number_doc =
        constant_doc("Build a surface that follows the evaluation date, on a number.", true, false);
    const std::string moving_quote_doc =
        constant_doc("Build a surface that follows the evaluation date and the value of a quote.", true, true);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
           "business_day_convention: zelmar.time.BusinessDayConvention, volatility: float, "
           "day_counter: zelmar.time.DayCounter, volatility_type: zelmar.termstructures.VolatilityType, "
           "displacement: float = 0.0) -> None",
           [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
              nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle displacement) {
               // The reference date stays fixed for the surface's life; only the moving forms
               // follow a Settings.
               const Date reference = extract_date(call, reference_date, "reference_date");
               Roll roll = extract_roll(call, calendar, business_day_convention);
               // A plain number: the core surface holds this value, so there is no quote to update
               // later.
               const double vol = extract_float(volatility, "volatility");
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               const VolatilityType type = extract_volatility_type(volatility_type, "volatility_type");
               const double shift = extract_float(displacement, "displacement");
               // The core surface is built directly with make_shared. The three static forms go
               // through the core's named factories instead.
               return PyConstantOptionletVolatility(new_handle(std::make_shared<ConstantOptionletVolatility>(
                   reference, std::move(roll.calendar), roll.convention, vol, dc, type, shift)));
           },
           arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
           arg("day_counter"), arg("volatility_type"), arg("displacement") = 0.0, fixed_number_doc.c_str())
        .static_method(
            "with_quote",
            "(reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, volatility: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, volatility_type: zelmar.termstructures.VolatilityType, "
            "displacement: float = 0.0) -> zelmar.termstructures.ConstantOptionletVolatility",
            [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
               nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle displacement) {
                const Date reference = extract_date(call, reference_date, "reference_date");
                Roll roll = extract_roll(call, calendar, business_day_convention);
                // The handle shares the caller's quote, so later set_value calls change what every
                // query on this surface returns.
                QuoteHandle vol = quote_handle(call, volatility, "volatility");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const VolatilityType type = extract_volatility_type(volatility_type, "volatility_type");
                const double shift = extract_float(displacement, "displacement");
                // The quote handle and calendar are moved into the core factory, leaving these
                // locals empty after this line.
                return PyConstantOptionletVolatility(new_handle(ConstantOptionletVolatility::with_quote(
                    reference, std::move(roll.calendar), roll.convention, std::move(vol), dc, type, shift)));
            },
            arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
            arg("day_counter"), arg("volatility_type"), arg("displacement") = 0.0, fixed_quote_doc.c_str())
        .static_method(
            "moving",
            "(settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, volatility: float, "
            "day_counter: zelmar.time.DayCounter, volatility_type: zelmar.termstructures.VolatilityType, "
            "settings: zelmar.Settings, displacement: float = 0.0) "
            "-> zelmar.termstructures.ConstantOptionletVolatility",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
               nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle settings,
               nb::handle displacement) {
                // Settlement days must fit an unsigned 32-bit integer; extract_uint32 does the
                // check before anything is built.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                Roll roll = extract_roll(call, calendar, business_day_convention);
                const double vol = extract_float(volatility, "volatility");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const VolatilityType type = extract_volatility_type(volatility_type, "volatility_type");
                // Bound by reference to the Settings behind the argument, which the core factory
                // takes so the reference date follows its evaluation date.
                const auto& context = extract_settings(call, settings, "settings");
                const double shift = extract_float(displacement, "displacement");
                // Unlike the fixed forms, the Settings is passed after volatility_type and before
                // the shift, matching the core factory's parameter order.
                return PyConstantOptionletVolatility(new_handle(ConstantOptionletVolatility::moving(
                    days, std::move(roll.calendar), roll.convention, vol, dc, type, context, shift)));
            },
            arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
            arg("day_counter"), arg("volatility_type"), arg("settings"), arg("displacement") = 0.0,
            moving_number_doc.c_str())
        .static_method(
            "moving_with_quote",
            "(settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, volatility: zelmar.quotes.SimpleQuote, "
            "day_counter: zelmar.time.DayCounter, volatility_type: zelmar.termstructures.VolatilityType, "
            "settings: zelmar.Settings, displacement: float = 0.0) "
            "-> zelmar.termstructures.ConstantOptionletVolatility",
            [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
               nb::handle volatility, nb::handle day_counter, nb::handle volatility_type, nb::handle settings,
               nb::handle displacement) {
                // Same conversions as moving, except that the volatility becomes a shared quote
                // handle, as in with_quote.
                const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
                Roll roll = extract_roll(call, calendar, business_day_convention);
                QuoteHandle vol = quote_handle(call, volatility, "volatility");
                const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const VolatilityType type = extract_volatility_type(volatility_type, "volatility_type");
                const auto& context = extract_settings(call, settings, "settings");
                const double shift = extract_float(displacement, "displacement");
                // Combines the moving reference date with the followed quote; both the evaluation
                // date and the quote value are read at query time.
                return PyConstantOptionletVolatility(new_handle(ConstantOptionletVolatility::moving_with_quote(
                    days, std::move(roll.calendar), roll.convention, std::move(vol), dc, type, context, shift)));
            },
            arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("volatility"),
            arg("day_counter"), arg("volatility_type"), arg("settings"), arg("displacement") = 0.0,
            moving_quote_doc.c_str());
}

// --- Stripping ------------------------------------------------------------------------

// The core takes a signed count; a larger Python count would wrap to a
// negative one, which allows no evaluation at all. Every count from the
// signed maximum up is as good as unbounded, so it is held there.
std::int32_t iteration_limit(std::uint32_t max_iter) {
    constexpr auto largest = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    // Counts below the signed maximum pass through; larger ones are held at it. For example, 100
    // stays 100, while 4294967295 becomes 2147483647 instead of wrapping negative.
    return static_cast<std::int32_t>(max_iter < largest ? max_iter : largest);
}

// Registers the stripper class: a constructor and two result queries. Building the object performs
// no strip.
void register_optionlet_stripper1(nb::handle module) {
    Class<PyOptionletStripper1> cls(module, optionlet_stripper1_class);
    cls.constructor(
           "(self, term_vol_surface: zelmar.termstructures.CapFloorTermVolSurface, "
           "ibor_index: zelmar.indexes.IborIndex, volatility_type: zelmar.termstructures.VolatilityType, "
           "accuracy: float = 1e-6, max_iter: int = 100, displacement: float = 0.0, "
           "discount: zelmar.termstructures.YieldTermStructure | None = None, "
           "optionlet_frequency: zelmar.time.Period | None = None) -> None",
           [](Call& call, nb::handle term_vol_surface, nb::handle ibor_index, nb::handle volatility_type,
              nb::handle accuracy, nb::handle max_iter, nb::handle displacement, nb::handle discount,
              nb::handle optionlet_frequency) {
               // The surface and the index are bound by reference to the Python arguments and
               // handed to the core stripper, which keeps them; this is why the docstring calls
               // them shared.
               const auto& surface = extract_cap_floor_term_vol_surface(call, term_vol_surface, "term_vol_surface");
               const auto& index = extract_ibor_index(call, ibor_index, "ibor_index");
               const VolatilityType type = extract_volatility_type(volatility_type, "volatility_type");
               const double tolerance = extract_float(accuracy, "accuracy");
               // Read as unsigned 32-bit so that a negative Python count is rejected here, then
               // clamped by iteration_limit on the way to the core.
               const std::uint32_t iterations = extract_uint32(max_iter, "max_iter");
               const double shift = extract_float(displacement, "displacement");
               // discount may be None. It goes to forwarding_handle as given; the argument doc
               // states that None discounts on the index's curve.
               curve::CurveHandle discounting = forwarding_handle(call, discount, "discount");
               // Left empty when the argument is None, so the core chooses the optionlet period.
               // The docstring says that is the index tenor.
               std::optional<Period> frequency;
               if (!optionlet_frequency.is_none())
                   frequency = extract_period(call, optionlet_frequency, "optionlet_frequency");
               // The core constructor takes its arguments in a different order from the Python
               // signature: discount comes before accuracy, and volatility type after the
               // iteration limit. Keep this order if either side changes.
               return PyOptionletStripper1(std::make_shared<kestrone::OptionletStripper1>(
                   surface, index, std::move(discounting), tolerance, iteration_limit(iterations), type, shift,
                   frequency));
           },
           arg("term_vol_surface"), arg("ibor_index"), arg("volatility_type"), arg("accuracy") = 1e-6,
           arg("max_iter") = 100, arg("displacement") = 0.0, arg("discount") = nb::none(),
           arg("optionlet_frequency") = nb::none(),
           "Build the stripper; nothing is stripped yet.\n\n"
           "Args:\n    term_vol_surface (CapFloorTermVolSurface): the market surface, shared and followed.\n"
           "    ibor_index (IborIndex): the caps' index, shared; its curve forecasts the forwards.\n"
           "    volatility_type (VolatilityType): ShiftedLognormal; a Normal stripper fails at its first strip.\n"
           "    accuracy (float): the accuracy of each implied-volatility solve.\n"
           "    max_iter (int): the most evaluations of each solve.\n"
           "    displacement (float): the lognormal shift; must be 0.0 for Normal.\n"
           "    discount (YieldTermStructure | None): the discounting curve; None discounts on the index's "
           "curve.\n"
           "    optionlet_frequency (Period | None): the optionlet period; None takes the index tenor.\n\n"
           "Raises:\n    ZelmarError: for a non-zero displacement with Normal, or a surface too short for two "
           "optionlet periods.")
        .method(
            "switch_strike", Access::Shared, "(self) -> float",
            [](PyOptionletStripper1& self, Call&) { return self.value()->switch_strike(); },
            "Return the mean at-the-money caplet rate, stripping first when needed.\n\n"
            "Strikes below it are stripped from floors, the others from caps.\n\n"
            "Raises:\n    ZelmarError: when the strip fails.")
        .method(
            "atm_optionlet_rates", Access::Shared, "(self) -> list[float]",
            [](PyOptionletStripper1& self, Call&) {
                // The core's rates are copied into a new Python list on each call, so changing the
                // list leaves the stripper unchanged. Fetching them can set off a strip first.
                nb::list rates;
                // Each element is appended as a Python float in the order the core returns them,
                // which the docstring gives as maturity order.
                for (double rate : self.value()->atm_optionlet_rates()) rates.append(rate);
                return rates;
            },
            "Return the at-the-money forward of each optionlet, in maturity order, stripping first when needed.\n\n"
            "Each call returns a new list.\n\n"
            "Raises:\n    ZelmarError: when the strip fails.");
}

// Registers the adapter, which has only a constructor. Its queries come from the base class
// registered earlier.
void register_stripped_optionlet_adapter(nb::handle module) {
    Class<PyStrippedOptionletAdapter> cls(module, stripped_optionlet_adapter_class);
    cls.constructor(
        "(self, stripper: zelmar.termstructures.OptionletStripper1, settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle stripper, nb::handle settings) {
            // A reference to the shared pointer held by the Python stripper object; it is not
            // copied until the adapter is built.
            const auto& strip = extract_optionlet_stripper1(call, stripper, "stripper");
            const auto& context = extract_settings(call, settings, "settings");
            // The stripper pointer is turned into the OptionletStripper base the core adapter
            // takes, so the adapter and the Python object hold the same stripper. Building the
            // adapter can strip at once, so a bad surface fails here rather than at the first
            // query.
            return PyStrippedOptionletAdapter(new_handle(
                std::make_shared<kestrone::StrippedOptionletAdapter>(std::shared_ptr<kestrone::OptionletStripper>(strip),
                                                                     context)));
        },
        arg("stripper"), arg("settings"),
        "Build the surface on a stripper, stripping now if it has not stripped yet.\n\n"
        "Args:\n    stripper (OptionletStripper1): the stripper, shared.\n"
        "    settings (Settings): the evaluation date the reference date follows.\n\n"
        "Raises:\n    ZelmarError: when the stripper's term surface has a fixed reference date (no settlement "
        "days), or when the strip fails.");
}

}  // namespace

}  // namespace zelmar::optionletvol

// Registers the four classes in this file into the term-structure module. The base comes before
// the two concrete surfaces, and the stripper before the adapter whose constructor signature names
// it.
void zelmar::register_optionlet_volatility(Modules& modules) {
    using namespace optionletvol;
    // The same module that module_path names, so each class appears where its ClassRow says.
    nb::handle module = modules.termstructures;
    register_optionlet_volatility_structure(module);
    register_constant_optionlet_volatility(module);
    register_optionlet_stripper1(module);
    register_stripped_optionlet_adapter(module);
}
