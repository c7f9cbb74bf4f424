// zelmar.termstructures: the year-on-year optionlet volatilities.
//
// `ConstantYoYOptionletVolatility` holds its library surface directly; the
// engines and coupon pricers that take it link a handle of their own to that
// same object, so a quote given to `with_quote` reaches every price built on
// it. Nothing resolves a date at construction: the reference date follows
// the evaluation date of the surface's Settings at each query.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Exposes a constant year-on-year optionlet volatility to Python as
// ConstantYoYOptionletVolatility, built either from a plain number or from a SimpleQuote that it
// keeps following. Both builders convert the ten trailing arguments through extract_terms into one
// Terms record, then hand it to the library surface, which the Python object holds by shared
// pointer. extract_constant_yoy_optionlet_volatility hands that same pointer to other bindings
// that take the surface, so they all share one object. The two queries convert date, strike and
// lag through a single member-pointer helper, so volatility and total_variance handle their
// arguments the same way. register_yoy_volatility installs the class on the termstructures module.
const std::shared_ptr<kestrone::ConstantYoYOptionletVolatility>& extract_constant_yoy_optionlet_volatility(
    Call& call, nb::handle object, const char* parameter) {
    return extract_value<inflation::PyConstantYoYOptionletVolatility>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::BusinessDayConvention;
using kestrone::Calendar;
using kestrone::ConstantYoYOptionletVolatility;
using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Frequency;
using kestrone::Period;
using kestrone::QuoteHandle;

// This is the module recorded in the class row below. The return annotation of with_quote spells
// out the same path by hand, so the two must change together.
constexpr const char* module_path = "zelmar.termstructures";

// The text before "\n--\n\n" is the call signature that Python introspection reads; the rest is
// the help text.
constexpr ClassRow constant_yoy_optionlet_volatility_class{
    module_path,
    "ConstantYoYOptionletVolatility(volatility, settlement_days, calendar, business_day_convention, day_counter, "
    "observation_lag, frequency, index_is_interpolated, min_strike, max_strike, settings)\n--\n\n"
    "One year-on-year optionlet volatility for every strike in [min_strike, max_strike] and every date from "
    "the base date on.\n\n"
    "The volatility is a number, or a live SimpleQuote (with_quote) whose later set_value reprices everything "
    "built on the surface. The reference date is the evaluation date of the Settings advanced by "
    "settlement_days business days on the calendar; the base date is that date less observation_lag, moved to "
    "the start of its publication period unless the index is interpolated, and variances run from it. Nothing "
    "is checked and no date is resolved at construction.\n\n"
    "This is the year-on-year volatility that YoYInflationCapFloorEngine and "
    "YoYInflationOptionletCouponPricer accept. The surface, the engine or pricer and the instrument must be "
    "built on the same Settings: nothing compares them."};

// The arguments after the volatility, in signature order.
struct Terms {
    // Kept unsigned, as extract_uint32 yields it, and passed unchanged to both library builders.
    std::uint32_t settlement_days;
    // Held by value so that the builders can move it into the surface; extract_terms copies it out
    // of the reference that extract_calendar returns.
    Calendar calendar;
    BusinessDayConvention convention;
    DayCounter day_counter;
    // The surface's own lag. Each query takes a separate obs_lag that need not equal this one.
    Period observation_lag;
    // This is already the library enum; the Python integer has been mapped through the table in
    // time.cpp.
    Frequency frequency;
    bool index_is_interpolated;
    double min_strike;
    double max_strike;
    // Copied as a shared pointer, not as a value, so the surface reads the evaluation date of the
    // caller's Settings object at each query.
    std::shared_ptr<kestrone::Settings> settings;
};

// Converts each argument in signature order, passing each conversion helper the Python parameter
// name.
Terms extract_terms(Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
                    nb::handle day_counter, nb::handle observation_lag, nb::handle frequency,
                    nb::handle index_is_interpolated, nb::handle min_strike, nb::handle max_strike,
                    nb::handle settings) {
    const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
    const Calendar& holidays = extract_calendar(call, calendar, "calendar");
    // Two steps: the Python enum gives its integer value, and convention_from_python uses that
    // integer as a position in the fixed convention table.
    const BusinessDayConvention roll =
        convention_from_python(extract_business_day_convention(business_day_convention, "business_day_convention"));
    const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
    const Period& lag = extract_period(call, observation_lag, "observation_lag");
    // Same two-step mapping as the convention, through the four-entry frequency table.
    const Frequency per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
    const bool interpolated = extract_bool(index_is_interpolated, "index_is_interpolated");
    const double low = extract_float(min_strike, "min_strike");
    const double high = extract_float(max_strike, "max_strike");
    // A reference to the shared pointer inside the Python Settings; the Terms initializer below
    // copies it, which adds one owner.
    const auto& context = extract_settings(call, settings, "settings");
    // The calendar, day counter and period are references into Python objects, so building the
    // record copies them; that lets the record outlive the conversions and be moved from later.
    return Terms{days, holidays, roll, dc, lag, per_year, interpolated, low, high, context};
}

// The shared Args tail of both builder docstrings. Each line is indented four spaces so it sits
// under the "Args:" header that each builder prepends.
constexpr const char* terms_doc =
    "    settlement_days (int): business days from the evaluation date to the reference date.\n"
    "    calendar (Calendar): the calendar those days are counted on.\n"
    "    business_day_convention (BusinessDayConvention): the roll applied when resolving a date.\n"
    "    day_counter (DayCounter): the time measure of variances.\n"
    "    observation_lag (Period): the lag the surface itself observes inflation with.\n"
    "    frequency (Frequency): the publication frequency of the observed index.\n"
    "    index_is_interpolated (bool): whether the observed index interpolates between publications.\n"
    "    min_strike (float): the lower end of the strike domain (conventionally -1.0).\n"
    "    max_strike (float): the upper end of the strike domain (conventionally 100.0).\n"
    "    settings (Settings): the evaluation date the reference date follows.";

// Appended to the volatility and total_variance docstrings, since both go through the same library
// checks.
constexpr const char* query_raises_doc =
    "Raises:\n    ZelmarError: without an evaluation date, for a date observed before the base date, or for a "
    "strike outside [min_strike, max_strike].";

// A query by date, strike and observation lag, answered by `member` of the
// library surface.
using Query = double (ConstantYoYOptionletVolatility::*)(Date, double, Period) const;

// Converts date, then strike, then lag, and applies the chosen member to the library surface. For
// example, query(&ConstantYoYOptionletVolatility::volatility, self, call, d, 0.02, Period(3,
// Months)) evaluates surface.volatility(d, 0.02, 3 months).
double query(Query member, const PyConstantYoYOptionletVolatility& self, Call& call, nb::handle date,
             nb::handle strike, nb::handle obs_lag) {
    const Date d = extract_date(call, date, "date");
    const double k = extract_float(strike, "strike");
    const Period& lag = extract_period(call, obs_lag, "obs_lag");
    // self.value() is the shared pointer; dereferencing it gives the surface object that ".*"
    // needs to apply a pointer to a const member.
    return (*self.value().*member)(d, k, lag);
}

// The four docstrings are assembled from the shared pieces before any method is chained onto the
// class.
void register_constant_yoy_optionlet_volatility(nb::handle module) {
    Class<PyConstantYoYOptionletVolatility> cls(module, constant_yoy_optionlet_volatility_class);
    const std::string number_doc = std::string("Build the surface on a quote of its own holding a number.\n\n"
                                               "Args:\n    volatility (float): the volatility, 0.2 for 20 per "
                                               "cent.\n") +
                                   terms_doc;
    const std::string quote_doc = std::string("Build a surface that follows the value of a quote.\n\n"
                                              "Args:\n    volatility (SimpleQuote): the volatility, shared and "
                                              "followed.\n") +
                                  terms_doc;
    const std::string volatility_doc =
        std::string("Return the volatility at a date and a strike, observed with a lag.\n\n"
                    "Args:\n    date (Date): the exercise date.\n    strike (float): the strike.\n"
                    "    obs_lag (Period): the observation lag; observation_lag() gives the surface's own.\n\n") +
        query_raises_doc;
    const std::string variance_doc =
        std::string("Return the volatility squared times the year fraction from the base date to the observed "
                    "date.\n\n"
                    "Args:\n    date (Date): the exercise date.\n    strike (float): the strike.\n"
                    "    obs_lag (Period): the observation lag; observation_lag() gives the surface's own.\n\n") +
        query_raises_doc;
    // The number form. The float goes straight to the library constructor, and no quote is taken
    // from Python.
    cls.constructor(
           "(self, volatility: float, settlement_days: int, calendar: zelmar.time.Calendar, "
           "business_day_convention: zelmar.time.BusinessDayConvention, day_counter: zelmar.time.DayCounter, "
           "observation_lag: zelmar.time.Period, frequency: zelmar.time.Frequency, index_is_interpolated: bool, "
           "min_strike: float, max_strike: float, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle volatility, nb::handle settlement_days, nb::handle calendar,
              nb::handle business_day_convention, nb::handle day_counter, nb::handle observation_lag,
              nb::handle frequency, nb::handle index_is_interpolated, nb::handle min_strike, nb::handle max_strike,
              nb::handle settings) {
               const double vol = extract_float(volatility, "volatility");
               Terms t = extract_terms(call, settlement_days, calendar, business_day_convention, day_counter,
                                       observation_lag, frequency, index_is_interpolated, min_strike, max_strike,
                                       settings);
               // t is not used after this call, so its calendar, day counter and settings pointer
               // are moved into the surface rather than copied.
               return PyConstantYoYOptionletVolatility(std::make_shared<ConstantYoYOptionletVolatility>(
                   vol, t.settlement_days, std::move(t.calendar), t.convention, std::move(t.day_counter),
                   t.observation_lag, t.frequency, t.index_is_interpolated, t.min_strike, t.max_strike,
                   std::move(t.settings)));
           },
           arg("volatility"), arg("settlement_days"), arg("calendar"), arg("business_day_convention"),
           arg("day_counter"), arg("observation_lag"), arg("frequency"), arg("index_is_interpolated"),
           arg("min_strike"), arg("max_strike"), arg("settings"), number_doc.c_str())
        .static_method(
            "with_quote",
            "(volatility: zelmar.quotes.SimpleQuote, settlement_days: int, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, day_counter: zelmar.time.DayCounter, "
            "observation_lag: zelmar.time.Period, frequency: zelmar.time.Frequency, index_is_interpolated: bool, "
            "min_strike: float, max_strike: float, settings: zelmar.Settings) "
            "-> zelmar.termstructures.ConstantYoYOptionletVolatility",
            [](Call& call, nb::handle volatility, nb::handle settlement_days, nb::handle calendar,
               nb::handle business_day_convention, nb::handle day_counter, nb::handle observation_lag,
               nb::handle frequency, nb::handle index_is_interpolated, nb::handle min_strike, nb::handle max_strike,
               nb::handle settings) {
                // The SimpleQuote pointer is widened to a Quote pointer and wrapped in a handle,
                // so the surface refers to the caller's quote object itself. That is how a later
                // set_value on it reaches every query.
                QuoteHandle vol(std::shared_ptr<kestrone::Quote>(extract_simple_quote(call, volatility, "volatility")));
                Terms t = extract_terms(call, settlement_days, calendar, business_day_convention, day_counter,
                                        observation_lag, frequency, index_is_interpolated, min_strike, max_strike,
                                        settings);
                // from_parts takes the ready-made quote handle, where the number constructor
                // builds its own.
                return PyConstantYoYOptionletVolatility(ConstantYoYOptionletVolatility::from_parts(
                    std::move(vol), t.settlement_days, std::move(t.calendar), t.convention,
                    std::move(t.day_counter), t.observation_lag, t.frequency, t.index_is_interpolated, t.min_strike,
                    t.max_strike, std::move(t.settings)));
            },
            arg("volatility"), arg("settlement_days"), arg("calendar"), arg("business_day_convention"),
            arg("day_counter"), arg("observation_lag"), arg("frequency"), arg("index_is_interpolated"),
            arg("min_strike"), arg("max_strike"), arg("settings"), quote_doc.c_str())
        .method(
            "observation_lag", Access::Shared, "(self) -> zelmar.time.Period",
            [](PyConstantYoYOptionletVolatility& self, Call&) {
                return time::PyPeriod(self.value()->observation_lag());
            },
            "Return the lag the surface itself observes inflation with.\n\nEach call returns a new Period.")
        .method(
            "frequency", Access::Shared, "(self) -> zelmar.time.Frequency",
            [](PyConstantYoYOptionletVolatility& self, Call&) {
                // frequency_to_python scans the four-entry table in time.cpp and raises a
                // ZelmarError for any frequency that is not in it.
                return frequency_to_python(self.value()->frequency());
            },
            "Return the publication frequency of the observed index.")
        .method(
            "index_is_interpolated", Access::Shared, "(self) -> bool",
            [](PyConstantYoYOptionletVolatility& self, Call&) { return self.value()->index_is_interpolated(); },
            "Return whether the observed index interpolates between publications.")
        .method(
            "base_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyConstantYoYOptionletVolatility& self, Call&) { return time::PyDate(self.value()->base_date()); },
            "Return the reference date less the surface's own lag, moved to the start of its publication period "
            "unless the index is interpolated.\n\nEach call returns a new Date.\n\n"
            "Raises:\n    ZelmarError: when the Settings has no evaluation date.")
        .method(
            "volatility", Access::Shared,
            "(self, date: zelmar.time.Date, strike: float, obs_lag: zelmar.time.Period) -> float",
            [](PyConstantYoYOptionletVolatility& self, Call& call, nb::handle date, nb::handle strike,
               nb::handle obs_lag) {
                // Shares argument handling with total_variance; only the member pointer passed to
                // query differs.
                return query(&ConstantYoYOptionletVolatility::volatility, self, call, date, strike, obs_lag);
            },
            arg("date"), arg("strike"), arg("obs_lag"), volatility_doc.c_str())
        .method(
            "total_variance", Access::Shared,
            "(self, date: zelmar.time.Date, strike: float, obs_lag: zelmar.time.Period) -> float",
            [](PyConstantYoYOptionletVolatility& self, Call& call, nb::handle date, nb::handle strike,
               nb::handle obs_lag) {
                // The same path as volatility, with the library's total_variance member in its
                // place.
                return query(&ConstantYoYOptionletVolatility::total_variance, self, call, date, strike, obs_lag);
            },
            arg("date"), arg("strike"), arg("obs_lag"), variance_doc.c_str());
}

}  // namespace

}  // namespace zelmar::inflation

// Called with the module set; it registers this one class on the termstructures module.
void zelmar::register_yoy_volatility(Modules& modules) {
    using namespace inflation;
    nb::handle module = modules.termstructures;
    register_constant_yoy_optionlet_volatility(module);
}
