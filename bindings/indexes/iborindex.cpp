// zelmar.indexes: the Ibor indexes, the general one, the custom-calendar one
// and the Euribor and EUR/GBP/JPY/USD Libor families.
//
// An index answers a fixing either from the fixings store of its `Settings`
// (under its composed name, so every index of that name on that `Settings`
// shares one history) or as a forecast off its forwarding curve; nothing is
// cached here. The library's messages pass through as they are, dates in the
// library's own form.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/eurlibor.hpp"
#include "indexes/ibor/libor.hpp"
#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pycurrency.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar {

// Returns a reference to the shared index pointer held by the Python object. A holder that copies
// the pointer shares the one index. A wrong type is refused in words that name parameter.
const hullwhite::IborIndexPtr& extract_ibor_index(Call& call, nb::handle object, const char* parameter) {
    return extract_value<hullwhite::PyIborIndex>(call, object, parameter);
}

// Narrows an unsigned day count to the signed width the core takes. For example, 2 passes through
// as 2. 3000000000 exceeds 2147483647, so it raises a ZelmarError quoting the parameter, the count
// and the limit instead of turning negative.
std::int32_t signed_day_count(std::uint32_t days, const char* parameter) {
    constexpr std::uint32_t largest = std::numeric_limits<std::int32_t>::max();
    if (days > largest)
        raise_zelmar_error(kestrone::format("{} ({}) is beyond the largest day count ({})", parameter, days, largest));
    return static_cast<std::int32_t>(days);
}

// The argument is read as an unsigned 32-bit value and then narrowed. Any accepted count therefore
// lies in 0 to 2147483647.
std::int32_t extract_day_count(nb::handle object, const char* parameter) {
    return signed_day_count(extract_uint32(object, parameter), parameter);
}

// When no curve is given (the optional extraction returns null), the result is a default, empty
// CurveHandle. Otherwise it is the handle the curve object holds. A forecast on an empty handle
// fails, as fixing_doc states.
curve::CurveHandle forwarding_handle(Call& call, nb::handle curve, const char* parameter) {
    const curve::CurveHandle* given = extract_optional_yield_term_structure(call, curve, parameter);
    return given ? *given : curve::CurveHandle();
}

// Reads the arguments in parameter order, so a bad fixing_date is reported before a bad flag. The
// choice between a stored fixing and a forecast is left to the core's fixing. Both
// IborIndex.fixing and the subclass levels' fixing use this function.
double index_fixing(const kestrone::InterestRateIndex& index, Call& call, nb::handle fixing_date,
                    nb::handle forecast_todays_fixing) {
    const kestrone::Date date = extract_date(call, fixing_date, "fixing_date");
    const bool forecast = extract_bool(forecast_todays_fixing, "forecast_todays_fixing");
    return index.fixing(date, forecast);
}

// Order of steps: date, then value, then the finiteness check, and only then the store. A refusal
// at any step leaves the store untouched. non_finite_error chooses the exception type raised for
// NaN or infinity; IborIndex passes nullptr.
void add_index_fixing(const kestrone::Index& index, Call& call, nb::handle date, const char* date_parameter,
                      nb::handle value, PyObject* non_finite_error) {
    const kestrone::Date day = extract_date(call, date, date_parameter);
    const double fixing = extract_float(value, "value");
    // The store would keep a NaN forever: no later value is "close" to it.
    if (!std::isfinite(fixing)) throw PyFailure(non_finite_error, "fixing must be finite");
    // Duplicates are settled by the core. Per add_fixing's text, a close value replaces the stored
    // one and a different one is refused.
    index.add_fixing(day, fixing);
}

}  // namespace zelmar

namespace zelmar::hullwhite {

namespace {

using kestrone::Date;

// Every ClassRow in this file carries this module path.
constexpr const char* module_path = "zelmar.indexes";

// --- The class registry rows of this area -------------------------------------

constexpr ClassRow ibor_index_class{
    module_path,
    "IborIndex(family_name, tenor, settlement_days, currency, fixing_calendar, convention, end_of_month, "
    "day_counter, forwarding, settings)\n--\n\n"
    "A term-rate (IBOR) index with every convention given by the caller.\n\n"
    "It is fixed on a fixing date for a deposit that starts settlement_days business days later (the value date) "
    "and runs one tenor; its forecast is the simple forward rate of the forwarding curve over that deposit. Past "
    "fixings live in the Settings under the index name, shared by every index of that name on that Settings. "
    "Every class that takes an Ibor index accepts this class and its subclasses, and shares the one index.",
    /*subclassable=*/true};

// In each row, the text before "--" is the call signature and the paragraphs after it form the
// docstring. Unlike ibor_index_class, this row passes no subclassable flag, so it takes ClassRow's
// default.
constexpr ClassRow custom_ibor_index_class{
    module_path,
    "CustomIborIndex(family_name, tenor, settlement_days, currency, fixing_calendar, value_calendar, "
    "maturity_calendar, convention, end_of_month, day_counter, forwarding, settings)\n--\n\n"
    "An Ibor index with separate fixing, value-date and maturity calendars.\n\n"
    "Value dates are counted on value_calendar and adjusted on maturity_calendar, where maturities are rolled; "
    "fixing dates are rolled back onto fixing_calendar. Given one calendar three times it rolls as an IborIndex "
    "on that calendar."};

// Only tenor, curve and settings are taken; every other convention comes from the factory that
// register_family receives.
constexpr ClassRow euribor_class{
    module_path,
    "Euribor(tenor, curve, settings)\n--\n\n"
    "The Euribor family: EUR, TARGET, two settlement days, Actual/360.\n\n"
    "Tenors in weeks roll Following without the end-of-month rule, tenors in months or years ModifiedFollowing "
    "with it; daily tenors are refused. Euribor.six_months and Euribor.three_months build the usual tenors on a "
    "given curve."};

constexpr ClassRow eur_libor_class{
    module_path,
    "EurLibor(tenor, curve, settings)\n--\n\n"
    "EUR Libor: fixed in London on days open in both London and TARGET, two settlement days, Actual/360.\n\n"
    "Value dates are counted and maturities rolled on TARGET. Daily tenors are refused."};

constexpr ClassRow gbp_libor_class{
    module_path,
    "GbpLibor(tenor, curve, settings)\n--\n\n"
    "GBP Libor: the London stock exchange calendar, no settlement days, Actual/365 (Fixed).\n\n"
    "Daily tenors are refused."};

constexpr ClassRow jpy_libor_class{
    module_path,
    "JpyLibor(tenor, curve, settings)\n--\n\n"
    "JPY Libor: fixed in London, two settlement days, Actual/360.\n\n"
    "Maturities are rolled on the joint London and Japan calendar. Daily tenors are refused."};

constexpr ClassRow usd_libor_class{
    module_path,
    "UsdLibor(tenor, curve, settings)\n--\n\n"
    "USD Libor: fixed in London, two settlement days, Actual/360.\n\n"
    "Maturities are rolled on the joint London and US Libor-impact calendar. Daily tenors are refused."};

// One text for every fixing method, used by IborIndex and by add_own_fixing for each level below
// it.
constexpr const char* fixing_doc =
    "Return the fixing for a fixing date: a stored one or a forecast.\n\n"
    "A date after the evaluation date is forecast off the forwarding curve; an earlier one must be stored. On "
    "the evaluation date a stored fixing wins unless forecast_todays_fixing is set.\n\n"
    "Args:\n    fixing_date (Date): a business day of the fixing calendar.\n"
    "    forecast_todays_fixing (bool): forecast the evaluation date's fixing even when one is stored.\n\n"
    "Raises:\n    ZelmarError: for a date off the fixing calendar, without evaluation date, for a missing past "
    "fixing, or when the forecast fails (an empty forwarding curve, a date outside it).";

// Shared for the same reason, so Python sees one fixing signature at every level.
constexpr const char* fixing_signature =
    "(self, fixing_date: zelmar.time.Date, forecast_todays_fixing: bool) -> float";

// --- IborIndex ------------------------------------------------------------------

void register_ibor_index(nb::handle module) {
    Class<PyIborIndex> cls(module, ibor_index_class);
    // Every argument arrives as a raw handle and is extracted in parameter order, so the first bad
    // argument is the one reported. The core sees nothing until all ten have been read.
    cls.constructor(
           "(self, family_name: str, tenor: zelmar.time.Period, settlement_days: int, "
           "currency: zelmar.indexes.Currency, fixing_calendar: zelmar.time.Calendar, "
           "convention: zelmar.time.BusinessDayConvention, end_of_month: bool, day_counter: zelmar.time.DayCounter, "
           "forwarding: zelmar.termstructures.YieldTermStructure | None, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle family_name, nb::handle tenor, nb::handle settlement_days, nb::handle currency,
              nb::handle fixing_calendar, nb::handle convention, nb::handle end_of_month, nb::handle day_counter,
              nb::handle forwarding, nb::handle settings) {
               // Held by value so it can be moved into the index.
               std::string family = extract_str(family_name, "family_name");
               const kestrone::Period& period = extract_period(call, tenor, "tenor");
               // For example, 2 for a two-day settlement. A count above 2147483647 is refused
               // before the core sees it.
               const std::int32_t days = extract_day_count(settlement_days, "settlement_days");
               const kestrone::Currency& money = extract_currency(call, currency, "currency");
               const kestrone::Calendar& calendar = extract_calendar(call, fixing_calendar, "fixing_calendar");
               // Two steps: read the Python enumeration member, then convert it to the core's
               // convention type.
               const auto rolling = convention_from_python(extract_business_day_convention(convention, "convention"));
               const bool month_end = extract_bool(end_of_month, "end_of_month");
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // If forwarding is None, the handle is empty. Stored fixings still answer, but any
               // forecast then fails.
               curve::CurveHandle handle = forwarding_handle(call, forwarding, "forwarding");
               // The index keeps this Settings. Its evaluation date decides between stored fixing
               // and forecast, and its store holds the fixings under name().
               const auto& context = extract_settings(call, settings, "settings");
               // make_shared creates the pointer that PyIborIndex wraps and that
               // extract_ibor_index later hands out. family and handle are moved because they have
               // no further use here.
               return PyIborIndex(std::make_shared<kestrone::IborIndex>(std::move(family), period, days, money,
                                                                        calendar, rolling, month_end, dc,
                                                                        std::move(handle), context));
           },
           arg("family_name"), arg("tenor"), arg("settlement_days"), arg("currency"), arg("fixing_calendar"),
           arg("convention"), arg("end_of_month"), arg("day_counter"), arg("forwarding"), arg("settings"),
           "Build the index; the fixing calendar is also its value-date and maturity calendar.\n\n"
           "Args:\n    family_name (str): the family part of the name, as \"Euribor\".\n"
           "    tenor (Period): the deposit length; 12M reads 1Y.\n"
           "    settlement_days (int): business days from fixing to value date.\n"
           "    currency (Currency): the index currency.\n    fixing_calendar (Calendar): the fixing calendar.\n"
           "    convention (BusinessDayConvention): the maturity roll.\n"
           "    end_of_month (bool): the end-of-month rule of the maturity roll.\n"
           "    day_counter (DayCounter): the accrual of the forecast.\n"
           "    forwarding (YieldTermStructure | None): the forecasting curve, shared; None gives an empty one.\n"
           "    settings (Settings): the evaluation date and the fixings store.")
        .method(
            "add_fixing", Access::Shared, "(self, fixing_date: zelmar.time.Date, value: float) -> None",
            [](PyIborIndex& self, Call& call, nb::handle fixing_date, nb::handle value) {
                // Reaches the index through value(), the IborIndex level. The store is keyed by
                // the composed name, so a fixing added here is seen by every index of that name on
                // the same Settings.
                add_index_fixing(*self.value(), call, fixing_date, "fixing_date", value, nullptr);
            },
            arg("fixing_date"), arg("value"),
            "Store a past fixing under the index name, for every index of that name.\n\n"
            "A value close to one already stored for the date replaces it; a different one is refused and the "
            "first stays.\n\n"
            "Raises:\n    ZelmarError: for a non-finite value, the null date, a date off the fixing calendar, or a "
            "conflicting stored fixing.")
        .method(
            "fixing", Access::Shared, fixing_signature,
            [](PyIborIndex& self, Call& call, nb::handle fixing_date, nb::handle forecast) {
                // Reads the base-level pointer. Each subclass level registers its own fixing,
                // which reads own() instead (see add_own_fixing).
                return index_fixing(*self.value(), call, fixing_date, forecast);
            },
            arg("fixing_date"), arg("forecast_todays_fixing"), fixing_doc)
        .method(
            "value_date", Access::Shared, "(self, fixing_date: zelmar.time.Date) -> zelmar.time.Date",
            [](PyIborIndex& self, Call& call, nb::handle fixing_date) {
                // The core checks that the date is a business day of the fixing calendar and
                // raises otherwise. The answer comes back wrapped as a new Date.
                return time::PyDate(self.value()->value_date(extract_date(call, fixing_date, "fixing_date")));
            },
            arg("fixing_date"),
            "Return the start of the deposit fixed on a date.\n\n"
            "Raises:\n    ZelmarError: for a date that is not a business day of the fixing calendar.")
        .method(
            "fixing_date", Access::Shared, "(self, value_date: zelmar.time.Date) -> zelmar.time.Date",
            [](PyIborIndex& self, Call& call, nb::handle value_date) {
                // The reverse of value_date. As its text says, nothing is checked, so any date
                // gets an answer.
                return time::PyDate(self.value()->fixing_date(extract_date(call, value_date, "value_date")));
            },
            arg("value_date"), "Return the fixing date of a deposit starting on value_date; nothing is checked.")
        .method(
            "maturity_date", Access::Shared, "(self, value_date: zelmar.time.Date) -> zelmar.time.Date",
            [](PyIborIndex& self, Call& call, nb::handle value_date) {
                // Rolls on the maturity calendar, which for a CustomIborIndex may differ from the
                // fixing calendar that fixing_calendar() returns.
                return time::PyDate(self.value()->maturity_date(extract_date(call, value_date, "value_date")));
            },
            arg("value_date"),
            "Return the end of the deposit starting on value_date: one tenor later on the maturity calendar.")
        .method(
            "tenor", Access::Shared, "(self) -> zelmar.time.Period",
            [](PyIborIndex& self, Call&) { return time::PyPeriod(self.value()->tenor()); },
            "Return the tenor, normalised (12M reads 1Y).")
        .method(
            "day_counter", Access::Shared, "(self) -> zelmar.time.DayCounter",
            [](PyIborIndex& self, Call&) { return time::PyDayCounter(self.value()->day_counter()); },
            "Return the day counter of the deposit accrual.")
        .method(
            "fixing_calendar", Access::Shared, "(self) -> zelmar.time.Calendar",
            [](PyIborIndex& self, Call&) {
                // Only the core calendar is at hand here, so the second field of CalendarValue is
                // left as nullopt.
                return time::PyCalendar(time::CalendarValue{self.value()->fixing_calendar(), std::nullopt});
            },
            "Return the fixing calendar (not the value-date or maturity calendar).")
        .method(
            "business_day_convention", Access::Shared, "(self) -> zelmar.time.BusinessDayConvention",
            [](PyIborIndex& self, Call&) { return convention_to_python(self.value()->business_day_convention()); },
            "Return the convention of the maturity roll.")
        .method(
            "end_of_month", Access::Shared, "(self) -> bool",
            [](PyIborIndex& self, Call&) { return self.value()->end_of_month(); },
            "Return whether the maturity roll follows the end-of-month rule.")
        .method(
            "name", Access::Shared, "(self) -> str",
            [](PyIborIndex& self, Call&) { return self.value()->name(); },
            "Return the composed name, as \"Euribor6M Actual/360\": the key of the stored fixings.")
        .method(
            "currency", Access::Shared, "(self) -> zelmar.indexes.Currency",
            [](PyIborIndex& self, Call&) { return currency::PyCurrency(self.value()->currency()); },
            "Return the index currency.");
}

// The own `fixing` of a class level below IborIndex, read through its own
// reference.
template <class Level>
void add_own_fixing(Class<Level>& cls) {
    // Registers fixing on a subclass level so the call reaches that level's index through own().
    // The signature and docstring are the base ones.
    cls.method(
        "fixing", Access::Shared, fixing_signature,
        [](Level& self, Call& call, nb::handle fixing_date, nb::handle forecast) {
            return index_fixing(*self.own(), call, fixing_date, forecast);
        },
        arg("fixing_date"), arg("forecast_todays_fixing"), fixing_doc);
}

void register_custom_ibor_index(nb::handle module) {
    // The constructor takes twelve arguments, adding the value and maturity calendars to those of
    // IborIndex.
    Class<PyCustomIborIndex> cls(module, custom_ibor_index_class);
    cls.constructor(
        "(self, family_name: str, tenor: zelmar.time.Period, settlement_days: int, "
        "currency: zelmar.indexes.Currency, fixing_calendar: zelmar.time.Calendar, "
        "value_calendar: zelmar.time.Calendar, maturity_calendar: zelmar.time.Calendar, "
        "convention: zelmar.time.BusinessDayConvention, end_of_month: bool, day_counter: zelmar.time.DayCounter, "
        "forwarding: zelmar.termstructures.YieldTermStructure | None, settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle family_name, nb::handle tenor, nb::handle settlement_days, nb::handle currency,
           nb::handle fixing_calendar, nb::handle value_calendar, nb::handle maturity_calendar,
           nb::handle convention, nb::handle end_of_month, nb::handle day_counter, nb::handle forwarding,
           nb::handle settings) {
            std::string family = extract_str(family_name, "family_name");
            const kestrone::Period& period = extract_period(call, tenor, "tenor");
            const std::int32_t days = extract_day_count(settlement_days, "settlement_days");
            const kestrone::Currency& money = extract_currency(call, currency, "currency");
            // The three calendars are read in parameter order. Passing one calendar three times
            // rolls like an IborIndex on that calendar, as the class text says.
            const kestrone::Calendar& fixing = extract_calendar(call, fixing_calendar, "fixing_calendar");
            const kestrone::Calendar& value = extract_calendar(call, value_calendar, "value_calendar");
            const kestrone::Calendar& maturity = extract_calendar(call, maturity_calendar, "maturity_calendar");
            const auto rolling = convention_from_python(extract_business_day_convention(convention, "convention"));
            const bool month_end = extract_bool(end_of_month, "end_of_month");
            const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            curve::CurveHandle handle = forwarding_handle(call, forwarding, "forwarding");
            const auto& context = extract_settings(call, settings, "settings");
            // with_calendars returns the index pointer directly; IborIndex's constructor calls
            // make_shared itself instead.
            return PyCustomIborIndex(kestrone::IborIndex::with_calendars(std::move(family), period, days, money,
                                                                          fixing, value, maturity, rolling,
                                                                          month_end, dc, std::move(handle), context));
        },
        arg("family_name"), arg("tenor"), arg("settlement_days"), arg("currency"), arg("fixing_calendar"),
        arg("value_calendar"), arg("maturity_calendar"), arg("convention"), arg("end_of_month"), arg("day_counter"),
        arg("forwarding"), arg("settings"),
        "Build the index with its three calendars.\n\n"
        "Args:\n    value_calendar (Calendar): counts the settlement days to the value date.\n"
        "    maturity_calendar (Calendar): adjusts value dates and rolls maturities.\n"
        "    The other arguments are those of IborIndex.");
    // Added after the constructor so this level's fixing reads its own reference.
    add_own_fixing(cls);
}

// Shared by the five family constructors built through register_family.
constexpr const char* family_signature =
    "(self, tenor: zelmar.time.Period, curve: zelmar.termstructures.YieldTermStructure | None, "
    "settings: zelmar.Settings) -> None";

// Shared as well. The tenor refusal it lists comes from the family factory, not from this file.
constexpr const char* family_doc =
    "Build the index of the family for a tenor.\n\n"
    "Args:\n    tenor (Period): in weeks, months or years.\n"
    "    curve (YieldTermStructure | None): the forecasting curve, shared; None gives an empty one.\n"
    "    settings (Settings): the evaluation date and the fixings store.\n\n"
    "Raises:\n    ZelmarError: for a tenor in days.";

// A named family: built from a tenor, a curve and a Settings by its library
// constructor, which may refuse the tenor.
template <class Level>
Class<Level> register_family(nb::handle module, const ClassRow& row,
                             IborIndexPtr (*make)(kestrone::Period, curve::CurveHandle,
                                                  std::shared_ptr<kestrone::Settings>)) {
    // make is the family's core factory. It receives the tenor, the handle and the Settings, and
    // may refuse the tenor (a daily one, per the class texts), which reaches Python as the
    // ZelmarError that family_doc names.
    Class<Level> cls(module, row);
    cls.constructor(
        family_signature,
        [make](Call& call, nb::handle tenor, nb::handle curve, nb::handle settings) {
            const kestrone::Period& period = extract_period(call, tenor, "tenor");
            // Here the parameter is named curve rather than forwarding. None still gives an empty
            // handle.
            curve::CurveHandle handle = forwarding_handle(call, curve, "curve");
            const auto& context = extract_settings(call, settings, "settings");
            // make is captured by value in the lambda, so each family class keeps calling its own
            // factory.
            return Level(make(period, std::move(handle), context));
        },
        arg("tenor"), arg("curve"), arg("settings"), family_doc);
    add_own_fixing(cls);
    // Returned so register_euribor can add its static factories to the same class.
    return cls;
}

void register_euribor(nb::handle module) {
    // Euribor goes through register_family like the four Libor families, then gains two
    // fixed-tenor factories.
    Class<PyEuribor> cls = register_family<PyEuribor>(module, euribor_class, kestrone::Euribor::make);
    // Registers one static factory. Capturing cls by reference is sound because both calls below
    // run before this function returns.
    const auto tenor_form = [&cls](const char* name, IborIndexPtr (*make)(curve::CurveHandle,
                                                                          std::shared_ptr<kestrone::Settings>),
                                   const char* doc) {
        cls.static_method(
            name,
            "(curve: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings) -> "
            "zelmar.indexes.Euribor",
            [make](Call& call, nb::handle curve, nb::handle settings) {
                // Uses the required extraction, not forwarding_handle, so None is refused here,
                // matching both docstrings.
                const curve::CurveHandle& handle = extract_yield_term_structure(call, curve, "curve");
                const auto& context = extract_settings(call, settings, "settings");
                // Wraps the index that a fixed-tenor core factory builds, exactly as the
                // constructor wraps the one that make builds.
                return PyEuribor(make(handle, context));
            },
            arg("curve"), arg("settings"), doc);
    };
    tenor_form("six_months", kestrone::Euribor::six_months,
               "Return the 6-month Euribor forecasting on curve.\n\n"
               "Args:\n    curve (YieldTermStructure): the forecasting curve, shared; None is refused.\n"
               "    settings (Settings): the evaluation date and the fixings store.");
    tenor_form("three_months", kestrone::Euribor::three_months,
               "Return the 3-month Euribor forecasting on curve.\n\n"
               "Args:\n    curve (YieldTermStructure): the forecasting curve, shared; None is refused.\n"
               "    settings (Settings): the evaluation date and the fixings store.");
}

}  // namespace

}  // namespace zelmar::hullwhite

// Registers, in order: the base class, Euribor, the USD, JPY, GBP and EUR Libor families, and the
// custom-calendar index, all in the indexes module.
void zelmar::register_ibor_indexes(Modules& modules) {
    using namespace hullwhite;
    register_ibor_index(modules.indexes);
    register_euribor(modules.indexes);
    register_family<PyUsdLibor>(modules.indexes, usd_libor_class, kestrone::UsdLibor::make);
    register_family<PyJpyLibor>(modules.indexes, jpy_libor_class, kestrone::JpyLibor::make);
    register_family<PyGbpLibor>(modules.indexes, gbp_libor_class, kestrone::GbpLibor::make);
    register_family<PyEurLibor>(modules.indexes, eur_libor_class, kestrone::EurLibor::make);
    register_custom_ibor_index(modules.indexes);
}
