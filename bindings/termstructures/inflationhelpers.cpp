// zelmar.termstructures: the zero and year-on-year inflation bootstrap
// helper bases and the two swap helpers a curve fits.
//
// A helper prices a unit, zero-strike swap of its own that starts at the
// evaluation date of its Settings (and is rebuilt when that date moves),
// through a copy of the index linked to the curve being fitted. The binding
// resolves the pillar choice, which is its only check, before anything of
// the library is called.

#include <memory>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyhelpers.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Walks the Python iterable item by item and extracts each one as a zero inflation helper, keeping
// the input order; an item of another type is reported under the given parameter name, and an
// empty iterable gives an empty vector.
std::vector<inflation::ZeroHelperPtr> extract_zero_inflation_helpers(Call& call, nb::handle object,
                                                                     const char* parameter) {
    std::vector<inflation::ZeroHelperPtr> result;
    for_each_item(object, parameter, [&](nb::object item) {
        result.push_back(extract_value<inflation::PyZeroInflationHelper>(call, item, parameter));
    });
    return result;
}

// The year-on-year counterpart of the function above: each item must be a year-on-year inflation
// helper, order is kept, and an empty iterable yields an empty vector.
std::vector<inflation::YoYHelperPtr> extract_yoy_inflation_helpers(Call& call, nb::handle object,
                                                                   const char* parameter) {
    std::vector<inflation::YoYHelperPtr> result;
    for_each_item(object, parameter, [&](nb::object item) {
        result.push_back(extract_value<inflation::PyYoYInflationHelper>(call, item, parameter));
    });
    return result;
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::Date;
using kestrone::QuoteHandle;

// Every class row in this file registers under this one module path, so the bases and both swap
// helpers appear together in zelmar.termstructures.
constexpr const char* module_path = "zelmar.termstructures";

// Marked subclassable so the concrete zero inflation helper classes can derive from it. The dates
// it exposes are added in register_bases, so every subclass inherits pillar_date and latest_date
// rather than defining its own.
constexpr ClassRow zero_helper_class{
    module_path,
    "Shared base for every zero inflation bootstrap helper, exposing the two dates by which a bootstrap places "
    "a curve node.\n\n"
    "Concrete helpers subclass it and supply only their constructors; a PiecewiseZeroInflationCurve shares the "
    "helpers it is given.",
    /*subclassable=*/true};

// Same role as the zero base above, for year-on-year helpers; also subclassable, and it gets the
// same two date methods through add_helper_dates.
constexpr ClassRow yoy_helper_class{
    module_path,
    "Shared base for every year-on-year inflation bootstrap helper, exposing the two dates by which a bootstrap "
    "places a curve node.\n\n"
    "Concrete helpers subclass it and supply only their constructors; a PiecewiseYoYInflationCurve shares the "
    "helpers it is given.",
    /*subclassable=*/true};

// The text before the "--" line follows the CPython text-signature convention, so Python shows
// that first line as the call signature. "pillar=..." stands for the default that the
// constructor's arg list supplies.
constexpr ClassRow zero_coupon_helper_class{
    module_path,
    "ZeroCouponInflationSwapHelper(quote, swap_obs_lag, maturity, calendar, payment_convention, day_counter, "
    "index, observation_interpolation, settings, pillar=..., custom_pillar_date=None)\n--\n\n"
    "A zero-coupon inflation swap quoted by its fixed rate, for a PiecewiseZeroInflationCurve.\n\n"
    "The helper's swap starts at the evaluation date of settings, which must be set before construction, and "
    "observes the index at maturity less swap_obs_lag through a copy of the index linked to the curve being "
    "fitted, so index need not be linked. With Flat interpolation the node sits on the start of that "
    "observation's period whatever the pillar choice; with Linear, on the period's start or the next one's as "
    "the pillar choice says, or on a custom date inside that window."};

// The year-on-year helper takes one argument more than the zero-coupon helper,
// nominal_term_structure, placed between interpolation and settings. It takes the interpolation
// under a shorter keyword name.
constexpr ClassRow yoy_swap_helper_class{
    module_path,
    "YearOnYearInflationSwapHelper(quote, swap_obs_lag, maturity, calendar, payment_convention, day_counter, "
    "index, interpolation, nominal_term_structure, settings, pillar=..., custom_pillar_date=None)\n--\n\n"
    "A year-on-year inflation swap quoted by its fixed rate, for a PiecewiseYoYInflationCurve.\n\n"
    "The helper's swap starts at the evaluation date of settings, pays annually and is discounted on "
    "nominal_term_structure (whatever its handle points at); the pillar rules are the zero-coupon helper's."};

// Appended to both constructors' docstrings, so one text covers both helpers. The pillar errors
// are listed first because the pillar argument is checked before the library builds anything.
constexpr const char* helper_raises =
    "Raises:\n    ZelmarError: \"custom pillar date must be provided\" and \"custom pillar date requires "
    "CustomDate convention\" (without location, before anything else is looked at); \"no evaluation date set: "
    "the helper's swap starts at it\"; with Linear interpolation \"inconsistency between swap observation lag "
    "..., interpolated index period ... and index availability ...: ...\"; with Flat, \"index tries to observe "
    "inflation fixings that do not yet exist: ...\"; a custom date outside the window.";

// The arguments both helpers share, from the quote to the interpolation, in
// signature order.
struct SwapTerms {
    // Moved into the library's make call, so each SwapTerms value feeds a single helper.
    QuoteHandle quote;
    kestrone::Period observation_lag;
    Date maturity;
    kestrone::Calendar calendar;
    kestrone::BusinessDayConvention payment_convention;
    kestrone::DayCounter day_counter;
};

// Extracts the six shared arguments one after another in signature order, so the first faulty
// argument in that order is the one reported. The quote handle is moved into the result and the
// other values are copied.
SwapTerms swap_terms(Call& call, nb::handle quote, nb::handle swap_obs_lag, nb::handle maturity, nb::handle calendar,
                     nb::handle payment_convention, nb::handle day_counter) {
    // The quote goes through the shared fitted-quote extraction, so both inflation helpers accept
    // the same quote types as the other rate helpers.
    QuoteHandle fitted = helpers::fitted_quote(call, quote, "quote");
    const kestrone::Period& lag = extract_period(call, swap_obs_lag, "swap_obs_lag");
    const Date end = extract_date(call, maturity, "maturity");
    const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
    // The Python-side enum value is turned into the library's business-day convention before it is
    // stored.
    const auto roll = convention_from_python(extract_business_day_convention(payment_convention, "payment_convention"));
    const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
    return SwapTerms{std::move(fitted), lag, end, holidays, roll, dc};
}

// Ends with ", " so that each helper's own parameter text can follow it directly.
constexpr const char* terms_signature =
    "quote: zelmar.quotes.SimpleQuote, swap_obs_lag: zelmar.time.Period, maturity: zelmar.time.Date, "
    "calendar: zelmar.time.Calendar, payment_convention: zelmar.time.BusinessDayConvention, "
    "day_counter: zelmar.time.DayCounter, ";

// Closes the signature with its return type, so this piece must always come last when a signature
// is built.
constexpr const char* pillar_signature =
    "pillar: zelmar.termstructures.Pillar = zelmar.termstructures.Pillar.LastRelevantDate, "
    "custom_pillar_date: zelmar.time.Date | None = None) -> None";

// Adds the two date accessors through value(), the base pointer every wrapper holds, so they work
// on any subclass instance. Both accessors are Shared and wrap the library date in a PyDate.
template <class Self>
void add_helper_dates(Class<Self>& cls) {
    cls.method(
           "pillar_date", Access::Shared, "(self) -> zelmar.time.Date",
           [](Self& self, Call&) { return time::PyDate(self.value()->pillar_date()); },
           "Return the date of the curve node this helper sets.")
        .method(
            "latest_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](Self& self, Call&) { return time::PyDate(self.value()->latest_date()); },
            "Return the latest date at which the helper needs curve data.");
}

// Registers the zero-coupon swap helper: a constructor that extracts and resolves every argument
// before the library is called, and one extra accessor for the swap's fixing date.
void register_zero_coupon_helper(nb::handle module) {
    using kestrone::ZeroCouponInflationSwapHelper;
    Class<PyZeroCouponInflationSwapHelper> cls(module, zero_coupon_helper_class);
    // Builds the signature as "(self, " plus the shared terms, then the three zero-specific
    // parameters, then the pillar tail.
    const std::string signature = std::string("(self, ") + terms_signature +
                                  "index: zelmar.indexes.ZeroInflationIndex, "
                                  "observation_interpolation: zelmar.indexes.CpiInterpolationType, "
                                  "settings: zelmar.Settings, " +
                                  pillar_signature;
    cls.constructor(
           signature.c_str(),
           [](Call& call, nb::handle quote, nb::handle swap_obs_lag, nb::handle maturity, nb::handle calendar,
              nb::handle payment_convention, nb::handle day_counter, nb::handle index,
              nb::handle observation_interpolation, nb::handle settings, nb::handle pillar,
              nb::handle custom_pillar_date) {
               // The shared terms come first, matching their position at the front of the
               // signature.
               SwapTerms t = swap_terms(call, quote, swap_obs_lag, maturity, calendar, payment_convention, day_counter);
               const ZeroIndexValue& observed = extract_zero_inflation_index(call, index, "index");
               const auto interpolation =
                   extract_cpi_interpolation_type(observation_interpolation, "observation_interpolation");
               const auto& context = extract_settings(call, settings, "settings");
               // The pillar choice and custom date are resolved together. This runs after every
               // other argument is extracted but before make, so the library receives only a
               // consistent pair.
               const auto [choice, custom] = helpers::pillar_argument(call, pillar, custom_pillar_date);
               // observed.index is the index taken from the Python wrapper, and context is the
               // Settings whose evaluation date the helper's swap starts from.
               auto helper = ZeroCouponInflationSwapHelper::make(
                   std::move(t.quote), t.observation_lag, t.maturity, t.calendar, t.payment_convention,
                   t.day_counter, observed.index, interpolation, context, choice, custom);
               // The wrapper keeps the helper twice: converted to the base pointer, which the
               // shared date methods read through value(), and as the concrete type, which own()
               // returns below.
               return PyZeroCouponInflationSwapHelper(ZeroHelperPtr(helper), helper);
           },
           arg("quote"), arg("swap_obs_lag"), arg("maturity"), arg("calendar"), arg("payment_convention"),
           arg("day_counter"), arg("index"), arg("observation_interpolation"), arg("settings"),
           arg("pillar") = helpers::default_pillar(), arg("custom_pillar_date") = nb::none(),
           (std::string("Build the helper on the caller's quote, which it follows, and build its swap.\n\n") +
            helper_raises)
               .c_str())
        .method(
            "inflation_fixing_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyZeroCouponInflationSwapHelper& self, Call&) {
                // Reaches the concrete helper through own() to read its current swap. If the
                // swap's last rebuild failed, that failure surfaces here.
                return time::PyDate(self.own()->swap()->inflation_fixing_date());
            },
            "Return the date the helper's swap observes the index at: maturity less swap_obs_lag, not moved to a "
            "period start.\n\n"
            "Raises:\n    ZelmarError: the failure of the swap's last rebuild (after an evaluation-date move).");
}

// Registers the year-on-year swap helper. Its constructor extracts arguments in the same order as
// the zero-coupon helper's, with the nominal curve read just before the settings.
void register_yoy_swap_helper(nb::handle module) {
    using kestrone::YearOnYearInflationSwapHelper;
    Class<PyYearOnYearInflationSwapHelper> cls(module, yoy_swap_helper_class);
    // Same assembly as the zero-coupon signature, with the year-on-year index and the nominal
    // curve in the middle.
    const std::string signature = std::string("(self, ") + terms_signature +
                                  "index: zelmar.indexes.YoYInflationIndex, "
                                  "interpolation: zelmar.indexes.CpiInterpolationType, "
                                  "nominal_term_structure: zelmar.termstructures.YieldTermStructure, "
                                  "settings: zelmar.Settings, " +
                                  pillar_signature;
    cls.constructor(
        signature.c_str(),
        [](Call& call, nb::handle quote, nb::handle swap_obs_lag, nb::handle maturity, nb::handle calendar,
           nb::handle payment_convention, nb::handle day_counter, nb::handle index, nb::handle interpolation,
           nb::handle nominal_term_structure, nb::handle settings, nb::handle pillar, nb::handle custom_pillar_date) {
            SwapTerms t = swap_terms(call, quote, swap_obs_lag, maturity, calendar, payment_convention, day_counter);
            const YoYIndexValue& observed = extract_yoy_inflation_index(call, index, "index");
            const auto reading = extract_cpi_interpolation_type(interpolation, "interpolation");
            const auto& nominal = extract_yield_term_structure(call, nominal_term_structure, "nominal_term_structure");
            const auto& context = extract_settings(call, settings, "settings");
            const auto [choice, custom] = helpers::pillar_argument(call, pillar, custom_pillar_date);
            // Only the base pointer is stored, so unlike the zero-coupon helper this class keeps
            // no concrete pointer and adds no method beyond the inherited dates.
            return PyYearOnYearInflationSwapHelper(YoYHelperPtr(YearOnYearInflationSwapHelper::make(
                std::move(t.quote), t.observation_lag, t.maturity, t.calendar, t.payment_convention, t.day_counter,
                observed.index, reading, nominal, context, choice, custom)));
        },
        arg("quote"), arg("swap_obs_lag"), arg("maturity"), arg("calendar"), arg("payment_convention"),
        arg("day_counter"), arg("index"), arg("interpolation"), arg("nominal_term_structure"), arg("settings"),
        arg("pillar") = helpers::default_pillar(), arg("custom_pillar_date") = nb::none(),
        (std::string("Build the helper on the caller's quote, which it follows, and build its swap.\n\n") +
         helper_raises)
            .c_str());
}

// Registers the two bases and gives each the date accessors. It is called before either swap
// helper class is registered.
void register_bases(nb::handle module) {
    Class<PyZeroInflationHelper> zero(module, zero_helper_class);
    add_helper_dates(zero);
    Class<PyYoYInflationHelper> yoy(module, yoy_helper_class);
    add_helper_dates(yoy);
}

}  // namespace

}  // namespace zelmar::inflation

// Bases go first: with nanobind a base type has to be registered before the classes that derive
// from it.
void zelmar::register_inflation_helpers(Modules& modules) {
    inflation::register_bases(modules.termstructures);
    inflation::register_zero_coupon_helper(modules.termstructures);
    inflation::register_yoy_swap_helper(modules.termstructures);
}
