// zelmar.indexes.SwapIndex: the index whose fixing is the par rate of a
// market-convention vanilla swap starting on the fixing's value date.
//
// The swap is built and priced afresh for every forecast. Past fixings are
// stored under the swap index's own name (whose day-counter part is the fixed
// leg's), apart from the Ibor index's; the class offers no way to store one.

#include <memory>
#include <string>
#include <utility>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pycurrency.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

// Returns a reference to the shared pointer that the PySwapIndex argument holds, not a new owner
// of the index. A caller that keeps the index beyond the call copies the pointer. A wrong type
// fails inside extract_value, which is given the parameter name.
const std::shared_ptr<kestrone::SwapIndex>& extract_swap_index(Call& call, nb::handle object, const char* parameter) {
    return extract_value<swapindex::PySwapIndex>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::swapindex {

namespace {

// The first docstring line, followed by "--" and a blank line, is the text signature that Python
// shows for the class. The rest states the pricing and fixing rules that the constructors and
// fixing below rely on.
constexpr ClassRow swap_index_class{
    "zelmar.indexes",
    "SwapIndex(family_name, tenor, settlement_days, currency, calendar, fixed_leg_tenor, fixed_leg_convention, "
    "fixed_leg_day_counter, ibor_index, settings)\n--\n\n"
    "An index fixed at the par rate of a vanilla swap that starts on the fixing's value date.\n\n"
    "The swap runs for the tenor as given, receives the Ibor index's floating leg and pays a fixed leg of the "
    "given tenor, convention and day counter on the index calendar. It is discounted on the Ibor index's "
    "forwarding curve, or, for an index built by SwapIndex.with_exogenous_discount, on the given curve. Past "
    "fixings are read under the swap index's own name; none can be stored through this class."};

// The arguments both constructors share, converted in signature order up to
// the Ibor index.
struct Terms {
    // Moved, not copied, into the library index by both constructors, since the Terms value is
    // discarded right after.
    std::string family_name;
    kestrone::Period tenor;
    // Already checked by extract_day_count to fit the signed 32-bit range that the library takes,
    // so it is never a negative lag.
    std::int32_t settlement_days;
    kestrone::Currency currency;
    kestrone::Calendar calendar;
    kestrone::Period fixed_leg_tenor;
    kestrone::BusinessDayConvention fixed_leg_convention;
    // Serves as the fixed leg's accrual and also as the index's own day counter, as terms_doc
    // states.
    kestrone::DayCounter fixed_leg_day_counter;
    // A copy of the shared pointer held by the Python IborIndex argument. The swap index therefore
    // co-owns the same library index rather than a copy, and fixings stored through the Python
    // object reach its floating leg.
    hullwhite::IborIndexPtr ibor_index;
};

// Converts the arguments one at a time in signature order, so the first one that fails raises the
// error naming it. Settings and, for with_exogenous_discount, the discount curve are left to each
// caller, which converts them afterwards in the same signature order.
Terms extract_terms(Call& call, nb::handle family_name, nb::handle tenor, nb::handle settlement_days,
                    nb::handle currency, nb::handle calendar, nb::handle fixed_leg_tenor,
                    nb::handle fixed_leg_convention, nb::handle fixed_leg_day_counter, nb::handle ibor_index) {
    // Taken as an owned string so it can be moved into Terms and on into the index.
    std::string family = extract_str(family_name, "family_name");
    const kestrone::Period& period = extract_period(call, tenor, "tenor");
    // A negative count, or one beyond the signed range, is refused here with the parameter named.
    const std::int32_t days = extract_day_count(settlement_days, "settlement_days");
    const kestrone::Currency& money = extract_currency(call, currency, "currency");
    const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
    const kestrone::Period& fixed_tenor = extract_period(call, fixed_leg_tenor, "fixed_leg_tenor");
    // The Python enum value is converted first and then mapped onto the library's convention.
    const auto convention =
        convention_from_python(extract_business_day_convention(fixed_leg_convention, "fixed_leg_convention"));
    const kestrone::DayCounter& dc = extract_day_counter(call, fixed_leg_day_counter, "fixed_leg_day_counter");
    // Only a reference into the Python object; the Terms built on the next line copies the pointer
    // and becomes an owner.
    const hullwhite::IborIndexPtr& index = extract_ibor_index(call, ibor_index, "ibor_index");
    // The family name is moved, and every other field is copied from its converted value.
    return Terms{std::move(family), period, days, money, holidays, fixed_tenor, convention, dc, index};
}

// Shared by both constructors' docstrings. It ends at the Ibor index line so that each docstring
// can append its own remaining arguments: settings alone, or discount then settings.
constexpr const char* terms_doc =
    "Args:\n    family_name (str): the family part of the name, as \"EuriborSwapIsdaFixA\".\n"
    "    tenor (Period): the swap length.\n"
    "    settlement_days (int): business days from fixing to value date.\n"
    "    currency (Currency): the index currency.\n    calendar (Calendar): the fixing and fixed-leg calendar.\n"
    "    fixed_leg_tenor (Period): the fixed-leg payment tenor.\n"
    "    fixed_leg_convention (BusinessDayConvention): the fixed-leg roll.\n"
    "    fixed_leg_day_counter (DayCounter): the fixed-leg accrual, also the index's day counter.\n"
    "    ibor_index (IborIndex): the floating leg's index, shared.\n";

void register_swap_index(nb::handle module) {
    Class<PySwapIndex> cls(module, swap_index_class);
    // Built at run time by concatenation because the shared argument list sits between a
    // docstring-specific header and tail.
    const std::string constructor_doc = std::string("Build the index, discounting on the Ibor index's curve.\n\n") +
                                        terms_doc + "    settings (Settings): the evaluation date and the fixings.";
    const std::string exogenous_doc =
        std::string("Build the index discounting on a curve of its own.\n\n"
                    "The floating leg is still forecast off the Ibor index's curve.\n\n") +
        terms_doc +
        "    discount (YieldTermStructure): the discounting curve, shared; None is refused.\n"
        "    settings (Settings): the evaluation date and the fixings.";
    cls.constructor(
           "(self, family_name: str, tenor: zelmar.time.Period, settlement_days: int, "
           "currency: zelmar.indexes.Currency, calendar: zelmar.time.Calendar, fixed_leg_tenor: zelmar.time.Period, "
           "fixed_leg_convention: zelmar.time.BusinessDayConvention, fixed_leg_day_counter: zelmar.time.DayCounter, "
           "ibor_index: zelmar.indexes.IborIndex, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle family_name, nb::handle tenor, nb::handle settlement_days, nb::handle currency,
              nb::handle calendar, nb::handle fixed_leg_tenor, nb::handle fixed_leg_convention,
              nb::handle fixed_leg_day_counter, nb::handle ibor_index, nb::handle settings) {
               // The shared terms are converted first and settings last, so a bad settings object
               // is reported only after every earlier argument has passed.
               Terms t = extract_terms(call, family_name, tenor, settlement_days, currency, calendar, fixed_leg_tenor,
                                       fixed_leg_convention, fixed_leg_day_counter, ibor_index);
               const auto& context = extract_settings(call, settings, "settings");
               // The library index is created in shared ownership, and the Python object wraps
               // that pointer. The currency, calendar, day counter, Ibor pointer and name are
               // moved out of Terms.
               return PySwapIndex(std::make_shared<kestrone::SwapIndex>(
                   std::move(t.family_name), t.tenor, t.settlement_days, std::move(t.currency),
                   std::move(t.calendar), t.fixed_leg_tenor, t.fixed_leg_convention, std::move(t.fixed_leg_day_counter),
                   std::move(t.ibor_index), context));
           },
           arg("family_name"), arg("tenor"), arg("settlement_days"), arg("currency"), arg("calendar"),
           arg("fixed_leg_tenor"), arg("fixed_leg_convention"), arg("fixed_leg_day_counter"), arg("ibor_index"),
           arg("settings"), constructor_doc.c_str())
        .static_method(
            "with_exogenous_discount",
            "(family_name: str, tenor: zelmar.time.Period, settlement_days: int, currency: zelmar.indexes.Currency, "
            "calendar: zelmar.time.Calendar, fixed_leg_tenor: zelmar.time.Period, "
            "fixed_leg_convention: zelmar.time.BusinessDayConvention, fixed_leg_day_counter: zelmar.time.DayCounter, "
            "ibor_index: zelmar.indexes.IborIndex, discount: zelmar.termstructures.YieldTermStructure, "
            "settings: zelmar.Settings) -> zelmar.indexes.SwapIndex",
            [](Call& call, nb::handle family_name, nb::handle tenor, nb::handle settlement_days, nb::handle currency,
               nb::handle calendar, nb::handle fixed_leg_tenor, nb::handle fixed_leg_convention,
               nb::handle fixed_leg_day_counter, nb::handle ibor_index, nb::handle discount, nb::handle settings) {
                // Same conversion as the constructor; then comes the discount curve, then
                // settings, following the signature order.
                Terms t = extract_terms(call, family_name, tenor, settlement_days, currency, calendar,
                                        fixed_leg_tenor, fixed_leg_convention, fixed_leg_day_counter, ibor_index);
                // The curve handle is passed to the library factory. The documented refusal of
                // None happens in this conversion.
                const curve::CurveHandle& curve = extract_yield_term_structure(call, discount, "discount");
                const auto& context = extract_settings(call, settings, "settings");
                // The library's own factory builds the index with a separate discounting curve,
                // while the floating leg still forecasts off the Ibor index's curve.
                return PySwapIndex(kestrone::SwapIndex::with_exogenous_discount(
                    std::move(t.family_name), t.tenor, t.settlement_days, std::move(t.currency),
                    std::move(t.calendar), t.fixed_leg_tenor, t.fixed_leg_convention,
                    std::move(t.fixed_leg_day_counter), std::move(t.ibor_index), curve, context));
            },
            arg("family_name"), arg("tenor"), arg("settlement_days"), arg("currency"), arg("calendar"),
            arg("fixed_leg_tenor"), arg("fixed_leg_convention"), arg("fixed_leg_day_counter"), arg("ibor_index"),
            arg("discount"), arg("settings"), exogenous_doc.c_str())
        .method(
            "fixing", Access::Shared,
            "(self, fixing_date: zelmar.time.Date, forecast_todays_fixing: bool = False) -> float",
            [](PySwapIndex& self, Call& call, nb::handle fixing_date, nb::handle forecast) {
                // Shares the rule of every index class: convert fixing_date and
                // forecast_todays_fixing, then ask the library index for its fixing. A future date
                // builds and prices the swap afresh.
                return index_fixing(*self.value(), call, fixing_date, forecast);
            },
            arg("fixing_date"), arg("forecast_todays_fixing") = false,
            "Return the fixing for a fixing date: a stored one or the par rate of the swap.\n\n"
            "A date after the evaluation date is forecast by building and pricing the swap; an earlier one must "
            "be stored under the swap index's name.\n\n"
            "Raises:\n    ZelmarError: for a date off the calendar, without evaluation date, for a missing past "
            "fixing, or when the swap cannot be priced.")
        .method(
            "currency", Access::Shared, "(self) -> zelmar.indexes.Currency",
            [](PySwapIndex& self, Call&) { return currency::PyCurrency(self.value()->currency()); },
            "Return the currency given at construction.")
        .method(
            "fixed_leg_tenor", Access::Shared, "(self) -> zelmar.time.Period",
            [](PySwapIndex& self, Call&) { return time::PyPeriod(self.value()->fixed_leg_tenor()); },
            "Return the fixed-leg tenor as given.")
        .method(
            "exogenous_discount", Access::Shared, "(self) -> bool",
            [](PySwapIndex& self, Call&) { return self.value()->exogenous_discount(); },
            "Return whether the index discounts on a curve of its own.");
}

}  // namespace

}  // namespace zelmar::swapindex

// Registers the class in the zelmar.indexes module that the Modules object provides.
void zelmar::register_swap_index(Modules& modules) { swapindex::register_swap_index(modules.indexes); }
