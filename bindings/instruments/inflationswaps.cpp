// zelmar.instruments: the zero-coupon and the year-on-year inflation swaps.
//
// Both are valued lazily by the DiscountingSwapEngine that set_engine or
// price installs; the engine, the index and the Settings are shared, never
// copied, so a swap prices off whatever curve its index is linked to when it
// calculates. Calls that may value the swap take it exclusively.

#include <optional>
#include <string>
#include <utility>

#include "instruments/pyinstruments.hpp"
#include "modules.hpp"
#include "pricingengines/pyswapengine.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "results/pyresults.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar::inflation {

namespace {

using kestrone::Date;

// Shared by both class rows, so both swaps name the same module.
constexpr const char* module_path = "zelmar.instruments";

// Worked example: N = 1,000,000, K = 0.02 and T = 2 give a fixed flow of 1,000,000 × (1.02² − 1) =
// 40,400; index values of 100 at start less lag and 105 at maturity less lag give an indexed flow
// of 50,000.
constexpr ClassRow zero_coupon_swap_class{
    module_path,
    "ZeroCouponInflationSwap(swap_type, nominal, start_date, maturity, fixed_calendar, fixed_convention, "
    "day_counter, fixed_rate, inflation_index, observation_lag, observation_interpolation, inflation_calendar, "
    "inflation_convention, settings)\n--\n\n"
    "One fixed flow against one inflation-indexed flow, both exchanged at maturity.\n\n"
    "The fixed flow is N((1 + K)^T - 1), T the day count's year fraction from start_date to the unadjusted "
    "maturity; the indexed flow is N(I(maturity - lag) / I(start_date - lag) - 1). Each is paid on maturity "
    "rolled on its own leg's calendar and convention (None takes the fixed ones). A Payer swap pays inflation "
    "and receives fixed. fair_rate needs no engine; the other values come from the DiscountingSwapEngine that "
    "set_engine or price installs, meant to share the swap's Settings (nothing checks it)."};

// The same Payer value passed to both classes pays fixed here and inflation on the zero-coupon
// swap.
constexpr ClassRow yoy_swap_class{
    module_path,
    "YearOnYearInflationSwap(swap_type, nominal, fixed_schedule, fixed_rate, fixed_day_count, yoy_schedule, "
    "yoy_index, observation_lag, interpolation, spread, yoy_day_count, payment_calendar, payment_convention, "
    "settings)\n--\n\n"
    "A fixed leg against a leg of year-on-year inflation coupons (index rate plus spread), each on its own "
    "schedule.\n\n"
    "Both legs pay adjusted with payment_convention, the year-on-year leg on payment_calendar. A Payer swap pays "
    "fixed and receives inflation, the opposite reading from ZeroCouponInflationSwap. Values come from the "
    "DiscountingSwapEngine that set_engine or price installs, meant to share the swap's Settings."};

// Appended to the price, npv, calculate and results docstrings in add_valuation; fixed_leg_npv
// lists its own errors.
constexpr const char* valuation_raises =
    "Raises:\n    ZelmarError: \"null pricing engine\" without an engine, and the valuation's own failures (no "
    "curve linked into the index, a missing fixing, no evaluation date).";

// The engine-attaching and valuing methods both swaps share, reading the
// library swap as `*Self::value()`. Those that may value take the object
// exclusively.
template <class Self>
void add_valuation(Class<Self>& cls) {
    // Self only needs value() to yield a pointer to a core swap with set_pricing_engine,
    // calculate, npv, is_calculated, results and fixed_leg_npv; each register function calls this
    // before adding its own methods.
    cls.method(
           "set_engine", Access::Exclusive, "(self, engine: zelmar.pricingengines.DiscountingSwapEngine) -> None",
           [](Self& self, Call& call, nb::handle engine) {
               // Replaces any installed engine and drops the cached results, so the next npv or
               // calculate revalues on this engine.
               self.value()->set_pricing_engine(extract_discounting_swap_engine(call, engine, "engine"));
           },
           arg("engine"), "Install the engine itself, replacing any other; the cached results are dropped.")
        .method(
            "price", Access::Exclusive, "(self, engine: zelmar.pricingengines.DiscountingSwapEngine) -> float",
            [](Self& self, Call& call, nb::handle engine) {
                // Bound once so the install, the valuation and the read all act on the same core
                // swap.
                const auto& contract = self.value();
                contract->set_pricing_engine(extract_discounting_swap_engine(call, engine, "engine"));
                // This explicit calculate after the install forces a fresh valuation; if it
                // raises, npv is never reached, but the engine set on the line above stays
                // installed.
                contract->calculate();
                // Reads the results just computed, so no second valuation runs.
                return contract->npv();
            },
            arg("engine"),
            (std::string("Install the engine and return the NPV of a fresh valuation; the engine stays installed "
                         "even when the valuation fails.\n\n") +
             valuation_raises)
                .c_str())
        .method(
            "npv", Access::Exclusive, "(self) -> float", [](Self& self, Call&) { return self.value()->npv(); },
            (std::string("Return the NPV, valuing the swap first when its results are stale.\n\n") +
             valuation_raises)
                .c_str())
        .method(
            "calculate", Access::Exclusive, "(self) -> None", [](Self& self, Call&) { self.value()->calculate(); },
            (std::string("Value the swap unless its results are current.\n\n") + valuation_raises).c_str())
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](Self& self, Call&) { return self.value()->is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](Self& self, Call&) {
                // calculate comes first so the snapshot never shows stale or absent results;
                // because the snapshot is frozen, later revaluations leave it unchanged.
                const auto& contract = self.value();
                contract->calculate();
                return snapshot_results(contract->results());
            },
            (std::string("Return a frozen snapshot of the valuation, valuing the swap first.\n\n") + valuation_raises)
                .c_str())
        .method(
            "fixed_leg_npv", Access::Exclusive, "(self) -> float",
            [](Self& self, Call&) { return self.value()->fixed_leg_npv(); },
            "Return the NPV of the fixed leg, valuing the swap first.\n\n"
            "Raises:\n    ZelmarError: \"result not available\" when the engine gave none, and the valuation's "
            "failures.");
}

// Adds the constructor, then the shared valuation methods, then fair_rate, the leg figures and the
// observation dates.
void register_zero_coupon_swap(nb::handle module) {
    using kestrone::ZeroCouponInflationSwap;
    Class<PyZeroCouponInflationSwap> cls(module, zero_coupon_swap_class);
    cls.constructor(
        "(self, swap_type: zelmar.instruments.SwapType, nominal: float, start_date: zelmar.time.Date, "
        "maturity: zelmar.time.Date, fixed_calendar: zelmar.time.Calendar, "
        "fixed_convention: zelmar.time.BusinessDayConvention, day_counter: zelmar.time.DayCounter, "
        "fixed_rate: float, inflation_index: zelmar.indexes.ZeroInflationIndex, "
        "observation_lag: zelmar.time.Period, observation_interpolation: zelmar.indexes.CpiInterpolationType, "
        "inflation_calendar: zelmar.time.Calendar | None, "
        "inflation_convention: zelmar.time.BusinessDayConvention | None, settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle swap_type, nb::handle nominal, nb::handle start_date, nb::handle maturity,
           nb::handle fixed_calendar, nb::handle fixed_convention, nb::handle day_counter, nb::handle fixed_rate,
           nb::handle inflation_index, nb::handle observation_lag, nb::handle observation_interpolation,
           nb::handle inflation_calendar, nb::handle inflation_convention, nb::handle settings) {
            // Every argument is extracted, in parameter order, before the swap is built, so a bad
            // argument fails before any core object exists.
            const kestrone::SwapType type = swap::extract_swap_type(swap_type, "swap_type");
            const double notional = extract_float(nominal, "nominal");
            // start_date is both the base of T and, less the lag, the base index observation; the
            // maturity is kept as given, which maturity_date() returns.
            const Date start = extract_date(call, start_date, "start_date");
            const Date end = extract_date(call, maturity, "maturity");
            const kestrone::Calendar& fixed_holidays = extract_calendar(call, fixed_calendar, "fixed_calendar");
            const auto fixed_roll =
                convention_from_python(extract_business_day_convention(fixed_convention, "fixed_convention"));
            const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            const double rate = extract_float(fixed_rate, "fixed_rate");
            // Only the index member of the extracted holder reaches the swap.
            const ZeroIndexValue& index = extract_zero_inflation_index(call, inflation_index, "inflation_index");
            const kestrone::Period& lag = extract_period(call, observation_lag, "observation_lag");
            const auto interpolation =
                extract_cpi_interpolation_type(observation_interpolation, "observation_interpolation");
            // None yields an empty optional, and the indexed flow is then paid on the fixed
            // calendar.
            std::optional<kestrone::Calendar> inflation_holidays =
                extract_optional_calendar(call, inflation_calendar, "inflation_calendar");
            // The optional convention arrives as an integer with a sentinel for None:
            // no_business_day_convention leaves inflation_roll empty, so the indexed flow rolls
            // with fixed_convention; any other code is converted. Example: None here with
            // Following as fixed_convention rolls both payments Following.
            std::optional<kestrone::BusinessDayConvention> inflation_roll;
            if (const int roll = extract_optional_business_day_convention(inflation_convention, "inflation_convention");
                roll != no_business_day_convention)
                inflation_roll = convention_from_python(roll);
            const auto& context = extract_settings(call, settings, "settings");
            // The optional calendar is moved in. The lag consistency checks come before the
            // nominal and rate checks, in the order the docstring lists them.
            return PyZeroCouponInflationSwap(ZeroCouponInflationSwap::make(
                type, notional, start, end, fixed_holidays, fixed_roll, dc, rate, index.index, lag, interpolation,
                std::move(inflation_holidays), inflation_roll, context));
        },
        arg("swap_type"), arg("nominal"), arg("start_date"), arg("maturity"), arg("fixed_calendar"),
        arg("fixed_convention"), arg("day_counter"), arg("fixed_rate"), arg("inflation_index"),
        arg("observation_lag"), arg("observation_interpolation"), arg("inflation_calendar"),
        arg("inflation_convention"), arg("settings"),
        "Build the swap, without engine; every argument is required (None is accepted for the two inflation "
        "ones).\n\n"
        "Raises:\n    ZelmarError: with Flat interpolation \"index tries to observe inflation fixings that do not "
        "yet exist: availability lag <a> versus obs lag = <l>\"; with Linear \"inconsistency between swap "
        "observation lag <l>, interpolated index period <p> and index availability <a>: need (obsLag-index "
        "period) >= availLag\"; then \"non-finite nominal (<n>)\", \"fixed rate is NaN\", and \"non-positive compounding base "
        "(<1 + k>) for fixed rate <k>\" for a fixed rate not above -1, where (1 + k)^T has no value.");
    // Adds set_engine, price, npv, calculate, is_calculated, results and fixed_leg_npv before the
    // zero-coupon-only methods below.
    add_valuation(cls);
    // fair_rate reads the index directly and needs no engine, hence shared access. Example: with N
    // = 1,000,000, T = 2 and A = 50,000, the fair rate is 1.05^(1/2) − 1 ≈ 0.024695. fixed_leg_bps
    // with K = 0.02 gives 1,000,000 × (1.0201² − 1.02²) = 204.01 times D.
    cls.method(
           "fair_rate", Access::Shared, "(self) -> float",
           [](PyZeroCouponInflationSwap& self, Call&) { return self.value()->fair_rate(); },
           "Return (1 + A/N)^(1/T) - 1, A the indexed flow's amount: the fixed rate matching the inflation "
           "growth. No engine is needed and nothing is valued.\n\n"
           "Raises:\n    ZelmarError: when the index cannot be observed (no curve linked, a missing fixing), and "
           "\"fair rate undefined: zero year fraction from start date (...) to maturity (...)\".")
        .method(
            "inflation_leg_npv", Access::Exclusive, "(self) -> float",
            [](PyZeroCouponInflationSwap& self, Call&) { return self.value()->inflation_leg_npv(); },
            "Return the NPV of the indexed flow, valuing the swap first.\n\n"
            "Raises:\n    ZelmarError: \"result not available\", and the valuation's failures.")
        .method(
            "fixed_leg_bps", Access::Exclusive, "(self) -> float",
            [](PyZeroCouponInflationSwap& self, Call&) { return self.value()->fixed_leg_bps(); },
            "Return N((1 + K + 0.0001)^T - (1 + K)^T) D, the fixed flow's change for one basis point on K, with "
            "D the fixed leg's end discount (negative when the fixed leg is paid); values the swap first.\n\n"
            "Raises:\n    ZelmarError: \"result not available\", and the valuation's failures.")
        .method(
            "maturity_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyZeroCouponInflationSwap& self, Call&) { return time::PyDate(self.value()->maturity_date()); },
            "Return the maturity as given, not either leg's payment date.")
        .method(
            "obs_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyZeroCouponInflationSwap& self, Call&) { return time::PyDate(self.value()->obs_date()); },
            "Return the date the index is observed at for maturity: maturity less the observation lag, not moved "
            "to a period start.")
        .method(
            "inflation_fixing_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyZeroCouponInflationSwap& self, Call&) {
                // Same date as obs_date: maturity less the lag, unmoved; with a 3-month lag the
                // index is read three months before maturity.
                return time::PyDate(self.value()->inflation_fixing_date());
            },
            "Return the same date as obs_date().");
}

// Unlike the zero-coupon swap, fair_rate here takes the object exclusively, since both it and
// fair_spread come from a valuation.
void register_yoy_swap(nb::handle module) {
    using kestrone::YearOnYearInflationSwap;
    Class<PyYearOnYearInflationSwap> cls(module, yoy_swap_class);
    cls.constructor(
        "(self, swap_type: zelmar.instruments.SwapType, nominal: float, fixed_schedule: zelmar.time.Schedule, "
        "fixed_rate: float, fixed_day_count: zelmar.time.DayCounter, yoy_schedule: zelmar.time.Schedule, "
        "yoy_index: zelmar.indexes.YoYInflationIndex, observation_lag: zelmar.time.Period, "
        "interpolation: zelmar.indexes.CpiInterpolationType, spread: float, yoy_day_count: zelmar.time.DayCounter, "
        "payment_calendar: zelmar.time.Calendar, payment_convention: zelmar.time.BusinessDayConvention, "
        "settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle swap_type, nb::handle nominal, nb::handle fixed_schedule, nb::handle fixed_rate,
           nb::handle fixed_day_count, nb::handle yoy_schedule, nb::handle yoy_index, nb::handle observation_lag,
           nb::handle interpolation, nb::handle spread, nb::handle yoy_day_count, nb::handle payment_calendar,
           nb::handle payment_convention, nb::handle settings) {
            // All fourteen arguments are extracted before make runs; the schedules are references
            // into the Python objects, and the constructor's docstring says the swap copies them.
            const kestrone::SwapType type = swap::extract_swap_type(swap_type, "swap_type");
            const double notional = extract_float(nominal, "nominal");
            const kestrone::Schedule& fixed = extract_schedule(call, fixed_schedule, "fixed_schedule");
            const double rate = extract_float(fixed_rate, "fixed_rate");
            const kestrone::DayCounter& fixed_dc = extract_day_counter(call, fixed_day_count, "fixed_day_count");
            const kestrone::Schedule& yoy = extract_schedule(call, yoy_schedule, "yoy_schedule");
            // As with the zero-coupon swap, only the holder's index member reaches the core swap.
            const YoYIndexValue& index = extract_yoy_inflation_index(call, yoy_index, "yoy_index");
            const kestrone::Period& lag = extract_period(call, observation_lag, "observation_lag");
            const auto reading = extract_cpi_interpolation_type(interpolation, "interpolation");
            const double margin = extract_float(spread, "spread");
            const kestrone::DayCounter& yoy_dc = extract_day_counter(call, yoy_day_count, "yoy_day_count");
            // One calendar and one convention serve both legs: payment_calendar applies to the
            // year-on-year leg and payment_convention to both, per the class docstring.
            const kestrone::Calendar& holidays = extract_calendar(call, payment_calendar, "payment_calendar");
            const auto roll =
                convention_from_python(extract_business_day_convention(payment_convention, "payment_convention"));
            const auto& context = extract_settings(call, settings, "settings");
            // make builds both legs; refusals from either leg builder surface as ZelmarError.
            return PyYearOnYearInflationSwap(YearOnYearInflationSwap::make(type, notional, fixed, rate, fixed_dc, yoy,
                                                                           index.index, lag, reading, margin, yoy_dc,
                                                                           holidays, roll, context));
        },
        arg("swap_type"), arg("nominal"), arg("fixed_schedule"), arg("fixed_rate"), arg("fixed_day_count"),
        arg("yoy_schedule"), arg("yoy_index"), arg("observation_lag"), arg("interpolation"), arg("spread"),
        arg("yoy_day_count"), arg("payment_calendar"), arg("payment_convention"), arg("settings"),
        "Build the swap, without engine; both schedules are copied.\n\n"
        "Raises:\n    ZelmarError: the leg builders' refusals.");
    // The same valuation methods as the zero-coupon swap, added before yoy_leg_npv and the fair
    // figures.
    add_valuation(cls);
    // The three valuation-derived figures take the object exclusively and value the swap first;
    // fixed_rate and spread further down only read construction values and take it shared.
    cls.method(
           "yoy_leg_npv", Access::Exclusive, "(self) -> float",
           [](PyYearOnYearInflationSwap& self, Call&) { return self.value()->yoy_leg_npv(); },
           "Return the NPV of the year-on-year leg, valuing the swap first.\n\n"
           "Raises:\n    ZelmarError: \"result not available\", and the valuation's failures.")
        .method(
            "fair_rate", Access::Exclusive, "(self) -> float",
            [](PyYearOnYearInflationSwap& self, Call&) { return self.value()->fair_rate(); },
            "Return the fixed rate that zeroes the NPV, valuing the swap first.\n\n"
            "Raises:\n    ZelmarError: \"result not available\", and the valuation's failures.")
        .method(
            "fair_spread", Access::Exclusive, "(self) -> float",
            [](PyYearOnYearInflationSwap& self, Call&) { return self.value()->fair_spread(); },
            "Return the spread over the index that zeroes the NPV, valuing the swap first.\n\n"
            "Raises:\n    ZelmarError: \"result not available\", and the valuation's failures.")
        .method(
            "fixed_rate", Access::Shared, "(self) -> float",
            [](PyYearOnYearInflationSwap& self, Call&) { return self.value()->fixed_rate(); },
            "Return the fixed rate given at construction; nothing is valued.")
        .method(
            "spread", Access::Shared, "(self) -> float",
            [](PyYearOnYearInflationSwap& self, Call&) { return self.value()->spread(); },
            "Return the spread given at construction; nothing is valued.");
}

}  // namespace

}  // namespace zelmar::inflation

// Registers the zero-coupon swap, then the year-on-year swap, on the instruments module; unlike
// the other two registration functions, it defines no enumeration.
void zelmar::register_inflation_swaps(Modules& modules) {
    inflation::register_zero_coupon_swap(modules.instruments);
    inflation::register_yoy_swap(modules.instruments);
}
