// zelmar.indexes: the zero (price) and year-on-year inflation indexes, the
// CPI interpolation enumeration, and `link_to`, which points an index's
// forecasts at a curve.
//
// Fixings live in the store of the index's Settings under the index name,
// never in the Python object; each index keeps only its library index and a
// copy of the curve handle that index forecasts through. The binding checks
// argument types and nothing else: every refusal is the library's.

#include <cstdint>
#include <string>
#include <utility>

#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Hands other bindings the library index and curve handle that a ZeroInflationIndex argument
// holds. The result is a reference, so a caller works on that object's own index rather than a new
// one.
const inflation::ZeroIndexValue& extract_zero_inflation_index(Call& call, nb::handle object, const char* parameter) {
    return extract_value<inflation::PyZeroInflationIndex>(call, object, parameter);
}

const inflation::YoYIndexValue& extract_yoy_inflation_index(Call& call, nb::handle object, const char* parameter) {
    return extract_value<inflation::PyYoYInflationIndex>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::Date;

constexpr const char* module_path = "zelmar.indexes";

// No constructor is registered for this class. register_zero_index adds only the uk_rpi, uk_hicp
// and eu_hicp static factories, so Python code cannot build a zero index with other parameters.
constexpr ClassRow zero_index_class{
    module_path,
    "A price index publishing one level per inflation period (a consumer-price index).\n\n"
    "Built only by uk_rpi, uk_hicp and eu_hicp. Past levels come from the fixings stored under the index name in "
    "the index's Settings, which every index of that name on the same Settings shares; a level that history "
    "does not cover yet is forecast off the zero inflation curve that link_to installed."};

// The first line, closed by the line of two dashes, is the call signature Python introspection
// reads from the docstring. It must match the parameters that register_yoy_index gives the
// constructor.
constexpr ClassRow yoy_index_class{
    module_path,
    "YoYInflationIndex(family_name, region_name, region_code, revised, frequency, availability_lag, currency_name, "
    "currency_code, currency_numeric_code, currency_symbol, currency_fraction_symbol, currency_fractions_per_unit, "
    "settings)\n--\n\n"
    "An index publishing one year-on-year inflation rate per period.\n\n"
    "The constructor makes a quoted index with a history of its own, named region_name, a blank and family_name. "
    "from_underlying makes a ratio index whose past rates are two levels of a ZeroInflationIndex a year apart, "
    "less one; it never reads a figure filed under its own name. Rates that history does not cover are read "
    "off the year-on-year curve that link_to installed, at the start of the date's period."};

constexpr const char* fixing_raises =
    "Raises:\n    ZelmarError: \"no evaluation date set: an index fixing needs a reference date\", \"Missing "
    "<name> fixing for <date>\", \"empty Handle cannot be dereferenced\" for a forecast before link_to, and the "
    "curve's own range errors.";

// Both classes share this text. The binding only converts the arguments, so the positivity,
// finiteness and duplicate checks listed here all happen inside the library's add_fixing.
constexpr const char* add_fixing_doc =
    "Store value under the index name on every day of the inflation period containing fixing_date.\n\n"
    "Raises:\n    ZelmarError: on a ZeroInflationIndex \"non-positive fixing <value> for index <quoted name> on "
    "<fixing_date>: a price level must be positive\" for a level of zero or below (a YoYInflationIndex quotes "
    "rates, which may be negative); \"non-finite fixing ...\" for NaN or an infinity; \"duplicated fixing ...\" "
    "when a day of the period already holds another value. Nothing of the period is stored then.";

// ZeroInflationIndex uses this as it stands; YoYInflationIndex appends a sentence about the
// underlying.
constexpr const char* link_doc =
    "Forecast off curve from now on: the curve behind curve's handle at this moment is linked strongly, and "
    "whatever observes the index is told.\n\n"
    "A second call moves the index to another curve.";

constexpr const char* frequency_doc = "    frequency (Frequency): the publication frequency.\n";

// The methods both index classes share, reading the library index as
// `Self::value().index`.
template <class Self>
void add_index_methods(Class<Self>& cls, const char* fixing_doc) {
    // Works for both classes because ZeroIndexValue and YoYIndexValue each expose an index member
    // with the same calls. Each method below only converts Python arguments and forwards them to
    // that library index.
    cls.method(
           "name", Access::Shared, "(self) -> str", [](Self& self, Call&) { return self.value().index->name(); },
           "Return the index name: the region name, a blank and the family name.")
        .method(
            "add_fixing", Access::Shared, "(self, fixing_date: zelmar.time.Date, value: float) -> None",
            [](Self& self, Call& call, nb::handle fixing_date, nb::handle value) {
                // The date is converted before the value, so when both arguments are bad the error
                // names fixing_date.
                const Date date = extract_date(call, fixing_date, "fixing_date");
                const double figure = extract_float(value, "value");
                // Passed on unchecked, because what counts as acceptable differs by class: levels
                // must be positive, while rates may be negative. The library makes that choice.
                self.value().index->add_fixing(date, figure);
            },
            arg("fixing_date"), arg("value"), add_fixing_doc)
        .method(
            "fixing", Access::Shared,
            "(self, fixing_date: zelmar.time.Date, forecast_todays_fixing: bool = False) -> float",
            [](Self& self, Call& call, nb::handle fixing_date, nb::handle forecast_todays_fixing) {
                // The flag is still converted, so a non-bool argument is refused like any other
                // ill-typed argument, even though its value is then dropped.
                const Date date = extract_date(call, fixing_date, "fixing_date");
                // Accepted for the signature's sake: needs_forecast alone
                // decides between history and forecast.
                static_cast<void>(extract_bool(forecast_todays_fixing, "forecast_todays_fixing"));
                // Only the date reaches the library. It returns the stored figure when history
                // covers the period and forecasts through the linked curve otherwise, which fails
                // while the handle is still empty.
                return self.value().index->fixing(date);
            },
            arg("fixing_date"), arg("forecast_todays_fixing") = false,
            (std::string(fixing_doc) + "\n\nforecast_todays_fixing changes nothing.\n\n" + fixing_raises).c_str())
        .method(
            "last_fixing_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](Self& self, Call&) { return time::PyDate(self.value().index->last_fixing_date()); },
            "Return the first day of the period of the latest stored fixing.\n\n"
            "Raises:\n    ZelmarError: \"no fixings stored for <name>\".")
        .method(
            "needs_forecast", Access::Shared, "(self, fixing_date: zelmar.time.Date) -> bool",
            [](Self& self, Call& call, nb::handle fixing_date) {
                // The library answers against the evaluation date of the index's own Settings, so
                // two indexes on different Settings can give different answers for the same date.
                return self.value().index->needs_forecast(extract_date(call, fixing_date, "fixing_date"));
            },
            arg("fixing_date"),
            "Return whether the period of fixing_date must be forecast: it is later than the latest publishable "
            "period (the evaluation date's, moved back by the availability lag), or is that period and holds no "
            "fixing yet.\n\n"
            "Raises:\n    ZelmarError: \"no evaluation date set: an index fixing needs a reference date\".")
        .method(
            "__repr__", Access::Shared, "(self) -> str",
            [](Self& self, Call&) {
                // For a UK RPI index this gives the class's python_name followed by "(UK RPI)".
                return kestrone::format("{}({})", Self::python_name, self.value().index->name());
            },
            "Return \"<class>(<index name>)\".");
}

// --- ZeroInflationIndex ------------------------------------------------------------

template <ZeroIndexPtr (*factory)(std::shared_ptr<kestrone::Settings>)>
PyZeroInflationIndex zero_index(Call& call, nb::handle settings) {
    // factory is the library's static constructor, fixed at compile time, so uk_rpi, uk_hicp and
    // eu_hicp each get their own instantiation. It needs only the Settings, whose fixings store
    // and evaluation date the index then uses.
    ZeroIndexPtr index = factory(extract_settings(call, settings, "settings"));
    ZeroCurveHandle curve;
    // The index is handed the handle before the handle is stored. The copy kept in the value and
    // the one the index forecasts through are therefore the same link, and relinking the stored
    // copy redirects the index.
    index->with_curve_handle(curve);
    return PyZeroInflationIndex(ZeroIndexValue{std::move(index), std::move(curve)});
}

void register_zero_index(nb::handle module) {
    using kestrone::ZeroInflationIndex;
    Class<PyZeroInflationIndex> cls(module, zero_index_class);
    // Captures cls by reference; it is only called inside this function, while cls is alive. Every
    // factory shares one signature because the index details come from the library factory.
    const auto factory = [&cls](const char* name, auto body, const char* doc) {
        cls.static_method(name, "(settings: zelmar.Settings) -> ZeroInflationIndex", body, arg("settings"), doc);
    };
    factory(
        "uk_rpi", [](Call& call, nb::handle settings) { return zero_index<&ZeroInflationIndex::uk_rpi>(call, settings); },
        "Return a new UK RPI index (\"UK RPI\"): monthly, one month's availability lag, pound sterling, unlinked.");
    factory(
        "uk_hicp",
        [](Call& call, nb::handle settings) { return zero_index<&ZeroInflationIndex::uk_hicp>(call, settings); },
        "Return a new UK HICP index (\"UK HICP\"): monthly, one month's availability lag, pound sterling, "
        "unlinked.");
    factory(
        "eu_hicp",
        [](Call& call, nb::handle settings) { return zero_index<&ZeroInflationIndex::eu_hicp>(call, settings); },
        "Return a new EU HICP index (\"EU HICP\"): monthly, one month's availability lag, euro, unlinked.");
    // Added after the factories. The text passed here becomes the first part of the fixing
    // method's documentation, ahead of the shared note and error list.
    add_index_methods(cls,
                      "Return the index level of the period containing fixing_date: the stored figure, or a "
                      "forecast: the curve's base-date level compounded at the curve's zero rate for the period.");
    cls.method(
        "link_to", Access::Shared, "(self, curve: zelmar.termstructures.ZeroInflationTermStructure) -> None",
        [](PyZeroInflationIndex& self, Call& call, nb::handle curve) {
            // current_link takes the curve behind the term structure's handle at this moment.
            // Relinking that term structure's handle later does not move this index; only a new
            // link_to does.
            auto target = extract_zero_inflation_term_structure(call, curve, "curve").current_link();
            // Relinks the handle the index already observes instead of replacing it, so the index
            // sees the new curve without being rebuilt. A second call simply relinks again.
            self.value().curve.link_to(std::move(target));
        },
        arg("curve"), link_doc);
}

// --- YoYInflationIndex -------------------------------------------------------------

PyYoYInflationIndex yoy_index(YoYIndexPtr index, nb::object underlying) {
    // Same pattern as zero_index: a fresh empty handle is registered with the index before both
    // are stored, so link_to on the stored copy reaches the index.
    YoYCurveHandle curve;
    index->with_curve_handle(curve);
    // underlying is kept as the Python object itself, or None for a quoted index, so
    // underlying_index returns the very object passed to from_underlying.
    return PyYoYInflationIndex(YoYIndexValue{std::move(index), std::move(curve), std::move(underlying)});
}

void register_yoy_index(nb::handle module) {
    using kestrone::YoYInflationIndex;
    Class<PyYoYInflationIndex> cls(module, yoy_index_class);
    cls.constructor(
           "(self, family_name: str, region_name: str, region_code: str, revised: bool, "
           "frequency: zelmar.time.Frequency, availability_lag: zelmar.time.Period, currency_name: str, "
           "currency_code: str, currency_numeric_code: int, currency_symbol: str, currency_fraction_symbol: str, "
           "currency_fractions_per_unit: int, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle family_name, nb::handle region_name, nb::handle region_code, nb::handle revised,
              nb::handle frequency, nb::handle availability_lag, nb::handle currency_name, nb::handle currency_code,
              nb::handle currency_numeric_code, nb::handle currency_symbol, nb::handle currency_fraction_symbol,
              nb::handle currency_fractions_per_unit, nb::handle settings) {
               // Arguments are converted in signature order, so the first ill-typed one is the one
               // reported. Nothing is validated beyond type, as the docstring says.
               std::string family = extract_str(family_name, "family_name");
               // The region's name and code come from two separate arguments; the name also forms
               // the front of the index name.
               kestrone::Region region{extract_str(region_name, "region_name"),
                                       extract_str(region_code, "region_code")};
               const bool is_revised = extract_bool(revised, "revised");
               const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
               const kestrone::Period lag = extract_period(call, availability_lag, "availability_lag");
               std::string name = extract_str(currency_name, "currency_name");
               std::string code = extract_str(currency_code, "currency_code");
               const std::int32_t numeric = extract_int32(currency_numeric_code, "currency_numeric_code");
               std::string symbol = extract_str(currency_symbol, "currency_symbol");
               std::string fraction_symbol = extract_str(currency_fraction_symbol, "currency_fraction_symbol");
               const std::int32_t fractions = extract_int32(currency_fractions_per_unit, "currency_fractions_per_unit");
               const auto& context = extract_settings(call, settings, "settings");
               // The currency is assembled only after every argument has converted, and it takes
               // ownership of the moved strings, which are not used again afterwards.
               kestrone::Currency currency(std::move(name), std::move(code), numeric, std::move(symbol),
                                           std::move(fraction_symbol), fractions);
               return yoy_index(YoYInflationIndex::make(std::move(family), std::move(region), is_revised, per_year,
                                                        lag, std::move(currency), context),
                                nb::none());
           },
           arg("family_name"), arg("region_name"), arg("region_code"), arg("revised"), arg("frequency"),
           arg("availability_lag"), arg("currency_name"), arg("currency_code"), arg("currency_numeric_code"),
           arg("currency_symbol"), arg("currency_fraction_symbol"), arg("currency_fractions_per_unit"),
           arg("settings"),
           (std::string("Build a quoted index, unlinked; nothing is checked.\n\n"
                        "Args:\n    family_name (str), region_name (str), region_code (str): the index name is "
                        "region_name, a blank and family_name.\n    revised (bool): whether figures are revised.\n") +
            frequency_doc +
            "    availability_lag (Period): how long after its period a figure is published.\n"
            "    currency_name, currency_code, currency_numeric_code, currency_symbol, currency_fraction_symbol, "
            "currency_fractions_per_unit: the currency's six fields; the two counts are 32-bit integers.\n"
            "    settings (Settings): the evaluation date and the fixings store.")
               .c_str())
        .static_method(
            "from_underlying", "(underlying: zelmar.indexes.ZeroInflationIndex) -> YoYInflationIndex",
            [](Call& call, nb::handle underlying) {
                // Accepts only a ZeroInflationIndex; zero refers into that Python object's value.
                const ZeroIndexValue& zero = extract_zero_inflation_index(call, underlying, "underlying");
                // Passes the zero object's own library index, so the ratio index's past rates come
                // from that index's levels. nb::borrow takes a new reference to the Python object,
                // keeping it alive for underlying_index.
                return yoy_index(YoYInflationIndex::from_underlying(zero.index), nb::borrow(underlying));
            },
            arg("underlying"),
            "Return a new ratio index over underlying, named \"YYR_\" before the underlying's family name, with "
            "the underlying's region, frequency, lag, currency and Settings, and a curve link of its own.")
        .method(
            "ratio", Access::Shared, "(self) -> bool",
            [](PyYoYInflationIndex& self, Call&) { return self.value().index->ratio(); },
            "Return True for a ratio index, False for a quoted one.")
        .method(
            "underlying_index", Access::Shared, "(self) -> zelmar.indexes.ZeroInflationIndex | None",
            [](PyYoYInflationIndex& self, Call&) { return self.value().underlying; },
            "Return the very ZeroInflationIndex a ratio index was made from; None for a quoted index.");
    add_index_methods(cls,
                      "Return the year-on-year rate of the period containing fixing_date, as a fraction: the "
                      "stored figure (for a ratio index, the underlying's level over its level a year before, less "
                      "one), or the linked curve's rate at the period's start, without extrapolation.");
    cls.method(
        "link_to", Access::Shared, "(self, curve: zelmar.termstructures.YoYInflationTermStructure) -> None",
        [](PyYoYInflationIndex& self, Call& call, nb::handle curve) {
            auto target = extract_yoy_inflation_term_structure(call, curve, "curve").current_link();
            // Relinks only this index's own handle. A ratio index's underlying keeps whatever
            // curve it had, so its forecast levels are unaffected.
            self.value().curve.link_to(std::move(target));
        },
        arg("curve"),
        (std::string(link_doc) + " A ratio index's link is its own: the underlying stays as it is.").c_str());
}

}  // namespace

}  // namespace zelmar::inflation

// Fills modules.indexes with the interpolation enum and the two index classes.
void zelmar::register_inflation_indexes(Modules& modules) {
    using namespace inflation;
    // Worked example: with a lagged level of 100, a next level of 102 and an observation date
    // halfway through its period, Linear reads 101 and Flat reads 100.
    CpiInterpolationTypeEnum::define(modules.indexes, "zelmar.indexes",
                                     "How a CPI observation reads the index: Flat takes the lagged period's level "
                                     "outright, Linear moves towards the next period's level by how far the "
                                     "observation date has run into its own period.");
    register_zero_index(modules.indexes);
    register_yoy_index(modules.indexes);
}
