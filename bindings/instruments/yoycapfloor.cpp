// zelmar.instruments: year-on-year inflation caps, floors and collars, and
// their market-convention builder.
//
// The static constructors take every coupon of a YoYInflationLeg the caller
// built, sharing the library coupons; they are the only road to a collar.
// MakeYoYInflationCapFloor is a record of converted arguments that replays
// them on a fresh library builder at every build(), so each call gives a new
// instrument. The instrument values itself lazily through the engine
// installed last; installing one, even the same one again, marks it stale.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cashflows/pyyoyinflation.hpp"
#include "indexes/pyindexes.hpp"
#include "instruments/makeyoyinflationcapfloor.hpp"
#include "instruments/pycapfloor.hpp"
#include "instruments/pyyoycapfloor.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "results/pyresults.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar::inflation {

namespace {

using kestrone::CapFloorType;
using kestrone::YoYInflationCapFloor;

// All classes of this file register under this module path.
constexpr const char* module_path = "zelmar.instruments";

// This row has no "--" signature part, matching a class with no Python constructor. Instances come
// only from the static methods and from MakeYoYInflationCapFloor.build.
constexpr ClassRow yoy_cap_floor_class{
    module_path,
    "A year-on-year inflation cap, floor or collar: one optionlet on every coupon of a year-on-year leg.\n\n"
    "It has no constructor: the static methods new, cap, floor, collar and with_strikes take the coupons of "
    "YoYInflationLeg.coupons() (every one, the first included, shared with the leg's objects), and "
    "MakeYoYInflationCapFloor builds the market-standard cap or floor. A cap less a floor at one strike is the "
    "year-on-year swap at that strike. Valuation needs a YoYInflationCapFloorEngine (set_engine or price); the "
    "results are kept until a change of the engine, a coupon or the evaluation date reaches the instrument, and "
    "an instrument whose every payment has occurred is worth 0.0 without an engine."};

// Row for the builder. The defaults and trimming rules it states belong to the library builder,
// since build_cap_floor forwards only what was given.
constexpr ClassRow make_yoy_cap_floor_class{
    module_path,
    "MakeYoYInflationCapFloor(cap_floor_type, index, length, calendar, observation_lag, interpolation, settings, "
    "nominal=None, effective_date=None, payment_day_counter=None, payment_adjustment=None, fixing_days=None, "
    "engine=None, as_optionlet=False, forward_start=None, first_caplet_excluded=False, strike=None, "
    "atm_strike=None)\n--\n\n"
    "The market-convention builder of a year-on-year inflation cap or floor: an annual leg of length years, "
    "every optionlet struck at one strike, given or at the money.\n\n"
    "The object keeps its converted arguments; every build() replays them on a fresh builder and returns a new "
    "instrument. Without an effective date the leg starts on the evaluation date advanced by fixing_days on the "
    "calendar, then moved by forward_start. first_caplet_excluded drops the first optionlet and as_optionlet "
    "keeps only the last; both trim before an at-the-money strike is solved, so the strike reprices the "
    "optionlets kept. A collar is built with YoYInflationCapFloor.collar."};

// Docstring pieces reused by the static constructors, so each one describes coupons, settings and
// padding in the same words.
constexpr const char* coupons_doc =
    "    coupons (Sequence[YoYInflationCoupon]): every coupon, shared; a capped/floored coupon is refused.\n";
constexpr const char* settings_doc = "    settings (Settings): the evaluation date and the stored fixings.";
// Example of the padding: three coupons with strikes [0.02] are stored as [0.02, 0.02, 0.02],
// while three coupons with four strikes keep all four.
constexpr const char* padding_doc =
    " A list shorter than the coupons is padded with its last entry; a longer one is kept whole.";

// The single place where a library instrument becomes a Python YoYInflationCapFloor; every static
// constructor and build() returns through it.
PyYoYInflationCapFloor wrap(std::shared_ptr<YoYInflationCapFloor> instrument) {
    return PyYoYInflationCapFloor(std::move(instrument));
}

// `cap` and `floor`: one list of strikes.
using OneListFactory = std::shared_ptr<YoYInflationCapFloor> (*)(kestrone::YoYInflationCouponLeg,
                                                                 std::vector<double>,
                                                                 std::shared_ptr<kestrone::Settings>);

// Common body of cap and floor, which differ only in the factory pointer. Coupons, strikes and
// settings are converted in that order, so the first bad one raises before the library is called.
PyYoYInflationCapFloor one_list(OneListFactory factory, Call& call, nb::handle coupons, nb::handle strikes,
                                nb::handle settings) {
    // The leg holds the library coupons of the given Python objects, not copies.
    auto leg = extract_yoy_inflation_coupons(call, coupons, "coupons");
    std::vector<double> rates = extract_float_sequence(strikes, "strikes");
    const auto& context = extract_settings(call, settings, "settings");
    // The leg and the strikes are moved into the factory. An empty list of either raises inside
    // the library, with the messages given in the docstrings.
    return wrap(factory(std::move(leg), std::move(rates), context));
}

// Shared tail of the calculate, price, results and npv docstrings, which have one failure list in
// common.
constexpr const char* valuation_raises =
    "Raises:\n    ZelmarError: \"null pricing engine\" without an engine (unless expired), \"no evaluation date "
    "set: an event needs a reference date\", or the engine's failure.";

// Defines the static constructors, the queries, and the engine and valuation methods. The queries
// take Shared access; the methods that install an engine or value the instrument take Exclusive
// access.
void register_yoy_cap_floor(nb::handle module) {
    Class<PyYoYInflationCapFloor> cls(module, yoy_cap_floor_class);
    cls.static_method(
           "new",
           "(cap_floor_type: zelmar.instruments.CapFloorType, "
           "coupons: collections.abc.Sequence[zelmar.cashflows.YoYInflationCoupon], "
           "cap_rates: collections.abc.Sequence[float], floor_rates: collections.abc.Sequence[float], "
           "settings: zelmar.Settings) -> zelmar.instruments.YoYInflationCapFloor",
           [](Call& call, nb::handle cap_floor_type, nb::handle coupons, nb::handle cap_rates, nb::handle floor_rates,
              nb::handle settings) {
               // Conversion runs in signature order: type, coupons, cap rates, floor rates,
               // settings. The library's own checks come only after every argument has converted.
               const CapFloorType type = extract_cap_floor_type(cap_floor_type, "cap_floor_type");
               auto leg = extract_yoy_inflation_coupons(call, coupons, "coupons");
               std::vector<double> caps = extract_float_sequence(cap_rates, "cap_rates");
               std::vector<double> floors = extract_float_sequence(floor_rates, "floor_rates");
               const auto& context = extract_settings(call, settings, "settings");
               // make receives both lists whatever the type. The docstring records that a floor
               // leaves the cap list unpadded and unused, and that a cap ignores the floor list.
               return wrap(YoYInflationCapFloor::make(type, std::move(leg), std::move(caps), std::move(floors),
                                                      context));
           },
           arg("cap_floor_type"), arg("coupons"), arg("cap_rates"), arg("floor_rates"), arg("settings"),
           (std::string("Build a cap, floor or collar struck at both lists, without engine.\n\n"
                        "Args:\n    cap_floor_type (CapFloorType): Cap, Floor or Collar.\n") +
            coupons_doc + "    cap_rates (Sequence[float]): the cap strikes as coupon rates." + padding_doc +
            " A floor keeps the list unpadded and unused.\n"
            "    floor_rates (Sequence[float]): the floor strikes, padded the same way; unused by a cap.\n" +
            settings_doc +
            "\n\nRaises:\n    ZelmarError: \"no coupons given\", then \"no cap rates given\" (Cap, Collar), then "
            "\"no floor rates given\" (Floor, Collar).")
               .c_str())
        .static_method(
            "cap",
            "(coupons: collections.abc.Sequence[zelmar.cashflows.YoYInflationCoupon], "
            "strikes: collections.abc.Sequence[float], settings: zelmar.Settings) "
            "-> zelmar.instruments.YoYInflationCapFloor",
            [](Call& call, nb::handle coupons, nb::handle strikes, nb::handle settings) {
                // The library's static cap matches OneListFactory, so its address is passed
                // straight to one_list.
                return one_list(&YoYInflationCapFloor::cap, call, coupons, strikes, settings);
            },
            arg("coupons"), arg("strikes"), arg("settings"),
            (std::string("Build a cap, without engine.\n\nArgs:\n") + coupons_doc +
             "    strikes (Sequence[float]): the cap rates." + padding_doc + "\n" + settings_doc +
             "\n\nRaises:\n    ZelmarError: \"no coupons given\", then \"no cap rates given\".")
                .c_str())
        .static_method(
            "floor",
            "(coupons: collections.abc.Sequence[zelmar.cashflows.YoYInflationCoupon], "
            "strikes: collections.abc.Sequence[float], settings: zelmar.Settings) "
            "-> zelmar.instruments.YoYInflationCapFloor",
            [](Call& call, nb::handle coupons, nb::handle strikes, nb::handle settings) {
                // Same path as cap, with the floor factory.
                return one_list(&YoYInflationCapFloor::floor, call, coupons, strikes, settings);
            },
            arg("coupons"), arg("strikes"), arg("settings"),
            (std::string("Build a floor, without engine.\n\nArgs:\n") + coupons_doc +
             "    strikes (Sequence[float]): the floor rates." + padding_doc + "\n" + settings_doc +
             "\n\nRaises:\n    ZelmarError: \"no coupons given\", then \"no floor rates given\".")
                .c_str())
        .static_method(
            "collar",
            "(coupons: collections.abc.Sequence[zelmar.cashflows.YoYInflationCoupon], "
            "cap_rates: collections.abc.Sequence[float], floor_rates: collections.abc.Sequence[float], "
            "settings: zelmar.Settings) -> zelmar.instruments.YoYInflationCapFloor",
            [](Call& call, nb::handle coupons, nb::handle cap_rates, nb::handle floor_rates, nb::handle settings) {
                // Like new with the type fixed to a collar. This is the only road to a collar,
                // since MakeYoYInflationCapFloor refuses one at build().
                auto leg = extract_yoy_inflation_coupons(call, coupons, "coupons");
                std::vector<double> caps = extract_float_sequence(cap_rates, "cap_rates");
                std::vector<double> floors = extract_float_sequence(floor_rates, "floor_rates");
                const auto& context = extract_settings(call, settings, "settings");
                // Per the docstring, the instrument is long the cap at caps and short the floor at
                // floors. Both lists are moved in only after every conversion has succeeded.
                return wrap(YoYInflationCapFloor::collar(std::move(leg), std::move(caps), std::move(floors), context));
            },
            arg("coupons"), arg("cap_rates"), arg("floor_rates"), arg("settings"),
            (std::string("Build a collar, long the cap and short the floor, without engine.\n\nArgs:\n") +
             coupons_doc + "    cap_rates (Sequence[float]): the cap strikes." + padding_doc +
             "\n    floor_rates (Sequence[float]): the floor strikes, padded the same way.\n" + settings_doc +
             "\n\nRaises:\n    ZelmarError: \"no coupons given\", then \"no cap rates given\", then \"no floor "
             "rates given\".")
                .c_str())
        .static_method(
            "with_strikes",
            "(cap_floor_type: zelmar.instruments.CapFloorType, "
            "coupons: collections.abc.Sequence[zelmar.cashflows.YoYInflationCoupon], "
            "strikes: collections.abc.Sequence[float], settings: zelmar.Settings) "
            "-> zelmar.instruments.YoYInflationCapFloor",
            [](Call& call, nb::handle cap_floor_type, nb::handle coupons, nb::handle strikes, nb::handle settings) {
                // The type is converted here, but a Collar is refused only inside with_strikes,
                // after the strikes and coupons checks, as the Raises order states.
                const CapFloorType type = extract_cap_floor_type(cap_floor_type, "cap_floor_type");
                auto leg = extract_yoy_inflation_coupons(call, coupons, "coupons");
                std::vector<double> rates = extract_float_sequence(strikes, "strikes");
                const auto& context = extract_settings(call, settings, "settings");
                // The one list serves as the cap rates of a Cap and as the floor rates of a Floor.
                return wrap(YoYInflationCapFloor::with_strikes(type, std::move(leg), std::move(rates), context));
            },
            arg("cap_floor_type"), arg("coupons"), arg("strikes"), arg("settings"),
            (std::string("Build a cap or a floor from one list of strikes, without engine.\n\n"
                         "Args:\n    cap_floor_type (CapFloorType): Cap or Floor.\n") +
             coupons_doc + "    strikes (Sequence[float]): the cap rates of a cap, the floor rates of a floor." +
             padding_doc + "\n" + settings_doc +
             "\n\nRaises:\n    ZelmarError: \"no strikes given\", then \"no coupons given\", then \"only Cap/Floor "
             "types allowed in this constructor\" for a collar.")
                .c_str())
        .method(
            "cap_rates", Access::Shared, "(self) -> list[float]",
            [](PyYoYInflationCapFloor& self, Call&) { return float_list(self.value()->cap_rates()); },
            "Return the cap strikes as stored (padded for a cap or collar); empty when none were given.")
        .method(
            "floor_rates", Access::Shared, "(self) -> list[float]",
            [](PyYoYInflationCapFloor& self, Call&) { return float_list(self.value()->floor_rates()); },
            "Return the floor strikes as stored (padded for a floor or collar); empty when none were given.")
        .method(
            "coupon_count", Access::Shared, "(self) -> int",
            [](PyYoYInflationCapFloor& self, Call&) { return self.value()->optionlet_count(); },
            "Return the number of coupons, one optionlet each.")
        .method(
            "start_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationCapFloor& self, Call&) { return time::PyDate(self.value()->start_date()); },
            "Return the earliest accrual start of the coupons.")
        .method(
            "maturity_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationCapFloor& self, Call&) { return time::PyDate(self.value()->maturity_date()); },
            "Return the latest accrual end of the coupons.")
        .method(
            "atm_rate", Access::Shared,
            "(self, discount_curve: zelmar.termstructures.YieldTermStructure) -> float",
            [](PyYoYInflationCapFloor& self, Call& call, nb::handle discount_curve) {
                // A curve argument of the wrong class fails here, before the instrument is
                // touched.
                const curve::CurveHandle& handle = extract_yield_term_structure(call, discount_curve, "discount_curve");
                // current_link takes the target the handle points at now, so relinking the handle
                // later does not change this result. An empty handle raises at this step.
                const auto curve = handle.current_link();
                // Shared access suffices: atm_rate reads the coupons and the curve as of the
                // curve's reference date without valuing the instrument. If every coupon ended
                // before that date, nothing remains to accrue and it raises.
                return self.value()->atm_rate(*curve);
            },
            arg("discount_curve"),
            "Return the strike at which the coupons' remaining flows reprice on the curve, as of its reference "
            "date: their basis-point-weighted mean rate.\n\n"
            "Args:\n    discount_curve (YieldTermStructure): the curve, read through the one target its handle "
            "links now.\n\n"
            "Raises:\n    ZelmarError: \"empty Handle cannot be dereferenced\", the curve's own failure, or "
            "\"null bps: impossible atm rate\" when nothing remains to accrue.")
        .method(
            "set_engine", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.YoYInflationCapFloorEngine) -> None",
            [](PyYoYInflationCapFloor& self, Call& call, nb::handle engine) {
                // The engine is extracted inside the call, so a failed conversion raises before
                // set_pricing_engine runs and the old engine stays.
                self.value()->set_pricing_engine(extract_yoy_inflation_cap_floor_engine(call, engine, "engine"));
            },
            arg("engine"),
            "Install the engine, shared with the engine object, replacing any other; the cached results are "
            "dropped.\n\n"
            "The engine must resolve its dates against the Settings the instrument was built with: with two "
            "different objects the leg and the optionlets are valued on different dates, and no error is raised.")
        .method(
            "calculate", Access::Exclusive, "(self) -> None",
            [](PyYoYInflationCapFloor& self, Call&) { self.value()->calculate(); },
            (std::string("Value the instrument unless its results are current.\n\n") + valuation_raises).c_str())
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](PyYoYInflationCapFloor& self, Call&) { return self.value()->is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "price", Access::Exclusive,
            "(self, engine: zelmar.pricingengines.YoYInflationCapFloorEngine) -> float",
            [](PyYoYInflationCapFloor& self, Call& call, nb::handle engine) {
                // Bound once, so the install, calculate and npv all act on the same library
                // instrument.
                const auto& instrument = self.value();
                // Installing marks the results stale, so the calculate below is a full
                // revaluation.
                instrument->set_pricing_engine(extract_yoy_inflation_cap_floor_engine(call, engine, "engine"));
                // An explicit calculate followed by npv. The engine set above stays whether or not
                // this throws.
                instrument->calculate();
                return instrument->npv();
            },
            arg("engine"),
            (std::string("Install the engine as set_engine does and return the NPV of a fresh valuation; the "
                         "engine stays installed if the valuation fails.\n\n") +
             valuation_raises)
                .c_str())
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](PyYoYInflationCapFloor& self, Call&) {
                const auto& instrument = self.value();
                instrument->calculate();
                // The snapshot is taken after calculate. Per the docstring, the engine's
                // list-valued optionlet results are not carried, so additional_results comes back
                // empty.
                return snapshot_results(instrument->results());
            },
            (std::string("Return a frozen snapshot of the valuation, valuing the instrument first.\n\n"
                         "The engine's per-optionlet results are lists, which the snapshot does not carry: "
                         "additional_results is empty.\n\n") +
             valuation_raises)
                .c_str())
        .method(
            "npv", Access::Exclusive, "(self) -> float",
            [](PyYoYInflationCapFloor& self, Call&) { return self.value()->npv(); },
            (std::string("Return the NPV, valuing the instrument first when its results are stale.\n\n") +
             valuation_raises)
                .c_str());
}

// --- Builder --------------------------------------------------------------------------

// The library builds a whole number of years as a signed 32-bit count; a
// larger Python count would wrap into a wrong (even negative) length.
std::int32_t year_count(std::uint64_t length) {
    // The limit is 2147483647, the largest signed 32-bit value, held as a uint64 so the comparison
    // is between unsigned values of one width.
    constexpr std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
    // Example: a length of 3000000000 raises here, whereas casting it would give -1294967296
    // years. 2147483647 itself passes.
    if (length > largest)
        raise_zelmar_error(kestrone::format("length ({}) is beyond the largest year count ({})", length, largest));
    // The check above leaves only values that fit, so the cast keeps the number unchanged.
    return static_cast<std::int32_t>(length);
}

// Replays the stored terms on a new library builder. build() calls it each time, so no builder
// state survives from one build to the next.
std::shared_ptr<YoYInflationCapFloor> build_cap_floor(const MakeYoYCapFloorTerms& t) {
    // The seven required terms go to the constructor. The settings pointer is shared, so the
    // builder reads the evaluation date current at build time.
    kestrone::MakeYoYInflationCapFloor builder(t.type, t.index, t.length, t.calendar, t.observation_lag,
                                               t.interpolation, t.settings);
    // Each optional is applied only when set, and each flag only when true, so anything absent
    // keeps the library default; for example, no nominal gives 1,000,000 per the docstring.
    if (t.nominal) builder.with_nominal(*t.nominal);
    if (t.effective_date) builder.with_effective_date(*t.effective_date);
    if (t.payment_day_counter) builder.with_payment_day_counter(*t.payment_day_counter);
    if (t.payment_adjustment) builder.with_payment_adjustment(*t.payment_adjustment);
    if (t.fixing_days) builder.with_fixing_days(*t.fixing_days);
    // A given engine is passed by shared pointer, so every instrument from this builder shares
    // that one engine object.
    if (t.engine) builder.with_pricing_engine(t.engine);
    // The trimming flags are applied here. Per the class docstring, both trim before an
    // at-the-money strike is solved.
    if (t.as_optionlet) builder.with_as_optionlet();
    if (t.forward_start) builder.with_forward_start(*t.forward_start);
    if (t.first_caplet_excluded) builder.with_first_caplet_excluded();
    // The strike and the ATM curve are forwarded independently. With both or with neither, the
    // library raises from build(), not here.
    if (t.strike) builder.with_strike(*t.strike);
    if (t.atm_strike) builder.with_at_the_money(*t.atm_strike);
    // build() solves any ATM strike and installs the engine; its failures come in the order the
    // build docstring lists.
    return builder.build();
}

// Defines the builder's constructor and build; nothing happens on the library side until build.
void register_make_yoy_cap_floor(nb::handle module) {
    Class<PyMakeYoYInflationCapFloor> cls(module, make_yoy_cap_floor_class);
    cls.constructor(
           "(self, cap_floor_type: zelmar.instruments.CapFloorType, index: zelmar.indexes.YoYInflationIndex, "
           "length: int, calendar: zelmar.time.Calendar, observation_lag: zelmar.time.Period, "
           "interpolation: zelmar.indexes.CpiInterpolationType, settings: zelmar.Settings, "
           "nominal: float | None = None, effective_date: zelmar.time.Date | None = None, "
           "payment_day_counter: zelmar.time.DayCounter | None = None, "
           "payment_adjustment: zelmar.time.BusinessDayConvention | None = None, fixing_days: int | None = None, "
           "engine: zelmar.pricingengines.YoYInflationCapFloorEngine | None = None, as_optionlet: bool = False, "
           "forward_start: zelmar.time.Period | None = None, first_caplet_excluded: bool = False, "
           "strike: float | None = None, atm_strike: zelmar.termstructures.YieldTermStructure | None = None) "
           "-> None",
           [](Call& call, nb::handle cap_floor_type, nb::handle index, nb::handle length, nb::handle calendar,
              nb::handle observation_lag, nb::handle interpolation, nb::handle settings, nb::handle nominal,
              nb::handle effective_date, nb::handle payment_day_counter, nb::handle payment_adjustment,
              nb::handle fixing_days, nb::handle engine, nb::handle as_optionlet, nb::handle forward_start,
              nb::handle first_caplet_excluded, nb::handle strike, nb::handle atm_strike) {
               // Value-initialised: both flags start false, every optional empty and the engine
               // pointer null, so an omitted argument leaves no trace.
               MakeYoYCapFloorTerms t{};
               t.type = extract_cap_floor_type(cap_floor_type, "cap_floor_type");
               // .index takes the library index pointer out of the extracted record, shared rather
               // than copied.
               t.index = extract_yoy_inflation_index(call, index, "index").index;
               // Per the Raises text, extract_uint64 rejects negatives and values past its integer
               // range with OverflowError. year_count then rejects anything past the 32-bit year
               // count.
               t.length = year_count(extract_uint64(length, "length"));
               t.calendar = extract_calendar(call, calendar, "calendar");
               t.observation_lag = extract_period(call, observation_lag, "observation_lag");
               t.interpolation = extract_cpi_interpolation_type(interpolation, "interpolation");
               t.settings = extract_settings(call, settings, "settings");
               if (!nominal.is_none()) t.nominal = extract_float(nominal, "nominal");
               // Assigned unconditionally, because the optional-date extractor returns an empty
               // optional for None.
               t.effective_date = extract_optional_date(call, effective_date, "effective_date");
               if (!payment_day_counter.is_none())
                   t.payment_day_counter = extract_day_counter(call, payment_day_counter, "payment_day_counter");
               // The optional convention extractor returns an int, with a sentinel for None. Only
               // a real convention is converted and stored.
               const int roll = extract_optional_business_day_convention(payment_adjustment, "payment_adjustment");
               if (roll != no_business_day_convention) t.payment_adjustment = convention_from_python(roll);
               // Per the Raises text, a negative fixing_days overflows, and one past 2147483647
               // raises ZelmarError.
               if (!fixing_days.is_none()) t.fixing_days = extract_day_count(fixing_days, "fixing_days");
               if (!engine.is_none()) t.engine = extract_yoy_inflation_cap_floor_engine(call, engine, "engine");
               // The flags are plain bools with False defaults, so they are always read and never
               // tested for None.
               t.as_optionlet = extract_bool(as_optionlet, "as_optionlet");
               if (!forward_start.is_none()) t.forward_start = extract_period(call, forward_start, "forward_start");
               t.first_caplet_excluded = extract_bool(first_caplet_excluded, "first_caplet_excluded");
               if (!strike.is_none()) t.strike = extract_float(strike, "strike");
               // A null pointer stands for None. Otherwise the curve handle is copied into the
               // terms for build_cap_floor to pass on.
               if (const curve::CurveHandle* curve = extract_optional_yield_term_structure(call, atm_strike, "atm_strike"))
                   t.atm_strike = *curve;
               // The terms are moved into the wrapper, and build later reads them under Shared
               // access.
               return PyMakeYoYInflationCapFloor(std::move(t));
           },
           arg("cap_floor_type"), arg("index"), arg("length"), arg("calendar"), arg("observation_lag"),
           arg("interpolation"), arg("settings"), arg("nominal") = nb::none(), arg("effective_date") = nb::none(),
           arg("payment_day_counter") = nb::none(), arg("payment_adjustment") = nb::none(),
           arg("fixing_days") = nb::none(), arg("engine") = nb::none(), arg("as_optionlet") = false,
           arg("forward_start") = nb::none(), arg("first_caplet_excluded") = false, arg("strike") = nb::none(),
           arg("atm_strike") = nb::none(),
           "Keep the configuration; nothing is built or checked beyond the argument types.\n\n"
           "Args:\n    cap_floor_type (CapFloorType): Cap or Floor; a collar is refused at build().\n"
           "    index (YoYInflationIndex): the index the optionlets fix on, shared.\n"
           "    length (int): the number of annual periods.\n"
           "    calendar (Calendar): the payment calendar.\n"
           "    observation_lag (Period): how far back each coupon observes the index.\n"
           "    interpolation (CpiInterpolationType): how an observation between fixings is read.\n"
           "    settings (Settings): the evaluation date the start derives from and the stored fixings, shared.\n"
           "    nominal (float | None): the notional; 1,000,000 when None.\n"
           "    effective_date (Date | None): the start date itself; fixing_days and forward_start then play no "
           "part.\n"
           "    payment_day_counter (DayCounter | None): the accrual day count; 30/360 (bond basis) when None.\n"
           "    payment_adjustment (BusinessDayConvention | None): the payment roll; ModifiedFollowing when None.\n"
           "    fixing_days (int | None): business days from the evaluation date to the start; 0 when None.\n"
           "    engine (YoYInflationCapFloorEngine | None): an engine every built instrument shares.\n"
           "    as_optionlet (bool): keep only the last optionlet.\n"
           "    forward_start (Period | None): the delay of the start after spot.\n"
           "    first_caplet_excluded (bool): drop the first optionlet.\n"
           "    strike (float | None): the strike of every optionlet.\n"
           "    atm_strike (YieldTermStructure | None): the nominal curve an at-the-money strike is solved on, "
           "its handle shared.\n\n"
           "Raises:\n    OverflowError: for a negative length or fixing_days, or one beyond its integer range.\n"
           "    ZelmarError: for a length or fixing_days beyond 2147483647.")
        .method(
            "build", Access::Shared, "(self) -> zelmar.instruments.YoYInflationCapFloor",
            [](PyMakeYoYInflationCapFloor& self, Call&) { return wrap(build_cap_floor(self.value())); },
            "Build a new instrument, with the engine installed when one was given.\n\n"
            "Raises:\n    ZelmarError: in this order, without an effective date \"no evaluation date set: "
            "MakeYoYInflationCapFloor needs a reference date to derive the start date\"; the leg's failures (a "
            "length running past 2199 among them); \"explicit strike and ATM curve both given\" or \"no strike and "
            "no ATM curve given\"; \"null bps: impossible atm rate\" or the curve's failure; \"only Cap/Floor "
            "types allowed in this constructor\".");
}

}  // namespace

}  // namespace zelmar::inflation

// The builder class is registered before the instrument class that its build() returns; both go
// into the instruments module.
void zelmar::register_yoy_cap_floors(Modules& modules) {
    using namespace inflation;
    register_make_yoy_cap_floor(modules.instruments);
    register_yoy_cap_floor(modules.instruments);
}
