// zelmar.indexes: the overnight indexes ESTR, Eonia and SOFR.
//
// An overnight index is an Ibor index record with a one-day tenor and no
// fixing days, so its fixings and forecasts follow the Ibor rules: the
// forecast for a date d is the simple forward from d to the next business
// day. `OvernightIndex` is the base that the consumers of overnight indexes
// name; it has no constructor.

#include <memory>
#include <utility>

#include "indexes/ibor/overnight.hpp"
#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pycurrency.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

// Returns the library index as a reference to its pointer, so classes built from an overnight
// index share that one index, as the base class docstring states.
const helpers::OvernightIndexPtr& extract_overnight_index(Call& call, nb::handle object, const char* parameter) {
    return extract_value<helpers::PyOvernightIndex>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::helpers {

namespace {

constexpr const char* module_path = "zelmar.indexes";

// --- The class registry rows of this area -------------------------------------

constexpr ClassRow overnight_index_class{
    module_path,
    "Shared base of the overnight indexes ESTR, Eonia and SOFR.\n\n"
    "It has no constructor: its objects are built by the families. Every class that takes an overnight index "
    "accepts any of them and shares the one index. Fixings follow the Ibor rules with a one-day tenor and no "
    "settlement days.",
    /*subclassable=*/true};

// The line before the dashes is the constructor signature Python reads from the docstring.
// register_family gives every family this same curve and settings signature.
constexpr ClassRow eonia_class{
    module_path,
    "Eonia(curve, settings)\n--\n\n"
    "Eonia: EUR, TARGET, Actual/360, named \"EoniaON Actual/360\"."};

// The note matches register_estr, which registers fixing again with no default for
// forecast_todays_fixing.
constexpr ClassRow estr_class{
    module_path,
    "Estr(curve, settings)\n--\n\n"
    "The euro short-term rate: EUR, TARGET, Actual/360, named \"ESTRON Actual/360\".\n\n"
    "Its fixing method takes forecast_todays_fixing as a required argument."};

constexpr ClassRow sofr_class{
    module_path,
    "Sofr(curve, settings)\n--\n\n"
    "The secured overnight financing rate: USD, the SOFR fixing calendar, Actual/360, named "
    "\"SOFRON Actual/360\"."};

// The fixing methods of the base class, Eonia and Estr all share this text. The rules it states
// are applied inside index_fixing and the library, not in this file.
constexpr const char* fixing_doc =
    "Return the fixing for a fixing date: a stored one or a forecast.\n\n"
    "A date after the evaluation date is forecast from that date to the next business day; an earlier one must "
    "be stored. On the evaluation date a stored fixing wins unless forecast_todays_fixing is set.\n\n"
    "Raises:\n    ZelmarError: for a date off the fixing calendar, without evaluation date, for a missing past "
    "fixing, or when the forecast fails (an empty forwarding curve, a date outside it).";

// Defaults forecast_todays_fixing to False; Estr's fixing spells out its own signature without
// that default.
constexpr const char* fixing_signature =
    "(self, fixing_date: zelmar.time.Date, forecast_todays_fixing: bool = False) -> float";

constexpr const char* family_signature =
    "(self, curve: zelmar.termstructures.YieldTermStructure | None, settings: zelmar.Settings) -> None";

constexpr const char* family_doc =
    "Build the index.\n\n"
    "Args:\n    curve (YieldTermStructure | None): the forecasting curve, shared; None gives an empty one.\n"
    "    settings (Settings): the evaluation date and the fixings store.";

using Make = OvernightIndexPtr (*)(curve::CurveHandle, std::shared_ptr<kestrone::Settings>);

// Level is the Python class being registered. make is captured by value in the constructor lambda,
// so each family keeps its own library factory. cls is returned so callers can add methods of
// their own.
template <class Level>
Class<Level> register_family(nb::handle module, const ClassRow& row, Make make) {
    Class<Level> cls(module, row);
    cls.constructor(
        family_signature,
        [make](Call& call, nb::handle curve, nb::handle settings) {
            // forwarding_handle turns None into an empty handle, per family_doc. With an empty
            // handle every forecast fails, while stored fixings can still be read.
            curve::CurveHandle handle = forwarding_handle(call, curve, "curve");
            const auto& context = extract_settings(call, settings, "settings");
            // The curve is converted before the settings, so a bad curve is reported first.
            return Level(make(std::move(handle), context));
        },
        arg("curve"), arg("settings"), family_doc);
    return cls;
}

void register_overnight_index(nb::handle module) {
    // The base class gets only fixing and add_fixing, read through self.value(). The families
    // reach their index through self.own() instead.
    Class<PyOvernightIndex> cls(module, overnight_index_class);
    cls.method(
           "fixing", Access::Shared, fixing_signature,
           [](PyOvernightIndex& self, Call& call, nb::handle fixing_date, nb::handle forecast) {
               return index_fixing(*self.value(), call, fixing_date, forecast);
           },
           arg("fixing_date"), arg("forecast_todays_fixing") = false, fixing_doc)
        .method(
            "add_fixing", Access::Shared, "(self, date: zelmar.time.Date, value: float) -> None",
            [](PyOvernightIndex& self, Call& call, nb::handle date, nb::handle value) {
                // "date" names the argument in errors, and PyExc_ValueError is raised for a value
                // that is not finite, as the docstring states. Other refusals come from the
                // library.
                add_index_fixing(*self.value(), call, date, "date", value, PyExc_ValueError);
            },
            arg("date"), arg("value"),
            "Store a past fixing under the index name, for every index of that name.\n\n"
            "Raises:\n    ValueError: for a value that is not finite.\n"
            "    ZelmarError: for the null date, a date off the fixing calendar, or a conflicting stored fixing.");
}

// Estr keeps the family constructor and replaces fixing with one whose forecast_todays_fixing has
// no default, so Python callers must pass it.
void register_estr(nb::handle module) {
    Class<PyEstr> cls = register_family<PyEstr>(module, estr_class, kestrone::Estr::make);
    cls.method(
        "fixing", Access::Shared, "(self, fixing_date: zelmar.time.Date, forecast_todays_fixing: bool) -> float",
        [](PyEstr& self, Call& call, nb::handle fixing_date, nb::handle forecast) {
            return index_fixing(*self.own(), call, fixing_date, forecast);
        },
        arg("fixing_date"), arg("forecast_todays_fixing"), fixing_doc);
}

// Eonia adds fixing with the usual default, plus four accessors for its fixed conventions.
void register_eonia(nb::handle module) {
    Class<PyEonia> cls = register_family<PyEonia>(module, eonia_class, kestrone::Eonia::make);
    cls.method(
           "fixing", Access::Shared, fixing_signature,
           [](PyEonia& self, Call& call, nb::handle fixing_date, nb::handle forecast) {
               return index_fixing(*self.own(), call, fixing_date, forecast);
           },
           arg("fixing_date"), arg("forecast_todays_fixing") = false, fixing_doc)
        .method(
            "fixing_days", Access::Shared, "(self) -> int",
            [](PyEonia& self, Call&) { return self.own()->fixing_days(); },
            "Return the settlement days: 0.")
        .method(
            "currency", Access::Shared, "(self) -> zelmar.indexes.Currency",
            [](PyEonia& self, Call&) { return currency::PyCurrency(self.own()->currency()); },
            "Return the currency: EUR.")
        .method(
            "fixing_calendar", Access::Shared, "(self) -> zelmar.time.Calendar",
            [](PyEonia& self, Call&) {
                return time::PyCalendar(time::CalendarValue{self.own()->fixing_calendar(), std::nullopt});
            },
            "Return the fixing calendar: TARGET.")
        .method(
            "day_counter", Access::Shared, "(self) -> zelmar.time.DayCounter",
            [](PyEonia& self, Call&) { return time::PyDayCounter(self.own()->day_counter()); },
            "Return the day counter: Actual/360.");
}

}  // namespace

}  // namespace zelmar::helpers

// The base class is registered before the three families. SOFR gets only the family constructor,
// built on the PySofr type from overnightfuture rather than a type of this file.
void zelmar::register_overnight_indexes(Modules& modules) {
    using namespace helpers;
    register_overnight_index(modules.indexes);
    register_family<overnightfuture::PySofr>(modules.indexes, sofr_class, kestrone::Sofr::make);
    register_estr(modules.indexes);
    register_eonia(modules.indexes);
}
